// Keys through a real X server to the real operator window, as a keyboard-wedge scanner and a
// person type them (xdotool on the test's own Xvfb).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/orders.h"
#include "support/controller_peer.h"
#include "support/station_fixture.h"
#include "support/x_server.h"
#include "text/cp1251.h"

namespace {

class KeysTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        MakeDatabase({{"COMPORT", peer.Path()}});
        TestConnection db = Connect();
        TIBTransaction& tr = db.transaction;
        TIBQuery& q = db.query;
        SetProfileCodes(tr, q, Utf8ToCp1251("Импост Veka 70 мм"), {"4006-70"});
        StartStation();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(WaitUntil(
            [&] { return form->LinkLine->text() == "Связь с контроллером: есть"; }));
        QObject::connect(form->Ok_Size, &QPushButton::clicked, [this] { ++okPressed; });
    }
    // xdotool with these arguments, at the operator window; the station is served meanwhile.
    void Xdotool(const QStringList& args) {
        QProcess xdotool;
        xdotool.start("xdotool", QStringList{"windowfocus", "--sync",
                                             QString::number(form->winId())} +
                                     args);
        ASSERT_TRUE(WaitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        Serve(400);
    }
    int Count(const std::string& command) { return peer.Count(command); }

    ControllerPeer peer;
    int okPressed = 0;
};

// A scanner types the code 5 ms a character and ends it with Return while OK has the focus:
// the code's profile goes out, and neither the characters nor the Return act on OK.
TEST_F(KeysTest, AScanWhileOkHasTheFocusChoosesItsProfileAndNeverPressesOk) {
    form->Ok_Size->setFocus();
    Serve(100);
    Xdotool({"key", "--delay", "5", "4", "0", "0", "6", "minus", "7", "0", "Return"});
    EXPECT_EQ(Count("setPos10000"), 2) << "Импост Veka 70 мм, 12,5 mm";
    EXPECT_EQ(form->ListBox1->SelectedRow(), 3);
    EXPECT_EQ(okPressed, 0);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text.toStdString();
}

// A person types a length on the keypad and presses Enter: it goes out as OK sends it.
TEST_F(KeysTest, ATypedLengthAndEnterSendItAsOkDoes) {
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }));
    Xdotool({"key", "--delay", "120", "KP_1", "KP_2", "comma", "5"});
    EXPECT_EQ(form->Panel3->text(), "12,5") << "shown as typed";
    Xdotool({"key", "--delay", "120", "BackSpace", "period", "KP_5"});
    EXPECT_EQ(form->Panel3->text(), "12,5") << "the point types the comma";
    Xdotool({"key", "--delay", "120", "Return"});
    EXPECT_EQ(Count("setPos10000"), 2);
    EXPECT_TRUE(dialogs.calls.empty());
    // Esc gives back what Panel3 showed before the typing.
    Xdotool({"key", "--delay", "120", "7", "7", "Escape"});
    EXPECT_EQ(form->Panel3->text(), "12,5");
}

// The keypad's "-" and "+" nudge by 0.5, with Ctrl by 1.0; nothing is sent.
TEST_F(KeysTest, KeypadNudges) {
    form->Panel3->setText("10");
    Xdotool({"key", "--delay", "120", "KP_Add", "KP_Add", "ctrl+KP_Subtract", "KP_Subtract"});
    EXPECT_EQ(form->Panel3->text(), "9,5");  // 10 + 0,5 + 0,5 - 1 - 0,5
    Xdotool({"key", "ctrl+KP_Add"});
    EXPECT_EQ(form->Panel3->text(), "10,5");
    for (const std::string& command : peer.Commands())
        EXPECT_NE(command.rfind("setPos", 0), 0u) << command;
}

// F2 asks first; Cancel sends nothing, OK homes as the zero button does.
TEST_F(KeysTest, F2AsksBeforeHoming) {
    Xdotool({"key", "F2"});
    ASSERT_EQ(dialogs.Of(DialogCall::kConfirm).size(), 1u);
    EXPECT_EQ(dialogs.Of(DialogCall::kConfirm)[0].text, "Выполнить обнуление?");
    EXPECT_EQ(Count("goHOME"), 0);
    dialogs.confirmations.push_back(true);
    Xdotool({"key", "F2"});
    EXPECT_EQ(Count("goHOME"), 1);
    EXPECT_EQ(Station().stationState.HomingRequested, 1);
}

