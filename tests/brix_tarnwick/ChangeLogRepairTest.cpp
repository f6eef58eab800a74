/*
 * Tests how the engine repairs a change log while loading it. Loop events whose end lies before
 * their start are turned round, and clicks whose spacing the bar's meter cannot hold get a new
 * value; both repairs are reported as text. The same repairs follow whether the logs are given
 * when the engine is built or a log file is chosen later, and loading a log that needs nothing
 * clears the reports. Further tests check that click edits leave the written bars and beats
 * unchanged. They also check that a show passes over unreadable newest log files, reports them and
 * leaves them in place.
 */
#include "EngineFixture.h"

#include "TimelineSequence.h"

#include <brix_core/Editor.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace change_log_repair_test {

using namespace engine_test;

namespace {

// Demo ticks: "2A" is in 6/8 (1440 ticks a bar); "10" has 4/4 bars 1-8 from 0 (1920 a bar), 3/4 bars
// 9-12 from 15360 (1440 a bar) and 6/8 from bar 13 at 21120.
constexpr unsigned int k2ABar3 = 2880, k2ABar5 = 5760, k2ABar7 = 8640, k2ABar8 = 10080;
// Worked from the meters above: bar 3 of "2A" starts after two 6/8 bars, 2 × 1440 = 2880. Bar 9 of
// "10" starts after eight 4/4 bars, 8 × 1920 = 15360, and bar 13 after four 3/4 bars more, 15360 +
// 4 × 1440 = 21120.
constexpr unsigned int k10Bar2 = 1920, k10Bar4 = 5760, k10Bar9 = 15360, k10Bar13 = 21120;

// A region event whose end lies before its start (the kinds' constructors would not make one).
template <class Kind>
Kind Inverted(unsigned int start, unsigned int end, const std::string& id, int value)
{
    // The constructor is given the bounds in order (end, then start as passed), and the setters
    // then write the inverted pair, such as start 5760 and end 2880 for V1.
    Kind event(end, start, id, value);
    event.SetStart(start);
    event.SetEnd(end);
    return event;
}

// Holds two inverted loops (V1 in "2A", R1 in "10"), one vamp already in order and two clicks, of
// which only L1 is expected to change. The songs come in the order the expected report lists them.
std::vector<CL::SongLog> LogsNeedingRepair()
{
    CL::SongLog reprise("2A", "Harbour Lights (Reprise)");
    reprise.AddVamp(Inverted<CL::Vamp>(k2ABar5, k2ABar3, "V1", 0));
    reprise.AddVamp(CL::Vamp(k2ABar7, k2ABar8, "V2", 2));
    CL::SongLog finale("10", "Finale");
    finale.AddRepeat(Inverted<CL::Repeat>(k10Bar4, k10Bar2, "R1", 2));
    finale.AddClick(CL::Click(0, k10Bar9, "L2", 8));          // eighths fit 4/4
    // The expected repaired value 12 divides the 24 notated 32nds of a 3/4 bar, and 16 does not.
    finale.AddClick(CL::Click(k10Bar9, k10Bar13, "L1", 16));  // half notes do not fit 3/4
    return {reprise, finale};
}

// std::getline yields no empty piece after a final newline, so a report with one "...\n" entry
// gives one line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(EngineChangeLogRepair, InvertedLoopsAreTurnedRoundAndUnfitClicksAdjustedWhenTheLogLoads)
{
    // Building the engine with these logs loads them, and the repairs and reports are checked
    // right after that.
    Engine e(LogsNeedingRepair());
    const std::vector<std::string> loops = Lines(e.engine->GetInvertedLoopEventDescription());
    EXPECT_EQ(e.engine->GetInvertedLoopEventCount(), 2);
    // Positions are bar:beat. V1 starts at 5760 (bar 5) and ends at 2880 (bar 3) of "2A", and
    // after the repair the smaller tick is the start.
    EXPECT_EQ(loops, (std::vector<std::string>{
                         "Song 2A: Vamp V1 ended at 3:1, before its start at 5:1; it now runs from 3:1 to 5:1.",
                         "Song 10: Repeat R1 ended at 2:1, before its start at 4:1; it now runs from 2:1 to 4:1.",
                     }));
    EXPECT_EQ(e.engine->GetModifiedClickEditLog(),
              "Song 10: the click L1 from 9:1 to 13:1 sounded every 16 notated 32nds, which the meter 3/4 cannot "
              "hold; it now sounds every 12.\n");

    // The editor holds the repaired log, and the player plays it.
    const CL::ChangeLog& edited = e.engine->GetChangeLogEditor()->GetChangeLog();
    const auto& vamps = edited.GetSongLog("2A").GetVamps();
    ASSERT_EQ(vamps.size(), 2u);
    // V1 keeps its id while its start and end swap.
    EXPECT_EQ(std::make_pair(vamps[0].EventId(), std::make_pair(vamps[0].start(), vamps[0].end())),
              std::make_pair(std::string("V1"), std::make_pair(k2ABar3, k2ABar5)));
    EXPECT_EQ(vamps[1].start(), k2ABar7) << "a vamp in order stays as it was";
    const auto& repeats = edited.GetSongLog("10").GetRepeats();
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(std::make_pair(repeats[0].start(), repeats[0].end()), std::make_pair(k10Bar2, k10Bar4));
    // Turning the repeat round keeps its count.
    EXPECT_EQ(repeats[0].int_value(), 2);
    // The map is keyed by id, so the check does not depend on the order the clicks are stored in.
    std::map<std::string, int> clicks;
    for (const CL::Click& click : edited.GetSongLog("10").GetClicks()) {
        clicks[click.EventId()] = click.int_value();
    }
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"L1", 12}, {"L2", 8}}));
    // Loading "2A" into the player checks that the playing side also gets the repaired vamp, not
    // only the editor.
    e.engine->LoadSong("2A");
    ASSERT_EQ(e.engine->GetSongLog().GetVamps().size(), 2u);
    EXPECT_LT(e.engine->GetSongLog().GetVamps()[0].start(), e.engine->GetSongLog().GetVamps()[0].end());

    // Another log without anything to repair clears the reports.
    CL::ChangeLog clean;
    clean.AddSongLog(CL::SongLog("2A", "Harbour Lights (Reprise)"));
    const auto path = CL::WriteLogDataFile(e.show.Folder(), "clean", clean);
    e.engine->SetChangelogFilename(path.string());
    // The count and both texts describe only the log loaded last, so a log with nothing to repair
    // empties all three.
    EXPECT_EQ(e.engine->GetInvertedLoopEventCount(), 0);
    EXPECT_EQ(e.engine->GetInvertedLoopEventDescription(), "");
    EXPECT_EQ(e.engine->GetModifiedClickEditLog(), "");
}

