/*
 * Checks the binary form and the text listings that the timeline and change-log sequences write.
 * BinaryOf captures WriteBinary's stream output as bytes, and LittleEndian32 and Concat build the
 * expected bytes from a one-byte kind code, a 32-bit count and the records. The listing tests
 * compare WriteSummary and WriteEvents output against literal lines. They also check that the tab
 * depth grows with the indent argument and that output through fennic::CoutBuffer matches output
 * to a string stream.
 */
#include "ChangeLogSequence.h"
#include "TimelineSequence.h"

#include <fennic/CoutBuffer.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using RawBytes = std::vector<unsigned char>;

// Writes the sequence to a string stream and copies the text out byte for byte, so the bytes can
// be compared with EXPECT_EQ. The version defaults to 1.0 for the tests that do not care about it.
RawBytes BinaryOf(cmn::BRIXSequence const& sequence, cmn::FileVersion version = {1, 0})
{
    std::ostringstream out;
    sequence.WriteBinary(out, version);
    std::string const text = out.str();
    return RawBytes(text.begin(), text.end());
}

RawBytes LittleEndian32(std::uint32_t value)
{
    // Puts the lowest byte first, so 0x01020304 becomes 04 03 02 01.
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

RawBytes Concat(std::vector<RawBytes> const& parts)
{
    RawBytes all;
    for (RawBytes const& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct EmptySequenceCase {
    char const* name;
    std::function<RawBytes()> write;
    unsigned char code;
};

TEST(Sequence, EmptySequenceWritesItsCodeAndAZeroCountOnly)
{
    std::vector<EmptySequenceCase> const cases = {
        {"bars/beats", [] { return BinaryOf(TL::TimelineSequence<TL::BarsBeats>()); }, 'b'},
        {"keys", [] { return BinaryOf(TL::TimelineSequence<TL::Key>()); }, 'k'},
        {"meters", [] { return BinaryOf(TL::TimelineSequence<TL::Meter>()); }, 'm'},
        {"page numbers", [] { return BinaryOf(TL::TimelineSequence<TL::PageNum>()); }, 'p'},
        {"tempos", [] { return BinaryOf(TL::TimelineSequence<TL::Tempo>()); }, 't'},
        {"clicks", [] { return BinaryOf(CL::ChangeLogSequence<CL::Click>()); }, 'L'},
        {"tempo scales", [] { return BinaryOf(CL::ChangeLogSequence<CL::TempoScale>()); }, 'F'},
        {"transpositions", [] { return BinaryOf(CL::ChangeLogSequence<CL::Transpose>()); }, 'C'},
    };
    for (auto const& c : cases) {
        // An empty sequence is exactly five bytes: its one-character kind code, then a 32-bit
        // count of zero.
        EXPECT_EQ(c.write(), (RawBytes{c.code, 0, 0, 0, 0})) << c.name;
    }
}

TEST(Sequence, TimelineSequenceWritesCodeCountAndRawLittleEndianRecords)
{
    TL::TimelineSequence<TL::Tempo> const tempos(
        {TL::Tempo(0, 500000), TL::Tempo(1920, 400000), TL::Tempo(0x01020304, 0x0A0B0C0D)});
    RawBytes const expected = Concat({{'t'}, LittleEndian32(3), LittleEndian32(0), LittleEndian32(500000),
                                   LittleEndian32(1920), LittleEndian32(400000), LittleEndian32(0x01020304),
                                   LittleEndian32(0x0A0B0C0D)});
    RawBytes const written = BinaryOf(tempos);
    // The size is one code byte, four count bytes and three tempo records of two 32-bit fields
    // each, so 1 + 4 + 3 × 8 = 29.
    EXPECT_EQ(written.size(), 1u + 4u + 24u);
    EXPECT_EQ(written, expected);

    TL::TimelineSequence<TL::BarsBeats> const bars({TL::BarsBeats(960, 12, 3)});
    RawBytes const expectedBars =
        Concat({{'b'}, LittleEndian32(1), LittleEndian32(960), {'1', '2', 0, 0, 0, 0, 0, 0}, LittleEndian32(3)});
    EXPECT_EQ(BinaryOf(bars), expectedBars);

    TL::TimelineSequence<TL::Meter> const meters({TL::Meter(480, 6, 8, 36, 8)});
    // After the 32-bit tick, the four meter values are written as single bytes.
    EXPECT_EQ(BinaryOf(meters), Concat({{'m'}, LittleEndian32(1), LittleEndian32(480), {6, 8, 36, 8}}));
}

TEST(Sequence, ChangeLogSequenceWritesEachEventInItsOwnFormForTheFileVersion)
{
    std::vector<CL::TempoScale> const events = {CL::TempoScale(0, 960, "F1", 0.9),
                                                CL::TempoScale(1920, 3840, "F2", 1.25)};
    CL::ChangeLogSequence<CL::TempoScale> const sequence(events);
    cmn::FileVersion const version{2, 3};

    std::ostringstream eventBytes;
    for (auto const& event : events) {
        // The expected bytes come from each event's own WriteBinary with the same version. The
        // test therefore holds for any event format: it only checks that the sequence adds its
        // code and count and passes the version on.
        event.WriteBinary(eventBytes, version);
    }
    std::string const eventText = eventBytes.str();
    RawBytes const expected = Concat({{'F'}, LittleEndian32(2), RawBytes(eventText.begin(), eventText.end())});
    EXPECT_EQ(BinaryOf(sequence, version), expected);
}

TEST(Sequence, SummaryNamesTheKindCodeAndCountAndLeavesTheStreamDecimal)
{
    struct Case {
        char const* name;
        std::function<void(std::ostream&)> write;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"tempos",
         [](std::ostream& out) {
             // The summary prints the kind code in hex, so 't' shows as 0x74.
             TL::TimelineSequence<TL::Tempo>({TL::Tempo(0, 500000), TL::Tempo(10, 1), TL::Tempo(20, 2)})
                 .WriteSummary(out);
         },
         "TempoSequence(code=0x74, event count = 3)"},
        {"empty clicks", [](std::ostream& out) { CL::ChangeLogSequence<CL::Click>().WriteSummary(out); },
         "ClickSequence(code=0x4c, event count = 0)"},
        {"transpositions",
         [](std::ostream& out) {
             CL::ChangeLogSequence<CL::Transpose>({CL::Transpose(0, 10, "C1", 2)}).WriteSummary(out);
         },
         "TransposeSequence(code=0x43, event count = 1)"},
    };
    for (auto const& c : cases) {
        std::ostringstream out;
        c.write(out);
        // Writing 26 after the summary shows whether WriteSummary left the stream in decimal; a
        // stream still in hex would print 1a.
        out << ' ' << 26;
        EXPECT_EQ(out.str(), c.expected + " 26") << c.name;
    }
}

template <class Element>
std::string LineOf(Element const& record)
{
    std::ostringstream out;
    record.WriteString(out);
    return out.str();
}

TEST(Sequence, ListingIsTheIndentedSummaryThenOneDeeperLinePerElement)
{
    std::ostringstream empty;
    // Indent 0 gives the summary line with no tab and nothing after it when there are no elements.
    TL::TimelineSequence<TL::Meter>().WriteEvents(empty, 0);
    EXPECT_EQ(empty.str(), "MeterSequence(code=0x6d, event count = 0)\n");

    CL::Click const first(0, 960, "L1", 4);
    CL::Click const second(1920, 2880, "L2", 2);
    std::ostringstream clicks;
    CL::ChangeLogSequence<CL::Click>({first, second}).WriteEvents(clicks, 1);
    // With indent 1, the summary line gets one tab and each element line two. LineOf gives the
    // element text, so only the layout is under test.
    EXPECT_EQ(clicks.str(), "\tClickSequence(code=0x4c, event count = 2)\n\t\t" + LineOf(first) + "\n\t\t" +
                                LineOf(second) + "\n");

    TL::Key const key(0, 1, -3);
    std::ostringstream keys;
    TL::TimelineSequence<TL::Key>({key}).WriteEvents(keys, 2);
    // Indent 2 gives two tabs before the summary and three before each element.
    EXPECT_EQ(keys.str(), "\t\tKeySequence(code=0x6b, event count = 1)\n\t\t\t" + LineOf(key) + "\n");
}

TEST(Sequence, ListingToTheConsoleWritesTheSameLines)
{
    CL::ChangeLogSequence<CL::TempoScale> const sequence({CL::TempoScale(0, 960, "F1", 0.75)});
    std::ostringstream expected;
    sequence.WriteEvents(expected, 1);

    // The same listing goes to a string stream first and then through CoutBuffer to standard
    // output, and the two outputs must match.
    testing::internal::CaptureStdout();
    {
        // The buffer lives in its own scope and is destroyed before the capture is read. The test
        // relies on all of its text having reached standard output by then.
        fennic::CoutBuffer out;
        sequence.WriteEvents(out, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}

} // namespace
