// The mvdb tool: in-process for its behaviour, as a program for what other programs see.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal.h"
#include "store/settings_schema.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/firebird_server.h"
#include "support/run_process.h"
#include "support/temp_folder.h"
#include "text/cp1251.h"
#include "tools/mvdb/mvdb_command.h"
#include "tools/mvdb/settings_password.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// MvdbRun holds the exit status and the captured output and error streams of one in-process run.
struct MvdbRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in-process with string streams in place of stdout and stderr, so tests can read
// both. The tests below expect status 0 on success, 1 when the command fails on its data or
// database, and 2 on usage errors.
MvdbRun Mvdb(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunMvdb(args, out, err);
    return {status, out.str(), err.str()};
}

// Opens its own connection and reads the parameter rows into a map, with the first column as key
// and the second as value. If a key repeats, its last value is kept.
std::map<std::string, std::string> StoredParameters(const std::string& path) {
    TIBDatabase database;
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    database.SetDatabaseName(path);
    database.Connect();
    std::map<std::string, std::string> values;
    ReadTable(query, kSelectParameters,
              [&](TIBQuery& q) { values[q.Fields(0).AsString()] = q.Fields(1).AsString(); });
    return values;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, because the
// stream iterator starts at its end.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two identical positioning rows are stored, so the summary counts 2 for the profile and the CSV
// run reports 2 rows.
TEST(Mvdb, JournalPrintsTheDaysRowsOrWritesThemAsCsv) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    ASSERT_EQ(Mvdb({"create", path, "--password", "x"}).status, 0);
    {
        TIBDatabase database;
        TIBTransaction transaction(database);
        TIBQuery query(database, transaction);
        database.SetDatabaseName(path);
        database.Connect();
        TJournalRow row;
        row.Station = "ST-1";
        row.Kind = TJournalKind::kPositioned;
        row.Profile = Utf8ToCp1251("Импост Veka 70 мм");
        row.TargetMm = 12.5L;
        row.Units = 10000;
        row.ReachedMm = 12.5L;
        // Age 0 stamps the rows now, so the plain journal run below, given no dates, lists them.
        InsertJournalRow(query, row, 0);
        InsertJournalRow(query, row, 0);
        transaction.Commit();
    }
    const MvdbRun today = Mvdb({"journal", path});
    ASSERT_EQ(today.status, 0) << today.err;
    // The printed table separates cells with tabs and writes lengths with the decimal comma. The
    // CSV below uses semicolons.
    EXPECT_THAT(today.out, HasSubstr("Время\tСтанция\tСобытие"));
    EXPECT_THAT(today.out,
                HasSubstr("\tST-1\tПозиционирование\tИмпост Veka 70 мм\t12,5\t10000\t12,5"));
    EXPECT_THAT(today.out, HasSubstr("positionings\tИмпост Veka 70 мм\t2\n"));

    // --until accepts the dd.mm.yyyy form as well as the ISO form used with --since. A range that
    // ends in 2020 holds none of the rows stamped now.
    const MvdbRun before = Mvdb({"journal", path, "--until", "01.01.2020"});
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_THAT(before.out, Not(HasSubstr("ST-1")));

    const std::string csv = folder.File("journal.csv");
    const MvdbRun written = Mvdb({"journal", path, "--since", "2020-01-01", "--csv", csv});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "2 rows written to " + csv + "\n");
    EXPECT_THAT(FileBytes(csv), HasSubstr(";ST-1;Позиционирование;Импост Veka 70 мм;12,5;"));

    // A journal that cannot be read leaves no file that could pass for it.
    const std::string none = folder.File("none.csv");
    // NO.GDB was never created, so reading fails with status 1, and the CSV file must not exist
    // afterwards.
    const MvdbRun failed = Mvdb({"journal", folder.File("NO.GDB"), "--csv", none});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_THAT(failed.err, HasSubstr("cannot read the journal"));
    EXPECT_FALSE(std::filesystem::exists(none));

    // Each of these ends with status 2: no database given, month 13, and a since date later than
    // the until date.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"journal"},
          {"journal", path, "--since", "2026-13-01"},
          {"journal", path, "--since", "2026-02-01", "--until", "2026-01-01"}})
        EXPECT_EQ(Mvdb(bad).status, 2) << bad.back();
}

