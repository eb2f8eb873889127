#pragma once
// TForm1, the operator window: the controls and their wiring. The logic lives in TStation.

#include <QWidget>
#include <memory>

#include "station/error_reporter.h"
#include "station/operator_view.h"
#include "station/profile_list.h"
#include "station/station.h"

class QLabel;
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
    void ShowLink(const QString& link, const QString& homed, bool stale) override;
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
    QPushButton* SpeedButton1;  // -0.5
    QPushButton* SpeedButton2;  // -1.0
    QPushButton* SpeedButton3;  // +1.0
    QPushButton* SpeedButton4;  // +0.5
    QPushButton* SpeedButton5;  // settings
    QPushButton* SpeedButton6;  // homing
    QPushButton* SpeedButton7;  // exit
    QPushButton* Ok_Size;
    QPlainTextEdit* Memo1;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();

    std::unique_ptr<TQtDialogs> ownDialogs_;
    TDialogs* dialogs_;
    TErrorReporter errors_;
    QWidget* settingsWindow_ = nullptr;

  public:
    TStation station;  // last: it works on the controls above
};
