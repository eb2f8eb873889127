// Creating, changing and deleting profiles; the operator's list follows every change at once.

#include <gtest/gtest.h>

#include <QListWidget>

#include "settings_fixture.h"
#include "store/ib_database.h"
#include "store/table_access.h"

namespace {

// Captions of the text boxes shown while creating (N1) and while editing (N2).
const QString kNewCaption = QStringLiteral("Добавление нового профиля");
const QString kEditCaption = QStringLiteral("Редактирование профиля");

// Starts on the default database, which holds five profiles. The window is opened, and the
// password query is cleared.
class ProfilesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartSimulator();
        MakeDatabase();
        StartWithWindow();
        ASSERT_TRUE(dialogs.calls.empty());
        Open();
        dialogs.calls.clear();
    }
    // N1 is the "Создать" action of the profile menu.
    void Create(std::vector<std::optional<QString>> answers) {
        Answer(std::move(answers));
        window->N1->trigger();
    }
    // The row is selected before N2 fires, because editing acts on the selected row.
    void EditRow(int row, std::vector<std::optional<QString>> answers) {
        window->StringGrid2->SelectRow(row);
        Answer(std::move(answers));
        window->N2->trigger();
    }
    std::vector<std::vector<std::string>> StoredProfiles() {
        // Ordered by id, so a newly created profile comes last.
        return Select("select g.name, g.displacement from goods g order by g.goodsid");
    }
    std::vector<DialogCall> Queries() const { return dialogs.Of(DialogCall::kQuery); }
    // What another connection sees: only committed rows.
    int CommittedProfileCount() {
        // A separate database object opened on MV.GDB in the test folder, with a transaction of
        // its own apart from the station's.
        TIBDatabase db;
        db.SetDatabaseName(dir_.File("MV.GDB"));
        db.Connect();
        TIBTransaction tr(db);
        TIBQuery q(db, tr);
        int count = 0;
        ReadTable(q, "select count(*) from goods",
                  [&](TIBQuery& row) { count = row.Fields(0).AsInteger(); });
        return count;
    }
};

TEST_F(ProfilesTest, CreatingWithEveryDialogCancelledAddsTheDefaultProfile) {
    // No answers: both text boxes are cancelled, and their initial texts are taken as the name and
    // the length.
    Create({});
    auto queries = Queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].caption, kNewCaption);
    EXPECT_EQ(queries[0].text, QStringLiteral("Введите название профиля"));
    EXPECT_EQ(queries[0].initial, QStringLiteral("Импост WDS 58 мм"));
    EXPECT_EQ(queries[1].caption, kNewCaption);
    EXPECT_EQ(queries[1].text, QStringLiteral("Введите длину фрезеровки"));
    EXPECT_EQ(queries[1].initial, "7");
    EXPECT_TRUE(Errors().empty());

    auto stored = StoredProfiles();
    // Five default profiles plus the new one.
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored.back(), (std::vector<std::string>{"Импост WDS 58 мм", "7"}));
    auto rows = ProfileGridRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.back()[1], QStringLiteral("Импост WDS 58 мм"));
    EXPECT_EQ(rows.back()[2], "7");
    ASSERT_EQ(ListLines().size(), 6u);
    // Names are padded to 25 characters before the length: the 16-character name gets 9 blanks,
    // then 7.
    EXPECT_EQ(ListLines().back(), QStringLiteral("Импост WDS 58 мм         7"));
}

TEST_F(ProfilesTest, EmptyAnswersAreAskedAgain) {
    // An empty name is asked again, then "Short". Two empty lengths are asked again, then "8,25".
    // That makes five text boxes.
    Create({QString(), QStringLiteral("Short"), QString(), QString(), QStringLiteral("8,25")});
    EXPECT_EQ(Queries().size(), 5u);
    EXPECT_EQ(StoredProfiles().back(), (std::vector<std::string>{"Short", "8,25"}));
    // The grid shows one decimal: 8,25 appears as 8,2.
    EXPECT_EQ(ProfileGridRows().back()[2], "8,2");
}

// One new profile: the typed name and length, and the list line they give. The line is made of the
// list name plus the number of blanks that pads it to 25 characters, then the shown length.
struct NameCase {
    const char* typed;
    const char* length;
    const char* listName;  // the first 20 characters, trimmed
    int blanks;
    const char* shownLength;
};

