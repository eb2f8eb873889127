#pragma once
// The settings window's logic: the two grid fills, editing one parameter with the reload into
// the running station, and creating, changing and deleting profiles with the operator's list
// rebuilt at once. It works on the station's database objects and parameters, and on the window
// through TSettingsView, so it runs without real widgets.
//
// Every change goes through the store's change steps with the typed values as statement
// parameters. A change the database refuses is shown in the standard error box; nothing is
// committed and neither the grids nor the operator's list are reloaded.
//
// What the operator types is checked the way it will be read before it is written: a parameter
// value that the reload and start-up could not read is refused with the conversion's message;
// only values read as numbers take a point for a comma, text values (the password among them)
// are stored as typed; and an edit that leaves a profile's length as the grid shows it keeps the
// stored length, so a cancelled edit changes nothing.

#include <QString>
#include <optional>

#include "store/ib_query.h"

class TDialogs;
class TErrorReporter;
class TSettingsView;
class TSettingsHost;
class TTextGrid;

class TMachineSettings {
  public:
    TMachineSettings(TSettingsHost& host, TSettingsView& view, TDialogs& dialogs,
                     TErrorReporter& errors);
    TMachineSettings(const TMachineSettings&) = delete;
    TMachineSettings& operator=(const TMachineSettings&) = delete;

    // The window went from hidden to shown: focus to Panel1, both grids filled from the database,
    // and the operator's profile list read again with them.
    void FormShow();

    // Operator actions. Each is dropped while the station has a sequence on the line, and
    // shows what it throws in the standard error box.
    void StringGrid1DblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    // "Коды": the codes (article numbers, barcodes) of the selected profile.
    void N4Click();
    void StringGrid2Click();
    // The operator ticks or clears "full screen on this station".
    void FullScreenToggled(bool on);

    // The reloads the window runs after its own changes (its hidden buttons). They throw; the
    // action that ran them shows the failure.
    void SpeedUpdateClick();
    void Speed_GoodsClick();

    // Reads for both grids, on the station's connection and transaction.
    TIBQuery IBSQL;

  private:
    void FillParameterGrid();
    void FillProfileGrid();
    void EditParameter(int row);
    void EditProfile(int row);
    void DeleteProfile(int row);
    void EditProfileCodes(int row);
    void CreateProfile();
    // A text box that comes back for as long as it gives an empty text.
    std::optional<QString> AskNonEmpty(const QString& caption, const QString& prompt,
                                       const QString& initial, bool masked = false);
    template <class F>
    void OperatorAction(F&& action);

    TSettingsHost& host_;
    TSettingsView& view_;
    TDialogs& dialogs_;
    TErrorReporter& errors_;
};
