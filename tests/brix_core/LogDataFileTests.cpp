/*
 * Tests the change-log data file. CL::WriteLogData and CL::ReadLogData turn a ChangeLog into
 * little-endian bytes and back, and the file functions name, write, find and load such files in a
 * folder. The byte tests build expected files from LE32 and Text and patch valid files at known
 * offsets to check each damage message. The round trips compare both logs and rewritten bytes. The
 * file tests use ScratchFolder to check that a failed or refused save leaves the disk as it was,
 * that the latest file is chosen by the version in its name, and that a load merges the newest
 * readable file with the show's songs.
 */
#include "ChangeLogFixtures.h"
#include "../brix_midi/ScratchFolder.h"

#include <brix_core/LogDataFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace log_data_file_tests {
namespace {

namespace fs = std::filesystem;
using namespace change_log_fixtures;

// A log with every kind of event (every field of the record set somewhere, texts with bytes above
// 127 and a NUL), networks, output paths, a version and songs with and without events.
CL::ChangeLog RichLog() {
    CL::ChangeLog log;
    // Version 3.7 gives the name show-3.7.logdata in the file test below.
    log.SetVersion(cmn::BRIXVersion(3, 7));
    log.SetNetworks({{"Lights", "NETWORK0", "10.0.0.5", 53000, false},
                     {"Sound \xC3\x9C", "NETWORK1", "127.0.0.1", -1, true}});
    log.SetOutputPath(CL::OutputPath("b-id", "Stage Left", "", ""));
    log.SetOutputPath(CL::OutputPath("a-id", "Pit", "", ""));
    CL::SongLog one("1", "Overture");
    for (const cmn::BrixEvent& event : EveryKind()) {
        one.AddEvent(event);
    }
    cmn::BrixEvent cut = CL::Cut(13440, 14400, "B2", -7);
    cut.SetSfxProperties(CL::SfxProperties("boom"));
    // The length-8 constructor keeps the NUL inside the value; a plain const char* would end the
    // text at it.
    cut.SetStringValue(std::string("with\0nul", 8));
    one.AddEvent(cut);
    CL::SongLog two("2A", "Finale \xE2\x99\xAA");
    two.AddEvent(CL::Marker(0, "", "E2"));
    log.AddSongLog(one);
    log.AddSongLog(two);
    // Song "10" has no events and an empty name, but its record must still survive the round trip.
    log.AddSongLog(CL::SongLog("10", ""));
    return log;
}

// Lowest byte first; for example, LE32(1) is the bytes 1, 0, 0, 0.
std::string LE32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

// A length-prefixed text: Text("A") is LE32(1) followed by "A", five bytes in all.
std::string Text(const std::string& text) { return LE32(static_cast<std::uint32_t>(text.size())) + text; }

// Uses the event's own WriteBinary for the given file version, so the layout test checks where
// events go without restating how each event is encoded.
std::string EventBytes(const cmn::BrixEvent& event, cmn::FileVersion version) {
    std::ostringstream out;
    event.WriteBinary(out, version);
    return out.str();
}

// Song "1" named "A" with one click L1, version 1.2, no networks, no output paths.
CL::ChangeLog SmallLog() {
    CL::ChangeLog log;
    log.SetVersion(cmn::BRIXVersion(1, 2));
    CL::SongLog song("1", "A");
    song.AddEvent(CL::Click(0, 960, "L1", 2));
    log.AddSongLog(song);
    return log;
}

TEST(LogDataLayout, TheFileIsMagicFormatVersionNetworksPathsAndOneSequencePerKindPerSong) {
    // Magic word, format 1, four version bytes, then network count 0, path count 0, song count 1,
    // the song's number and name, and a count of 10 sequences.
    std::string expected = std::string("BRIXLOGD") + LE32(1) + std::string("\x01\x00\x02\x00", 4) +
                           LE32(0) + LE32(0) + LE32(1) + Text("1") + Text("A") + LE32(10);
    // The click sequence: code L, count 1, then the one click's bytes.
    expected += "L" + LE32(1) + EventBytes(CL::Click(0, 960, "L1", 2), {1, 2});
    // The other nine sequences follow in this code order, each with count 0, so this song lists
    // all ten sequences even when they are empty.
    for (const char code : std::string("FCEBA@MNS")) {
        expected += code + LE32(0);
    }
    EXPECT_EQ(CL::WriteLogData(SmallLog()), expected);

    CL::ChangeLog withNetworkAndPath;
    withNetworkAndPath.SetNetworks({{"QLab", "N0", "127.0.0.1", 53000, true}});
    withNetworkAndPath.SetOutputPath(CL::OutputPath("id", "Pit", "hw:1", "Card"));
    // A network is name, id, address, port and a one-byte TCP flag. An output path is its id and
    // name only, so the device fields hw:1 and Card do not appear in the bytes.
    const std::string head = std::string("BRIXLOGD") + LE32(1) + std::string("\x01\x00\x00\x00", 4) +
                             LE32(1) + Text("QLab") + Text("N0") + Text("127.0.0.1") + LE32(53000) +
                             "\x01" + LE32(1) + Text("id") + Text("Pit") + LE32(0);
    EXPECT_EQ(CL::WriteLogData(withNetworkAndPath), head);
}

TEST(LogDataRoundTrip, KeepsEveryEventNetworkPathAndVersionByteForByte) {
    const CL::ChangeLog log = RichLog();
    const std::string bytes = CL::WriteLogData(log);
    const CL::ChangeLog read = CL::ReadLogData(bytes, "rich.logdata");
    EXPECT_EQ(read, log);
    // Compares the first song's events directly as well, so a lost or changed event fails with its
    // own message.
    EXPECT_EQ(read.GetSongLog("1").GetAllEvents(), log.GetSongLog("1").GetAllEvents());
    // Rewriting the log that was read must give identical bytes.
    EXPECT_EQ(CL::WriteLogData(read), bytes);
}

TEST(LogDataRoundTrip, KeepsTheBitsOfAFloatThatIsNoNumber) {
    CL::ChangeLog log;
    CL::SongLog song("1", "A");
    cmn::BrixEvent click = CL::Click(0, 960, "L1", 2);
    // A NaN with payload bits, stored as the click's float value.
    click.SetFloatValue(std::bit_cast<double>(std::uint64_t{0x7FF80000DEADBEEF}));
    song.AddEvent(click);
    log.AddSongLog(song);
    const std::string bytes = CL::WriteLogData(log);
    // Compared as bytes because a NaN is unequal to itself under ==, so comparing logs could not
    // show that its bits survived.
    EXPECT_EQ(CL::WriteLogData(CL::ReadLogData(bytes, "nan.logdata")), bytes);
}

// The error of a damaged file: fennic::IoError naming the source and saying it is damaged.
void ExpectDamaged(const std::string& bytes, const std::string& why, const std::string& context) {
    try {
        CL::ReadLogData(bytes, "show-1.2.logdata");
        ADD_FAILURE() << context << ": read without error";
    } catch (const CL::ChangeLogVersionError& error) {
        ADD_FAILURE() << context << ": version error " << error.what();
    } catch (const fennic::IoError& error) {
        const std::string what = error.what();
        // rfind(..., 0) == 0 checks that the message starts with the file name and the damage
        // phrase.
        EXPECT_EQ(what.rfind("show-1.2.logdata: damaged change-log file: ", 0), 0u) << context << ": " << what;
        // An empty why matches any message, because find of an empty string returns 0.
        EXPECT_NE(what.find(why), std::string::npos) << context << ": " << what;
    }
}

TEST(LogDataDamage, AFileCutShortAtEveryLengthIsDamaged) {
    const std::string bytes = CL::WriteLogData(RichLog());
    // Every proper prefix, from 0 bytes up to one byte short, must be refused; none may read as a
    // shorter valid log.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ExpectDamaged(bytes.substr(0, length), "", "cut to " + std::to_string(length) + " bytes");
    }
}

