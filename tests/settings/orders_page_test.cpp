// The settings window's Заказы page: a cut list imported from a file the operator picks, an
// existing order replaced only when confirmed, and the order of a row closed, reopened, deleted.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <fstream>

#include "settings_fixture.h"

namespace {

class OrdersPageTest : public SettingsTest {
  protected:
    // Writes a cut list with a header and two positions of order A-5, each naming a profile and a
    // quantity.
    void SetUp() override {
        SettingsTest::SetUp();
        StartSimulator();
        MakeDatabase();
        StartWithWindow();
        Open();
        window->Tabs->setCurrentWidget(window->OrdersPanel);
        std::ofstream(dir_.File("cut.csv")) << "Заказ;Позиция;Профиль;Количество\n"
                                               "A-5;1;Импост Veka 70 мм;2\nA-5;2;Импост KBE 70 мм;1\n";
    }
    // Collects the text of every cell in grid row r.
    std::vector<QString> Row(int r) {
        std::vector<QString> cells;
        for (int c = 0; c < window->OrderRows->columnCount(); ++c)
            cells.push_back(window->OrderRows->item(r, c)->text());
        return cells;
    }
    // Queues the dialog answers in the order they are asked, the file to open first and then the
    // order name, before the click that asks them.
    void Import(std::vector<std::optional<QString>> answers) {
        Answer(std::move(answers));
        window->OrdersImport->click();
    }
};

TEST_F(OrdersPageTest, ACutListIsImportedAndAnExistingOrderReplacedOnlyWhenConfirmed) {
    Import({QString::fromStdString(dir_.File("cut.csv")), QString()});
    ASSERT_TRUE(Errors().empty()) << Errors()[0].text.toStdString();
    // Three rows for the file's two positions.
    ASSERT_EQ(window->OrderRows->RowCount(), 3);
    // The first position shows the order as open, its label joined from order and position as
    // A-5-1, and the file's quantity 2 last.
    EXPECT_EQ(Row(0), (std::vector<QString>{"A-5", "открыт", "1", "A-5-1", "Импост Veka 70 мм", "",
                                            "0", "2"}));
    // The operator's window shows it within a refresh.
    ASSERT_TRUE(WaitUntil([&] { return form->OrderItems->rowCount() == 2; }));

    // No confirmation is queued, so the question about replacing the order gets Cancel.
    Import({QString::fromStdString(dir_.File("cut.csv")), QString()});
    ASSERT_EQ(dialogs.Of(DialogCall::kConfirm).size(), 1u);
    EXPECT_TRUE(dialogs.Of(DialogCall::kConfirm)[0].text.startsWith("Заказ «A-5» уже есть"));
    EXPECT_EQ(window->OrderRows->RowCount(), 3) << "Cancel keeps the order as it was";

    std::ofstream(dir_.File("cut.csv")) << "Заказ;Позиция;Профиль;Количество\nA-5;1;Нет такого;2\n";
    Import({QString::fromStdString(dir_.File("cut.csv")), QString()});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Errors()[0].text.startsWith("Строка 2, столбец «Профиль»")) << Errors()[0].text.toStdString();
    EXPECT_EQ(window->OrderRows->RowCount(), 3);
}

TEST_F(OrdersPageTest, TheOrderOfARowIsClosedReopenedAndDeleted) {
    // The second answer names the order, so the rows carry Б-12 instead of the file's A-5.
    Import({QString::fromStdString(dir_.File("cut.csv")), QStringLiteral("Б-12")});
    ASSERT_EQ(window->OrderRows->RowCount(), 3);
    EXPECT_EQ(Row(0)[0], "Б-12");
    // Closing acts on the whole order of the selected row, so both positions show it closed.
    window->OrderRows->SelectRow(2);
    window->OrdersClose->click();
    EXPECT_EQ(Row(0)[1], "закрыт");
    EXPECT_EQ(Row(1)[1], "закрыт");
    ASSERT_TRUE(WaitUntil([&] { return !form->OrderPanel->isVisibleTo(form.get()); }))
        << "a closed order is no longer offered";
    window->OrderRows->SelectRow(1);
    window->OrdersReopen->click();
    EXPECT_EQ(Row(0)[1], "открыт");
    window->OrderRows->SelectRow(1);
    window->OrdersDelete->click();  // asked first: Cancel
    EXPECT_EQ(window->OrderRows->RowCount(), 3);
    // Queues a yes, so the next confirmation accepts the delete.
    dialogs.confirmations.push_back(true);
    window->OrdersDelete->click();
    // Deleting removes the order with both of its positions.
    EXPECT_EQ(window->OrderRows->RowCount(), 1);
}

}  // namespace