TEST_F(ProfilesTest, TheOperatorListFollowsEachNewProfileInItsLayout) {
    // The 20-character name needs 5 blanks and "abc" needs 22. The leading blanks of the fourth
    // name are trimmed in the list, and its quotes and semicolon pass through unchanged. "12.25"
    // with a point is accepted and shown as 12,2, and 12,96 is shown as 13.
    const NameCase cases[] = {
        // 24 characters: the cut at 20 leaves a blank last, which is trimmed.
        {"Импост Rehau Euro 7 мм A", "7,5", "Импост Rehau Euro 7", 6, "7,5"},
        {"abcdefghijklmnopqrst", "12.25", "abcdefghijklmnopqrst", 5, "12,2"},
        {"abc", "12,96", "abc", 22, "13"},
        {"  O'Brien \"7\"; --", "58", "O'Brien \"7\"; --", 10, "58"},
    };
    size_t count = ListLines().size();
    for (const auto& c : cases) {
        Create({QString::fromUtf8(c.typed), QString::fromUtf8(c.length)});
        EXPECT_TRUE(Errors().empty()) << c.typed;
        // Each create adds exactly one list line.
        ASSERT_EQ(ListLines().size(), ++count) << c.typed;
        EXPECT_EQ(ListLines().back(),
                  QString::fromUtf8(c.listName) + QString(c.blanks, ' ') + c.shownLength)
            << c.typed;
        // The grid shows the name whole; the database holds it exactly as typed.
        EXPECT_EQ(ProfileGridRows().back()[1], QString::fromUtf8(c.typed)) << c.typed;
        EXPECT_EQ(ProfileGridRows().back()[2], c.shownLength) << c.typed;
        EXPECT_EQ(StoredProfiles().back()[0], c.typed);
    }
}

// One edit of the same profile: the dialog answers, the name and length then stored, the length
// shown, and whether a "nothing changes" box is expected.
struct EditCase {
    std::vector<std::optional<QString>> answers;
    const char* storedName;
    const char* storedLength;
    const char* shownLength;
    bool nothingChanged;
};

TEST_F(ProfilesTest, AnEditKeepsTheStoredLengthUnlessTheLengthIsChanged) {
    int row = ProfileRow(QStringLiteral("Импост KBE 70 мм"));  // 12.25, shown 12,2
    ASSERT_GT(row, 0);
    // The id in column 0 finds the row in the database even after its name changes.
    std::string id = window->StringGrid2->Cell(0, row);
    // The cases run in order on one row, so each starts from what the one before left; the last
    // keeps the name KBE 70 given by the third.
    const EditCase cases[] = {
        // Every dialog cancelled, or the shown texts confirmed: the row stays as stored.
        {{}, "Импост KBE 70 мм", "12,25", "12,2", true},
        {{QStringLiteral("Импост KBE 70 мм"), QStringLiteral("12,2")},
         "Импост KBE 70 мм",
         "12,25",
         "12,2",
         true},
        // A new name alone keeps the length to its full precision.
        {{QStringLiteral("KBE 70"), std::nullopt}, "KBE 70", "12,25", "12,2", false},
        {{std::nullopt, QStringLiteral("12,3")}, "KBE 70", "12,3", "12,3", false},
    };
    for (const auto& c : cases) {
        EditRow(row, c.answers);
        auto queries = Queries();
        ASSERT_EQ(queries.size(), 2u);
        EXPECT_EQ(queries[0].caption, kEditCaption);
        EXPECT_EQ(queries[0].text, QStringLiteral("Измените название профиля"));
        EXPECT_EQ(queries[1].caption, kEditCaption);
        EXPECT_EQ(queries[1].text, QStringLiteral("Введите длину фрезеровки"));
        // The length box starts from the one-decimal text shown, 12,2, not from the stored 12,25.
        EXPECT_EQ(queries[1].initial, "12,2");
        EXPECT_TRUE(Errors().empty());
        const auto info = dialogs.Of(DialogCall::kInformation);
        // The information box appears only when nothing changed.
        ASSERT_EQ(info.size(), c.nothingChanged ? 1u : 0u) << c.storedName;
        for (const auto& i : info) EXPECT_EQ(i.text, QStringLiteral("Ничего не меняем"));
        auto stored =
            Select("select g.name, g.displacement from goods g where g.goodsid = ?", {id});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], (std::vector<std::string>{c.storedName, c.storedLength}));
        // The grid keeps showing one decimal.
        EXPECT_EQ(ProfileGridRows()[static_cast<size_t>(row - 1)][2], c.shownLength);
    }
    // After the edits the list line is the 6-character name, 19 blanks to reach 25, then 12,3.
    EXPECT_EQ(ListLines()[static_cast<size_t>(row - 1)],
              QStringLiteral("KBE 70") + QString(19, ' ') + "12,3");
    // Editing adds no rows.
    EXPECT_EQ(StoredProfiles().size(), 5u);
}