std::string Patched(std::string bytes, std::size_t offset, const std::string& with) {
    // Overwrites with.size() bytes at offset and keeps the length; for example, Patched(small, 0,
    // "X") changes only the first magic byte.
    return bytes.replace(offset, with.size(), with);
}

TEST(LogDataDamage, DamagedFilesGiveTheirErrorNeverACrashOrAHugeAllocation) {
    // The offsets follow from the layout: 16 = 8 magic + 4 format + 4 version, and 38 = 28 +
    // Text("1") (5 bytes) + Text("A") (5 bytes).
    const std::string small = CL::WriteLogData(SmallLog());
    // Offsets in the small file: counts of networks 16, paths 20, songs 24; the song number's length
    // 28, the sequence count 38, the click sequence's code 42 and count 43, the event at 47 (code 47,
    // paired 48, start 49, end 53, id length 73).
    const std::string huge = LE32(0xFFFFFFFF);

    CL::ChangeLog twoEach;
    twoEach.SetNetworks({{"A", "N1", "", 1, false}, {"B", "N2", "", 2, false}});
    twoEach.SetOutputPath(CL::OutputPath("p1", "X", "", ""));
    twoEach.SetOutputPath(CL::OutputPath("p2", "Y", "", ""));
    CL::SongLog one("1", "");
    one.AddEvent(CL::Cut(0, 960, "B1", 0));
    one.AddEvent(CL::Cut(960, 1920, "B2", 0));
    twoEach.AddSongLog(one);
    twoEach.AddSongLog(CL::SongLog("2", ""));
    // Every id in twoEach has a same-length twin, so each repeated-id case turns the second id
    // into the first with a patch that keeps the file's length.
    const std::string two = CL::WriteLogData(twoEach);
    // Offset of the first occurrence of text in two; each id searched for occurs once there.
    const auto at = [&](const std::string& text) { return two.find(text); };

    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // TCP case: at(Text("N1")) is N1's length prefix; +6 passes Text("N1"), +4 the empty address,
    // +4 the port, landing on the flag. The region case sets the click's start to 2000, after its
    // end 960. The repeated-code case turns the first empty F sequence into a second L. Paired 0
    // on a click leaves it without the region it needs.
    const std::vector<Case> cases = {
        {"another magic word", Patched(small, 0, "X"), "this is no change-log file"},
        {"huge network count", Patched(small, 16, huge), "does not fit"},
        {"huge output path count", Patched(small, 20, huge), "does not fit"},
        {"huge song count", Patched(small, 24, huge), "does not fit"},
        {"huge song number length", Patched(small, 28, huge), "does not fit"},
        {"huge sequence count", Patched(small, 38, huge), "does not fit"},
        {"huge event count", Patched(small, 43, huge), "does not fit"},
        {"huge event id length", Patched(small, 73, huge), "does not fit"},
        {"a byte after the last song", small + std::string(1, '\0'), "1 bytes follow the last song"},
        {"an unknown sequence code", Patched(small, 42, "Z"), "no change-log kind"},
        {"the tempo code 68", Patched(small, 42, "D"), "no change-log kind"},
        {"a repeated sequence code", Patched(small, small.find(std::string("F") + LE32(0)), "L"),
         "appears twice"},
        {"an event of another code than its sequence", Patched(small, 47, "F"), "in the sequence of code"},
        {"a paired flag of 2", Patched(small, 48, "\x02"), "not 0 or 1"},
        {"a click without its region flag", Patched(small, 48, std::string(1, '\0')),
         "region flag does not fit"},
        {"a region ending before it starts", Patched(small, 49, LE32(2000)), "end does not fit"},
        {"a repeated song number", Patched(two, at(Text("2") + Text("")), Text("1")), "appears twice"},
        {"a repeated event id", Patched(two, at("B2"), "B1"), "\"B1\" appears twice"},
        {"a repeated network id", Patched(two, at("N2"), "N1"), "\"N1\" appears twice"},
        {"a repeated output path id", Patched(two, at("p2"), "p1"), "\"p1\" appears twice"},
        {"a TCP flag of 2", Patched(two, at(Text("N1")) + 10 + 4, "\x02"), "not 0 or 1"},
    };
    for (const Case& c : cases) {
        // Each case is reported under its own name, so one bad message does not hide the others.
        ExpectDamaged(c.bytes, c.why, c.name);
    }
}

