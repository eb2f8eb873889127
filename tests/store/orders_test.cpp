// Cut lists read whole or refused with their line, orders imported into the settings database,
// profile codes, and the done counts.

#include "store/orders.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "settings_db_fixture.h"
#include "text/cp1251.h"

namespace {

using ::testing::HasSubstr;

// Opens the fixture in binary mode, so ReadCutList gets the file's exact bytes, including any
// UTF-8 mark and the Windows-1251 text. A file that cannot be opened reads as an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CUT_LISTS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ReadCutList returns profile names in Windows-1251 whatever the file's encoding was. W converts
// the UTF-8 literals in this source so that they compare byte for byte.
std::string W(const char* utf8) {
    return Utf8ToCp1251(utf8);
}

// The same cut list in UTF-8 with its mark and ";", in UTF-8 with "," and quotes, and in
// Windows-1251 with TAB and headings in capitals; with and without a piece column.
TEST(CutList, EveryEncodingAndSeparatorGivesTheSameItems) {
    // All three fixtures must match the same expectations. A field that differs by encoding or
    // separator fails under the file name given by SCOPED_TRACE.
    for (const char* name : {"semicolon-utf8-bom.csv", "comma-utf8.csv", "tab-cp1251.txt"}) {
        SCOPED_TRACE(name);
        const std::vector<TCutListItem> items = ReadCutList(Fixture(name));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].line, 2);
        EXPECT_EQ(items[0].order, "A-1024");
        EXPECT_EQ(items[0].position, "1");
        EXPECT_EQ(items[0].piece, "A-1024-1");
        EXPECT_EQ(items[0].profile, W("Импост Veka 70 мм"));
        EXPECT_EQ(items[0].quantity, 4);
        // 1180.5 has an exact binary form, so exact equality of the long double is meaningful
        // here.
        EXPECT_EQ(items[0].lengthMm, 1180.5L);
        EXPECT_EQ(items[1].piece, "A-1024-2");
        // ReadCutList keeps the profile exactly as written. The code VK70 is turned into a profile
        // name only by ImportCutList, as the import test below shows.
        EXPECT_EQ(items[1].profile, "VK70");
        EXPECT_EQ(items[1].quantity, 2);
        // The second row gives no length, and its lengthMm tests false.
        EXPECT_FALSE(items[1].lengthMm);
    }
}

TEST(CutList, ANameGivenPutsEveryLineIntoThatOrderAndBlankLinesAreSkipped) {
    const auto items = ReadCutList("piece;profile\n\nP1;X\n  ;  \nP2;Y\n", "B-7");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].order, "B-7");
    EXPECT_EQ(items[0].line, 3);
    EXPECT_EQ(items[1].line, 5);
    // With no quantity column each row counts as a single piece.
    EXPECT_EQ(items[1].quantity, 1) << "one piece without a quantity column";
}

// One refused file: its text, the line the error must report, and a fragment its message must
// contain.
struct Refusal {
    const char* file;
    int line;
    const char* says;
};

const Refusal kRefusals[] = {
    {"", 1, "нет строки заголовков"},
    {"order;position\nA;1\n", 1, "столбец «Профиль»: такого столбца в файле нет"},
    {"position;profile\n1;X\n", 1, "столбец «Заказ»: такого столбца в файле нет"},
    {"order;profile\nA;X\n", 1, "столбец «Позиция»: такого столбца в файле нет"},
    {"order;profile;ПРОФИЛЬ;piece\nA;X;Y;1\n", 1, "столбец «Профиль»: столбец указан дважды"},
    {"order;piece;profile\nA;P1;X\nA;P2;Y\nA;P1;Z\n", 4, "«Деталь»: код «P1» уже есть в строке 2"},
    {"order;piece;profile;quantity\nA;P1;X;0\n", 2, "«Количество»: «0» — не целое положительное"},
    {"order;piece;profile;quantity\nA;P1;X;-2\n", 2, "«Количество»: «-2»"},
    {"order;piece;profile;quantity\nA;P1;X;1,5\n", 2, "«Количество»: «1,5»"},
    {"order;piece;profile;quantity\nA;P1;X;\n", 2, "«Количество»: «»"},
    {"order;piece;profile;quantity\nA;P1;X;99999999999\n", 2, "«Количество»"},
    {"order;piece;profile;length\nA;P1;X;abc\n", 2, "«Длина»: «abc» — не длина"},
    {"order;piece;profile\nA;P1;\n", 2, "«Профиль»: пусто"},
    {"order;piece;profile\nA;;X\n", 2, "«Деталь»: пусто"},
    {"order;piece;profile\n;P1;X\n", 2, "«Заказ»: пусто"},
    {"order;piece;profile\nA;P1;\"X\n", 2, "кавычка не закрыта"},
    {"order;piece;profile\nA;P1;X\nA;P2;日本\n", 3, "нет в кодировке Windows-1251"},
};