TEST(Mvdb, ImportsACutListAndListsTheOrders) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    ASSERT_EQ(Mvdb({"create", path, "--password", "x"}).status, 0);
    const std::string list = folder.File("cut.csv");
    // The header has Russian column names. The second item has an empty length, and the import
    // still accepts both items.
    std::ofstream(list) << "Позиция;Профиль;Количество;Длина\n1;Импост Veka 70 мм;3;1180,5\n"
                           "2;Импост KBE 70 мм;1;\n";
    const MvdbRun imported = Mvdb({"order", "import", path, list, "--name", "B-9"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "2 items imported from " + list + " into B-9\n");

    // Importing under a name that already exists fails with status 1 and mentions --replace. With
    // --replace, the same import succeeds.
    const MvdbRun again = Mvdb({"order", "import", path, list, "--name", "B-9"});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr("Заказ «B-9» уже есть"));
    EXPECT_THAT(again.err, HasSubstr("--replace"));
    EXPECT_EQ(Mvdb({"order", "import", path, list, "--name", "B-9", "--replace"}).status, 0);

    // The unknown profile X is reported as row 2, counting the header as row 1, under the column
    // Profile.
    std::ofstream(folder.File("bad.csv")) << "order;piece;profile;quantity\nC;1;X;1\n";
    const MvdbRun bad = Mvdb({"order", "import", path, folder.File("bad.csv")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.err, HasSubstr("Строка 2, столбец «Профиль»: профиля «X» нет"));

    const MvdbRun listed = Mvdb({"orders", path});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Pieces are named order-position, such as B-9-1. Done starts at 0, and total is the imported
    // quantity.
    EXPECT_EQ(listed.out,
              "order\tstate\tposition\tpiece\tprofile\tdone\ttotal\n"
              "B-9\topen\t1\tB-9-1\tИмпост Veka 70 мм\t0\t3\n"
              "B-9\topen\t2\tB-9-2\tИмпост KBE 70 мм\t0\t1\n");
    const MvdbRun csv = Mvdb({"orders", path, "--csv", folder.File("orders.csv")});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "2 items written to " + folder.File("orders.csv") + "\n");
    // These usage errors are a missing list file, no database, and --name without a value.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"order", "import", path}, {"orders"},
          {"order", "import", path, list, "--name"}})
        EXPECT_EQ(Mvdb(usage).status, 2) << usage.back();
}

// The generated password is stored under PWD, and every default parameter is written, so the
// counts match.
TEST(Mvdb, CreatesDatabaseAndPrintsGeneratedPasswordOnce) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    const MvdbRun run = Mvdb({"create", path});
    ASSERT_EQ(run.status, 0) << run.err;

    const auto values = StoredParameters(path);
    const std::string password = values.at("PWD");
    EXPECT_EQ(password.size(), 10u);
    // find equals rfind only when the password occurs once or not at all. The next line requires
    // that it occurs.
    EXPECT_EQ(run.out.find(password), run.out.rfind(password));
    EXPECT_THAT(run.out, HasSubstr("Settings password: " + password + "\n"));
    EXPECT_THAT(run.err, Not(HasSubstr(password)));
    EXPECT_EQ(values.at("COMPORT"), "COM1");
    EXPECT_THAT(run.out, HasSubstr("`comterm --list`"));
    EXPECT_EQ(values.size(), ParameterDefaults().size());
}

// A given password is stored in Windows-1251, and neither output stream contains it.
TEST(Mvdb, GivenPortAndPasswordAreStoredAndThePasswordIsNotEchoed) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    const MvdbRun run =
        Mvdb({"create", path, "--password", "Пароль1", "--comport", "/dev/ttyUSB0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("Пароль1")));
    const auto values = StoredParameters(path);
    EXPECT_EQ(values.at("PWD"), Utf8ToCp1251("Пароль1"));
    EXPECT_EQ(values.at("COMPORT"), "/dev/ttyUSB0");
}

// Both an existing database and a file that is not one are refused. Each file's bytes are compared
// before and after, and the first password is still stored.
TEST(Mvdb, RefusesToOverwriteAndLeavesTheFileUntouched) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    ASSERT_EQ(Mvdb({"create", path, "--password", "first"}).status, 0);
    const std::string database = FileBytes(path);
    const std::string other = folder.File("notes.txt");
    std::ofstream(other) << "not a database";

    for (const std::string& target : {path, other}) {
        const std::string before = FileBytes(target);
        const MvdbRun run = Mvdb({"create", target, "--password", "second"});
        EXPECT_NE(run.status, 0);
        EXPECT_THAT(run.err, HasSubstr("already exists"));
        EXPECT_EQ(FileBytes(target), before);
    }
    EXPECT_EQ(StoredParameters(path).at("PWD"), "first");
}

