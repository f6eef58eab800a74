#include <ErrorLogWriter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cctype>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace showtest {
// An exception type of the program's own, to see the dynamic type's name in the log.
class CueFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
}  // namespace showtest

namespace {

using brix::qt::ErrorLogEnvironment;
using brix::qt::ErrorLogWriter;
using brix::qt::VolumeRecord;

const std::string kRule = "-------------------------------------------\n";
constexpr std::int64_t kGigabyte = std::int64_t{1} << 30;

ErrorLogEnvironment SampleEnvironment() {
    ErrorLogEnvironment environment;
    environment.createdOn = "Thu Dec 10 23:45:26 2026\n";
    environment.cpuArchitecture = "x86_64";
    environment.productType = "Debian GNU/Linux 12 (bookworm)";
    environment.kernelType = "linux";
    environment.kernelVersion = "6.1.0-18-amd64";
    environment.hostName = "stage-left";
    return environment;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits "<digits>: <rest>" into the stamp's validity and the rest.
bool HasStamp(const std::string& line, std::string* rest) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return false;
        }
    }
    *rest = line.substr(colon + 2);
    return true;
}

TEST(HashedMachineId, IsTheFnv1a64HashInLowerCaseHexWithoutLeadingZeros) {
    const struct {
        const char* hostName;
        const char* text;
    } table[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
        {"stage-left", "176ed0183fb60ae1"},
        {"host200", "b2c2aed150393f"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(brix::qt::HashText(brix::qt::HashMachineId(row.hostName)), row.text) << row.hostName;
    }
    EXPECT_EQ(brix::qt::HashText(0), "0");
}

TEST(ErrorLogWriter, WritesTheHeaderAtOnceToTheFileAndEchoesItWhole) {
    std::ostringstream file;
    std::ostringstream headerEcho;
    std::ostringstream lineEcho;
    ErrorLogWriter writer(file, "Tarn|Wick", "2.7.0 - ", SampleEnvironment(), headerEcho, lineEcho);

    const std::string expected = "Fernwhistle Studios Error Log\n" + kRule +
                                 "Application: Tarn|Wick\n"
                                 "Version: 2.7.0 - \n"
                                 "Log Created on: Thu Dec 10 23:45:26 2026\n" +
                                 kRule +
                                 "System Information:\n"
                                 "CPU Architecture: x86_64\n"
                                 "Product Type: Debian GNU/Linux 12 (bookworm)\n"
                                 "Kernel Type: linux\n"
                                 "Kernel Version: 6.1.0-18-amd64\n"
                                 "Hashed Machine ID: 176ed0183fb60ae1\n" +
                                 kRule + "Mounted Volumes:\nNone.\n" + kRule;
    EXPECT_EQ(file.str(), expected);
    EXPECT_EQ(headerEcho.str(), expected);
    EXPECT_EQ(lineEcho.str(), "");
    EXPECT_EQ(expected.find("stage-left"), std::string::npos);
}

TEST(ErrorLogWriter, ListsEachVolumeOnItsOwnLineAndSkipsInvalidOnes) {
    const struct {
        VolumeRecord volume;
        const char* line;
    } table[] = {
        {{true, true, "root", "/", "ext4", 25 * kGigabyte / 2, 100 * kGigabyte},
         "\tName: root \tRoot:/ \tFileSys:ext4 \tDisk Spaces:12.5GB/100GB\n"},
        {{true, true, "", "/mnt/score disk", "vfat", kGigabyte / 3, 1234567890123},
         "\tName:  \tRoot:/mnt/score disk \tFileSys:vfat \tDisk Spaces:0.333333GB/1149.78GB\n"},
        {{true, false, "cdrom", "/media/cdrom", "iso9660", 0, 0}, "\n"},
        {{false, true, "gone", "/gone", "ext4", kGigabyte, kGigabyte}, ""},
    };
    for (const auto& row : table) {
        ErrorLogEnvironment environment = SampleEnvironment();
        environment.volumes = {row.volume};
        std::ostringstream file;
        std::ostringstream echo;
        ErrorLogWriter writer(file, "Tarn|Wick", "2.7.0 - ", environment, echo, echo);
        const std::string volumes = "Mounted Volumes:\n" + std::string(row.line) + kRule;
        EXPECT_NE(file.str().find(volumes), std::string::npos) << row.volume.root << "\n" << file.str();
        EXPECT_EQ(file.str().find("None."), std::string::npos);
    }
}

TEST(ErrorLogWriter, TheExceptionEntryNamesTheDynamicTypeAndTheTextAndEndsWithAnEmptyLine) {
    std::ostringstream file;
    std::ostringstream headerEcho;
    std::ostringstream lineEcho;
    ErrorLogWriter writer(file, "Tarn|Wick", "2.7.0 - ", SampleEnvironment(), headerEcho, lineEcho);
    const std::size_t headerSize = file.str().size();

    const showtest::CueFailure failure("cue 12 has no destination");
    const std::exception& asBase = failure;
    writer.LogException(asBase);

    const std::string entry = file.str().substr(headerSize);
    std::string rest;
    ASSERT_TRUE(HasStamp(entry, &rest)) << entry;
    EXPECT_EQ(rest,
              "An EXCEPTION has been generated by the system.\n"
              "\tException type: showtest::CueFailure\n"
              "\tException: cue 12 has no destination\n\n");
    EXPECT_EQ(lineEcho.str(), entry);
}

TEST(ErrorLogWriter, EachLineCarriesAMonotonicStamp) {
    std::ostringstream file;
    std::ostringstream echo;
    ErrorLogWriter writer(file, "", "", SampleEnvironment(), echo, echo);
    file.str("");
    writer.WriteLine("first");
    writer.WriteLine("second");

    std::istringstream lines(file.str());
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    std::string rest;
    ASSERT_TRUE(HasStamp(first, &rest));
    EXPECT_EQ(rest, "first");
    ASSERT_TRUE(HasStamp(second, &rest));
    EXPECT_EQ(rest, "second");
    EXPECT_LE(std::stoll(first), std::stoll(second));
}

// Writes the log of earlier runs into `file`: numbered lines, at least `bytes` of them.
void WriteEarlierLog(const std::filesystem::path& file, std::uintmax_t bytes) {
    std::ofstream old(file, std::ios::binary);
    for (int line = 0; old.tellp() < static_cast<std::streamoff>(bytes); ++line) {
        old << "an earlier failure, line " << line << "\n";
    }
}

// Runs a test in a temporary current directory and goes back afterwards.
class ErrorLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir(work_.path()).mkpath("cwd"));
        ASSERT_TRUE(QDir(work_.path()).mkpath("data"));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(Path("cwd"));
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path Path(const char* name) const {
        return std::filesystem::path(work_.path().toStdString()) / name;
    }

    std::filesystem::path Write(const std::string& folder, const std::exception& error) {
        return brix::qt::WriteErrorLog(folder, "Tarn|Wick", "2.7.0 - ", error, SampleEnvironment());
    }

    QTemporaryDir work_;
    std::filesystem::path previous_;
};