TEST(LogDataRoundTrip, AVampOrRepeatEndingBeforeItsStartIsReadAsItIsForTheEngineToRepair) {
    CL::ChangeLog log;
    CL::SongLog song("1", "A");
    for (cmn::BrixEvent loop : {cmn::BrixEvent(CL::Vamp(960, 1920, "V1", 0)), cmn::BrixEvent(CL::Repeat(960, 1920, "R1", 2))}) {
        // Start and end are swapped after construction. Unlike a click's region, a vamp or repeat
        // that ends before it starts is read back unchanged.
        loop.SetStart(1920);
        loop.SetEnd(960);
        song.AddEvent(loop);
    }
    log.AddSongLog(song);
    const CL::ChangeLog read = CL::ReadLogData(CL::WriteLogData(log), "loops");
    ASSERT_EQ(read.GetSongLog("1").GetVamps().size(), 1u);
    EXPECT_EQ(read.GetSongLog("1").GetVamps()[0].end(), 960u);
    ASSERT_EQ(read.GetSongLog("1").GetRepeats().size(), 1u);
    EXPECT_EQ(read.GetSongLog("1").GetRepeats()[0].end(), 960u);
}

TEST(LogDataDamage, ANewerFormatIsAVersionErrorNamingTheFile) {
    for (const std::uint32_t format : {2u, 0xFFFFFFFFu}) {
        // Patches the format at offset 8 and appends bytes. The expected error is the version
        // error, so the format is judged before the trailing bytes could count as damage.
        const std::string bytes = Patched(CL::WriteLogData(SmallLog()), 8, LE32(format)) + "later data";
        try {
            CL::ReadLogData(bytes, "show-9.0.logdata");
            ADD_FAILURE() << "format " << format << " read";
        } catch (const CL::ChangeLogVersionError& error) {
            // The whole message is fixed: the file name, the format found and the highest format
            // this program reads.
            EXPECT_EQ(std::string(error.what()),
                      "show-9.0.logdata: the change log has format " + std::to_string(format) +
                          ", but this program reads formats up to 1");
        }
    }
}

