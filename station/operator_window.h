#pragma once
// TForm1, the operator window: the controls and their wiring. The logic lives in TStation.
//
// Built in three files: this class's controls and the view (operator_window.cpp), its keys and a
// scanner's bursts (operator_keys.cpp), and its sizes for a desk or a touch screen
// (operator_sizes.cpp).

#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <vector>

#include "station/error_reporter.h"
#include "station/key_actions.h"
#include "station/key_button.h"
#include "station/operator_view.h"
#include "station/profile_list.h"
#include "station/scan_detector.h"
#include "station/station.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QTableWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDialogs;
class TQtDialogs;

class TForm1 : public QWidget, public TOperatorView {
    Q_OBJECT
  public:
    // `dialogs` answers the window's dialogs; the real Qt dialogs when null.
    explicit TForm1(TDialogs* dialogs = nullptr);
    ~TForm1() override;

    void FormCreate() { station.FormCreate(); }
    // The window "Настройка" shows after the password check.
    void SetSettingsWindow(QWidget* window) { settingsWindow_ = window; }
    // Full screen whatever the station's setting says (talvo --fullscreen).
    void ForceFullScreen() { forcedFullScreen_ = true; }
    bool FullScreenChosen() const { return forcedFullScreen_ || fullScreenSetting_; }
    // Shows the window, full screen when chosen.
    void ShowAsChosen();

    // TOperatorView
    void SetPanel2Caption(const std::string& text) override;
    std::string Panel3Caption() const override;
    void SetPanel3Caption(const std::string& text) override;
    void SetCurrPoz(const std::string& text) override;
    void AppendMemo(const std::string& line) override;
    void ClearProfileList() override;
    void AddProfileLine(const std::string& line) override;
    int SelectedProfile() const override;
    void SelectProfile(int index) override;
    void ShowLink(const QString& link, TAttention linkAttention, const QString& homed,
                  TAttention homedAttention, bool stale) override;
    void ShowOrders(const std::vector<QString>& names, int current) override;
    void ShowOrder(const std::vector<OrderRow>& rows, int highlighted,
                   const QString& state) override;
    void UseFullScreen(bool on) override;
    void SetBusy(bool busy) override;
    void ShowSettings() override;
    void CloseWindow() override;

    TDialogs& Dialogs() { return *dialogs_; }
    // A stop signal: closes the open dialogs and skips later ones, then closes the window as
    // "Выход" does once no sequence is on the line.
    void Stop();
    TErrorReporter& Errors() { return errors_; }

    TProfileList* ListBox1;
    QLineEdit* Curr_poz;
    QLabel* LinkLine;   // the link to the controller, in words
    QLabel* HomedLine;  // homed or not, as far as the link tells
    QLabel* Panel2;
    QLabel* Panel3;
    TKeyButton* SpeedButton1;  // -0.5
    TKeyButton* SpeedButton2;  // -1.0
    TKeyButton* SpeedButton3;  // +1.0
    TKeyButton* SpeedButton4;  // +0.5
    TKeyButton* SpeedButton5;  // settings
    TKeyButton* SpeedButton6;  // homing
    TKeyButton* SpeedButton7;  // exit
    TKeyButton* Ok_Size;
    QPlainTextEdit* Memo1;
    // The current order, shown below the profile list while there are open orders.
    QWidget* OrderPanel;
    QComboBox* OrderPick;
    QTableWidget* OrderItems;
    QLabel* OrderState;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Keys of the whole window pass here first: a scanner's burst becomes a scan and never
    // reaches the control with the focus, and the window's keys act wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildOrderPanel();
    void ConnectHandlers();
    // The window's keys.
    void Follow(const TScanDetector::Step& step, const QKeyEvent* key);
    void ReleaseHeld(std::size_t count);
    // Does what the key is for; false when it is not one of the window's.
    bool Act(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Where a key of this window goes first: the control with the focus, or the window.
    QWidget* KeyTarget();
    // Sizes: the control's font and least height at the window's scale, for a desk or a touch
    // screen.
    void Sized(QWidget* widget, int points, bool bold, int minHeight);
    void ApplySizes(double scale, bool touch);
    void Colour(QWidget* line, TAttention attention, bool stale);

    std::unique_ptr<TQtDialogs> ownDialogs_;
    TDialogs* dialogs_;
    TErrorReporter errors_;
    QWidget* settingsWindow_ = nullptr;
    TScanDetector scans_;
    struct HeldKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::deque<HeldKey> heldKeys_;  // a burst's keys, until it is known whose they are
    QTimer burstEnd_;               // hands them on once the burst has ended
    bool replaying_ = false;        // a held key is being handed on
    struct SizedControl {
        QWidget* widget;
        int points;
        bool bold;
        int minHeight;
    };
    std::vector<SizedControl> sized_;
    int rowHeight_ = 0;  // of the profile list's lines; 0 for the font's own
    bool touch_ = false;
    bool forcedFullScreen_ = false;
    bool fullScreenSetting_ = false;

  public:
    TStation station;  // last: it works on the controls above
};
