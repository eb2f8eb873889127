#pragma once
// The operator station's logic: start-up, the command gate, the status poll and reply handling,
// and the operator controls. It owns everything that lives for the whole run (the port and its
// framer, the database objects, the poll timer, the machine parameters and the run-time state)
// and works the window through TOperatorView, so it runs without real widgets in tests.

#include <QTimer>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller/machine_parameters.h"
#include "controller/sequences.h"
#include "serial/com_data_packet.h"
#include "serial/com_port.h"
#include "settings/settings_host.h"
#include "station/com_port_controller.h"
#include "station/link_status.h"
#include "station/reach_watch.h"
#include "station/station_state.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal_writer.h"
#include "store/order_watch.h"

class TDialogs;
class TErrorReporter;
class TOperatorView;

// The error says the port's device has gone away (an adapter pulled, a line hung up).
bool IsDeviceLoss(const std::exception& error);

class TStation : public TSettingsHost {
  public:
    TStation(TOperatorView& view, TDialogs& dialogs, TErrorReporter& errors);
    ~TStation();
    TStation(const TStation&) = delete;
    TStation& operator=(const TStation&) = delete;

    // Start-up: database, parameters, port, configuration sequence, poll, profile list. The
    // first failure ends it and is shown; what the completed steps did stands. A port that does
    // not open is tried again every second, and the steps after it follow once it opens.
    void FormCreate();
    // Where start-up finds the settings database; empty (the default) for MV.GDB in the
    // current directory at that moment.
    void SetDatabaseLocation(std::string location) { databaseLocation_ = std::move(location); }

    // The gate every positioning command passes through.
    void SendCommand(const std::string& command, bool portOpen);

    // The 100 ms status poll and the framer's packet handler.
    void InputSensorTimer();
    void ComDataPacket1Packet(const std::string& str);

    // Operator controls. Each is dropped while a sequence or a gate run is on the line.
    void ListBox1Click();
    void Ok_SizeClick();
    void SpeedButton1Click() { Nudge(-0.5L); }
    void SpeedButton2Click() { Nudge(-1.0L); }
    void SpeedButton4Click() { Nudge(+0.5L); }
    void SpeedButton3Click() { Nudge(+1.0L); }
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    // Keys of the window (key_actions.h). A length typed into Panel3 is shown as typed (the
    // decimal separator as a comma); Backspace takes its last character, Esc gives Panel3 back
    // what it showed before, Enter sends it as OK does. Typing ends with any other action.
    void TypeKey(QChar c);
    void EraseKey();
    void CancelEntry();
    // Homing and exit by a key (or a touch) ask first, so no stray key moves or ends anything.
    void HomeAsked();
    void ExitAsked();

    // A code a scanner typed: a piece of an open order, a profile code or a profile name,
    // chosen as a click on its profile's line would choose it.
    void Scan(const QString& code);
    // The operator picks the current order (index into the open orders shown).
    void ChooseOrder(int index);
    // Whether the operator window fills the screen on this station (kept in the settings
    // database under the station's name); the window follows at once.
    void SetFullScreen(bool on) override;
    bool FullScreen() const override { return fullScreen_; }
    const std::string& StationName() const override { return stationName_; }
    // Reads the orders and profile codes again now (after a change in the settings window).
    void RefreshOrders() override {
        if (orders_) orders_->Refresh();
    }

    // Closes the window as "Выход" does, as soon as no sequence is on the line (a stop signal).
    void RequestClose();
    bool CloseRequested() const { return closeRequested_; }

    // Clears the profile list and fills it from the profiles table. The settings window runs it
    // after every profile change.
    void FillProfileList() override;
    // Reads the parameters again after an edit in the settings window (the working speed keeps
    // its start-up value).
    void ReloadParameters() override;

    // True while a sequence or a gate run pauses.
    bool Busy() const override { return busyDepth_ > 0; }

    // The database objects and parameters below, as the settings window reaches them.
    TIBDatabase& Database() override { return IBDatabase1; }
    TIBTransaction& Transaction() override { return IBTransaction1; }
    TIBQuery& Query() override { return IBQuery1; }
    const MachineParameters& Parameters() const override { return machineParameters; }

    // How long the journal's watch of a positioning waits for the axis (tests shorten it).
    void SetReachTimes(TReachTimes times) { reach_.SetTimes(times); }

    // Adds a row to the shop journal (the station's name filled in); never waits for the
    // database. Nothing happens before start-up has connected to the database.
    void Journal(TJournalRow row) override;
    void Journal(TJournalKind kind, const QString& detail);
    TJournalWriter* JournalWriter() { return journal_.get(); }

    // Shows an error that escaped a handler: in the standard error box, or, when it says the
    // port's device has gone, as the loss of the link (shown once).
    void ShowError(const std::exception& error);
    // The port is lost: with `reason`, from the event thread or a failed call. It is closed,
    // shown once, and opened again every second until it opens; then the line is configured
    // as at start-up and the poll goes on. A port that start-up could not open is tried in the
    // same way.
    void NoteLoss(const QString& reason);
    const TLinkStatus& Link() const { return link_; }

    // Components the window owns for the whole run, in the order they are destroyed backwards:
    // the framer goes before the port it listens to.
    TComPort ComPort;
    TComDataPacket ComDataPacket1;
    TIBDatabase IBDatabase1;
    TIBTransaction IBTransaction1{IBDatabase1};
    TIBQuery IBQuery1{IBDatabase1, IBTransaction1};
    QTimer InputSensor;
    // Tries every second to open a port that has been lost, or that start-up could not open.
    QTimer PortReopen;
    MachineParameters machineParameters;
    StationState stationState;

