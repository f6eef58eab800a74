/*
 * Tests that brix::OutputPathDeviceFile reads a show folder's outputpathdevices.json into
 * id-to-hwid pairs, keeps the first read failure as text, and writes paths back as compact JSON
 * sorted by id. The fixture makes a fresh folder under the temp directory, removes it before and
 * after each test, and reads and writes the file's bytes raw through Put and Contents. A table of
 * file contents drives the main test: each row gives the expected pairs, the read error, and
 * whether the file counts as unreadable, in which case Write must throw fennic::IoError and leave
 * the bytes as they were. Further tests cover sort order and escaping, a folder in the file's
 * place, and a temporary file that cannot be created.
 */
#include "OutputPathDeviceFile.h"

#include <fennic/Exceptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Pairs = std::map<std::string, std::string>;

// A show folder of the test's own, removed at the end.
class OutputPathDeviceFileTest : public testing::Test {
protected:
    // Removing first clears anything left by an earlier run with the same process id, so each test
    // starts on an empty folder.
    OutputPathDeviceFileTest() {
        fs::remove_all(show);
        fs::create_directories(show);
    }
    ~OutputPathDeviceFileTest() override { fs::remove_all(show); }

    // Binary mode keeps the bytes exactly as given, line endings and byte-order mark included;
    // trunc replaces any earlier file.
    void Put(const std::string& bytes) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Reads the whole file byte for byte into one string, for exact comparison with what Write
    // produced.
    std::string Contents() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The text of the IoError that writing throws; empty when it throws none.
    static std::string WriteFailure(brix::OutputPathDeviceFile& devices, const std::vector<CL::OutputPath>& paths) {
        // Only fennic::IoError is caught; any other exception escapes and fails the test.
        try {
            devices.Write(paths);
        } catch (const fennic::IoError& error) {
            return error.what();
        }
        return {};
    }

    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const fs::path show = fs::temp_directory_path() / ("output-path-devices-" + std::to_string(::getpid()));
    const fs::path file = show / "outputpathdevices.json";
    // The fields are id, name, hwid and device name; the file keeps only id and hwid, so a good
    // write gives {"id":"p","hwid":"hw:CARD=Pit,DEV=0"}.
    const std::vector<CL::OutputPath> onePath{{"p", "Pit", "hw:CARD=Pit,DEV=0", "Pit speakers"}};
};

// contents absent means no file at all; pairs are the devices expected after reading; error is the
// read error text, empty when there is none; unreadable marks a file that the next write must
// leave alone.
struct FileCase {
    const char* what;
    std::optional<std::string> contents;  // none: no file
    Pairs pairs;
    std::string error;
    bool unreadable;
};

// The second path's empty hwid is kept as an empty string, not dropped.
const std::string kTwoPaths = R"({"outputpaths":[{"id":"a","hwid":"hw:A"},{"id":"b","hwid":""}]})";

