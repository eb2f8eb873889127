// The two stores the port's settings go to: the INI-file object and the registry object, each
// on files in a temporary folder.

#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <string>

#include "file_size_limit.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace {

// Counts every entry in the folder, files and subfolders alike, so a test that expects 1 fails
// when a write leaves a temporary file beside the INI file.
size_t FilesIn(const TempFolder& folder) {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.Path())) ++n;
    return n;
}

// Each test gets a fresh temporary folder; ini and reg are only paths inside it, and they can call
// folder.File because members are initialized in declaration order, folder first.
class Stores : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string ini = folder.File("line.ini");
    std::string reg = folder.File("store.reg");
};

}  // namespace

TEST_F(Stores, IniReadsFilesWrittenByHandOrByOtherPrograms) {
    // The file holds a lowercase section name, spaces around a key and its value, a double-quoted
    // value with inner spaces, a single-quoted one, an empty one, a commented-out Parity, and a
    // second [ComPort] section later on.
    SetFileText(ini,
                "; line settings\r\n[comport]\r\n  port = COM3  \r\nBaudRate=\" 9600 \"\r\n"
                "Quoted='x'\r\nEmpty=\r\n;Parity=Odd\r\n\r\n[ComPort]\r\nPort=second\r\n");
    TIniFile file(ini);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Section and key names match regardless of case, surrounding spaces are trimmed, quotes are
    // stripped while inner spaces stay, and the first matching section wins: Port reads "COM3",
    // not "second".
    for (const Case& c : {Case{"ComPort", "Port", "COM3"}, Case{"COMPORT", "PORT", "COM3"},
                          Case{"ComPort", "BaudRate", " 9600 "}, Case{"ComPort", "Quoted", "x"},
                          Case{"ComPort", "Empty", ""}, Case{"ComPort", "Parity", "default"},
                          Case{"Other", "Port", "default"}}) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.ReadString(c.section, c.key, "default"), c.expected);
    }
    // A file that does not exist reads as empty, so every read gives its default.
    EXPECT_EQ(TIniFile(folder.File("missing.ini")).ReadString("ComPort", "Port", "COM1"), "COM1");
}

TEST_F(Stores, IniIntegersReadDecimalOrHexAndFallBackOtherwise) {
    // "$1F" reads as 31 and "0x10" as 16; "twelve", the empty value and 99999999999, which is
    // beyond a 32-bit integer, all fall back to 7, as does h, which is not in the file.
    SetFileText(ini, "[s]\na=12\nb=-5\nc=$1F\nd=0x10\ne=twelve\nf=\ng=99999999999\n");
    TIniFile file(ini);
    const std::pair<const char*, std::int32_t> cases[] = {
        {"a", 12}, {"b", -5}, {"c", 31}, {"d", 16}, {"e", 7}, {"f", 7}, {"g", 7}, {"h", 7}};
    for (auto [key, expected] : cases) EXPECT_EQ(file.ReadInteger("s", key, 7), expected) << key;
    // Integers are written as plain decimal text, sign included.
    file.WriteInteger("s", "h", -1024);
    EXPECT_EQ(file.ReadString("s", "h", ""), "-1024");
}

TEST_F(Stores, IniWritesEditInPlaceKeepingEverythingElse) {
    SetFileText(ini, "; kept\r\n[ComPort]\r\nPort=COM3\r\nkept=1\r\n\r\n[Next]\r\nx=1\r\n");
    TIniFile file(ini);
    // The existing entry is found despite the different case and is rewritten with the key spelled
    // as given ("PORT"). A new key goes after the section's last entry, before its blank line. A
    // new section is appended after a blank line, and CR LF endings are kept.
    file.WriteString("comport", "PORT", "COM4");
    file.WriteString("ComPort", "BaudRate", "115200");
    file.WriteString("New", "Key", "v");
    EXPECT_EQ(FileText(ini),
              "; kept\r\n[ComPort]\r\nPORT=COM4\r\nkept=1\r\nBaudRate=115200\r\n\r\n"
              "[Next]\r\nx=1\r\n\r\n[New]\r\nKey=v\r\n");
    EXPECT_EQ(FilesIn(folder), 1u) << "no temporary file left behind";
}