TEST(EngineChangeLogRepair, ChoosingALogFileThatNeedsRepairReportsItsRepairs)
{
    Engine e;
    // The demo show's own log is expected to need no repair.
    EXPECT_EQ(e.engine->GetInvertedLoopEventCount(), 0);
    CL::ChangeLog log;
    for (const CL::SongLog& songLog : LogsNeedingRepair()) {
        log.AddSongLog(songLog);
    }
    const auto path = CL::WriteLogDataFile(e.show.Folder(), "chosen", log);
    // Reading the file back shows that writing keeps the inversion, so the repair checked next
    // comes from the engine loading the file.
    ASSERT_GT(CL::ReadLogDataFile(path).GetSongLog("2A").GetVamps()[0].start(),
              CL::ReadLogDataFile(path).GetSongLog("2A").GetVamps()[0].end())
        << "the file keeps the inverted vamp";
    e.engine->SetChangelogFilename(path.string());
    EXPECT_EQ(e.engine->GetInvertedLoopEventCount(), 2);
    // A single report line is expected, since only L1 needs a new value.
    EXPECT_EQ(Lines(e.engine->GetModifiedClickEditLog()).size(), 1u);
}

// Ticks and beat numbers of one bar's records.
std::vector<std::pair<unsigned int, std::uint32_t>> BarOf(const TL::TimelineSequence<TL::BarsBeats>& beats,
                                                          const std::string& bar)
{
    // Keeps one bar's records in sequence order. A bar number that is not present gives an empty
    // result.
    std::vector<std::pair<unsigned int, std::uint32_t>> found;
    for (const TL::BarsBeats& beat : beats) {
        if (beat.bar_number() == bar) {
            found.emplace_back(beat.tick, beat.beat);
        }
    }
    return found;
}

// The bars the edit tools place events on are the written ones, whatever click a click edit sounds:
// an eighth-note click over a 4/4 bar and over a one-beat pickup leaves each bar its written beats.
TEST(EngineBars, AClickEditLeavesTheWrittenBeats)
{
    Engine e;
    // Taken before any click edit, as the reference the pickup must still match after the edits.
    const auto pickup = BarOf(e.engine->GetBarsBeats("2"), "1");
    CL::Editor& editor = *e.engine->GetChangeLogEditor();
    editor.SelectSongLogForEditing("10");
    editor.AddEvent(CL::Click(k10Bar2, 2 * k10Bar2, "L1", 4));  // eighths over bar 2
    editor.SelectSongLogForEditing("2");
    editor.AddEvent(CL::Click(0, 480, "L2", 4));  // eighths over the one-beat pickup

    // Bar 2 of "10" keeps its four written beats, 1920 / 4 = 480 ticks apart, starting at 1920.
    const std::vector<std::pair<unsigned int, std::uint32_t>> written{
        {k10Bar2, 1}, {k10Bar2 + 480, 2}, {k10Bar2 + 960, 3}, {k10Bar2 + 1440, 4}};
    EXPECT_EQ(BarOf(e.engine->GetBarsBeats("10"), "2"), written);
    EXPECT_EQ(BarOf(e.engine->GetBarsBeats("2"), "1"), pickup);
    // The pickup has a single written beat.
    ASSERT_EQ(pickup.size(), 1u);

    // Positions of the current song at or after and at or before a tick between two eighths.
    e.engine->LoadSong("10");
    // 1920 + 300 = 2220 lies between the beat at 1920 and the next one at 2400.
    const unsigned int between = k10Bar2 + 300;
    // Searching at or after 2220 moves forward to 2400, which is beat 2.
    const TL::BarsBeats after = e.engine->GetBarBeatByTick(between);
    // Searching at or before 2220 moves back to 1920, which is beat 1.
    const TL::BarsBeats before = e.engine->GetBarBeatLeftByTick(between);
    EXPECT_EQ(std::make_pair(after.tick, after.beat), std::make_pair(k10Bar2 + 480, std::uint32_t{2}));
    EXPECT_EQ(std::make_pair(before.tick, before.beat), std::make_pair(k10Bar2, std::uint32_t{1}));
    EXPECT_EQ(after.bar_number(), "2");
    // The bar string matches the beat at or before the tick.
    EXPECT_EQ(e.engine->GetBarString(between), "2:1");
}

}  // namespace

