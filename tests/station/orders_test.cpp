// Orders and scans on a running station: a scanned piece, profile code or profile name chooses
// its profile as a click does, a piece counts once its command has gone out, an unknown code
// sends nothing, a piece over its count asks first, and the order shows when it is done.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "station/shop_palette.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/orders.h"
#include "store/table_access.h"
#include "support/controller_peer.h"
#include "support/station_fixture.h"
#include "text/cp1251.h"

namespace {

// Each test starts on order A-7 with pieces P1 (one of the Veka profile) and P2 (two of the KBE
// profile), against a controller peer on the configured port.
class OrdersTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        MakeDatabase({{"COMPORT", peer.Path()}});
        TestConnection db = Connect();
        TIBTransaction& tr = db.transaction;
        TIBQuery& q = db.query;
        // The Veka profile gets the scan code VK70, so a scan can choose it by code as well as by
        // name.
        SetProfileCodes(tr, q, Utf8ToCp1251("Импост Veka 70 мм"), {"VK70"});
        // The cut list is converted to cp1251 before it is read. The last argument is passed as
        // false.
        ImportCutList(tr, q,
                      ReadCutList(Utf8ToCp1251("order;piece;profile;quantity\n"
                                               "A-7;P1;Импост Veka 70 мм;1\n"
                                               "A-7;P2;Импост KBE 70 мм;2\n")),
                      false);
        StartStation();
        // The setup waits for both a live link and both order rows, since a scan before either
        // would be refused or find no rows.
        ASSERT_TRUE(WaitUntil([&] {
            return form->LinkLine->text() == "Связь с контроллером: есть" &&
                   form->OrderItems->rowCount() == 2;
        }));
    }
    // Each positioning goes out as two copies, so one scan shows as a count of 2.
    int Count(const std::string& command) { return peer.Count(command); }
    // Column 2 shows "done из quantity", for example "0 из 2".
    QString Done(int row) { return form->OrderItems->item(row, 2)->text(); }
    // The done counts in the database, once the journal has written what it holds.
    std::vector<int> StoredDone() {
        // The test waits for the journal writer first, or the database could still hold older
        // counts. A timeout fails the check but still reads.
        EXPECT_TRUE(Station().JournalWriter()->WaitWritten(10000));
        TestConnection db = Connect();
        TIBQuery& q = db.query;
        std::vector<int> done;
        for (const TOrderItem& item : ReadOrders(q, false)) done.push_back(item.done);
        return done;
    }
    void Scan(const char* code) {
        Station().Scan(QString::fromUtf8(code));
        // The 300 ms wait lets the command reach the peer and the form update.
        Serve(300);
    }

    ControllerPeer peer;
};

TEST_F(OrdersTest, TheOrderShowsBesideTheControlsWithItsItems) {
    EXPECT_TRUE(form->OrderPanel->isVisibleTo(form.get()));
    EXPECT_EQ(form->OrderPick->currentText(), "A-7");
    EXPECT_EQ(form->OrderItems->item(0, 0)->text(), "Импост Veka 70 мм");
    EXPECT_EQ(form->OrderItems->item(0, 1)->text(), "P1");
    EXPECT_EQ(Done(0), "0 из 1");
    EXPECT_EQ(Done(1), "0 из 2");
}

TEST_F(OrdersTest, AScannedPieceIsChosenAsAClickAndCountsOnceItsCommandHasGoneOut) {
    Scan("P1");
    // 12,5 mm at 800 units per mm is 10000.
    EXPECT_EQ(Count("setPos10000"), 2) << "Импост Veka 70 мм, 12,5 mm";
    EXPECT_EQ(form->ListBox1->SelectedRow(), 3);
    EXPECT_EQ(form->Panel2->text(), "12,5");
    EXPECT_EQ(form->Panel3->text(), "12,5");
    EXPECT_EQ(Done(0), "1 из 1");
    // Bold marks the item of the latest scan.
    EXPECT_EQ(form->OrderItems->item(0, 0)->font().bold(), true) << "the last scan's item";
    EXPECT_EQ(StoredDone(), (std::vector<int>{1, 0}));

    // Over its count: asked first; Cancel sends and counts nothing.
    Scan("P1");
    // No confirmation is queued, so this box is answered with Cancel.
    ASSERT_EQ(dialogs.Of(DialogCall::kConfirm).size(), 1u);
    EXPECT_EQ(dialogs.Of(DialogCall::kConfirm)[0].text,
              "Деталь P1 уже сделана (1 из 1). Фрезеровать ещё одну?");
    EXPECT_EQ(Count("setPos10000"), 2);
    // OK mills one more and counts it over.
    dialogs.confirmations.push_back(true);
    Scan("P1");
    // The count is 4: the two earlier copies plus two new ones.
    EXPECT_EQ(Count("setPos10000"), 4);
    EXPECT_EQ(Done(0), "2 из 1");
    EXPECT_EQ(StoredDone(), (std::vector<int>{2, 0}));
}

TEST_F(OrdersTest, AnUnknownCodeSendsNothingAndSaysSo) {
    Scan("NO-SUCH");
    const auto boxes = dialogs.Of(DialogCall::kWarning);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Код «NO-SUCH» не найден: ничего не отправлено");
    // No command starting with setPos may have reached the controller.
    for (const std::string& command : peer.Commands())
        EXPECT_NE(command.rfind("setPos", 0), 0u) << command;
}

TEST_F(OrdersTest, ProfileCodesAndNamesChooseTheirProfile) {
    Scan("VK70");
    EXPECT_EQ(Count("setPos10000"), 2);
    Scan("Импост KBE 70 мм");
    // 9760 units is 12,2 mm at 800 units per mm.
    EXPECT_EQ(Count("setPos9760"), 2);
    EXPECT_EQ(form->ListBox1->SelectedRow(), 2);
    EXPECT_EQ(StoredDone(), (std::vector<int>{0, 0})) << "no piece was scanned";
}

TEST_F(OrdersTest, ARefusedPositioningCountsNothingAndTheLastPieceShowsTheOrderDone) {
    // The peer reports not homed, and the wait lets a poll carry that report before the scan, so
    // the gate refuses it.
    peer.SetHomed(false);
    Serve(300);
    Scan("P2");
    ASSERT_EQ(dialogs.Of(DialogCall::kError).size(), 1u) << "the gate's refusal";

    EXPECT_EQ(Done(1), "0 из 2");
    peer.SetHomed(true);
    Serve(300);
    // P1 ends at 1 of 1 and P2 at 2 of 2, so every item is done.
    for (const char* code : {"P1", "P2", "P2"}) Scan(code);
    EXPECT_EQ(Done(1), "2 из 2");
    EXPECT_EQ(form->OrderState->text(), "Заказ A-7 выполнен");
    // A finished item's done cell is drawn in the stale colour.
    EXPECT_EQ(form->OrderItems->item(0, 2)->foreground().color(), ShopColors().stale)
        << "a finished item, not the last scanned";
    EXPECT_EQ(StoredDone(), (std::vector<int>{1, 2}));

    // The journal has every scan, and the order done once.
    TestConnection db = Connect();
    TIBQuery& q = db.query;
    std::vector<std::string> kinds;
    // Four scans are journaled, including the refused P2, and "order done" appears once.
    ReadTable(q, "select j.kind from journal j where j.kind in ('scan', 'order done') order by j.id",
              [&](TIBQuery& r) { kinds.push_back(r.Fields(0).AsString()); });
    EXPECT_EQ(kinds, (std::vector<std::string>{"scan", "scan", "scan", "scan", "order done"}));
}

}  // namespace
