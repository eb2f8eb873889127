#include "station/station.h"

#include <QString>
#include <filesystem>
#include <string_view>

#include "controller/commands.h"
#include "controller/units.h"
#include "platform/tick.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/operator_view.h"
#include "station/profile_line.h"
#include "station/reply_reader.h"
#include "station/ui_text.h"
#include "store/station_prefs.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "text/numtext.h"
#include "text/trim.h"

namespace {

constexpr int kPollMs = 100;
constexpr int kReopenMs = 1000;

// MV.GDB in the current directory, as a full path.
std::string DefaultDatabase() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return ((error ? std::filesystem::path(".") : here) / "MV.GDB").string();
}

}  // namespace

// Marks a sequence or a gate run on the line: operator actions are dropped meanwhile, and the
// window shows that it is busy.
class TStation::BusyScope {
  public:
    explicit BusyScope(TStation& station) : station_(station) {
        if (station_.busyDepth_++ == 0) station_.view_.SetBusy(true);
    }
    ~BusyScope() {
        if (--station_.busyDepth_ > 0) return;
        station_.view_.SetBusy(false);
        if (station_.closeRequested_) station_.view_.CloseWindow();
    }

  private:
    TStation& station_;
};

// Stops the status poll for a sequence or a gate run and starts it again at the end, also when
// a step fails.
class TStation::PollStopped {
  public:
    explicit PollStopped(TStation& station) : station_(station) { station_.StopPoll(); }
    ~PollStopped() { station_.StartPoll(); }

  private:
    TStation& station_;
};

TStation::TStation(TOperatorView& view, TDialogs& dialogs, TErrorReporter& errors)
    : view_(view), dialogs_(dialogs), errors_(errors) {
    SetUpComponents();
}

TStation::~TStation() {
    InputSensor.stop();
    ComDataPacket1.SetComPort(nullptr);
    JournalReached(reach_.Interrupt());
    CloseJournal();  // writes what it holds, waiting a few seconds at most, and keeps the rest
}

void TStation::SetUpComponents() {
    ComPort.SetPort("COM1");
    ComPort.SetBaudRate(br115200);
    ComPort.SetDataBits(dbEight);
    ComPort.SetStopBits(sbOneStopBit);
    ComPort.Parity().SetBits(prNone);
    ComPort.FlowControl().SetFlowControl(fcNone);
    ComPort.FlowControl().SetControlDTR(dtrDisable);
    ComPort.FlowControl().SetControlRTS(rtsDisable);

    ComDataPacket1.SetStartString("<");
    ComDataPacket1.SetStopString(">");
    ComDataPacket1.OnPacket = [this](TComponent*, const std::string& str) {
        ComDataPacket1Packet(str);
    };
    ComDataPacket1.SetComPort(&ComPort);

    InputSensor.setInterval(kPollMs);
    // Every 100 ms to the millisecond: a coarse timer may fire up to 5% early.
    InputSensor.setTimerType(Qt::PreciseTimer);
    QObject::connect(&InputSensor, &QTimer::timeout, [this] {
        InputSensorTimer();
        // The next tick comes a whole interval after this one, however late this one came: a
        // timer that kept to its old schedule would follow a late tick closely with the next.
        if (InputSensor.isActive()) InputSensor.start();
    });
    InputSensor.start();

    ComPort.OnDeviceLost = [this](TComponent*, std::int32_t osError) {
        NoteLoss(QString::fromStdString(EComPort(PortErrorCode::WaitFailed, osError).what()));
    };
    PortReopen.setInterval(kReopenMs);
    QObject::connect(&PortReopen, &QTimer::timeout, [this] { ReopenTick(); });
}