// ---- file names and files ----------------------------------------------------------------------

TEST(LogDataFileName, IsTheShowKeyAndTheVersion) {
    // The show key, a dash, the version as major.minor, and the extension .logdata.
    EXPECT_EQ(CL::LogDataFileName("Les Mis-Tour", cmn::BRIXVersion(2, 13)), "Les Mis-Tour-2.13.logdata");
    // An empty key, a key with a path part and a key containing a NUL are each refused with
    // std::invalid_argument.
    EXPECT_THROW(CL::LogDataFileName("", cmn::BRIXVersion(1, 0)), std::invalid_argument);
    EXPECT_THROW(CL::LogDataFileName("../up", cmn::BRIXVersion(1, 0)), std::invalid_argument);
    EXPECT_THROW(CL::LogDataFileName(std::string("a\0b", 3), cmn::BRIXVersion(1, 0)),
                 std::invalid_argument);
}

TEST(LogDataFileName, TheVersionFollowsTheLastDashOrIsTheWholeStem) {
    struct Case {
        const char* name;
        std::optional<cmn::BRIXVersion> version;
    };
    // A folder part is ignored. Another extension, a trailing .tmp, non-numbers, a major of 70000
    // and an empty stem each give nullopt.
    const Case cases[] = {
        {"show-1.2.logdata", cmn::BRIXVersion(1, 2)},
        {"my-show-3.0.logdata", cmn::BRIXVersion(3, 0)},
        {"/some/folder/x-0.255.logdata", cmn::BRIXVersion(0, 255)},
        {"1.5.logdata", cmn::BRIXVersion(1, 5)},
        {"show.logdata", std::nullopt},
        {"show-1.2.txt", std::nullopt},
        {"show-1.2.logdata.tmp", std::nullopt},
        {"show-x.y.logdata", std::nullopt},
        {"show-70000.1.logdata", std::nullopt},
        {".logdata", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CL::LogDataFileVersion(c.name), c.version) << c.name;
    }
}