TEST_F(ErrorLogFile, GoesToTheUserDataFolderAndElseToTheCurrentDirectory) {
    const std::filesystem::path data = Path("data");
    const std::filesystem::path inCwd = Path("cwd") / brix::qt::kErrorLogFileName;
    const std::filesystem::path inData = data / brix::qt::kErrorLogFileName;

    // The folder is known and writable.
    EXPECT_EQ(Write(data.string(), std::runtime_error("one")), inData);
    EXPECT_NE(ReadFile(inData).find("\tException: one\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(inCwd));

    // The exception came before the folder was known.
    EXPECT_EQ(Write("", std::runtime_error("two")), std::filesystem::path(brix::qt::kErrorLogFileName));
    EXPECT_NE(ReadFile(inCwd).find("\tException: two\n"), std::string::npos);
    std::filesystem::remove(inCwd);

    // The log cannot be written in the folder (its name is taken by a folder).
    const std::filesystem::path blocked = Path("blocked");
    std::filesystem::create_directories(blocked / brix::qt::kErrorLogFileName);
    EXPECT_EQ(Write(blocked.string(), std::runtime_error("three")),
              std::filesystem::path(brix::qt::kErrorLogFileName));
    EXPECT_NE(ReadFile(inCwd).find("\tException: three\n"), std::string::npos);
}

// The log of a failure goes after the logs before it, so that the failure that ended the last run is
// still there when the next one fails.
TEST_F(ErrorLogFile, ALaterFailureIsAddedAfterTheEarlierLogAndLeavesNoTemporaryFile) {
    const std::filesystem::path data = Path("data");
    Write(data.string(), std::runtime_error("the first failure"));
    Write(data.string(), std::runtime_error("second"));

    const std::string log = ReadFile(data / brix::qt::kErrorLogFileName);
    EXPECT_EQ(log.rfind("Fernwhistle Studios Error Log\n", 0), 0u);
    const std::size_t first = log.find("\tException: the first failure\n\n");
    const std::size_t secondHeader = log.find("Fernwhistle Studios Error Log\n", 1);
    const std::size_t second = log.find("\tException: second\n\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(secondHeader, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, secondHeader);
    EXPECT_LT(secondHeader, second);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data)) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// Logs before a failure that would make the file too large lose their oldest lines, whole; the newest
// of them and the new entry are kept.
TEST_F(ErrorLogFile, TheLogKeepsItsNewestLinesWithinItsLimit) {
    const std::filesystem::path file = Path("data") / brix::qt::kErrorLogFileName;
    WriteEarlierLog(file, 3 * brix::qt::kErrorLogLimitBytes);
    std::ofstream(file, std::ios::binary | std::ios::app) << "the last line of the earlier log\n";
    for (const char* failure : {"the failure that passes the limit", "one more after it"}) {
        Write(Path("data").string(), std::runtime_error(failure));
        const std::string log = ReadFile(file);
        EXPECT_LE(log.size(), brix::qt::kErrorLogLimitBytes + brix::qt::kErrorLogRoomBytes) << failure;
        EXPECT_EQ(log.rfind("an earlier failure, line ", 0), 0u) << "it starts with a whole line: " << log.substr(0, 40);
        EXPECT_NE(log.find("the last line of the earlier log\n"), std::string::npos) << failure;
        EXPECT_NE(log.find(std::string("\tException: ") + failure + "\n\n"), std::string::npos) << failure;
    }
}

TEST_F(ErrorLogFile, NothingWritableAnywhereReturnsAnEmptyPath) {
    // Both places are taken by folders of the log's name.
    std::filesystem::create_directories(Path("data") / brix::qt::kErrorLogFileName);
    std::filesystem::create_directories(Path("cwd") / brix::qt::kErrorLogFileName);
    EXPECT_TRUE(Write(Path("data").string(), std::runtime_error("lost")).empty());
}

// The log of one run: the first failure the program survives writes the run's header after the log
// of an earlier run (which stays), later ones and the failure that ends the program are added to it,
// in order.
TEST_F(ErrorLogFile, ARunsLogKeepsEveryFailureOfTheRunInOrderAfterTheRunBefore) {
    const std::filesystem::path data = Path("data");
    Write(data.string(), std::runtime_error("an earlier run"));
    brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", [] { return std::vector<VolumeRecord>{}; });
    EXPECT_TRUE(log.File().empty());
    log.WriteLine("Slot Play_ failed: one");
    log.WriteLine("Slot Stop_ failed: two");
    log.LogException(std::runtime_error("the end"));

    EXPECT_EQ(log.File(), data / brix::qt::kErrorLogFileName);
    const std::string text = ReadFile(log.File());
    EXPECT_EQ(text.rfind("Fernwhistle Studios Error Log\n", 0), 0u);
    const std::size_t earlier = text.find("\tException: an earlier run\n\n");
    const std::size_t header = text.find("Fernwhistle Studios Error Log", 1);
    const std::size_t one = text.find(": Slot Play_ failed: one\n");
    const std::size_t two = text.find(": Slot Stop_ failed: two\n");
    const std::size_t end = text.find("\tException: the end\n\n");
    for (const std::size_t at : {earlier, header, one, two, end}) {
        ASSERT_NE(at, std::string::npos) << text;
    }
    EXPECT_LT(earlier, header);
    EXPECT_LT(header, one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, end);
    EXPECT_EQ(text.find("Fernwhistle Studios Error Log", header + 1), std::string::npos) << "one header a run";
}

// A mounted drive that does not answer (a network share gone away) holds whoever lists the volumes:
// a failure recorded meanwhile is written at once, its header saying the volumes are still being
// listed; once they are, the header of a later run lists them.
TEST_F(ErrorLogFile, AVolumeThatDoesNotAnswerNeverHoldsAnEntry) {
    const std::filesystem::path data = Path("data");
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    const auto stalledDrive = [answered] {
        answered.wait();
        VolumeRecord volume{true, true, "Stage Share", "/mnt/stage", "cifs", 5 * kGigabyte, 10 * kGigabyte};
        return std::vector<VolumeRecord>{volume};
    };
    {
        brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", stalledDrive);
        auto written = std::async(std::launch::async, [&log] { log.WriteLine("Slot Play_ failed: one"); });
        const bool inTime = written.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        answer.set_value();  // lets the drive answer whatever happened, so nothing hangs
        ASSERT_TRUE(inTime) << "the entry waited for the volumes";
        EXPECT_NE(ReadFile(log.File()).find("Mounted Volumes:\nStill being listed.\n" + kRule + ""), std::string::npos)
            << ReadFile(log.File());
    }
    brix::qt::RunErrorLog next(data.string(), "Tarn|Wick", "2.7.0 - ", stalledDrive);
    ASSERT_TRUE(next.WaitForVolumes(std::chrono::seconds(20)));
    next.WriteLine("Slot Stop_ failed: two");
    EXPECT_NE(ReadFile(next.File()).find("Mounted Volumes:\n\tName: Stage Share \tRoot:/mnt/stage \tFileSys:cifs "
                                         "\tDisk Spaces:5GB/10GB\n" + kRule),
              std::string::npos)
        << ReadFile(next.File());
}

// The file's identity: a rewrite (a new file renamed over the old one) changes it, an append does not.
ino_t FileIdentity(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Once the log is full, a line is an append to the same file: the file is rewritten only when the room
// beyond the limit is used up, and it then keeps its newest lines down to the limit, whole. At no time
// does it hold less than its newest megabyte (less its first line, cut whole).
TEST_F(ErrorLogFile, AFullLogTakesALineAsAnAppendAndIsCutBackOnlyOnceItsRoomIsUsedUp) {
    const std::filesystem::path data = Path("data");
    const std::filesystem::path file = data / brix::qt::kErrorLogFileName;
    WriteEarlierLog(file, 2 * brix::qt::kErrorLogLimitBytes);
    brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", [] { return std::vector<VolumeRecord>{}; });
    log.WriteLine("Slot Play_ failed (Something Went Wrong): the first failure of the run");
    ASSERT_EQ(log.File(), file);
    const std::string text = "Slot Tick_ failed (Something Went Wrong): " + std::string(200, 'x') + " ";
    // The text, its number, the stamp and the line break.
    const std::size_t longest = text.size() + 40;
    std::uintmax_t size = std::filesystem::file_size(file);
    ASSERT_LE(size, brix::qt::kErrorLogLimitBytes) << "the full log was not cut back";
    ino_t identity = FileIdentity(file);
    int appends = 0;
    int appendsSinceRewrite = 0;
    int rewrites = 0;
    for (int i = 0; rewrites < 2; ++i) {
        ASSERT_LT(i, 10000) << "the log was never cut back";
        log.WriteLine(text + std::to_string(i));
        const std::uintmax_t now = std::filesystem::file_size(file);
        if (FileIdentity(file) == identity) {
            ASSERT_GT(now, size) << "line " << i;
            EXPECT_LE(now - size, longest) << "line " << i << " is more than an append";
            ++appends;
            ++appendsSinceRewrite;
        } else {
            ++rewrites;
            // A hundred lines of this length are 26 kB: a full log has room for many more.
            EXPECT_GE(appendsSinceRewrite, 100) << "line " << i << " rewrote the log";
            appendsSinceRewrite = 0;
            EXPECT_GE(size + longest, brix::qt::kErrorLogLimitBytes + brix::qt::kErrorLogRoomBytes)
                << "line " << i << " rewrote the log before its room was used up";
            EXPECT_LE(now, brix::qt::kErrorLogLimitBytes);
            EXPECT_GE(now + longest, brix::qt::kErrorLogLimitBytes) << "it keeps its newest megabyte";
            identity = FileIdentity(file);
        }
        size = now;
    }
    EXPECT_GE(appends, static_cast<int>(brix::qt::kErrorLogRoomBytes / longest));
    EXPECT_NE(ReadFile(file).rfind(text + std::to_string(appends + rewrites - 1) + "\n"), std::string::npos);
}

// A long storm of failures in one run cuts the log back many times over: the cuts take the earlier
// runs' lines and then the run's oldest ones, but the run's header and first entry stay at the start
// of the file, whole, followed by the run's newest lines in order.
TEST_F(ErrorLogFile, ARunsHeaderAndFirstEntryOutlastALongStorm) {
    const std::filesystem::path data = Path("data");
    const std::filesystem::path file = data / brix::qt::kErrorLogFileName;
    WriteEarlierLog(file, brix::qt::kErrorLogLimitBytes);
    brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", [] { return std::vector<VolumeRecord>{}; });
    log.WriteLine("Slot Play_ failed (Something Went Wrong): the first failure of the run");
    ASSERT_EQ(log.File(), file);
    const std::string written = ReadFile(file);
    const std::size_t runStart = written.find("Fernwhistle Studios Error Log\n");
    ASSERT_NE(runStart, std::string::npos);
    const std::string head = written.substr(runStart);
    ASSERT_NE(head.find(": Slot Play_ failed (Something Went Wrong): the first failure of the run\n"), std::string::npos);

    // 6,000 lines of 200 bytes (a stamp of some 15 digits, ": ", the text and the line break).
    constexpr int kLines = 6000;
    const auto text = [](int i) {
        std::string line = "Slot Tick_ failed (Something Went Wrong): storm line " + std::to_string(i) + " ";
        return line + std::string(200 - 15 - 2 - 1 - line.size(), 'x');
    };
    for (int i = 0; i < kLines; ++i) {
        log.WriteLine(text(i));
    }

    const std::string kept = ReadFile(file);
    EXPECT_LE(kept.size(), brix::qt::kErrorLogLimitBytes + brix::qt::kErrorLogRoomBytes);
    ASSERT_EQ(kept.compare(0, head.size(), head), 0) << "the run's header and first entry were cut: "
                                                     << kept.substr(0, 200);
    EXPECT_EQ(kept.find("an earlier failure"), std::string::npos) << "the earlier runs' lines go first";
    // After them the newest lines, whole and in order, down to the last.
    std::istringstream rest(kept.substr(head.size()));
    std::string line;
    int expected = -1;
    while (std::getline(rest, line)) {
        std::string body;
        ASSERT_TRUE(HasStamp(line, &body)) << line;
        const int number = std::stoi(body.substr(body.find("storm line ") + 11));
        if (expected >= 0) {
            ASSERT_EQ(number, expected) << "a line between was lost";
        }
        ASSERT_EQ(body, text(number));
        expected = number + 1;
    }
    EXPECT_EQ(expected, kLines) << "the newest line is the last";
    EXPECT_GE(kept.size() + 200, brix::qt::kErrorLogLimitBytes) << "it keeps its newest megabyte";
}

// A line that cannot be added to the file the run's log went to is not lost: it starts the run's log
// again in the current directory, header first, as the first entry does.
TEST_F(ErrorLogFile, ALaterLineThatCannotBeAddedGoesWhereAFirstEntryGoes) {
    const std::filesystem::path data = Path("data");
    brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", [] { return std::vector<VolumeRecord>{}; });
    log.WriteLine("Slot Play_ failed: one");
    ASSERT_EQ(log.File(), data / brix::qt::kErrorLogFileName);
    // The log's name is taken by a folder: nothing can be added to it any more.
    std::filesystem::remove(log.File());
    std::filesystem::create_directories(data / brix::qt::kErrorLogFileName);

    log.WriteLine("Slot Stop_ failed: two");
    EXPECT_EQ(log.File(), std::filesystem::path(brix::qt::kErrorLogFileName));
    const std::string text = ReadFile(Path("cwd") / brix::qt::kErrorLogFileName);
    EXPECT_EQ(text.rfind("Fernwhistle Studios Error Log\n", 0), 0u) << text;
    EXPECT_NE(text.find(": Slot Stop_ failed: two\n"), std::string::npos) << text;
    log.WriteLine("Slot Pause_ failed: three");
    EXPECT_NE(ReadFile(Path("cwd") / brix::qt::kErrorLogFileName).find(": Slot Pause_ failed: three\n"),
              std::string::npos);
}

// Runs `body` in a child process without the rights to read a file that is not its own's (the user
// "nobody" when the tests run as root); its exit status, or -1.
int RunWithoutReadRights(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(101);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// An earlier log that must be cut but cannot be read is never replaced by the new entry alone: it
// stays as it is, and the entry goes to the current directory.
TEST_F(ErrorLogFile, AnEarlierLogThatCannotBeReadIsNeverReplacedByTheNewEntryAlone) {
    const std::filesystem::path data = Path("data");
    const std::filesystem::path file = data / brix::qt::kErrorLogFileName;
    WriteEarlierLog(file, 2 * brix::qt::kErrorLogLimitBytes);
    const std::string before = ReadFile(file);
    const auto open = std::filesystem::perms::all;
    for (const std::filesystem::path& folder : {std::filesystem::path(work_.path().toStdString()), data, Path("cwd")}) {
        std::filesystem::permissions(folder, open);
    }
    // Writable, not readable, by the child.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write);
    const int status = RunWithoutReadRights([&] {
        if (std::ifstream(file)) {
            return 102;  // the file is readable after all: the case cannot be made
        }
        const std::filesystem::path written = Write(data.string(), std::runtime_error("the new failure"));
        return written == std::filesystem::path(brix::qt::kErrorLogFileName) ? 0 : 1;
    });
    ASSERT_NE(status, 102) << "the child could read the file";
    ASSERT_NE(status, 101) << "the child could not change its user";
    EXPECT_EQ(status, 0) << "the entry did not go to the current directory";
    EXPECT_TRUE(ReadFile(file) == before) << "the earlier log was changed";
    EXPECT_NE(ReadFile(Path("cwd") / brix::qt::kErrorLogFileName).find("\tException: the new failure\n"),
              std::string::npos);
}

// The volume lister: one that fails has its header say so (not that there are none); the log's end
// waits for it, so nothing it uses goes before it; and the failure that ends the program waits for it
// only while the run's header is still to be written.
TEST_F(ErrorLogFile, AListerThatFailsIsSaidToHaveFailed) {
    const std::filesystem::path data = Path("data");
    brix::qt::RunErrorLog log(data.string(), "Tarn|Wick", "2.7.0 - ", []() -> std::vector<VolumeRecord> {
        throw std::runtime_error("the mount table cannot be read");
    });
    ASSERT_TRUE(log.WaitForVolumes(std::chrono::seconds(20)));
    log.WriteLine("Slot Play_ failed: one");
    const std::string text = ReadFile(log.File());
    EXPECT_NE(text.find("Mounted Volumes:\nCould not be listed: the mount table cannot be read\n" + kRule),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("None."), std::string::npos) << text;
}

TEST_F(ErrorLogFile, TheLogsEndWaitsForItsLister) {
    // Shared with the lister: a machine slow enough to hold it past kVolumesWaitAtEnd has it let go,
    // and it writes this after the test's scope ended.
    const auto listed = std::make_shared<std::atomic<bool>>(false);
    {
        brix::qt::RunErrorLog log(Path("data").string(), "Tarn|Wick", "2.7.0 - ", [listed] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            *listed = true;
            return std::vector<VolumeRecord>{};
        });
    }
    EXPECT_TRUE(*listed) << "the lister outlived the log";
}

// A lister held by a drive that does not answer is waited for kVolumesWaitAtEnd and then let go: the
// log's end returns, and the lister, once the drive answers, ends on its own.
TEST_F(ErrorLogFile, TheLogsEndLetsGoOfAListerADriveHolds) {
    // Everything the lister touches is its own: it outlives the log and this test's scope.
    const auto answer = std::make_shared<std::promise<void>>();
    const std::shared_future<void> answered = answer->get_future().share();
    const auto listerEnded = std::make_shared<std::promise<void>>();
    std::future<void> ended = listerEnded->get_future();
    auto log = std::make_unique<brix::qt::RunErrorLog>(Path("data").string(), "Tarn|Wick", "2.7.0 - ",
                                                       [answered, listerEnded] {
                                                           answered.wait();
                                                           listerEnded->set_value();
                                                           return std::vector<VolumeRecord>{};
                                                       });
    const auto start = std::chrono::steady_clock::now();
    auto end = std::async(std::launch::async, [&log] { log.reset(); });
    // A busy machine only makes the end later; one that waits for the drive never comes.
    const bool letGo = end.wait_for(brix::qt::RunErrorLog::kVolumesWaitAtEnd + std::chrono::seconds(20)) ==
                       std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - start;
    answer->set_value();
    end.wait();
    EXPECT_TRUE(letGo) << "the log's end waited for a lister the drive holds";
    EXPECT_GE(waited, brix::qt::RunErrorLog::kVolumesWaitAtEnd) << "the log's end did not wait for its lister";
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the lister let go did not end once the drive answered";
}

TEST_F(ErrorLogFile, TheFailureThatEndsTheProgramWaitsForTheVolumesOnlyBeforeTheHeader) {
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    brix::qt::RunErrorLog log(Path("data").string(), "Tarn|Wick", "2.7.0 - ", [answered] {
        answered.wait();
        return std::vector<VolumeRecord>{};
    });
    log.WriteLine("Slot Play_ failed: one");
    ASSERT_TRUE(log.HeaderWritten());
    auto ended = std::async(std::launch::async, [&log] {
        log.LogException(std::runtime_error("the end"), std::chrono::seconds(60));
    });
    const bool inTime = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    answer.set_value();
    ended.wait();
    EXPECT_TRUE(inTime) << "the last entry waited for the volumes after the header was written";
    EXPECT_NE(ReadFile(log.File()).find("\tException: the end\n"), std::string::npos);
}

}  // namespace