TEST_F(Stores, IniStrayCarriageReturnsMeanTheSameBeforeAndAfterAnEdit) {
    // Lines ended by CR CR LF, in a file whose first line ends with LF alone.
    SetFileText(ini, "; x\n[S\r\r\nk=1\r\r\n");
    // The header ends with CR CR LF, yet the section is still found as "S", and it still is after
    // the rewrite.
    EXPECT_EQ(TIniFile(ini).ReadString("S", "k", "missing"), "1");
    TIniFile(ini).WriteString("S", "other", "2");
    EXPECT_EQ(TIniFile(ini).ReadString("S", "k", "missing"), "1");
    EXPECT_EQ(TIniFile(ini).ReadString("S", "other", "missing"), "2");
}

TEST_F(Stores, IniValuesReadBackExactlyAsWritten) {
    TIniFile file(ini);
    // Each value is one that a parser could alter: spaces, quotes, nothing, '=' and ';', '#', a
    // tab. Every read uses a new TIniFile, so the value comes from the file.
    for (const char* value : {" COM1 ", "\"quoted\"", "'single'", "", "a=b;c", "#", "\t"}) {
        file.WriteString("s", "k", value);
        EXPECT_EQ(TIniFile(ini).ReadString("s", "k", "missing"), value) << '[' << value << ']';
    }
}

TEST_F(Stores, IniFilesReadInAnOrdinaryReader) {
    TIniFile file(ini);
    file.WriteString("ComPort", "Port", "/dev/ttyUSB0");
    file.WriteString("ComPort", "Parity.Check", "Yes");
    file.WriteInteger("ComPort", "Buffer.InputSize", 4096);
    // QSettings must find keys containing dots and read the integer back from the written text.
    QSettings reader(QString::fromStdString(ini), QSettings::IniFormat);
    EXPECT_EQ(reader.value("ComPort/Port").toString(), "/dev/ttyUSB0");
    EXPECT_EQ(reader.value("ComPort/Parity.Check").toString(), "Yes");
    EXPECT_EQ(reader.value("ComPort/Buffer.InputSize").toInt(), 4096);
}

TEST_F(Stores, IniObjectsOnOneFileSeeEachOthersWrites) {
    // Neither object holds a copy: b sees a's write at once, and b's own write keeps a's entry.
    TIniFile a(ini), b(ini);
    EXPECT_EQ(b.ReadString("s", "one", "none"), "none");
    a.WriteString("s", "one", "1");
    EXPECT_EQ(b.ReadString("s", "one", "none"), "1");
    b.WriteString("s", "two", "2");
    EXPECT_EQ(FileText(ini), "[s]\none=1\ntwo=2\n") << "b wrote on top of a's entry";
}

