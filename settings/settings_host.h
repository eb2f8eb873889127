#pragma once
// TSettingsHost: what the settings window reaches of the station it belongs to, and all of it.
// The station implements it; the window and its pages never see the station's own header. The
// database objects are the station's, so an edit runs in the station's one transaction. For
// example, a new SPEED of 40 is checked against Parameters(), stored through Query() in
// Transaction(), written to the shop journal with Journal(), and then ReloadParameters() reads
// the parameters again.

#include <string>

#include "controller/machine_parameters.h"
#include "store/journal.h"

class TIBDatabase;
class TIBQuery;
class TIBTransaction;

class TSettingsHost {
  public:
    // The station's connection, its one transaction and its query on them.
    virtual TIBDatabase& Database() = 0;
    virtual TIBTransaction& Transaction() = 0;
    virtual TIBQuery& Query() = 0;
    // The parameters as the station read them last.
    virtual const MachineParameters& Parameters() const = 0;
    // True while a sequence or a gate run pauses: the window's actions are held off then.
    virtual bool Busy() const = 0;
    // Adds a row to the shop journal (the station's name filled in).
    virtual void Journal(TJournalRow row) = 0;
    // After a change: the profile list filled again, the parameters read again, the orders and
    // profile codes read again.
    virtual void FillProfileList() = 0;
    virtual void ReloadParameters() = 0;
    virtual void RefreshOrders() = 0;
    // Whether the operator window fills the screen on this station, kept under its name.
    virtual bool FullScreen() const = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual const std::string& StationName() const = 0;

  protected:
    ~TSettingsHost() = default;
};
