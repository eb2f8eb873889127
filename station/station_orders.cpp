// TStation: orders and scans. The order watch reads the open orders and the profile codes off
// the main thread; a scanned code chooses its profile exactly as a click on its line does, and a
// scanned piece counts as done once its positioning has gone out, in the journal's transaction.

#include <algorithm>

#include "platform/tick.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/operator_view.h"
#include "station/order_board.h"
#include "station/station.h"
#include "station/ui_text.h"

namespace {

QString Quoted(const std::string& cp1251) {
    return QStringLiteral("«") + QuoteForOperator(cp1251) + QStringLiteral("»");
}

}  // namespace

void TStation::StartOrders() {
    orders_ = std::make_unique<TOrderWatch>(
        IBDatabase1.DatabaseName(),
        [this](TOrderBoard board) {
            // InputSensor goes with the station, and with it a board still on its way.
            QMetaObject::invokeMethod(
                &InputSensor, [this, board = std::move(board)]() mutable { TakeBoard(std::move(board)); },
                Qt::QueuedConnection);
        },
        [](const std::string& why) {
            std::fprintf(stderr, "talvo: заказы не ведутся: в базе нельзя создать их таблицы (%s)\n",
                         MessageText(why).toUtf8().constData());
        });
}

void TStation::TakeBoard(TOrderBoard board) {
    // The watch sends the board every few seconds; the window shows every change of this
    // station's as it happens, so a board like the last one changes nothing on it.
    if (board == board_) return;
    board_ = std::move(board);
    // What the board shows now needs no count of this station's on top.
    for (auto it = counted_.begin(); it != counted_.end();) {
        const auto item = std::find_if(board_.items.begin(), board_.items.end(),
                                       [&](const TOrderItem& i) { return i.id == it->first; });
        it = item == board_.items.end() || item->done >= it->second ? counted_.erase(it) : ++it;
    }
    const std::vector<std::string> open = OpenOrders(board_);
    if (std::find(open.begin(), open.end(), currentOrder_) == open.end())
        currentOrder_ = open.empty() ? std::string() : open.front();
    ShowOrder();
}

void TStation::ChooseOrder(int index) {
    const std::vector<std::string> open = OpenOrders(board_);
    if (index < 0 || index >= static_cast<int>(open.size())) return;
    currentOrder_ = open[static_cast<std::size_t>(index)];
    scannedItem_.reset();
    ShowOrder();
}

void TStation::ShowOrder() {
    const std::vector<std::string> open = OpenOrders(board_);
    std::vector<QString> names;
    int current = -1;
    for (const std::string& name : open) {
        if (name == currentOrder_) current = static_cast<int>(names.size());
        names.push_back(FromCp1251(name));
    }
    view_.ShowOrders(names, current);
    std::vector<TOperatorView::OrderRow> rows;
    int highlighted = -1;
    for (const TOrderItem& item : board_.items) {
        if (item.order != currentOrder_) continue;
        if (scannedItem_ == item.id) highlighted = static_cast<int>(rows.size());
        rows.push_back({FromCp1251(item.profile), FromCp1251(item.piece), DoneOf(item, counted_),
                        item.quantity});
    }
    const bool complete = OrderComplete(board_, currentOrder_, counted_);
    view_.ShowOrder(rows, highlighted,
                    complete ? QStringLiteral("Заказ ") + FromCp1251(currentOrder_) +
                                   QStringLiteral(" выполнен")
                             : QString());
}

void TStation::Scan(const QString& code) {
    TJournalRow row;
    row.Kind = TJournalKind::kScan;
    row.At = std::chrono::system_clock::now();
    const std::string text = ToCp1251Replacing(code);
    const QString shown = QStringLiteral("Код ") + Quoted(text);
    if (Busy()) {
        // Nothing may run into the sequence on the line; the operator scans again.
        row.Detail = ToCp1251Replacing(shown + QStringLiteral(": не принят, станок занят"));
        Journal(std::move(row));
        WarnWhenIdle(shown + QStringLiteral(" не принят: станок был занят. Отсканируйте ещё раз"));
        return;
    }
    Guard([&] {
        const TScanMatch match = FindScan(board_, profileNames_, text, currentOrder_);
        const auto line = std::find(profileNames_.begin(), profileNames_.end(), match.profile);
        if (match.kind == TScanMatch::Kind::kNone || line == profileNames_.end()) {
            row.Detail = ToCp1251Replacing(shown + QStringLiteral(" не найден"));
            Journal(std::move(row));
            dialogs_.WarningBox(QStringLiteral("Warning"),
                                shown + QStringLiteral(" не найден: ничего не отправлено"));
            return;
        }
        row.Profile = match.profile;
        QString found = shown;
        if (match.item) {
            const TOrderItem& item = *match.item;
            const std::int32_t done = DoneOf(item, counted_);
            currentOrder_ = item.order;
            scannedItem_ = item.id;
            ShowOrder();
            found += QStringLiteral(": деталь ") + Quoted(item.piece) + QStringLiteral(" заказа ") +
                     Quoted(item.order) + QStringLiteral(" (%1 из %2)").arg(done).arg(item.quantity);
            if (done >= item.quantity) {
                const bool more = dialogs_.Confirm(
                    QStringLiteral("Warning"),
                    QStringLiteral("Деталь ") + FromCp1251(item.piece) +
                        QStringLiteral(" уже сделана (%1 из %2). Фрезеровать ещё одну?")
                            .arg(done)
                            .arg(item.quantity));
                found += more ? QStringLiteral(", сверх количества")
                              : QStringLiteral(", сверх количества: отменено");
                if (!more) {
                    row.Detail = ToCp1251Replacing(found);
                    Journal(std::move(row));
                    return;
                }
            }
            row.CountItem = item.id;  // counted only once the command goes out
        }
        row.Detail = ToCp1251Replacing(found);
        const int index = static_cast<int>(line - profileNames_.begin());
        view_.SelectProfile(index);
        ChooseProfileLine(index, std::move(row));
    });
}

void TStation::CountScan(TJournalRow& scan) {
    const std::optional<std::int64_t> itemId = scan.CountItem;
    Journal(std::move(scan));
    if (!itemId) return;
    for (const TOrderItem& item : board_.items) {
        if (item.id != *itemId) continue;
        counted_[item.id] = DoneOf(item, counted_) + 1;
        if (OrderComplete(board_, item.order, counted_) && ordersDone_.insert(item.order).second) {
            TJournalRow done;
            done.Kind = TJournalKind::kOrderDone;
            done.Detail = item.order;
            Journal(std::move(done));
        }
        break;
    }
    ShowOrder();
}

void TStation::WarnWhenIdle(const QString& text) {
    QTimer::singleShot(50, &InputSensor, [this, text] {
        if (Busy())
            WarnWhenIdle(text);
        else
            dialogs_.WarningBox(QStringLiteral("Warning"), text);
    });
}