TEST_F(Stores, IniRefusesWhatWouldDamageTheFileAndLeavesItAsItWas) {
    const std::string original = "[ComPort]\nPort=COM1\n";
    SetFileText(ini, original);
    TIniFile file(ini);
    // These writes are refused: a newline would inject a section, '=' would split the key, ']'
    // would end the section name, and an empty key would leave a nameless entry.
    EXPECT_THROW(file.WriteString("ComPort", "Port", "COM2\n[Other]\nPort=x"), EIniFileException);
    EXPECT_THROW(file.WriteString("ComPort", "Po=rt", "x"), EIniFileException);
    EXPECT_THROW(file.WriteString("Com]Port", "Port", "x"), EIniFileException);
    EXPECT_THROW(file.WriteString("ComPort", "", "x"), EIniFileException);
    {
        // The original file is 20 bytes, so the limit is 28; a 200-byte value cannot be saved, the
        // write throws, and the file and folder stay as they were.
        FileSizeLimit full(original.size() + 8);  // the disk fills up while saving
        EXPECT_THROW(file.WriteString("ComPort", "Port", std::string(200, 'x')), EIniFileException);
    }
    EXPECT_EQ(FileText(ini), original);
    EXPECT_EQ(FilesIn(folder), 1u);
    // A file that exists but cannot be read is not replaced by one holding only the new key.
    const std::string dir = folder.File("dir.ini");
    std::filesystem::create_directory(dir);
    EXPECT_THROW(TIniFile(dir).WriteString("s", "k", "v"), EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST_F(Stores, RegistryReadsFailWithTheValuesName) {
    // A REGEDIT4 file in which dword:0000002a stands for 42 and the hex value continues onto a
    // second line after a trailing backslash.
    SetFileText(reg,
                "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Line]\n\"Text\"=\"COM1\"\n"
                "\"Number\"=dword:0000002a\n\"Binary\"=hex:01,02,\\\n  03\n");
    TRegistry registry(reg);
    ASSERT_TRUE(registry.OpenKey("Software\\Line", false));
    EXPECT_EQ(registry.ReadString("text"), "COM1");
    EXPECT_EQ(registry.ReadInteger("NUMBER"), 42);
    // A missing value reads as an empty string here, while ReadInteger on a missing value throws.
    EXPECT_EQ(registry.ReadString("Missing"), "");
    // Runs one read or write and returns the ERegistryException text, or "no exception".
    auto message = [&](auto read) -> std::string {
        try {
            read();
        } catch (const ERegistryException& e) {
            return e.what();
        }
        return "no exception";
    };
    EXPECT_EQ(message([&] { registry.ReadInteger("Missing"); }),
              "Failed to get data for 'Missing'");
    EXPECT_EQ(message([&] { registry.ReadInteger("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(message([&] { registry.ReadString("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(message([&] { registry.ReadString("Binary"); }), "Invalid data type for 'Binary'");
    EXPECT_EQ(message([&] { TRegistry(folder.File("no/such/dir.reg")).WriteInteger("X", 1); }),
              "Failed to set data for 'X'");
    // A newline in a string is refused, and the stored value is left as it was.
    EXPECT_EQ(message([&] { registry.WriteString("Text", "a\nb"); }),
              "Failed to set data for 'Text'");
    EXPECT_EQ(registry.ReadString("Text"), "COM1");
}

TEST_F(Stores, RegistryWritesKeepOtherValuesAndReadBack) {
    SetFileText(reg, "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n@=\"default\"\n\"Bin\"=hex:01,02\n");
    TRegistry registry(reg);
    ASSERT_TRUE(registry.OpenKey("A", false));
    registry.WriteString("Path", "C:\\dir \"x\"");
    registry.WriteInteger("Negative", -1);
    // Saving adds an empty parent key, escapes backslashes and quotes, writes -1 as
    // dword:ffffffff, and keeps the default and binary values.
    EXPECT_EQ(FileText(reg),
              "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\A]\n@=\"default\"\n"
              "\"Bin\"=hex:01,02\n\"Path\"=\"C:\\\\dir \\\"x\\\"\"\n\"Negative\"=dword:ffffffff\n");
    TRegistry again(reg);
    // A leading backslash opens from the root, and key and value names match regardless of case.
    ASSERT_TRUE(again.OpenKey("\\a", false));
    EXPECT_EQ(again.ReadString("path"), "C:\\dir \"x\"");
    EXPECT_EQ(again.ReadInteger("Negative"), -1);
    EXPECT_EQ(again.ReadString(""), "default");
}

TEST_F(Stores, RegistryKeysOpenRelativeOrAbsoluteAndAreCreatedOnlyWhenAsked) {
    TRegistry registry(reg);
    // Without create, a missing key fails and no file is written; with create, the path is taken
    // relative to the current key.
    EXPECT_FALSE(registry.OpenKey("Software\\Talvo", false));
    EXPECT_FALSE(std::filesystem::exists(reg));
    ASSERT_TRUE(registry.OpenKey("Software\\Talvo", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Talvo");
    ASSERT_TRUE(registry.OpenKey("ComPort", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Talvo\\ComPort");
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    EXPECT_EQ(registry.CurrentPath(), "Software");

    TRegistry other(reg);
    EXPECT_TRUE(other.KeyExists("Software\\Talvo\\ComPort")) << "created keys are stored";
    // Under another root the keys created under HKEY_CURRENT_USER are not seen, and names
    // containing a newline or ']' are refused even when creating.
    other.SetRootKey("HKEY_LOCAL_MACHINE");
    EXPECT_FALSE(other.KeyExists("Software"));
    EXPECT_FALSE(other.OpenKey("Bad\nName", true));
    EXPECT_FALSE(other.OpenKey("Bad]Name", true));

    // Another object's write is seen at the next read.
    other.SetRootKey("HKEY_CURRENT_USER");
    ASSERT_TRUE(other.OpenKey("Software", false));
    other.WriteInteger("Shared", 5);
    // registry reads the file again, so it sees the value that other wrote.
    EXPECT_EQ(registry.ReadInteger("Shared"), 5);
}
