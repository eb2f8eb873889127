// A positioning on the line and in the journal, against a controller the test plays on a
// pseudo-terminal: the second copy held back by news between the copies, a dropped choice, a
// controller that is not the one the station knew, and the position an axis that starts late,
// pauses and is stopped really reached.

#include <gtest/gtest.h>

#include <QLabel>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/table_access.h"
#include "support/controller_peer.h"
#include "support/station_fixture.h"
#include "text/cp1251.h"

namespace {

constexpr std::int64_t kUnitsPerMm = 800;  // QTY_IMPULS 4000 per 5 mm

struct JournalLine {
    std::string kind, reached, detail;
};

class PositioningTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        ASSERT_TRUE(!peer.Path().empty());
    }
    void Start() {
        MakeDatabase({{"COMPORT", peer.Path()}});
        StartStation();
        ASSERT_TRUE(Live());
    }
    bool Live() {
        return WaitUntil([&] { return form->LinkLine->text() == "Связь с контроллером: есть"; });
    }
    int Count(const std::string& command) { return peer.Count(command); }
    void SendLength(const char* mm) {
        form->Panel3->setText(mm);
        form->Ok_Size->click();
    }
    // The journal's rows, oldest event first, once the writer has put them in.
    std::vector<JournalLine> Journal() {
        EXPECT_TRUE(!form || Station().JournalWriter()->WaitWritten(10000));
        TestConnection db = Connect();
        TIBQuery& q = db.query;
        std::vector<JournalLine> rows;
        ReadTable(q,
                  "select j.kind, j.reached_mm, j.detail from journal j"
                  " order by j.event_time, j.id",
                  [&](TIBQuery& r) {
                      rows.push_back({r.Fields(0).AsString(), r.Fields(1).AsString(),
                                      Cp1251ToUtf8(r.Fields(2).AsString())});
                  });
        return rows;
    }
    std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        for (const JournalLine& row : Journal()) kinds.push_back(row.kind);
        return kinds;
    }
    std::vector<DialogCall> Boxes(DialogCall::Kind kind) { return dialogs.Of(kind); }

    ControllerPeer peer;
};

// A report between the two copies that says the machine is not homed: the second copy stays
// unwritten, the operator is told in one line, and the journal says why.
TEST_F(PositioningTest, TheSecondCopyIsWithheldWhenAReportBetweenTheCopiesSaysNotHomed) {
    std::atomic<bool> once{false};
    peer.OnCommand([&](const std::string& command) {
        if (command.rfind("setPos", 0) != 0 || once.exchange(true)) return;
        peer.SetHomed(false);
        peer.Send("<GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=PEER-1>");
    });
    Start();
    ChooseProfile(0);  // 7 mm
    Serve(300);
    EXPECT_EQ(Count("setPos5600"), 1) << "one copy only";
    const auto errors = Boxes(DialogCall::kError);
    ASSERT_EQ(errors.size(), 1u);
    const QString line = QStringLiteral("Вторая копия команды setPos5600 не отправлена: "
                                        "контроллер сообщил, что станок не обнулён");
    EXPECT_EQ(errors[0].text, line);
    form.reset();  // the end of the run closes the row
    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, "positioned");
    EXPECT_EQ(rows[0].detail, line.toStdString());
}

// The same for a line that goes dead between the copies.
TEST_F(PositioningTest, ALineThatGoesDeadBetweenTheCopiesWithholdsTheSecond) {
    std::atomic<bool> once{false};
    peer.OnCommand([&](const std::string& command) {
        if (command.rfind("setPos", 0) == 0 && !once.exchange(true)) peer.Hangup();
    });
    Start();
    ChooseProfile(0);
    Serve(300);
    EXPECT_EQ(Count("setPos5600"), 1);
    ASSERT_FALSE(Boxes(DialogCall::kError).empty());
    EXPECT_EQ(Boxes(DialogCall::kError)[0].text,
              QStringLiteral("Вторая копия команды setPos5600 не отправлена: порт потерян"));
}

// A choice made while the homing sequence is on the line is dropped: the highlight goes back to
// the line that was sent, and the target fields keep what was sent.
TEST_F(PositioningTest, ADroppedChoiceLeavesTheHighlightOnWhatWasSent) {
    Start();
    ChooseProfile(0);  // 7 mm goes out
    Serve(300);
    ASSERT_EQ(Count("setPos5600"), 2);
    int selectedDuringHoming = -2;
    QTimer::singleShot(400, [&] {
        ChooseProfile(3);  // 12,5 mm, while busy
        selectedDuringHoming = form->ListBox1->SelectedRow();
    });
    form->SpeedButton6->click();
    EXPECT_EQ(selectedDuringHoming, 0) << "back on the line sent";
    EXPECT_EQ(form->ListBox1->SelectedRow(), 0);
    EXPECT_EQ(form->Panel2->text(), "7");
    EXPECT_EQ(form->Panel3->text(), "7");
    EXPECT_EQ(Count("setPos10000"), 0);

    // After OK the last positioning stands for no line: a dropped choice highlights none.
    SendLength("20");
    Serve(300);
    ASSERT_EQ(Count("setPos16000"), 2);
    QTimer::singleShot(400, [&] { ChooseProfile(3); });
    form->SpeedButton6->click();
    EXPECT_EQ(form->ListBox1->SelectedRow(), -1);
    EXPECT_EQ(form->Panel3->text(), "20");
}