TEST(LogDataFile, IsWrittenUnderItsVersionAndReadBackWithItsModificationTime) {
    ScratchFolder scratch;
    const CL::ChangeLog log = RichLog();
    // The returned path is built from the log's own version, 3.7.
    const fs::path path = CL::WriteLogDataFile(scratch.Folder(), "show", log);
    EXPECT_EQ(path, scratch.Folder() / "show-3.7.logdata");
    EXPECT_EQ(ScratchFolder::ReadBytes(path.string()), CL::WriteLogData(log));
    // No .tmp file is left beside the file once the write succeeds.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
    // Sets the file's last write time to 1700000000 seconds since the epoch.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
    const CL::ChangeLog read = CL::ReadLogDataFile(path);
    EXPECT_EQ(read.GetModificationTime(), 1700000000);
    // The logs are equal once the file's time is added, so the modification time comes from the
    // file system, not from the bytes.
    CL::ChangeLog expected = log;
    expected.SetModificationTime(1700000000);
    EXPECT_EQ(read, expected);
}

TEST(LogDataFile, AFailedWriteLeavesThePreviousFileAsItWas) {
    ScratchFolder scratch;
    CL::ChangeLog log = SmallLog();
    const fs::path path = CL::WriteLogDataFile(scratch.Folder(), "show", log);
    const std::string before = ScratchFolder::ReadBytes(path.string());
    fs::create_directory(path.string() + ".tmp");  // the temporary file cannot be made
    // The added cut makes this save differ from the first, so unchanged bytes show that nothing
    // was replaced.
    log.GetSongLog("1").AddEvent(CL::Cut(0, 960, "B1", 0));
    try {
        CL::WriteLogDataFile(scratch.Folder(), "show", log);
        ADD_FAILURE() << "written";
    } catch (const fennic::IoError& error) {
        // The error names the final path, not the temporary one.
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(ScratchFolder::ReadBytes(path.string()), before);
}

// Logs the editor should never hold, but which the reader refuses: a save of one must fail before it
// replaces anything.
TEST(LogDataFile, ALogThatWouldNotReadBackIsNotSavedAndNothingOnDiskChanges) {
    struct Case {
        const char* name;
        std::function<void(CL::ChangeLog&)> spoil;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"one event id in two songs",
         [](CL::ChangeLog& log) {
             CL::SongLog two("2", "B");
             // L1 is also the id of SmallLog's click in song 1, so event ids must be unique across
             // songs, not only within one.
             two.AddEvent(CL::Marker(0, "Again", "L1"));
             log.AddSongLog(two);
         },
         "\"L1\" appears twice"},
        {"one network id twice",
         [](CL::ChangeLog& log) {
             log.SetNetworks({{"Lights", "N0", "10.0.0.5", 53000, false}, {"Sound", "N0", "10.0.0.6", 53000, true}});
         },
         "\"N0\" appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        // The same version saved before, and another file: both stay as they were.
        const fs::path path = scratch.Folder() / "show-1.2.logdata";
        ScratchFolder::WriteBytes(path.string(), "earlier save");
        ScratchFolder::WriteBytes(scratch.Path("notes.txt"), "notes");
        CL::ChangeLog log = SmallLog();
        c.spoil(log);
        std::string why;
        try {
            // Reads the log's own bytes first to capture the reader's message, which the save
            // error must end with.
            CL::ReadLogData(CL::WriteLogData(log), "show-1.2.logdata");
        } catch (const fennic::IoError& error) {
            why = error.what();
        }
        EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        try {
            CL::WriteLogDataFile(scratch.Folder(), "show", log);
            ADD_FAILURE() << "saved";
        } catch (const fennic::IoError& error) {
            // The writer reads its bytes back before replacing anything and reports the reader's
            // message after the target path.
            EXPECT_EQ(std::string(error.what()),
                      path.string() + ": not saved: the change log would not read back: " + why);
        }
        EXPECT_EQ(ScratchFolder::ReadBytes(path.string()), "earlier save");
        // Only the two earlier files remain, so no temporary file is left behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.Folder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "show-1.2.logdata"}));
    }
}

// The file holds neither the modification time nor the devices of the output paths, so neither keeps a
// log from being saved.
TEST(LogDataFile, WhatTheFileDoesNotHoldNeverKeepsALogFromBeingSaved) {
    ScratchFolder scratch;
    CL::ChangeLog log = RichLog();
    log.SetModificationTime(1700000000);
    // Sets a-id again, now with device fields that the file does not hold.
    log.SetOutputPath(CL::OutputPath("a-id", "Pit", "hw:1", "Pit Speakers"));
    const fs::path path = CL::WriteLogDataFile(scratch.Folder(), "show", log);
    CL::ChangeLog read = CL::ReadLogDataFile(path);
    // Read back, the path has empty device fields.
    EXPECT_EQ(read.GetOutputPaths().at("a-id"), CL::OutputPath("a-id", "Pit", "", ""));
    // Only the songs are compared, because the time and the devices come back different.
    EXPECT_EQ(read.GetSongLogs(), log.GetSongLogs());
}

TEST(LogDataFile, AMissingOrOversizedFileIsAnIoErrorNamingIt) {
    ScratchFolder scratch;
    const fs::path missing = scratch.Folder() / "gone-1.0.logdata";
    try {
        CL::ReadLogDataFile(missing);
        ADD_FAILURE() << "read";
    } catch (const fennic::IoError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(missing.string() + ": cannot be read", 0), 0u);
    }
    const fs::path big = scratch.Folder() / "big-1.0.logdata";
    ScratchFolder::WriteBytes(big.string(), CL::WriteLogData(SmallLog()));
    fs::resize_file(big, CL::kMaxLogDataFileSize + 1);  // sparse: nothing is written
    try {
        // One byte over kMaxLogDataFileSize is refused with its own message.
        CL::ReadLogDataFile(big);
        ADD_FAILURE() << "read";
    } catch (const fennic::IoError& error) {
        EXPECT_NE(std::string(error.what()).find("more than a change-log file holds"), std::string::npos);
    }
}

