// The change-log versions of a show folder: the version a save writes next, the major number a share
// takes, the listing of ".logdata" files and the pruning of duplicate copies.

#include "ChangelogVersions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using brix::changelog::LocalVersion;
using cmn::BRIXVersion;

// Folder gives each test its own scratch directory, named after the test and the process id so
// that tests and concurrent runs never share one; it is emptied on creation and removed on
// destruction.
class Folder {
public:
    Folder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("brix_changelog_versions_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        // Clears what a run that died before its destructor left behind, so each test starts with
        // an empty folder.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    // Copying is deleted so that only one object ever removes the folder.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // A file written `secondsAgo` seconds before a fixed moment.
    void Write(const std::string& name, int secondsAgo) const
    {
        // The temporary stream is closed at the end of this statement, before the time is set, so
        // no later flush can move the write time.
        std::ofstream(path_ / name) << name;
        // Ages are taken from the shared kNow rather than the current clock, so two files compare
        // exactly: 60 and 5 seconds ago are always 55 seconds apart.
        fs::last_write_time(path_ / name, kNow - std::chrono::seconds(secondsAgo));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // Sorted because directory_iterator visits entries in no fixed order, so the result can be
        // compared with the sorted expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    const fs::path& Path() const { return path_; }

    // Floored to whole seconds so that a file written 0 seconds ago has a modification time that a
    // count of seconds matches exactly.
    static inline const fs::file_time_type kNow =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());

private:
    fs::path path_;
};

TEST(ChangelogVersions, ALocalSaveTakesTheNextMinorAndAfter255TheNextMajor)
{
    struct Case {
        BRIXVersion latest, next;
    };
    // Each case pairs the latest version with the one the next save takes; 255 is the last minor
    // number, so the major then goes up by one.
    const std::vector<Case> cases{
        {{1, 0}, {1, 1}},
        {{3, 7}, {3, 8}},
        {{3, 254}, {3, 255}},
        {{3, 255}, {4, 0}},  // never back to 3.0, which would overwrite an older file and sort below it
        {{3, 300}, {4, 0}},  // a name written by hand beyond the last minor number
        {{65535, 254}, {65535, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest.GetAsString());
        const BRIXVersion next = brix::changelog::NextLocalVersion(c.latest);
        EXPECT_EQ(next, c.next);
        // Whatever the case, the next version must compare above the latest so that it lists as
        // the newest.
        EXPECT_GT(next, c.latest);
    }
    // 65535.255 has neither a next minor nor a next major.
    EXPECT_THROW(brix::changelog::NextLocalVersion({65535, 255}), std::overflow_error);
}

// A share goes above every version the server stores and every file of the show folder: the local
// saves made after an upload that failed, or a damaged file the show opened past, are never written
// over nor left above the shared version.
TEST(ChangelogVersions, AShareTakesTheMajorAfterTheGreatestOnTheServerAndOnDisk)
{
    struct Case {
        std::vector<BRIXVersion> stored;
        std::vector<BRIXVersion> onDisk;
        std::uint16_t major;
    };
    // The expected major is one past the greatest major found on either side: stored 3.2, 7.0, 5.9
    // with 1.0 on disk gives 8, disk 4.2 above stored 3.0 gives 5, and nothing at all gives 1.
    const std::vector<Case> cases{
        {{}, {}, 1},
        {{{1, 0}}, {}, 2},
        {{{3, 2}, {7, 0}, {5, 9}}, {{1, 0}}, 8},
        {{{65534, 255}}, {}, 65535},
        {{}, {{1, 0}}, 2},
        {{{3, 0}}, {{3, 0}, {4, 0}, {4, 1}, {4, 2}}, 5},
        {{{2, 0}}, {{3, 0}}, 4},
    };
    // Turns bare versions into listed files with a made-up show name and a zero modification time.
    const auto files = [](const std::vector<BRIXVersion>& versions) {
        std::vector<brix::changelog::LocalVersion> listed;
        for (const BRIXVersion& version : versions)
            listed.push_back({"show-" + version.GetAsString() + ".logdata", version, 0});
        return listed;
    };
    for (const Case& c : cases)
        EXPECT_EQ(brix::changelog::NextSharedMajor(c.stored, files(c.onDisk)), c.major)
            << c.stored.size() << " stored, " << c.onDisk.size() << " on disk";
    // A greatest major of 65535 leaves no next one, whether it is on the server or on disk.
    EXPECT_THROW(brix::changelog::NextSharedMajor({{65535, 0}}, {}), std::overflow_error);
    EXPECT_THROW(brix::changelog::NextSharedMajor({{1, 0}}, files({{65535, 3}})), std::overflow_error);
}

TEST(ChangelogVersions, ListsTheVersionsOfTheNamesAndSkipsNamesWithoutOne)
{
    Folder folder;
    folder.Write("quay-1.2.logdata", 0);
    folder.Write("quay-10.0.logdata", 0);
    folder.Write("2.5.logdata", 0);           // no "-": the whole name is the version
    folder.Write("quay-final.logdata", 0);    // no version: skipped with a warning
    folder.Write("quay-3.1.logdata.bak", 0);  // not a change-log file
    // An empty stem carries no version, so the expected listing leaves it out.
    folder.Write(".logdata", 0);
    fs::create_directory(folder.Path() / "old-9.9.logdata");  // a folder, not a file

    std::ostringstream warnings;
    std::vector<LocalVersion> versions = brix::changelog::ListLocalVersions(folder.Path(), warnings);
    std::vector<std::string> listed;
    for (const LocalVersion& v : versions)
        listed.push_back(v.path.filename().string() + " " + v.version.GetAsString());
    // Sorted because the listing's order is not checked, only its content.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"2.5.logdata 2.5", "quay-1.2.logdata 1.2", "quay-10.0.logdata 10.0"}));
    EXPECT_NE(warnings.str().find("quay-final.logdata"), std::string::npos) << warnings.str();

    const auto latest = brix::changelog::LatestLocalVersion(versions);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, BRIXVersion(10, 0)) << "versions compare as numbers, not as text";
    // The modification time is in whole seconds since the Unix epoch, reached from the file clock
    // through to_sys; the file was written 0 seconds before kNow.
    EXPECT_EQ(latest->modified, std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::file_clock::to_sys(Folder::kNow).time_since_epoch())
                                    .count());
    // An empty list has no latest version.
    EXPECT_FALSE(brix::changelog::LatestLocalVersion({}));
}