TEST_F(ProfilesTest, EditingChangesTheSelectedRowInGridAndList) {
    int row = ProfileRow(QStringLiteral("Импост Rehau 60 мм"));
    ASSERT_GT(row, 0);
    // 7,75 is shown as 7,8 in both the grid and the list.
    EditRow(row, {QStringLiteral("Rehau \"новый\""), QStringLiteral("7,75")});
    EXPECT_TRUE(Errors().empty());
    auto rows = ProfileGridRows();
    EXPECT_EQ(rows[static_cast<size_t>(row - 1)][1], QStringLiteral("Rehau \"новый\""));
    EXPECT_EQ(rows[static_cast<size_t>(row - 1)][2], "7,8");
    EXPECT_EQ(ListLines()[static_cast<size_t>(row - 1)],
              QStringLiteral("Rehau \"новый\"            7,8"));
}

TEST_F(ProfilesTest, DeletingTakesTheSelectedRowAwayWithoutAsking) {
    // A length already chosen stays in the operator window's panels.
    ChooseProfile(0);
    dialogs.calls.clear();
    QString panel3 = form->Panel3->text();
    int row = ProfileRow(QStringLiteral("Импост Veka 70 мм"));
    window->StringGrid2->SelectRow(row);
    // N3 deletes at once, and no dialog is recorded.
    window->N3->trigger();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(ProfileRow(QStringLiteral("Импост Veka 70 мм")), 0);
    EXPECT_EQ(ProfileGridRows().size(), 4u);
    EXPECT_EQ(StoredProfiles().size(), 4u);
    ASSERT_EQ(ListLines().size(), 4u);
    for (const QString& line : ListLines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Импост Veka")));
    // The operator list loses its current row, but Panel3 keeps its text.
    EXPECT_EQ(form->ListBox1->currentRow(), -1);
    EXPECT_EQ(form->Panel3->text(), panel3);

    // The selection stays on its row, and moves up when the last row goes.
    EXPECT_EQ(window->StringGrid2->SelectedRow(), row);
    // Row 4 is the last of the four left. Each delete leaves the selection on the new last row,
    // counting down.
    window->StringGrid2->SelectRow(4);
    for (int left = 4; left > 0; --left) {
        EXPECT_EQ(window->StringGrid2->SelectedRow(), left);
        window->N3->trigger();
    }
    // RowCount 1 is the header alone.
    EXPECT_EQ(window->StringGrid2->RowCount(), 1);
    EXPECT_TRUE(ListLines().empty());
    // With no data rows, neither delete nor edit does anything, so no dialogs appear.
    window->N3->trigger();
    window->N2->trigger();
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ProfilesTest, ALengthTheDatabaseRefusesChangesNothing) {
    auto gridBefore = ProfileGridRows();
    auto listBefore = ListLines();
    // The database refuses "abc" as a length with a conversion error.
    Create({QStringLiteral("Bad"), QStringLiteral("abc")});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Errors()[0].text.contains("conversion error")) << Errors()[0].text.toStdString();
    EXPECT_EQ(ProfileGridRows(), gridBefore);
    EXPECT_EQ(ListLines(), listBefore);
    EXPECT_EQ(StoredProfiles().size(), 5u);
    // The separate connection still sees five rows, so nothing was committed.
    EXPECT_EQ(CommittedProfileCount(), 5);

    // An edit with "1,2,3" is refused the same way, and row 1 keeps its name.
    EditRow(1, {QStringLiteral("Bad"), QStringLiteral("1,2,3")});
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(ProfileGridRows(), gridBefore);
    EXPECT_EQ(StoredProfiles()[0][0], "Импост WDS 58 мм");

    // The transaction the refused statements left open carries the next change.
    Create({QStringLiteral("Good"), QStringLiteral("9")});
    EXPECT_TRUE(Errors().empty());
    auto stored = StoredProfiles();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored.back()[0], "Good");
    // The separate connection now counts six, so the commit went through.
    EXPECT_EQ(CommittedProfileCount(), 6);
}

TEST_F(ProfilesTest, ANameTheCodePageCannotHoldIsRefusedBeforeTheLength) {
    // The name is refused before the length box is shown: one query only.
    Create({QStringLiteral("Профиль ✓")});
    EXPECT_EQ(Queries().size(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].text,
              QStringLiteral("Текст «Профиль ✓» не сохранён: знака «✓» нет в кодировке "
                             "Windows-1251."));
    EXPECT_EQ(StoredProfiles().size(), 5u);
    EXPECT_EQ(ProfileGridRows().size(), 5u);
}

}  // namespace