TEST(LogDataFile, TheLatestFileIsTheOneWhoseNameGivesTheGreatestVersion) {
    ScratchFolder scratch;
    // An empty folder and a folder that does not exist both give nullopt, not an error.
    EXPECT_EQ(CL::FindLatestLogDataFile(scratch.Folder()), std::nullopt);
    EXPECT_EQ(CL::FindLatestLogDataFile(scratch.Folder() / "no such folder"), std::nullopt);
    // Versions from names compare as numbers, so 1.10 beats 1.9; notes.txt and bad.logdata have no
    // version. The files are empty, so only their names decide.
    for (const char* name : {"show-1.9.logdata", "show-1.10.logdata", "notes.txt", "bad.logdata",
                             "b-1.10.logdata"}) {
        ScratchFolder::WriteBytes(scratch.Path(name), "");
    }
    fs::create_directory(scratch.Folder() / "z-9.9.logdata");  // a folder, not a file
    // Of the two 1.10 files, b-1.10 is expected; the folder z-9.9 is passed over despite its
    // higher version.
    EXPECT_EQ(CL::FindLatestLogDataFile(scratch.Folder()), scratch.Folder() / "b-1.10.logdata");
    ScratchFolder::WriteBytes(scratch.Path("show-2.0.logdata"), "");
    EXPECT_EQ(CL::FindLatestLogDataFile(scratch.Folder()), scratch.Folder() / "show-2.0.logdata");
}