TEST(ChangelogVersions, PruningKeepsTheNewestCopyOfEachVersionOfAShow)
{
    struct File {
        const char* name;
        int secondsAgo;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> left;
    };
    // Copies of a version share a show prefix and have version texts that parse to the same
    // numbers, such as 1.2, 01.2 and 001.2; each case lists the files with their ages and the
    // names that must be left.
    const std::vector<Case> cases{
        {"the older copy of a version goes, whatever the folder's order",
         {{"quay-1.2.logdata", 60}, {"quay-01.2.logdata", 5}},
         {"quay-01.2.logdata"}},
        {"the same again the other way round",
         {{"quay-1.2.logdata", 5}, {"quay-01.2.logdata", 60}},
         {"quay-1.2.logdata"}},
        {"copies written in the same second are both kept",
         {{"quay-1.2.logdata", 5}, {"quay-01.2.logdata", 5}},
         {"quay-01.2.logdata", "quay-1.2.logdata"}},
        {"of three copies only the newest stays, even after a tie among the older ones",
         {{"quay-1.2.logdata", 60}, {"quay-01.2.logdata", 60}, {"quay-001.2.logdata", 1}},
         {"quay-001.2.logdata"}},
        {"another show's file of the same version text is never touched",
         {{"quay-1.2.logdata", 60}, {"harbour-1.2.logdata", 5}},
         {"harbour-1.2.logdata", "quay-1.2.logdata"}},
        {"different versions of a show all stay",
         {{"quay-1.2.logdata", 60}, {"quay-1.3.logdata", 5}, {"quay-2.0.logdata", 1}},
         {"quay-1.2.logdata", "quay-1.3.logdata", "quay-2.0.logdata"}},
        {"a name without \"-\" and a name without a version are never pruned",
         {{"1.2.logdata", 60}, {"quay-1.2.logdata", 5}, {"quay-x.logdata", 60}, {"quay-x.logdata.txt", 60}},
         {"1.2.logdata", "quay-1.2.logdata", "quay-x.logdata", "quay-x.logdata.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files from one case never reach the next.
        Folder folder;
        for (const File& file : c.files)
            folder.Write(file.name, file.secondsAgo);
        std::ostringstream warnings;
        const std::vector<fs::path> deleted = brix::changelog::PruneLocalVersions(folder.Path(), warnings);
        EXPECT_EQ(folder.Names(), c.left);
        // The returned paths must number exactly the files that went.
        EXPECT_EQ(deleted.size(), c.files.size() - c.left.size());
    }
}

TEST(ChangelogVersions, AFolderThatCannotBeReadThrows)
{
    Folder folder;
    // Reading a missing folder fails with the filesystem error instead of giving an empty result.
    EXPECT_THROW(brix::changelog::PruneLocalVersions(folder.Path() / "missing"), fs::filesystem_error);
    EXPECT_THROW(brix::changelog::ListLocalVersions(folder.Path() / "missing"), fs::filesystem_error);
}

}  // namespace
