#pragma once
// TSet_Machine, the settings window: the parameter grid, the profile grid with its context menu,
// and the hidden reload buttons; on a page of its own, the shop journal. Opened behind the
// password from the operator window; closing it only hides it. The logic lives in
// TMachineSettings, TJournalPage and TOrdersPage; all three reach the station through
// TSettingsHost.

#include <QWidget>

#include "settings/journal_page.h"
#include "settings/journal_table.h"
#include "settings/machine_settings.h"
#include "settings/orders_page.h"
#include "settings/settings_view.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TJournalChartView;
class TStringGrid;

class TSet_Machine : public QWidget, public TSettingsView, public TJournalView, public TOrdersView {
    Q_OBJECT
  public:
    TSet_Machine(TSettingsHost& host, TDialogs& dialogs, TErrorReporter& errors);
    ~TSet_Machine() override;

    // TSettingsView
    TTextGrid& ParameterGrid() override;
    TTextGrid& ProfileGrid() override;
    void FocusPanel() override;
    void AllowProfileColumnResize() override;
    void ShowFullScreen(const QString& station, bool on) override;

    // TJournalView
    void ShowRows(TJournalRows rows) override;
    TTextGrid& CountGrid() override;
    void ShowReading(bool reading) override;
    void ShowNote(const QString& note) override;
    std::pair<std::string, std::string> Range() const override;
    void SetRange(const std::string& first, const std::string& last) override;
    void ShowChart(TJournalChart chart) override;
    bool SaveChart(const QString& path) override;

    // TOrdersView
    TTextGrid& OrdersGrid() override;

    QTabWidget* Tabs;
    QFrame* Panel1;
    QCheckBox* FullScreenBox;  // full screen on this station, for a touch screen
    TStringGrid* StringGrid1;
    QPushButton* SpeedUpdate;
    TStringGrid* StringGrid2;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QPushButton* Speed_Goods;
    // The journal page.
    QFrame* JournalPanel;
    QDateEdit* JournalFrom;
    QDateEdit* JournalTo;
    QPushButton* JournalShow;
    QPushButton* JournalExport;
    QLabel* JournalReading;  // shown while a read is under way
    QLabel* JournalNote;     // the rows shown are not all of the days chosen
    TJournalTable* JournalRows;
    TJournalChartView* JournalChart;  // the rows shown, per hour
    TStringGrid* JournalCounts;
    // The orders page.
    QFrame* OrdersPanel;
    QPushButton* OrdersImport;
    QPushButton* OrdersClose;
    QPushButton* OrdersReopen;
    QPushButton* OrdersDelete;
    TStringGrid* OrderRows;

    TMachineSettings settings;  // holds IBSQL; works on the controls above
    TJournalPage journal;
    TOrdersPage orders;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildJournalPage();
    void BuildOrdersPage();
    void ConnectHandlers();

    TErrorReporter& errors_;
    bool journalOpened_ = false;  // since the window was last shown
};
