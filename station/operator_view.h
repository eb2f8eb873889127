#pragma once
// What the station's logic needs of the operator window's controls. Texts that come from the
// database or the line are Windows-1251 byte strings, as everywhere in the domain; the window
// converts them for display. The station's own texts about the link are Unicode.

#include <QString>
#include <string>
#include <vector>

#include "station/attention.h"

class TOperatorView {
  public:
    virtual ~TOperatorView() = default;

    virtual void SetPanel2Caption(const std::string& text) = 0;
    virtual std::string Panel3Caption() const = 0;
    virtual void SetPanel3Caption(const std::string& text) = 0;
    virtual void SetCurrPoz(const std::string& text) = 0;
    // Appends one line to the hidden log of controller messages.
    virtual void AppendMemo(const std::string& line) = 0;

    virtual void ClearProfileList() = 0;
    virtual void AddProfileLine(const std::string& line) = 0;
    // Index of the selected profile line, -1 when none is selected.
    virtual int SelectedProfile() const = 0;
    // Selects line `index` (none for -1) without choosing it.
    virtual void SelectProfile(int index) = 0;

    // The line about the link to the controller and the one about homing, each with the
    // attention it asks for; a stale position (no longer live) looks visibly different.
    virtual void ShowLink(const QString& link, TAttention linkAttention, const QString& homed,
                          TAttention homedAttention, bool stale) = 0;

    // The orders to pick from (none hides the order panel: the window then looks as it always
    // has), and the current one.
    virtual void ShowOrders(const std::vector<QString>& names, int current) = 0;
    // The current order's items; `highlighted` is the item of the last scan (-1: none), and
    // `state` says "Заказ … выполнен" once every item is done.
    struct OrderRow {
        QString profile, piece;
        int done = 0, total = 0;
    };
    virtual void ShowOrder(const std::vector<OrderRow>& rows, int highlighted,
                           const QString& state) = 0;

    // Full screen for a touch screen, as this station's setting says (or not).
    virtual void UseFullScreen(bool on) = 0;
    // Shows that a sequence is on the line and operator actions are held off.
    virtual void SetBusy(bool busy) = 0;
    // Shows the settings window (modeless, brought to the front).
    virtual void ShowSettings() = 0;
    // Closes the operator window, which ends the program.
    virtual void CloseWindow() = 0;
};
