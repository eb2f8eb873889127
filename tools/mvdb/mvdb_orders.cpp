/*
 * Runs mvdb's two order commands; each parses its own arguments and reports usage errors with
 * kOrderUsage and exit status 2. Both open the database through Connection, which also creates the
 * order tables where they are missing, so even listing may add them. Import reads and checks the
 * cut list file before connecting, then stores it in one call. Orders lists every item, open or
 * closed, as tab-separated text or as CSV.
 */
#include "tools/mvdb/mvdb_orders.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

#include "store/database_error.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/orders.h"
#include "text/cp1251.h"
#include "tools/mvdb/mvdb_args.h"

namespace {

constexpr const char* kOrderUsage =
    "usage: mvdb order import LOCATION FILE [--name ORDER] [--replace]\n"
    "       mvdb orders LOCATION [--csv FILE]\n";

// Members are built in declaration order, the database before the transaction and query that are
// given it. The constructor body runs after all three exist, so connecting and creating the tables
// see a complete set.
struct Connection {
    explicit Connection(const std::string& location) {
        database.SetDatabaseName(location);
        database.Connect();
        CreateOrderTables(transaction, query);  // where they are missing
    }
    TIBDatabase database;
    TIBTransaction transaction{database};
    TIBQuery query{database, transaction};
};

}  // namespace

int RunOrderImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // order import LOCATION FILE [--name ORDER] [--replace]
    std::vector<std::string> places;
    std::optional<std::string> name;
    bool replace = false;
    // Starts past the two command words; --replace may appear once, since a second one falls to
    // the unknown-option branch.
    for (std::size_t i = 2; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--replace" && !replace)
            replace = true;
        else if (args[i] == "--name")
            ok = TakeOption(args, i, name);
        else if (args[i].starts_with("--"))
            ok = false;
        else
            places.push_back(args[i]);
        if (!ok) {
            err << kOrderUsage;
            return kExitUsage;
        }
    }
    // Exactly two positionals are needed, the location and then the file; an empty --name is
    // refused.
    if (places.size() != 2 || (name && name->empty())) {
        err << kOrderUsage;
        return kExitUsage;
    }
    const std::string& location = places[0];
    const std::string& file = places[1];
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "mvdb: cannot read " << file << "\n";
        return kExitFailed;
    }
    // The file is read whole as raw bytes, leaving the encoding to ReadCutList.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // Parsing comes before Connection, so a malformed list or an unconvertible name never
        // opens the database; without --name an empty string is passed.
        const std::vector<TCutListItem> items =
            ReadCutList(bytes, name ? Utf8ToCp1251(*name) : std::string());
        Connection db(location);
        const std::vector<std::string> orders =
            ImportCutList(db.transaction, db.query, items, replace);
        out << items.size() << " items imported from " << file << " into";
        // Lists the orders that ImportCutList reports storing, in the order it returns them.
        for (const std::string& order : orders) out << " " << Cp1251ToUtf8Shown(order);
        out << "\n";
        return kExitOk;
    } catch (const EOrderExists& e) {
        err << "mvdb: " << file << " was not imported: " << e.what() << " (--replace)\n";
    } catch (const ECutList& e) {
        err << "mvdb: " << file << " was not imported: " << e.what() << "\n";
    } catch (const ETextEncoding&) {
        err << "mvdb: the order's name must be Windows-1251 text\n";
        return kExitUsage;
    } catch (const EDatabaseError& e) {
        err << "mvdb: cannot import into " << location << ":\n" << e.what() << "\n";
    }
    return kExitFailed;
}

int RunOrders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // orders LOCATION [--csv FILE]
    std::optional<std::string> csv;
    std::string location;
    // Starts after the orders word; it takes one location and at most one --csv.
    for (std::size_t i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--csv")
            ok = TakeOption(args, i, csv);
        else if (args[i].starts_with("--") || !location.empty())
            ok = false;
        else
            location = args[i];
        if (!ok) {
            err << kOrderUsage;
            return kExitUsage;
        }
    }
    if (location.empty()) {
        err << kOrderUsage;
        return kExitUsage;
    }
    std::vector<TOrderItem> items;
    try {
        Connection db(location);
        // openOnly set to false asks for closed orders too, which the state column shows.
        items = ReadOrders(db.query, /*openOnly=*/false);
    } catch (const EDatabaseError& e) {
        err << "mvdb: cannot read the orders of " << location << ":\n" << e.what() << "\n";
        return kExitFailed;
    }
    // The database is read and released before the CSV file is created, so a read failure leaves
    // no file behind.
    if (csv) {
        std::ofstream file(*csv, std::ios::binary | std::ios::trunc);
        file << OrdersCsv(items);
        if (!file.flush()) {
            err << "mvdb: cannot write " << *csv << "\n";
            return kExitFailed;
        }
        out << items.size() << " items written to " << *csv << "\n";
        return kExitOk;
    }
    out << "order\tstate\tposition\tpiece\tprofile\tdone\ttotal\n";
    for (const TOrderItem& item : items)
        out << Cp1251ToUtf8Shown(item.order) << "\t" << (item.closed ? "closed" : "open") << "\t"
            << Cp1251ToUtf8Shown(item.position) << "\t" << Cp1251ToUtf8Shown(item.piece) << "\t"
            << Cp1251ToUtf8Shown(item.profile) << "\t" << item.done << "\t" << item.quantity
            << "\n";
    return kExitOk;
}