// After a reopen another controller answers: nothing moves until the operator confirms it.
TEST_F(PositioningTest, AnotherControllerAfterAReopenIsConfirmedBeforeAnythingMoves) {
    peer.SetId("CTL-A");
    Start();
    Station().NoteLoss("test");
    ASSERT_TRUE(WaitUntil([&] { return !Station().ComPort.Connected(); }));
    peer.SetId("CTL-B");
    ASSERT_TRUE(WaitUntil([&] { return Station().ComPort.Connected(); }));
    ASSERT_TRUE(Live());
    ASSERT_TRUE(WaitUntil([&] { return Boxes(DialogCall::kConfirm).size() == 1; }));
    const QString change = QStringLiteral("На линии другой контроллер: было «CTL-A», теперь «CTL-B»");
    EXPECT_TRUE(Boxes(DialogCall::kConfirm)[0].text.startsWith(change));
    Serve(500);
    EXPECT_EQ(Boxes(DialogCall::kConfirm).size(), 1u) << "one box, not one per report";

    // Cancelled: a positioning asks again, and Cancel sends nothing.
    ChooseProfile(0);
    EXPECT_EQ(Boxes(DialogCall::kConfirm).size(), 2u);
    Serve(300);
    EXPECT_EQ(Count("setPos5600"), 0);
    // Confirmed: it goes out.
    dialogs.confirmations.push_back(true);
    ChooseProfile(0);
    Serve(300);
    EXPECT_EQ(Count("setPos5600"), 2);
    ChooseProfile(3);
    Serve(300);
    EXPECT_EQ(Boxes(DialogCall::kConfirm).size(), 3u) << "asked no more once confirmed";

    std::vector<std::string> controllerRows;
    for (const JournalLine& row : Journal())
        if (row.kind == "controller" || row.kind == "refused")
            controllerRows.push_back(row.kind + " " + row.detail);
    EXPECT_EQ(controllerRows,
              (std::vector<std::string>{"controller " + change.toStdString(),
                                        "refused " + change.toStdString(),
                                        "controller подтверждён оператором: «CTL-B»"}));
}

// An axis that starts 500 ms after the command and stands 400 ms half-way is journaled where
// it arrived; one stopped by homing on its way says so, with the last position known.
TEST_F(PositioningTest, TheJournalHasWhereALateAndPausingAxisArrived) {
    peer.SetMotion([](std::int64_t from, std::int64_t target, std::uint64_t ms) -> std::int64_t {
        const std::int64_t half = from + (target - from) / 2;
        if (ms < 500) return from;
        if (ms < 1000) return from + (half - from) * static_cast<std::int64_t>(ms - 500) / 500;
        if (ms < 1400) return half;
        if (ms < 1900) return half + (target - half) * static_cast<std::int64_t>(ms - 1400) / 500;
        return target;
    });
    Start();
    SendLength("100");
    ASSERT_TRUE(WaitUntil([&] { return form->Curr_poz->text() == "100"; }));
    Serve(300);
    SendLength("200");
    ASSERT_TRUE(WaitUntil([&] { return form->Curr_poz->text() != "100"; }));
    Serve(300);  // on its way, before the pause half-way
    const QString shown = form->Curr_poz->text();
    ASSERT_NE(shown, "100");
    form->SpeedButton6->click();  // homing stops it
    form.reset();

    const auto rows = Journal();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, "positioned");
    EXPECT_EQ(rows[0].reached, "100");
    EXPECT_EQ(rows[0].detail, "");
    EXPECT_EQ(rows[1].kind, "positioned");
    EXPECT_EQ(rows[1].detail, "прервано");
    EXPECT_EQ(rows[1].reached, shown.toStdString()) << "the last position known";
    EXPECT_EQ(rows[2].kind, "homing");
}

// An axis that never leaves its start: the poll's tick closes the row after the give-up time.
TEST_F(PositioningTest, AnAxisThatNeverMovesIsJournaledWhenThePollGivesUp) {
    peer.SetMotion([](std::int64_t from, std::int64_t, std::uint64_t) { return from; });
    Start();
    Station().SetReachTimes(TReachTimes{2000, 600});
    ChooseProfile(0);
    ASSERT_TRUE(WaitUntil([&] { return Station().JournalWriter()->Held() == 0 && !Kinds().empty(); }));
    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, "positioned");
    EXPECT_EQ(rows[0].reached, "0");
    EXPECT_EQ(rows[0].detail, "");
}

// A refusal made during a long move comes after the positioning it followed.
TEST_F(PositioningTest, ARefusalDuringALongMoveSortsAfterThePositioning) {
    peer.SetMotion([](std::int64_t from, std::int64_t target, std::uint64_t ms) {
        return ms >= 8000 ? target : from + (target - from) * static_cast<std::int64_t>(ms) / 8000;
    });
    Start();
    SendLength("100");
    Serve(1000);
    SendLength("1");  // below MIN_L: refused
    ASSERT_EQ(Boxes(DialogCall::kError).size(), 1u);
    form.reset();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"positioned", "refused"}));
}

// The working parameters after a homing go out only on a live link: a controller that has not
// reported for over a second, though nobody asked it meanwhile, gets nothing.
TEST_F(PositioningTest, TheWorkingParametersWaitForALiveLink) {
    Start();
    form->SpeedButton6->click();
    ASSERT_EQ(Station().stationState.HomingRequested, 1);
    Station().InputSensor.stop();
    Serve(1500);
    const std::size_t before = peer.Commands().size();
    ChooseProfile(0);
    ASSERT_EQ(Boxes(DialogCall::kError).size(), 1u);
    EXPECT_TRUE(Boxes(DialogCall::kError)[0].text.startsWith(
        QStringLiteral("Нет связи с контроллером (нет ответа 1 с)")))
        << Boxes(DialogCall::kError)[0].text.toStdString();
    Serve(200);
    EXPECT_EQ(peer.Commands().size(), before) << "nothing went out";
    EXPECT_EQ(Station().stationState.HomingRequested, 1);
}

}  // namespace
