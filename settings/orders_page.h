#pragma once
// The settings window's "Заказы" page: every order's items with their done and total counts,
// importing a cut list (all of it or nothing, an existing order replaced only when the operator
// says so), and closing, reopening and deleting the order of the selected row. It works on the
// station's connection and the page through TOrdersView, so it runs without real widgets; after
// a change it asks the station to read its orders again.

#include <string>
#include <vector>

#include "store/orders.h"

class TDialogs;
class TErrorReporter;
class TSettingsHost;
class TTextGrid;

class TOrdersView {
  public:
    virtual ~TOrdersView() = default;
    // Order, state, position, piece, profile, length, done, total.
    virtual TTextGrid& OrdersGrid() = 0;
};

class TOrdersPage {
  public:
    TOrdersPage(TSettingsHost& host, TOrdersView& view, TDialogs& dialogs, TErrorReporter& errors);

    // The page opens, or shows again: the orders as they are now.
    void Open();
    // "Загрузить…": a cut list the operator chooses.
    void Import();
    // "Закрыть", "Открыть снова", "Удалить": the order of the selected row.
    void Close() { SetClosed(true); }
    void Reopen() { SetClosed(false); }
    void Delete();

  private:
    void SetClosed(bool closed);
    void Fill();
    // The order of the selected row; empty when none is selected.
    std::string SelectedOrder() const;
    template <class F>
    void Action(F&& action);

    TSettingsHost& host_;
    TOrdersView& view_;
    TDialogs& dialogs_;
    TErrorReporter& errors_;
    std::vector<TOrderItem> items_;
};