void TStation::FormCreate() {
    Guard([this] {
        IBDatabase1.Disconnect();
        IBDatabase1.SetDatabaseName(databaseLocation_.empty() ? DefaultDatabase()
                                                              : databaseLocation_);
        IBDatabase1.Connect();
        StartJournal();
        StartOrders();
        ReadStationPrefs();
        LoadParameters(ParameterLoad::kAllKeys);
        IBQuery1.Close();
        StopPoll();
        ComPort.SetPort(machineParameters.COMPORT);
        try {
            OpenLine();
        } catch (const std::exception&) {
            // Shown once; the adapter may be plugged in, or the controller switched on, later.
            PortReopen.start();
            throw;
        }
        link_.Opened(TickCount());
        RunLine(StartupConfigurationSequence(machineParameters));
        StartPoll();
        FillProfileList();
    });
    ShowLink();
}

void TStation::LoadParameters(ParameterLoad mode) {
    BeginParameterLoad(machineParameters);
    ReadTable(IBQuery1, kSelectParameters, [&](TIBQuery& q) {
        ApplyParameterRow(machineParameters, q.Fields(0).AsString(), q.Fields(1).AsString(), mode);
    });
}

void TStation::ReloadParameters() {
    LoadParameters(ParameterLoad::kKeepSpeedDefault);
}

void TStation::FillProfileList() {
    view_.ClearProfileList();
    positionedLine_ = -1;
    profileLengths_.clear();
    profileNames_.clear();
    ReadTable(IBQuery1, kSelectProfiles, [&](TIBQuery& q) {
        std::string name = q.Fields(0).AsString();
        auto displacement = static_cast<double>(q.Fields(1).AsFloat());
        view_.AddProfileLine(ProfileListLine(name, displacement));
        profileLengths_.push_back(ProfileLength(displacement));
        profileNames_.push_back(name);
    });
    profileListFilled_ = true;
}

void TStation::RunLine(const Sequence& steps) {
    BusyScope busy(*this);
    RunSequence(line_, steps);
}

void TStation::ConfigureLine() {
    PollStopped poll(*this);
    RunLine(StartupConfigurationSequence(machineParameters));
}

void TStation::StartPoll() {
    // Starting a running poll changes nothing; starting a stopped one begins a fresh interval.
    if (!InputSensor.isActive()) InputSensor.start();
}

void TStation::SendCommand(const std::string& command, bool portOpen) {
    PollStopped poll(*this);

    // A controller the station did not know moves nothing until the operator says it may.
    if (!ConfirmController()) {
        JournalAttempt(TJournalKind::kRefused, command, ControllerChangeText());
        return;
    }

    // A port that has been lost, or a controller that has stopped answering, takes nothing: the
    // working parameters wait for a live line.
    if (stationState.HomingRequested == 1 && stationState.HomeOk == 1 && portOpen && LinkLive()) {
        RunLine(WorkingParameterSet(machineParameters));
        stationState.HomingRequested = 0;
        StartPoll();
    }
    // The homed state is only as good as the last report: a controller that has fallen silent
    // may have been switched off and on, and is then no longer homed.
    if (portOpen && !LinkLive()) {
        Refuse(command, QStringLiteral("Нет связи с контроллером (") +
                            link_.NotLiveReason(TickCount()) +
                            QStringLiteral("): состояние станка неизвестно. Команда ") +
                            FromCp1251(command) + QStringLiteral(" не отправлена."));
        return;
    }
    if (stationState.HomeOk == 0) {
        Refuse(command, QStringLiteral("Cпозиционируйте оборудование!!! ") + FromCp1251(command));
        return;
    }
    // The whole count that would go out is checked; one beyond 32 bits is beyond any range.
    const std::optional<std::int32_t> count = PositioningUnits(command);
    std::optional<long double> mm;
    if (count) mm = UnitsToMmTruncTenth(*count, machineParameters.QTY_IMPULS);
    std::int32_t minL = ParseInt32(machineParameters.MIN_L);
    std::int32_t maxL = ParseInt32(machineParameters.MAX_L);
    if (!mm || *mm < minL || *mm > maxL) {
        Refuse(command, QStringLiteral("Размер не соответ заданному диапазону!!!\r\n"
                                       "ДИАПАЗОН РАБОТЫ от ") +
                            FromCp1251(machineParameters.MIN_L) + QStringLiteral(" до ") +
                            FromCp1251(machineParameters.MAX_L) + QStringLiteral(" мм"));
        return;
    }
    if (!portOpen) {
        dialogs_.MessageBox(QStringLiteral("Закрыт!!!"));
        JournalAttempt(TJournalKind::kRefused, command, QStringLiteral("Закрыт!!!"));
        return;
    }
    RunPositioning(command);
}