  private:
    class BusyScope;
    class PollStopped;

    void SetUpComponents();
    void LoadParameters(ParameterLoad mode);
    void RunLine(const Sequence& steps);
    // The configuration sequence of start-up, with the poll stopped meanwhile: for a port that
    // has opened again.
    void ConfigureLine();
    void CloseQuietly();  // closes the port; a device that has gone cannot fail that
    void StartPoll();
    void StopPoll() { InputSensor.stop(); }
    void NoteBadReport(const std::string& report, const std::string& error);
    void Nudge(long double step);
    // A positioning to `mm`, chosen as line `line` of the list, profile `profile`
    // (Windows-1251); line -1 and no profile for OK. A scan's journal row goes with it.
    void SendLength(long double mm, int line, const std::string& profile,
                    std::optional<TJournalRow> scan = std::nullopt);
    // The choice of profile line `index`, as a click makes it.
    void ChooseProfileLine(int index, std::optional<TJournalRow> scan = std::nullopt);
    // Orders: the watch, a fresh board from it, the order panel, a scan's count.
    void StartOrders();
    void ReadStationPrefs();
    void TakeBoard(TOrderBoard board);
    void ShowOrder();
    void CountScan(TJournalRow& scan);
    // Shows a warning once no sequence is on the line.
    void WarnWhenIdle(const QString& text);
    // Shows a refusal of the gate in its error box, and journals it.
    void Refuse(const std::string& command, const QString& text);
    // The two copies of a positioning the gate has let through. The second one goes out only
    // if nothing said meanwhile that the axis must not move.
    void RunPositioning(const std::string& command);
    std::optional<QString> WithholdReason() const;
    // A report's controller ID against the one the station knows; another one is shown and
    // must be confirmed before anything moves.
    void NoteControllerId();
    QString ControllerChangeText() const;
    // Asks the operator about another controller on the line; true when it may be used (none
    // is there, or the operator confirmed it).
    bool ConfirmController();
    // The journal.
    void StartJournal();
    void CloseJournal();
    TJournalRow AttemptRow(TJournalKind kind, const std::string& command,
                           const QString& detail) const;
    void JournalAttempt(TJournalKind kind, const std::string& command, const QString& detail);
    void JournalReached(std::optional<TJournalRow> row);
    // Starts the watch of a positioning whose first copy has just gone out.
    void WatchReach(const std::string& command);
    // Runs an operator action unless one is on the line already; shows what it throws.
    template <class F>
    void OperatorAction(F&& action);
    // Runs `handler`; whatever it throws ends it and is shown (ShowError).
    void Guard(const std::function<void()>& handler);
    // Opens the port named by ComPort.Port() for a new connection.
    void OpenLine();
    void HandleLoss(const QString& reason);
    void ReopenTick();
    // Shows the link and homing lines and whether the position is stale.
    void ShowLink();
    // The port is open, no loss is pending, and a report came on it within the last second.
    bool LinkLive() const;

    TOperatorView& view_;
    TDialogs& dialogs_;
    TErrorReporter& errors_;
    TComPortController line_{ComPort};
    std::vector<long double> profileLengths_;  // one per line of the profile list
    std::vector<std::string> profileNames_;    // the same lines' profile names
    bool profileListFilled_ = false;           // start-up got as far, or the list was filled since
    std::string databaseLocation_;
    int busyDepth_ = 0;
    bool closeRequested_ = false;
    bool pollFailureShown_ = false;
    TLinkStatus link_;
    bool lossPending_ = false;   // a loss is noted and about to be handled
    bool lossShown_ = false;     // a loss was shown, and no report has come since
    bool badReportRun_ = false;  // the last report could not be read, and that was shown
    // The positioning the operator chose, while the gate runs: for its journal row.
    struct Attempt {
        int line;  // of the profile list, -1 for OK
        std::string profile;
        long double mm;
        std::optional<TJournalRow> scan;  // the scan that chose it, until its row is journaled
    };
    std::optional<Attempt> attempt_;
    // The list line whose positioning went out last (-1: none, or one sent with OK): where the
    // highlight returns when a choice is dropped.
    int positionedLine_ = -1;
    // A length being typed (UTF-8 text as shown), and Panel3 before the typing began.
    std::optional<QString> entry_;
    std::string entryBefore_;
    // The position last reported on the present connection.
    std::optional<long double> positionMm_;
    // The ID of the first controller that reported since start-up (or the one the operator
    // confirmed since), and another one that has reported and is not confirmed yet.
    std::string knownControllerId_;
    struct ControllerChange {
        std::string was, now;  // Windows-1251
    };
    std::optional<ControllerChange> otherController_;
    TReachWatch reach_;
    std::string stationName_;  // Windows-1251
    bool fullScreen_ = false;
    std::unique_ptr<TJournalWriter> journal_;
    // Orders: what the watch read last, the current order, what this station counted that the
    // board may not show yet, the item of the last scan, the orders journaled as done.
    TOrderBoard board_;
    std::string currentOrder_;
    std::map<std::int64_t, std::int32_t> counted_;
    std::optional<std::int64_t> scannedItem_;
    std::set<std::string> ordersDone_;
    std::unique_ptr<TOrderWatch> orders_;
};

template <class F>
void TStation::OperatorAction(F&& action) {
    if (Busy()) return;
    Guard(action);
}