CL::ChangeLog ShowLog() {
    CL::ChangeLog log;
    log.AddSongLog(CL::SongLog("1", "Overture"));
    log.AddSongLog(CL::SongLog("2", "Finale"));
    return log;
}

TEST(LogDataFile, AShowWithoutAFileStartsWithItsEmptyLogOfVersionOnePointZero) {
    ScratchFolder scratch;
    const CL::LoadedLogData loaded = CL::LoadNewestReadableLogData(scratch.Folder(), ShowLog());
    // With no file, the log is the show's log as passed in.
    EXPECT_EQ(loaded.log, ShowLog());
    EXPECT_EQ(loaded.log.GetVersion(), cmn::BRIXVersion(1, 0));
    EXPECT_EQ(loaded.file, std::nullopt);
    EXPECT_TRUE(loaded.unread.empty());
}

TEST(LogDataFile, TheLatestFileIsLoadedInTheShowsSongOrderKeepingSongsTheShowLacks) {
    ScratchFolder scratch;
    CL::ChangeLog saved;
    saved.SetVersion(cmn::BRIXVersion(2, 1));
    saved.SetNetworks({{"QLab", "N0", "127.0.0.1", 53000, false}});
    saved.SetOutputPath(CL::OutputPath("p", "Pit", "", ""));
    CL::SongLog gone("9", "Cut song");
    gone.AddEvent(CL::Marker(0, "Old", "E9"));
    CL::SongLog two("2", "Old name");
    two.AddEvent(CL::Cut(0, 960, "B1", 0));
    saved.AddSongLog(gone);
    saved.AddSongLog(two);
    CL::WriteLogDataFile(scratch.Folder(), "show", saved);
    CL::ChangeLog older = SmallLog();
    older.SetVersion(cmn::BRIXVersion(1, 9));
    // The older 1.9 save is written last, so the load picks by the version in the name, not by
    // write order.
    CL::WriteLogDataFile(scratch.Folder(), "show", older);

    const CL::LoadedLogData loaded = CL::LoadNewestReadableLogData(scratch.Folder(), ShowLog());
    EXPECT_EQ(loaded.file, scratch.Folder() / "show-2.1.logdata");
    EXPECT_TRUE(loaded.unread.empty());
    const CL::ChangeLog& log = loaded.log;
    EXPECT_EQ(log.GetVersion(), cmn::BRIXVersion(2, 1));
    EXPECT_EQ(log.GetNetworks(), saved.GetNetworks());
    EXPECT_EQ(log.GetOutputPaths(), saved.GetOutputPaths());
    // The time comes from the file's last write time, which is positive for a file just written.
    EXPECT_GT(log.GetModificationTime(), 0);
    // The show's songs come first in the show's order, then song 9, which only the file has.
    ASSERT_EQ(log.GetSongLogs().size(), 3u);
    EXPECT_EQ(log.GetSongLogs()[0], CL::SongLog("1", "Overture"));
    // Song 2 takes the show's name but keeps the file's cuts; song 1, absent from the file, stays
    // empty.
    EXPECT_EQ(log.GetSongLogs()[1].GetSongName(), "Finale");
    EXPECT_EQ(log.GetSongLogs()[1].GetCuts(), two.GetCuts());
    EXPECT_EQ(log.GetSongLogs()[2], gone);
}