// A show whose newest change-log files cannot be read opens on the newest one that reads, tells which
// were passed over and why, and leaves them in the show folder.
TEST(EngineChangeLogLoad, AShowWhoseNewestLogCannotBeReadOpensOnTheNewestThatReads)
{
    // One scenario of unreadable files and what the engine should open and report.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> unreadable;  // file name, bytes
        std::string opened;                                            // "" for the show's own log
        // The version the engine should report after loading.
        std::string version;
        // One reason per unreadable file, in the same order.
        std::vector<std::string> reasons;
        // The sentence that ends the notice.
        std::string closing;
    };
    const std::vector<Case> cases{
        {"damaged newest",
         {{"demo-1.2.logdata", "no change log"}},
         "demo-1.1.logdata",
         "1.1",
         {"damaged change-log file: magic word at byte 8: this is no change-log file"},
         "The show opened on version 1.1 (\"demo-1.1.logdata\"). The unreadable file was left in the show folder."},
        {"none reads",
         {{"demo-1.1.logdata", "no change log"}, {"demo-1.0.logdata", "no change log either"}},
         "",
         "1.0",
         {"damaged change-log file: magic word at byte 8: this is no change-log file",
          "damaged change-log file: magic word at byte 8: this is no change-log file"},
         "The show opened without saved edits (version 1.0). The unreadable files were left in the show folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowCopy show;
        winmm_virtual::VirtualMidiOutput device(u"engine test output");
        CL::ChangeLog good;
        good.SetVersion(cmn::BRIXVersion(1, 1));
        CL::SongLog song("1", "Overture");
        song.AddMarker(CL::Marker(0, "Readable", "M1"));
        good.AddSongLog(song);
        // The readable log has version 1.1 and one marker, and the first case expects to open it
        // as demo-1.1.logdata.
        CL::WriteLogDataFile(show.Folder(), "demo", good);
        // ios::trunc replaces earlier content. In "none reads" this overwrites the readable
        // demo-1.1.logdata just written, so no file that reads is left.
        for (const auto& [name, bytes] : c.unreadable) {
            std::ofstream(show.Folder() / name, std::ios::binary | std::ios::trunc) << bytes;
        }

        std::unique_ptr<brix::Tarnwick2Interface> engine;
        // Opening the show must not throw, even when no log file reads.
        ASSERT_NO_THROW(engine = std::make_unique<brix::Tarnwick2Interface>(show.Folder().string(),
                                                                            show.DataFolder().string(), nullptr));

        // No file name is expected when the show opens without saved edits.
        EXPECT_EQ(engine->GetChangelogFilename(), c.opened.empty() ? "" : (show.Folder() / c.opened).string());
        EXPECT_EQ(engine->GetLogVersion(), c.version);
        // Song "1" has its one marker only when the readable log was opened.
        EXPECT_EQ(engine->GetChangeLogEditor()->GetChangeLog().GetSongLog("1").GetMarkers().GetMarkers().size(),
                  c.opened.empty() ? 0u : 1u);
        std::string notice;
        // The first unreadable file is named as the newest, and each later one adds "either".
        // Every line gives the file's full path and its reason.
        for (std::size_t i = 0; i < c.unreadable.size(); ++i) {
            const std::string& name = c.unreadable[i].first;
            notice += (i == 0 ? "The newest change log \"" : "The change log \"") + name + "\" could not be read" +
                      (i == 0 ? "" : " either") + ": " + (show.Folder() / name).string() + ": " + c.reasons[i] +
                      "\n";
        }
        EXPECT_EQ(engine->GetUnreadChangeLogNotice(), notice + c.closing);
        // Each unreadable file must still hold exactly the bytes written to it.
        for (const auto& [name, bytes] : c.unreadable) {
            std::ifstream in(show.Folder() / name, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name << " left as it was";
        }

        // Choosing a file that reads leaves nothing to tell.
        if (!c.opened.empty()) {
            // Choosing a readable file leaves an empty notice.
            engine->SetChangelogFilename((show.Folder() / c.opened).string());
            EXPECT_EQ(engine->GetUnreadChangeLogNotice(), "");
        }
        // Releases the engine at the end of each pass, before the device and the show copy of that
        // pass.
        engine.reset();
    }
}

}  // namespace change_log_repair_test