void TStation::RunPositioning(const std::string& command) {
    BusyScope busy(*this);
    // A positioning that goes out ends the watch of the one before it.
    JournalReached(reach_.Interrupt());
    bool first = true;
    for (const SequenceStep& step : PositioningCopies(command)) {
        const bool write = step.kind != SequenceStep::Kind::kPause;
        if (write && !first) {
            if (const std::optional<QString> why = WithholdReason()) {
                const QString text = QStringLiteral("Вторая копия команды ") + FromCp1251(command) +
                                     QStringLiteral(" не отправлена: ") + *why;
                reach_.Note(ToCp1251Replacing(text));
                dialogs_.ErrorBox(QStringLiteral("Error"), text);
                return;
            }
        }
        RunSequence(line_, {step});
        if (write && first) {
            first = false;
            WatchReach(command);
        }
    }
}

std::optional<QString> TStation::WithholdReason() const {
    if (lossPending_ || !ComPort.Connected())
        return QStringLiteral("порт потерян");
    if (stationState.HomeOk == 0)
        return QStringLiteral("контроллер сообщил, что станок не обнулён");
    if (!LinkLive())
        return QStringLiteral("нет связи с контроллером (") + link_.NotLiveReason(TickCount()) +
               QStringLiteral(")");
    if (otherController_) return QStringLiteral("на линии другой контроллер");
    return std::nullopt;
}

void TStation::Refuse(const std::string& command, const QString& text) {
    dialogs_.ErrorBox(QStringLiteral("Error"), text);
    JournalAttempt(TJournalKind::kRefused, command, text);
}

void TStation::InputSensorTimer() {
    ShowLink();
    JournalReached(reach_.Tick(TickCount()));
    if (!ComPort.Connected()) return;
    try {
        if (!line_.WriteTextIfQuiet(std::string(kw::kGetAll))) return;
        link_.Polled(TickCount());
        pollFailureShown_ = false;
    } catch (const std::exception& e) {
        if (IsDeviceLoss(e)) {
            NoteLoss(MessageText(e.what()));
            return;
        }
        // A failing line is shown once; the poll keeps trying quietly until a write succeeds.
        if (pollFailureShown_) return;
        pollFailureShown_ = true;
        errors_.Show(e);
    }
}

void TStation::ComDataPacket1Packet(const std::string& str) {
    const TReply reply =
        ReadReply(str, ComDataPacket1.StartString(), machineParameters.QTY_IMPULS, stationState);
    if (reply.kind == TReply::Kind::kFreeText) {
        view_.AppendMemo(str);
        return;
    }
    link_.Reported(TickCount());
    lossShown_ = false;
    NoteControllerId();
    if (reply.positionMm) {
        positionMm_ = reply.positionMm;
        view_.SetCurrPoz(FormatGeneral(*reply.positionMm));
        JournalReached(reach_.Reported(*reply.positionMm, TickCount()));
    }
    if (reply.kind == TReply::Kind::kBadReport)
        NoteBadReport(str, reply.error);
    else
        badReportRun_ = false;
    ShowLink();
}

void TStation::NoteBadReport(const std::string& report, const std::string& error) {
    // A controller that sends bad reports sends one every poll: the first of a run is shown.
    if (badReportRun_) return;
    badReportRun_ = true;
    const QString text = QStringLiteral("Отчёт контроллера не прочитан (") + MessageText(error) +
                         QStringLiteral("): «") + QuoteForOperator(report) +
                         QStringLiteral("». Опрос продолжается");
    // Shown once the hand-over that brought the report has returned, so the port goes on
    // delivering while the box is open.
    QTimer::singleShot(0, &InputSensor, [this, text] { errors_.Show(text); });
}

