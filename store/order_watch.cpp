/*
 * Reads the profile codes and the items of open orders on its own thread and connection every
 * kRefreshMs, or at once after Refresh, and hands each board to onBoard. Run alone owns the
 * database objects; mu_ guards only the refresh and stop flags shared with the caller.
 */
#include "store/order_watch.h"

#include <chrono>

#include "store/database_error.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"

TOrderWatch::TOrderWatch(std::string location, std::function<void(TOrderBoard)> onBoard,
                         std::function<void(const std::string&)> onDisabled)
    : location_(std::move(location)),
      onBoard_(std::move(onBoard)),
      onDisabled_(std::move(onDisabled)),
      thread_([this] { Run(); }) {}

TOrderWatch::~TOrderWatch() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TOrderWatch::Refresh() {
    {
        std::lock_guard lock(mu_);
        refresh_ = true;
    }
    wake_.notify_all();
}

void TOrderWatch::Run() {
    TIBDatabase database;
    database.SetDatabaseName(location_);
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    bool tablesThere = false;
    for (;;) {
        {
            std::unique_lock lock(mu_);
            // refresh_ starts true, so the first read comes at once rather than after kRefreshMs.
            wake_.wait_for(lock, std::chrono::milliseconds(kRefreshMs),
                           [&] { return stopping_ || refresh_; });
            if (stopping_) return;
            refresh_ = false;
        }
        try {
            database.Connect();
            // Checked until the tables are first seen; when they cannot be made, onDisabled runs
            // once and the thread ends, and the destructor's join still returns.
            if (!tablesThere && !OrderTablesExist(query)) {
                try {
                    CreateOrderTables(transaction, query);
                } catch (const EDatabaseError& e) {
                    if (onDisabled_) onDisabled_(e.what());
                    return;
                }
            }
            tablesThere = true;
            TOrderBoard board;
            board.codes = ReadProfileCodes(query);
            board.items = ReadOrders(query, /*openOnly=*/true);
            // Each read sees what others committed since the last one.
            transaction.Commit();
            if (onBoard_) onBoard_(std::move(board));
        } catch (const std::exception&) {
            // The database is away: the board stays as it was, and the next read tries again.
            try {
                // Disconnecting lets the next read connect anew.
                database.Disconnect();
            } catch (...) {
            }
        }
    }
}