// The show opens on the newest file that reads; the files passed over are listed with the reader's
// message and left as they were.
TEST(LogDataFile, TheNewestFileThatReadsIsLoadedAndTheUnreadableNewerOnesAreListed) {
    const std::string damaged = "no change log at all";
    const std::string newer = Patched(CL::WriteLogData(SmallLog()), 8, LE32(2));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes; "" for a good log
        std::optional<std::string> loaded;
        std::vector<std::pair<std::string, std::string>> unread;  // name, start of the reason
    };
    const std::vector<Case> cases{
        {"no file", {}, std::nullopt, {}},
        {"damaged newest",
         {{"show-1.1.logdata", ""}, {"show-1.2.logdata", damaged}},
         "show-1.1.logdata",
         {{"show-1.2.logdata", ": damaged change-log file: "}}},
        {"falls back past several",
         {{"show-1.0.logdata", ""}, {"show-1.1.logdata", ""}, {"show-1.9.logdata", ""},
          {"show-1.10.logdata", damaged}, {"a-1.10.logdata", Patched(CL::WriteLogData(SmallLog()), 0, "XRIX")}},
         "show-1.9.logdata",
         {{"a-1.10.logdata", ": damaged change-log file: "}, {"show-1.10.logdata", ": damaged change-log file: "}}},
        {"every file damaged",
         {{"show-1.0.logdata", damaged}, {"show-1.1.logdata", damaged + " too"}},
         std::nullopt,
         {{"show-1.1.logdata", ": damaged change-log file: "}, {"show-1.0.logdata", ": damaged change-log file: "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        for (const auto& [name, bytes] : c.files) {
            // Each good file is a SmallLog under the version its name gives, with a marker whose
            // value is its own name, so the loaded log shows which file it came from.
            if (bytes.empty()) {
                CL::ChangeLog log = SmallLog();
                log.SetVersion(*CL::LogDataFileVersion(name));
                log.GetSongLog("1").AddEvent(CL::Marker(0, name, "E1"));
                ScratchFolder::WriteBytes(scratch.Path(name), CL::WriteLogData(log));
            } else {
                ScratchFolder::WriteBytes(scratch.Path(name), bytes);
            }
        }

        const CL::LoadedLogData loaded = CL::LoadNewestReadableLogData(scratch.Folder(), ShowLog());

        if (c.loaded) {
            EXPECT_EQ(loaded.file, scratch.Folder() / *c.loaded);
            EXPECT_EQ(loaded.log.GetVersion(), *CL::LogDataFileVersion(*c.loaded));
            EXPECT_EQ(loaded.log.GetSongLog("1").GetMarkers().GetMarkers().at(0).value(), *c.loaded);
        } else {
            EXPECT_EQ(loaded.file, std::nullopt);
            EXPECT_EQ(loaded.log, ShowLog());
        }
        // unread lists the files passed over, newest first; at equal versions, a-1.10 comes before
        // show-1.10.
        ASSERT_EQ(loaded.unread.size(), c.unread.size());
        for (std::size_t i = 0; i < c.unread.size(); ++i) {
            const fs::path file = scratch.Folder() / c.unread[i].first;
            EXPECT_EQ(loaded.unread[i].file, file);
            // Each reason starts with the full path, followed by the reader's message.
            EXPECT_EQ(loaded.unread[i].reason.rfind(file.string() + c.unread[i].second, 0), 0u)
                << loaded.unread[i].reason;
        }
        for (const auto& [name, bytes] : c.files) {
            // Files that could not be read are neither removed nor renamed.
            EXPECT_TRUE(fs::exists(scratch.Folder() / name)) << name << " was left in the folder";
        }
    }

    // A newer format is no damage: only a newer program can open the show as it was last saved.
    ScratchFolder scratch;
    ScratchFolder::WriteBytes(scratch.Path("show-1.1.logdata"), CL::WriteLogData(SmallLog()));
    ScratchFolder::WriteBytes(scratch.Path("show-1.2.logdata"), damaged);
    ScratchFolder::WriteBytes(scratch.Path("show-2.0.logdata"), newer);
    // show-2.0 has format 2, so the load throws the version error instead of falling back past it
    // to show-1.1.
    EXPECT_THROW(CL::LoadNewestReadableLogData(scratch.Folder(), ShowLog()), CL::ChangeLogVersionError);
}

}  // namespace
}  // namespace log_data_file_tests