// A digit in the middle of a scanner's burst is part of the code, never a typed length.
TEST_F(KeysTest, AKeyInTheMiddleOfABurstIsNoLength) {
    form->Panel3->setText("0000");
    Xdotool({"key", "--delay", "5", "4", "0", "0", "6", "minus", "7", "0", "Return"});
    EXPECT_EQ(form->Panel3->text(), "12,5") << "the scanned profile's length, nothing typed";
    // A burst with no code behind it says so and types nothing either.
    Xdotool({"key", "--delay", "5", "9", "9", "1", "Return"});
    EXPECT_EQ(form->Panel3->text(), "12,5");
    ASSERT_EQ(dialogs.Of(DialogCall::kWarning).size(), 1u);
    EXPECT_EQ(dialogs.Of(DialogCall::kWarning)[0].text,
              "Код «991» не найден: ничего не отправлено");
}

// Full screen on the test's 1024×768 screen, as on a 15-inch touch screen: every touch target
// at least 15 mm (51 pixels) across, the position the largest figure, homing and exit asked.
TEST_F(KeysTest, FullScreenIsSizedForTouch) {
    form->UseFullScreen(true);
    ASSERT_TRUE(WaitUntil([&] { return form->isFullScreen() && form->width() == 1024; }));
    Serve(300);
    double largest = 0;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (w != form->Curr_poz) largest = std::max(largest, w->font().pointSizeF());
        if (!qobject_cast<QAbstractButton*>(w)) continue;
        EXPECT_GE(w->height(), 51) << qPrintable(static_cast<QAbstractButton*>(w)->text());
        EXPECT_GE(w->width(), 51) << qPrintable(static_cast<QAbstractButton*>(w)->text());
    }
    EXPECT_GT(form->Curr_poz->font().pointSizeF(), largest);
    ASSERT_GT(form->ListBox1->count(), 0);
    EXPECT_GE(form->ListBox1->visualItemRect(form->ListBox1->item(0)).height(), 51);
    // A touch on the zero button asks first.
    form->SpeedButton6->click();
    ASSERT_EQ(dialogs.Of(DialogCall::kConfirm).size(), 1u);
    EXPECT_EQ(Count("goHOME"), 0);
    form->UseFullScreen(false);
    ASSERT_TRUE(WaitUntil([&] { return !form->isFullScreen(); }));
    form->SpeedButton6->click();
    EXPECT_EQ(dialogs.Of(DialogCall::kConfirm).size(), 1u) << "at a desk it homes as it always has";
}

// Pictures of the window for docs/: with TALVO_SCREENSHOTS=FOLDER (and TALVO_SCREEN=WxH for
// another screen than 1024x768) the window with an order half done is saved there, at a desk
// and full screen. Skipped otherwise.
TEST_F(KeysTest, Screenshots) {
    const char* folder = std::getenv("TALVO_SCREENSHOTS");
    if (!folder) GTEST_SKIP() << "TALVO_SCREENSHOTS names no folder";
    {
        TestConnection db = Connect();
        TIBTransaction& tr = db.transaction;
        TIBQuery& q = db.query;
        ImportCutList(tr, q,
                      ReadCutList(Utf8ToCp1251(
                          "Заказ;Позиция;Деталь;Профиль;Количество;Длина\n"
                          "A-1024;1;A-1024-1;Импост Veka 70 мм;2;1180,5\n"
                          "A-1024;2;A-1024-2;Импост KBE 70 мм;3;880\n"
                          "A-1024;3;A-1024-3;Импост Rehau 60 мм;1;1420\n")),
                      false);
    }
    Station().RefreshOrders();
    ASSERT_TRUE(WaitUntil([&] { return form->OrderItems->rowCount() == 3; }));
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }));
    for (const char* piece : {"A-1024-3", "A-1024-1", "A-1024-2"}) {
        Station().Scan(piece);
        Serve(400);
    }
    const QString screen = QString::fromLocal8Bit(std::getenv("TALVO_SCREEN") ?: "1024x768");
    if (screen == "1024x768")
        ASSERT_TRUE(form->grab().save(QString(folder) + "/operator-window-order.png"));
    form->UseFullScreen(true);
    ASSERT_TRUE(WaitUntil([&] { return form->isFullScreen(); }));
    Serve(500);
    ASSERT_TRUE(form->grab().save(QString(folder) + "/operator-fullscreen-" + screen + ".png"));
}

}  // namespace

int main(int argc, char** argv) {
    // The X server comes before the QApplication, which the first test makes.
    int width = 1024, height = 768;
    if (const char* screen = std::getenv("TALVO_SCREEN")) std::sscanf(screen, "%dx%d", &width, &height);
    static XServer x(width, height);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
