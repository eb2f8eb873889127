// The command lines of the station's programs: --help and --version as command-line tools
// answer them, a wrong option refused, and where talvo takes its database location from.

#include <gmock/gmock.h>

#include <stdexcept>

#include "station/station_options.h"
#include "support/run_process.h"
#include "support/scoped_env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Standard output alone, or standard error alone, of `program args`.
ProcessResult RunTool(const std::string& program, const std::string& args,
                      bool errorOutput = false) {
    // With errorOutput the order matters: "2>&1" first points standard error at the captured pipe,
    // then ">/dev/null" discards standard output, so only standard error is captured; otherwise
    // standard error is discarded. The program path is single-quoted so that a path with spaces
    // stays one word.
    const std::string redirect = errorOutput ? " 2>&1 >/dev/null" : " 2>/dev/null";
    return RunProcess({"/bin/sh", "-c", "'" + program + "' " + args + redirect},
                      {"PATH=/usr/bin:/bin"});
}

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesAStrangeOption) {
    // Each pair is the name the program must print and the path that is run.
    const std::pair<const char*, const char*> programs[] = {{"talvo", TALVO_PATH},
                                                            {"mvdb", MVDB_PATH},
                                                            {"ctlsim", CTLSIM_PATH},
                                                            {"comterm", COMTERM_PATH}};
    for (const auto& [name, path] : programs) {
        const ProcessResult help = RunTool(path, "--help");
        EXPECT_EQ(help.exitStatus, 0) << name;
        // The help text must begin with the program's own name, for example "usage: mvdb".
        EXPECT_THAT(help.output, StartsWith(std::string("usage: ") + name)) << name;

        const ProcessResult version = RunTool(path, "--version");
        EXPECT_EQ(version.exitStatus, 0) << name;
        // The version line is exact: name, one space, the shared TALVO_VERSION, newline.
        EXPECT_EQ(version.output, std::string(name) + " " + TALVO_VERSION + "\n");

        const ProcessResult wrong = RunTool(path, "--no-such-option", /*errorOutput=*/true);
        EXPECT_EQ(wrong.exitStatus, 2) << name;
        EXPECT_THAT(wrong.output, HasSubstr("usage: ")) << name;
        // The same wrong option leaves standard output empty, so the usage text goes only to
        // standard error.
        EXPECT_TRUE(RunTool(path, "--no-such-option").output.empty()) << name;
    }
}

TEST(CommandLine, DatabaseOptionWinsOverTheVariableAndQtOptionsStay) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> variable;
        std::string database;
        std::vector<std::string> left;
    };
    // Cases in order: neither source gives an empty database; the variable alone is used;
    // "--database VALUE" wins over the variable; "--database=VALUE" is taken while Qt's "-platform
    // offscreen" is left in place.
    const Case cases[] = {
        {{"talvo"}, std::nullopt, "", {"talvo"}},
        {{"talvo"}, "srv:/db/MV.GDB", "srv:/db/MV.GDB", {"talvo"}},
        {{"talvo", "--database", "/x/MV.GDB"}, "srv:/db/MV.GDB", "/x/MV.GDB", {"talvo"}},
        {{"talvo", "-platform", "offscreen", "--database=h/3051:/y"},
         std::nullopt,
         "h/3051:/y",
         {"talvo", "-platform", "offscreen"}},
    };
    for (const Case& c : cases) {
        // TALVO_DATABASE is set for this iteration only; std::nullopt stands for no value.
        ScopedEnv variable("TALVO_DATABASE", c.variable);
        // This is a copy because TakeStationOptions removes the options it takes from the vector,
        // and the remainder is then compared with c.left.
        std::vector<std::string> args = c.args;
        EXPECT_EQ(TakeStationOptions(args).Database, c.database);
        EXPECT_EQ(args, c.left);
    }
    // A missing value, an empty value after "=", and a misspelled option each throw
    // std::invalid_argument. The vector is taken by value because TakeStationOptions changes it.
    for (std::vector<std::string> wrong : std::vector<std::vector<std::string>>{
             {"talvo", "--database"}, {"talvo", "--database="}, {"talvo", "--databse", "x"}})
        EXPECT_THROW(TakeStationOptions(wrong), std::invalid_argument);
}

}  // namespace
