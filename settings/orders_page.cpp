/*
 * Runs the orders page's commands on the station's connection, each through one wrapper. The
 * wrapper shows any failure in the error box, makes the order tables where they are missing, runs
 * the command's database step, then reads every order again (closed ones included) and refills the
 * grid. The selected grid row maps onto that list, with row 1 as its first item, so the list and
 * the grid are always refilled together.
 */
#include "settings/orders_page.h"

#include <QFile>

#include "settings/settings_host.h"
#include "settings/text_grid.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/ui_text.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "text/numtext.h"

TOrdersPage::TOrdersPage(TSettingsHost& host, TOrdersView& view, TDialogs& dialogs,
                         TErrorReporter& errors)
    : host_(host), view_(view), dialogs_(dialogs), errors_(errors) {}

template <class F>
void TOrdersPage::Action(F&& action) {
    // If the step throws, Guard shows it and the list and grid keep their previous contents; a
    // step that returns early, such as a cancelled dialog, still rereads and refills.
    errors_.Guard([&] {
        TIBQuery query(host_.Database(), host_.Transaction());
        CreateOrderTables(host_.Transaction(), query);  // where they are missing
        action(query);
        items_ = ReadOrders(query, /*openOnly=*/false);
        Fill();
    });
}

void TOrdersPage::Open() {
    Action([](TIBQuery&) {});
}

void TOrdersPage::Fill() {
    TTextGrid& grid = view_.OrdersGrid();
    // One row more than there are items, for the header at row 0; items start at row 1.
    grid.SetRowCount(static_cast<int>(items_.size()) + 1);
    int r = 1;
    for (const TOrderItem& item : items_) {
        const std::array<std::string, kOrderColumns> cells = OrderFields(item);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            grid.SetCell(c, r, cells[static_cast<std::size_t>(c)], false);
        ++r;
    }
}

std::string TOrdersPage::SelectedOrder() const {
    const int row = view_.OrdersGrid().SelectedRow();
    // Row 0 is the header, and a row past the list gives no order; row 3 names items_[2].
    if (row < 1 || row > static_cast<int>(items_.size())) return {};
    return items_[static_cast<std::size_t>(row - 1)].order;
}

void TOrdersPage::Import() {
    Action([this](TIBQuery& query) {
        const std::optional<QString> path =
            dialogs_.OpenFileName(QStringLiteral("Загрузить список распила"),
                                  QStringLiteral("Списки распила (*.csv *.txt);;Все файлы (*)"));
        if (!path) return;
        QFile file(*path);
        // An unreadable file stops the import before the order name is asked for, with the path
        // and Qt's reason in the message.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                ("Не удалось прочитать " + *path + ": " + file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        const std::optional<QString> name =
            dialogs_.Query(QStringLiteral("Загрузить список распила"),
                           QStringLiteral("Заказ (пусто: как в столбце «Заказ» файла)"), QString());
        if (!name) return;
        const std::vector<TCutListItem> items =
            ReadCutList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        ToCp1251(name->trimmed()));
        try {
            // The first try does not replace anything; only an existing order, and the operator's
            // yes, lead to the second call that replaces it.
            ImportCutList(host_.Transaction(), query, items, /*replace=*/false);
        } catch (const EOrderExists& e) {
            if (!dialogs_.Confirm(QStringLiteral("Warning"),
                                  MessageText(e.what()) +
                                      QStringLiteral(".\nЗаменить его? Сделанные детали, которые "
                                                     "останутся в заказе, сохранят свой счёт.")))
                return;
            ImportCutList(host_.Transaction(), query, items, /*replace=*/true);
        }
        host_.RefreshOrders();
    });
}

void TOrdersPage::SetClosed(bool closed) {
    Action([this, closed](TIBQuery& query) {
        const std::string order = SelectedOrder();
        // With no order selected nothing changes, but the grid is still read again.
        if (order.empty()) return;
        SetOrderClosed(host_.Transaction(), query, order, closed);
        host_.RefreshOrders();
    });
}

void TOrdersPage::Delete() {
    Action([this](TIBQuery& query) {
        const std::string order = SelectedOrder();
        if (order.empty() ||
            !dialogs_.Confirm(QStringLiteral("Warning"), QStringLiteral("Удалить заказ ") +
                                                             FromCp1251(order) +
                                                             QStringLiteral(" со всеми деталями?")))
            return;
        DeleteOrder(host_.Transaction(), query, order);
        host_.RefreshOrders();
    });
}