void TStation::SendLength(long double mm, int line, const std::string& profile,
                          std::optional<TJournalRow> scan) {
    attempt_ = Attempt{line, profile, mm, std::move(scan)};
    struct Done {
        TStation& station;
        ~Done() {
            // A scan whose positioning never went out counts nothing; its row says so.
            if (std::optional<TJournalRow>& scan = station.attempt_->scan) {
                scan->Detail += ToCp1251Replacing(QStringLiteral("; не отправлено"));
                scan->CountItem.reset();
                station.Journal(std::move(*scan));
            }
            station.attempt_.reset();
        }
    } done{*this};
    SendCommand(PositioningCommand(mm, machineParameters.QTY_IMPULS), ComPort.Connected());
}

void TStation::ListBox1Click() {
    if (Busy()) {
        // The choice is dropped: the highlight goes back to what was sent.
        view_.SelectProfile(positionedLine_);
        return;
    }
    OperatorAction([this] { ChooseProfileLine(view_.SelectedProfile()); });
}

void TStation::ChooseProfileLine(int index, std::optional<TJournalRow> scan) {
    if (index < 0 || index >= static_cast<int>(profileLengths_.size())) return;
    entry_.reset();
    // The length comes from the profile itself, rounded as its line shows it.
    long double mm = profileLengths_[static_cast<size_t>(index)];
    std::string text = FormatGeneral(mm);
    view_.SetPanel2Caption(text);
    view_.SetPanel3Caption(text);
    SendLength(mm, index, profileNames_[static_cast<size_t>(index)], std::move(scan));
}

void TStation::Ok_SizeClick() {
    entry_.reset();
    OperatorAction([this] { SendLength(ParseFloat(Trim(view_.Panel3Caption())), -1, {}); });
}

void TStation::Nudge(long double step) {
    entry_.reset();
    OperatorAction([this, step] {
        long double value = ParseFloat(Trim(view_.Panel3Caption()));
        view_.SetPanel3Caption(FormatGeneral(value + step));
    });
}

void TStation::SpeedButton5Click() {
    OperatorAction([this] {
        auto answer = dialogs_.Query(QStringLiteral("Ввод пароля"), QStringLiteral("Пароль"),
                                     QString(), /*masked=*/true);
        if (!answer) return;
        if (FromCp1251(machineParameters.PWD) == *answer)
            view_.ShowSettings();
        else
            dialogs_.WarningBox(QStringLiteral("Warning"), QStringLiteral("Не вырный пароль!"));
    });
}

void TStation::SpeedButton6Click() {
    OperatorAction([this] {
        // The poll comes back also when the line fails, so the position keeps being shown.
        PollStopped poll(*this);
        TJournalRow homing;
        homing.Kind = TJournalKind::kHoming;
        homing.At = std::chrono::system_clock::now();
        JournalReached(reach_.Interrupt());
        RunLine(HomingSequence(machineParameters));
        stationState.HomingRequested = 1;
        Journal(std::move(homing));
    });
}

void TStation::SpeedButton7Click() {
    OperatorAction([this] { view_.CloseWindow(); });
}

void TStation::ReadStationPrefs() {
    // A database from before the setting, or one that cannot say, leaves the window as it is.
    try {
        fullScreen_ = ReadStationPref(IBQuery1, stationName_, kFullScreenPref) == "1";
    } catch (const std::exception&) {
        fullScreen_ = false;
    }
    IBQuery1.Close();
    view_.UseFullScreen(fullScreen_);
}

void TStation::SetFullScreen(bool on) {
    WriteStationPref(IBTransaction1, IBQuery1, stationName_, kFullScreenPref, on ? "1" : "0");
    fullScreen_ = on;
    view_.UseFullScreen(on);
}

void TStation::RequestClose() {
    closeRequested_ = true;
    if (!Busy()) view_.CloseWindow();
}
