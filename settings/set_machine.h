#pragma once
// TSet_Machine, the settings window: the parameter grid, the profile grid with its context menu,
// and the hidden reload buttons. Opened behind the password from the operator window; closing it
// only hides it. The logic lives in TMachineSettings.

#include <QWidget>

#include "settings/machine_settings.h"
#include "settings/settings_view.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class TForm1;
class TStringGrid;

class TSet_Machine : public QWidget, public TSettingsView {
    Q_OBJECT
  public:
    explicit TSet_Machine(TForm1& form);
    ~TSet_Machine() override;

    // TSettingsView
    TTextGrid& ParameterGrid() override;
    TTextGrid& ProfileGrid() override;
    void FocusPanel() override;
    void AllowProfileColumnResize() override;

    QFrame* Panel1;
    TStringGrid* StringGrid1;
    QPushButton* SpeedUpdate;
    TStringGrid* StringGrid2;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QPushButton* Speed_Goods;

    TMachineSettings settings;  // holds IBSQL; works on the controls above

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();

    TForm1& form_;
};