// Every case must exit with status 2 and create no file. Even a rejected password must not appear
// in the error text.
TEST(Mvdb, BadArgumentsGiveUsageAndCreateNothing) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"create"},
        {"make", path},
        {"create", path, "extra"},
        {"create", path, "--comport"},
        {"create", path, "--password", ""},
        {"create", path, "--password", "a", "--password", "b"},
        {"create", path, "--colour", "red"},
        {"create", path, "--comport", "COM😀"},  // not Windows-1251 text
        {"create", path, "--password", "Straße-99"},
    };
    for (const auto& args : cases) {
        const MvdbRun run = Mvdb(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(run.err, Not(HasSubstr("Settings password")));
        EXPECT_THAT(run.err, Not(HasSubstr("Stra"))) << "a password is never echoed";
        EXPECT_FALSE(std::filesystem::exists(path)) << ::testing::PrintToString(args);
    }
}

// Two calls must give different results, with letters and digits only and none of 0, O, 1, l or I.
TEST(SettingsPassword, IsReadableAndFresh) {
    const std::string a = GenerateSettingsPassword(), b = GenerateSettingsPassword();
    EXPECT_NE(a, b);
    for (char c : a + b) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(a.find_first_of("0O1lI"), std::string::npos);
}

// A fixed, minimal environment keeps the child process independent of the caller's variables.
std::vector<std::string> PlainEnvironment() {
    return {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
}

// Runs the built program as a separate process, then reads the result with the engine's isql tool
// in UTF8, to check that parameters and profile names come back readable.
TEST(MvdbProgram, MakesADatabaseThatIsqlReads) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    const ProcessResult made = RunProcess({MVDB_PATH, "create", path}, PlainEnvironment());
    ASSERT_EQ(made.exitStatus, 0) << made.output;

    const std::string script = folder.File("read.sql");
    std::ofstream(script) << "select v.kods, v.var_str from variables v;\n"
                             "select g.name, g.displacement from goods g;\n";
    const ProcessResult read = RunProcess(
        {"/usr/bin/isql-fb", "-q", "-ch", "UTF8", "-i", script, path}, PlainEnvironment());
    EXPECT_EQ(read.exitStatus, 0) << read.output;
    EXPECT_THAT(read.output, HasSubstr("QTY_IMPULS"));
    EXPECT_THAT(read.output, HasSubstr("Импост WDS 58 мм"));
}

// The server's client variables are added so the program attaches through the server. A second
// create fails with status 1, and the goods count shows the first database is unchanged.
TEST(MvdbProgram, MakesADatabaseOnAServerOnceAndNeverOverAnExistingOne) {
    FirebirdServer server;
    std::vector<std::string> environment = PlainEnvironment();
    for (const std::string& variable : server.ClientEnvironment()) environment.push_back(variable);
    const std::string location = server.Location("MV.GDB");
    const ProcessResult made =
        RunProcess({MVDB_PATH, "create", location, "--password", "pw"}, environment);
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    EXPECT_THAT(server.Isql("MV.GDB", "select count(*) from goods;\n"), HasSubstr("5"));

    const ProcessResult again =
        RunProcess({MVDB_PATH, "create", location, "--password", "pw"}, environment);
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_THAT(again.output, HasSubstr("exists already"));
    EXPECT_THAT(server.Isql("MV.GDB", "select count(*) from goods;\n"), HasSubstr("5"));
}

// Once root has made the engine's default lock folder (mode 0770), an ordinary user can attach
// only through a lock folder of their own.
TEST(MvdbProgram, WorksForAnOrdinaryUserAfterRootUsedTheEngine) {
    // Switching the child process to another user needs root.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an ordinary user";
    const uid_t nobody = 65534;
    // This creates the lock folder as root with mode 0770. If it already exists, the call fails
    // and the result is ignored.
    mkdir("/tmp/firebird", 0770);
    TempFolder folder;
    // The folder is handed to the ordinary user so it can create the database there.
    chown(folder.Path().c_str(), nobody, nobody);
    const std::string path = folder.File("MV.GDB");

    const ProcessResult made = RunProcess({MVDB_PATH, "create", path}, PlainEnvironment(), nobody);
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    struct stat lockFolder {};
    // The ordinary user's run must leave a lock folder named with its uid and owned by that user.
    ASSERT_EQ(stat("/tmp/firebird-65534", &lockFolder), 0);
    EXPECT_EQ(lockFolder.st_uid, nobody);
}

}  // namespace
