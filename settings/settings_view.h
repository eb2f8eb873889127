#pragma once
// What the settings logic needs of the settings window, so that it runs without real widgets.

#include <QString>

class TTextGrid;

class TSettingsView {
  public:
    virtual ~TSettingsView() = default;

    // StringGrid1: key, description, value.
    virtual TTextGrid& ParameterGrid() = 0;
    // StringGrid2: id, name, length as shown.
    virtual TTextGrid& ProfileGrid() = 0;
    // Panel1 takes the input focus, so no grid starts in the middle of a keyboard move.
    virtual void FocusPanel() = 0;
    // From now on the operator can drag the profile grid's column borders.
    virtual void AllowProfileColumnResize() = 0;
    // This station's full-screen setting, shown with the station's name.
    virtual void ShowFullScreen(const QString& station, bool on) = 0;
};