TEST(CutList, AFileThatCannotBeTakenWholeIsRefusedWithItsLineAndColumn) {
    // Every entry must throw ECutList. Any other exception type escapes the loop and fails the
    // test.
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.file);
        try {
            ReadCutList(r.file);
            ADD_FAILURE() << "taken";
        } catch (const ECutList& e) {
            EXPECT_EQ(e.Line(), r.line);
            // The message must carry the same line as Line(), written as "Строка " followed by the
            // number.
            EXPECT_THAT(e.what(), HasSubstr("Строка " + std::to_string(r.line)));
            EXPECT_THAT(e.what(), HasSubstr(r.says));
        }
    }
}

class OrdersTest : public SettingsDbTest {
  protected:
    // Lists every item, closed ones included (ReadOrders with false), as "order [closed] piece
    // profile done/quantity". The profile is converted to UTF-8 to compare with the literals here.
    std::vector<std::string> Summary() {
        std::vector<std::string> out;
        for (const TOrderItem& item : ReadOrders(query_, false))
            out.push_back(item.order + (item.closed ? " closed " : " ") + item.piece + " " +
                          Cp1251ToUtf8(item.profile) + " " + std::to_string(item.done) + "/" +
                          std::to_string(item.quantity));
        return out;
    }
};

TEST_F(OrdersTest, ACutListIsImportedWithProfilesByNameOrCodeAndCountsOnePieceAtATime) {
    ASSERT_TRUE(OrderTablesExist(query_)) << "a new database has the order tables";
    // SplitCodes splits on both "," and ";", so this gives the profile three codes, which the next
    // check counts.
    SetProfileCodes(transaction_, query_, W("Импост Veka 70 мм"), SplitCodes("VK70, 4006-70;x1"));
    EXPECT_EQ(ReadProfileCodes(query_).size(), 3u);
    // One row names its profile directly and the other by the code VK70; both resolve to the same
    // profile. The import returns the names of the orders it wrote, here just A-1024.
    const auto orders =
        ImportCutList(transaction_, query_, ReadCutList(Fixture("semicolon-utf8-bom.csv")), false);
    EXPECT_EQ(orders, std::vector<std::string>{"A-1024"});
    EXPECT_EQ(Summary(), (std::vector<std::string>{"A-1024 A-1024-1 Импост Veka 70 мм 0/4",
                                                   "A-1024 A-1024-2 Импост Veka 70 мм 0/2"}));
    // ReadOrders with true lists open items only; its first item is A-1024-1. Each CountPieceDone
    // adds one to done, taking it from 0/4 to 2/4.
    const std::int64_t first = ReadOrders(query_, true)[0].id;
    CountPieceDone(query_, first);
    CountPieceDone(query_, first);
    // The counts are committed before the replacing import below, so the done count it keeps is
    // stored data.
    transaction_.Commit();
    EXPECT_EQ(ReadOrders(query_, true)[0].done, 2);

    // An order that is there already is refused; replacing it keeps the done counts of the
    // pieces that stay.
    EXPECT_THROW(
        ImportCutList(transaction_, query_, ReadCutList(Fixture("comma-utf8.csv")), false),
        ECutList);
    // With replace set to true, A-1024-1 keeps done 2 and takes the new quantity 5 (2/5).
    // A-1024-2, absent from the new list, is removed, and A-1024-3 arrives at 0/1.
    ImportCutList(transaction_, query_,
                  ReadCutList("order;piece;profile;quantity\nA-1024;A-1024-1;VK70;5\n"
                              "A-1024;A-1024-3;VK70;1\n"),
                  true);
    EXPECT_EQ(Summary(), (std::vector<std::string>{"A-1024 A-1024-1 Импост Veka 70 мм 2/5",
                                                   "A-1024 A-1024-3 Импост Veka 70 мм 0/1"}));

    // SetOrderClosed returns whether an order of that name exists. A closed order drops out of the
    // open-only read but still shows in Summary as "closed"; reopening brings both items back, and
    // an unknown name gives false.
    EXPECT_TRUE(SetOrderClosed(transaction_, query_, "A-1024", true));
    EXPECT_TRUE(ReadOrders(query_, true).empty());
    EXPECT_EQ(Summary()[0], "A-1024 closed A-1024-1 Импост Veka 70 мм 2/5");
    EXPECT_TRUE(SetOrderClosed(transaction_, query_, "A-1024", false));
    EXPECT_EQ(ReadOrders(query_, true).size(), 2u);
    EXPECT_FALSE(SetOrderClosed(transaction_, query_, "none", true));
    // DeleteOrder removes the order's items entirely, closed or not.
    EXPECT_TRUE(DeleteOrder(transaction_, query_, "A-1024"));
    EXPECT_TRUE(Summary().empty());
}