// A bad element drops only itself and only the first failure is kept, as "elements that are not
// objects" shows; the element after a failure is named by the last good id, or "The first
// outputpath found" when there is none. Only a failure of the whole document is unreadable, and
// the empty file and the file of spaces are not, so they are overwritten despite their error.
const FileCase kFileCases[] = {
    {"a good file", kTwoPaths, {{"a", "hw:A"}, {"b", ""}}, "", false},
    {"a good file with a byte-order mark and spacing", "\xEF\xBB\xBF{ \"outputpaths\" : [ {\"hwid\":\"x\", \"id\":\"a\"} ] }\n",
     {{"a", "x"}}, "", false},
    {"members it does not know are passed over", R"({"version":2,"outputpaths":[{"id":"a","hwid":"x","name":"Pit"}]})",
     {{"a", "x"}}, "", false},
    {"a later element with the same id wins", R"({"outputpaths":[{"id":"a","hwid":"x"},{"id":"a","hwid":"y"}]})",
     {{"a", "y"}}, "", false},
    {"no file", std::nullopt, {}, "", false},  // its text names the file: checked below
    {"an empty file", "", {}, "The output path config file has a parse error: 1 The document is empty.", false},
    {"a file of spaces", " \r\n\t", {}, "The output path config file has a parse error: 1 The document is empty.", false},
    {"a truncated file", R"({"outputpaths":[{"id":"a","hwid":"x"},)", {},
     "The output path config file has a parse error: 3 Invalid value.", true},
    {"text after the object", kTwoPaths + "x", {},
     "The output path config file has a parse error: 2 The document root must not be followed by other values.", true},
    {"a string that is not UTF-8", "{\"outputpaths\":[{\"id\":\"a\",\"hwid\":\"\xC3\x28\"}]}", {},
     "The output path config file has a parse error: 12 Invalid encoding in string.", true},
    {"no member outputpaths", R"({"paths":[]})", {},
     "The output path config file does not contain a field called \"outputpaths\" and cannot be read.", true},
    {"an array at the top", R"([{"id":"a","hwid":"x"}])", {},
     "The output path config file does not contain a field called \"outputpaths\" and cannot be read.", true},
    {"outputpaths is not an array", R"({"outputpaths":{"id":"a","hwid":"x"}})", {},
     "The output path config file's field \"outputpaths\" is not an array and cannot be read.", true},
    {"the first element lacks an id", R"({"outputpaths":[{"hwid":"x"},{"id":"b","hwid":"y"}]})", {{"b", "y"}},
     "The first outputpath found  does not have an id. Failing.", false},
    {"the second element lacks an id", R"({"outputpaths":[{"id":"a","hwid":"x"},{"hwid":"y"},{"id":"c","hwid":"z"}]})",
     {{"a", "x"}, {"c", "z"}}, "The outputpath after the outputpath with id a  does not have an id. Failing.", false},
    {"an element lacks a hwid", R"({"outputpaths":[{"id":"a"},{"id":"b","hwid":"y"}]})", {{"b", "y"}},
     "The outputpath with id a  does not have a hwid. Failing.", false},
    {"an element with an empty id lacks a hwid", R"({"outputpaths":[{"id":""}]})", {},
     "The first outputpath found  does not have a hwid. Failing.", false},
    {"an id that is not a string", R"({"outputpaths":[{"id":7,"hwid":"x"},{"id":"b","hwid":"y"}]})", {{"b", "y"}},
     "The first outputpath found has an id that is not a valid string. Failing.", false},
    {"a hwid that is not a string", R"({"outputpaths":[{"id":"a","hwid":"x"},{"id":"b","hwid":null}]})", {{"a", "x"}},
     "The outputpath with id b has a hwid that is not a valid string. Failing.", false},
    {"an escaped lone surrogate, which is not UTF-8", R"({"outputpaths":[{"id":"a","hwid":"x\udc01"},{"id":"b","hwid":"y"}]})",
     {{"b", "y"}}, "The outputpath with id a has a hwid that is not a valid string. Failing.", false},
    {"elements that are not objects", R"({"outputpaths":["a",[],{"id":"b","hwid":"y"},3]})", {{"b", "y"}},
     "The first outputpath found is not an object. Failing.", false},
};

// Each file gives its pairs and its first failure; a file that could not be read as a whole is never
// overwritten, any other one is replaced by the next write.
TEST_F(OutputPathDeviceFileTest, ReadsTheGoodPairsAndOverwritesOnlyWhatItCouldRead) {
    // Each row begins without a file, so no row depends on an earlier one; SCOPED_TRACE labels any
    // failure with the row's text.
    for (const FileCase& row : kFileCases) {
        SCOPED_TRACE(row.what);
        fs::remove(file);
        if (row.contents) {
            Put(*row.contents);
        }
        // Reading happens in the constructor; GetDevices and GetReadError only report its result.
        brix::OutputPathDeviceFile devices(show.string());
        EXPECT_EQ(devices.GetDevices(), row.pairs);
        if (row.contents) {
            EXPECT_EQ(devices.GetReadError(), row.error);
        } else {
            // The missing-file text includes the full path, so it is built here instead of in the
            // table; "Output" is capitalised in this message only.
            EXPECT_EQ(devices.GetReadError(), "The Output path config file " + file.string() + " does not exist.");
        }

        // Write is tried on every row, good or bad, with the same single path.
        const std::string failure = WriteFailure(devices, onePath);
        // The refusal quotes the read error in parentheses, so the table's error must match
        // exactly, and the file must keep the bytes that were put.
        if (row.unreadable) {
            EXPECT_EQ(failure, "The output path config file " + file.string() +
                                   " is not overwritten, since it could not be read (" + row.error +
                                   "). Correct or remove it, then open the show again.");
            EXPECT_EQ(Contents(), *row.contents);
        } else {
            // A file that was absent or readable is replaced by the single path.
            EXPECT_EQ(failure, "");
            EXPECT_EQ(Contents(), R"({"outputpaths":[{"id":"p","hwid":"hw:CARD=Pit,DEV=0"}]})");
        }
    }
}

