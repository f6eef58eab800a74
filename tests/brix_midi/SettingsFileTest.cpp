/*
 * Checks that SettingsFileWriter builds its bytes in memory, with integers little-endian and each
 * string behind one length byte. Commit writes the bytes through path + ".tmp" and then replaces
 * the file at path. SettingsFileReader opens a file and reads the same fields back in order. It
 * throws std::ios_base::failure when a field runs past the end and fennic::IoError when the file
 * cannot be opened. A failed commit throws fennic::IoError and leaves the old file as it was.
 */
#include "ScratchFolder.h"
#include "SettingsFileReader.h"
#include "SettingsFileWriter.h"

#include <fennic/Exceptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>

namespace settings_file_test {

namespace {

using namespace std::string_literals;

TEST(SettingsFileWriter, WritesIntegersLittleEndianAndStringsWithALengthByte)
{
    SettingsFileWriter writer;
    writer.WriteU8(0xAB);
    writer.WriteU16(0x1234);
    writer.WriteU32(0xDEADBEEF);
    writer.WriteString("abc");
    writer.WriteString("");
    // 0x1234 becomes 34 12 and 0xDEADBEEF becomes EF BE AD DE. "abc" is 03 followed by its
    // letters, and the empty string is a single zero byte. The s suffix keeps that trailing zero
    // in the std::string.
    EXPECT_EQ(writer.GetBytes(), "\xAB\x34\x12\xEF\xBE\xAD\xDE\x03"
                                 "abc\x00"s);
}

TEST(SettingsFileWriter, RefusesAStringOf256BytesOrMoreAndWritesNothingOfIt)
{
    struct Case {
        std::size_t length;
        bool accepted;
    };
    // 255 is the longest string accepted: one length byte can count no higher.
    for (const Case& c : {Case{255, true}, Case{256, false}, Case{1000, false}}) {
        SettingsFileWriter writer;
        writer.WriteU8(7);
        if (c.accepted) {
            writer.WriteString(std::string(c.length, 'x'));
            EXPECT_EQ(writer.GetBytes().size(), 2 + c.length) << c.length;
            continue;
        }
        try {
            writer.WriteString(std::string(c.length, 'x'));
            ADD_FAILURE() << "no exception for " << c.length;
        } catch (const std::length_error& error) {
            EXPECT_STREQ(error.what(), "String length is limited to 256 characters");
        }
        // Only the earlier 0x07 remains, so a refused string leaves neither its length byte nor
        // any of its text.
        EXPECT_EQ(writer.GetBytes(), "\x07") << c.length;
    }
}

TEST(SettingsFileReader, ReadsBackWhatTheWriterCommitted)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path("settings");
    SettingsFileWriter writer;
    writer.WriteU32(0x01020304);
    writer.WriteString(std::string(255, 'z'));
    writer.WriteU16(0xFFFF);
    writer.WriteU8(0);
    writer.Commit(path);

    SettingsFileReader reader(path);
    EXPECT_EQ(reader.ReadU32(), 0x01020304u);
    EXPECT_EQ(reader.ReadString(), std::string(255, 'z'));
    EXPECT_EQ(reader.ReadU16(), 0xFFFF);
    EXPECT_EQ(reader.ReadU8(), 0);
    // Every committed byte has been read, so one more byte runs past the end.
    EXPECT_THROW(reader.ReadU8(), std::ios_base::failure);
}

TEST(SettingsFileReader, FailsWithAStreamFailureWhenAFieldRunsPastTheEnd)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path("short");
    struct Case {
        std::string bytes;
        std::function<void(SettingsFileReader&)> read;
        const char* what;
    };
    // Each file is one byte short of the field asked for; the string case claims five bytes but
    // only four follow.
    const Case cases[] = {
        {"", [](SettingsFileReader& r) { r.ReadU8(); }, "u8 of an empty file"},
        {"\x01", [](SettingsFileReader& r) { r.ReadU16(); }, "u16 of one byte"},
        {"\x01\x02\x03", [](SettingsFileReader& r) { r.ReadU32(); }, "u32 of three bytes"},
        {"\x05" "abcd", [](SettingsFileReader& r) { r.ReadString(); }, "string of four bytes of five"},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same file before a new reader opens it.
        ScratchFolder::WriteBytes(path, c.bytes);
        SettingsFileReader reader(path);
        EXPECT_THROW(c.read(reader), std::ios_base::failure) << c.what;
    }
}

TEST(SettingsFileReader, AFileThatCannotBeOpenedIsAnIoError)
{
    ScratchFolder scratch;
    // A missing file fails when the reader is constructed, not at the first read.
    EXPECT_THROW(SettingsFileReader reader(scratch.Path("missing")), fennic::IoError);
}

TEST(SettingsFileWriter, CommitReplacesTheOldFileAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path("settings");
    // The old file is longer than the new one. Getting exactly "\x03new" back shows that the file
    // was replaced, not overwritten in place with the old tail left behind.
    ScratchFolder::WriteBytes(path, "an older and longer file");
    SettingsFileWriter writer;
    writer.WriteString("new");
    writer.Commit(path);
    EXPECT_EQ(ScratchFolder::ReadBytes(path), "\x03new");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(SettingsFileWriter, AFailedCommitThrowsNotWritableAndKeepsTheOldFile)
{
    ScratchFolder scratch;
    const std::string path = scratch.Path("settings");
    ScratchFolder::WriteBytes(path, "old");
    // The temporary file's place is taken by a folder, so the new file cannot be written.
    std::filesystem::create_directory(path + ".tmp");
    SettingsFileWriter writer;
    writer.WriteString("new");
    try {
        writer.Commit(path);
        ADD_FAILURE() << "no exception";
    } catch (const fennic::IoError& error) {
        // The message names the target path, not the temporary file.
        EXPECT_EQ(std::string(error.what()), path + " is not writable.");
    }
    // The failure happened before the replace step, so the old contents are intact.
    EXPECT_EQ(ScratchFolder::ReadBytes(path), "old");

    const std::string inMissingFolder = scratch.Path("no such folder/settings");
    // A path inside a folder that does not exist fails the same way.
    EXPECT_THROW(writer.Commit(inMissingFolder), fennic::IoError);
}

}  // namespace
}  // namespace settings_file_test