TEST_F(OrdersTest, AnUnknownProfileRefusesTheWholeFile) {
    try {
        ImportCutList(transaction_, query_,
                      ReadCutList("order;piece;profile\nA;P1;" + W("Импост Veka 70 мм") +
                                  "\nA;P2;" + W("Импост Нет") + "\n"),
                      false);
        ADD_FAILURE() << "imported";
    } catch (const ECutList& e) {
        EXPECT_EQ(e.Line(), 3);
        // The message quotes the unknown name in UTF-8, although the file gave it in Windows-1251.
        EXPECT_THAT(e.what(), HasSubstr("столбец «Профиль»: профиля «Импост Нет» нет"));
    }
    // Nothing of the file is written, including the row that did resolve.
    EXPECT_TRUE(Summary().empty()) << "nothing of the file";
}

// Giving VK70 to a second profile throws EDatabaseError naming its owner. KB70 from the same
// refused call is not stored either, so one code remains.
TEST_F(OrdersTest, ACodeBelongsToOneProfile) {
    SetProfileCodes(transaction_, query_, W("Импост Veka 70 мм"), {"VK70"});
    try {
        SetProfileCodes(transaction_, query_, W("Импост KBE 70 мм"), {"KB70", "VK70"});
        ADD_FAILURE() << "taken";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Код «VK70» уже принадлежит профилю «Импост Veka 70 мм»"));
    }
    const auto codes = ReadProfileCodes(query_);
    ASSERT_EQ(codes.size(), 1u) << "nothing of the refused change";
    // An empty list removes all of that profile's codes.
    SetProfileCodes(transaction_, query_, W("Импост Veka 70 мм"), {});
    EXPECT_TRUE(ReadProfileCodes(query_).empty());
}

// OrdersCsv writes a heading and ";"-separated rows ending in CRLF, with UTF-8 text and an open
// item's state as "открыт". Texts starting with "=" or "-" get a leading apostrophe so they stay
// text, and the length uses a decimal comma, 12.5 becoming 12,5.
TEST(OrdersCsv, NamesStayTextAndCountsNumbers) {
    TOrderItem item;
    item.order = "=A";
    item.position = "1";
    item.piece = "-P";
    item.profile = W("Импост Veka 70 мм");
    item.quantity = 3;
    item.done = 1;
    item.lengthMm = 12.5L;
    const std::string csv = OrdersCsv({item});
    EXPECT_THAT(csv, HasSubstr("Заказ;Состояние;Позиция;Деталь;Профиль;Длина, мм;Сделано;Всего\r\n"));
    EXPECT_THAT(csv, HasSubstr("'=A;открыт;1;'-P;Импост Veka 70 мм;12,5;1;3\r\n"));
}

}  // namespace