// Ids are ordered by their bytes: "B" (0x42) before "a" (0x61) before "c" (0x63) before the id
// whose first byte is 0xC3. The two "c" entries collapse to the later one, hw:CARD=USB,DEV=0;
// names are not written, and quote and backslash in a hwid are escaped.
TEST_F(OutputPathDeviceFileTest, WritesTheCompactFormSortedByIdBytes) {
    brix::OutputPathDeviceFile devices(show.string());
    devices.Write({
        {"c", "Stage Left", "hw:CARD=PCH,DEV=0", "Speakers"},
        {"\xC3\xA9t\xC3\xA9", "Summer", "x", "X"},
        {"a", "Pit", "", "(default)"},
        {"B", "Monitor", "q\"uote\\", "Q"},
        {"c", "Stage Left", "hw:CARD=USB,DEV=0", "USB"},
    });
    EXPECT_EQ(Contents(), "{\"outputpaths\":[{\"id\":\"B\",\"hwid\":\"q\\\"uote\\\\\"},{\"id\":\"a\",\"hwid\":\"\"},"
                          "{\"id\":\"c\",\"hwid\":\"hw:CARD=USB,DEV=0\"},{\"id\":\"\xC3\xA9t\xC3\xA9\",\"hwid\":\"x\"}]}");
    // The temporary file used while writing must not be left beside the result.
    EXPECT_FALSE(fs::exists(show / "outputpathdevices.json.tmp"));

    // What was written reads back whole.
    brix::OutputPathDeviceFile again(show.string());
    EXPECT_EQ(again.GetReadError(), "");
    EXPECT_EQ(again.GetDevices(),
              (Pairs{{"B", "q\"uote\\"}, {"a", ""}, {"c", "hw:CARD=USB,DEV=0"}, {"\xC3\xA9t\xC3\xA9", "x"}}));

    // An empty list still writes the object with an empty array, not an empty file.
    devices.Write({});
    EXPECT_EQ(Contents(), R"({"outputpaths":[]})");
}

TEST_F(OutputPathDeviceFileTest, AFileThatCannotBeOpenedIsNeitherReadNorOverwritten) {
    // A folder in the file's place cannot be opened as a file, which makes it unreadable: nothing
    // is read, Write refuses, and the folder survives.
    fs::create_directory(file);
    brix::OutputPathDeviceFile devices(show.string());
    EXPECT_TRUE(devices.GetDevices().empty());
    EXPECT_EQ(devices.GetReadError(), "The Output path config file " + file.string() + " cannot be read.");
    // Only the fixed part of the refusal is checked, since the read error inside it names the
    // path.
    EXPECT_NE(WriteFailure(devices, onePath).find("is not overwritten"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(OutputPathDeviceFileTest, AFailedWriteIsReportedAndKeepsThePreviousFile) {
    Put(kTwoPaths);
    brix::OutputPathDeviceFile devices(show.string());
    // The temporary file's place is taken by a folder.
    fs::create_directory(show / "outputpathdevices.json.tmp");
    // The error names the target file, not the temporary one, and the earlier two paths stay in
    // place.
    EXPECT_EQ(WriteFailure(devices, onePath),
              file.string() + ": cannot be written: the temporary file cannot be created");
    EXPECT_EQ(Contents(), kTwoPaths);
}

}  // namespace
