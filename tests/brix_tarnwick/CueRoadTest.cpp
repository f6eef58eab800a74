// OSC cues on the real engine of the demo show, played into the virtual device, at every turn of the
// road: a caesura, a vamp, a repeat, an attacca song, a song's end, cues sharing a tick or
// neighbouring clocks, a fast tempo and a conductor. Each cue must be handed over exactly once per
// pass through its tick, in tick order, never before the buffer of its tick was sent on that pass, told
// by the number (in sending order) of the last buffer sent that starts at the cue's clock at each
// hand-over: a pass of a vamp or a repeat sends that clock's buffer anew, so each pass of a cue must
// find a later buffer than the pass before; the output's tick could not tell, since after a loop's end
// it is smaller than the cue's again. How soon after that buffer a cue
// leaves is the benchmark's to measure (osc_cue_timing): a loaded machine, or a sanitizer, may keep
// the cue thread waiting for several clocks, so no bound from that side holds here.

#include "DeviceWait.h"
#include "EngineFixture.h"
#include "HeardPosition.h"

#include "TimelineSequence.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace cue_road_test {

using namespace engine_test;

// Named, not anonymous: the test sources of this program are compiled together in one batch.
namespace cue_road {

constexpr BYTE kConductBeatNote = 70;
// A cue handed over when its buffer was no longer among those the output records.
constexpr std::uint64_t kSentBeforeTheRecords = std::numeric_limits<std::uint64_t>::max();

unsigned int BarTick(Interface& engine, const std::string& song, int bar)
{
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(song)) {
        if (beat.bar_number() == std::to_string(bar) && beat.beat == 1) {
            return beat.tick;
        }
    }
    ADD_FAILURE() << "song " << song << " has no bar " << bar;
    return 0;
}

// What a case knows of the demo show before its engine starts.
struct Show {
    ProbedEngine& engine;
    unsigned int ticksPerClock;
    unsigned int Bar(const std::string& song, int bar) const { return BarTick(engine, song, bar); }
    unsigned int Clock(unsigned int tick, int clocks) const { return tick + static_cast<unsigned int>(clocks) * ticksPerClock; }
    // The first tick of the song's last clock: the window that holds its last tick is still played.
    unsigned int LastClock(const std::string& song) const
    {
        engine.LoadSong(song);
        return engine.EndTickIndex();
    }
};

enum class Drive {
    Play,             // Play, then let it run
    ContinueAtPause,  // Play; when a caesura pauses it, Continue
    Conductor,        // a conductor's beat starts the clock
};

struct Road {
    std::vector<CL::SongLog> logs;
    std::string song;
    unsigned int start = 0;
    // The hand-overs expected, in order.
    std::vector<std::string> expected;
};

struct Case {
    const char* name;
    double tempoScale;
    Drive drive;
    std::function<Road(const Show&)> road;
};

CL::SongLog& LogOf(Road& road, const std::string& song)
{
    for (CL::SongLog& log : road.logs) {
        if (log.GetSongNumber() == song) {
            return log;
        }
    }
    return road.logs.emplace_back(song, "");
}

void AddCue(Road& road, const std::string& id, const std::string& song, unsigned int tick)
{
    LogOf(road, song).AddOsc(CL::Osc(tick, id, CL::OscProperties("/" + id, "n1")));
}

// Cues at one tick and in neighbouring clocks of song "2", bar 5.
Road NeighbouringCues(const Show& show, const std::string& song, int bar)
{
    Road road;
    road.song = song;
    const unsigned int at = show.Bar(song, bar);
    road.start = show.Bar(song, bar - 1);
    AddCue(road, "Two1", song, at);
    AddCue(road, "Two2", song, at);
    AddCue(road, "Three1", song, show.Clock(at, 1) + 3);
    AddCue(road, "Three2", song, show.Clock(at, 1) + 3);
    AddCue(road, "Three3", song, show.Clock(at, 1) + 3);
    AddCue(road, "Next", song, show.Clock(at, 2));
    AddCue(road, "Late", song, show.Clock(at, 3) - 1);
    road.expected = {"Two1", "Two2", "Three1", "Three2", "Three3", "Next", "Late"};
    return road;
}

const Case kCases[] = {
    {"a cue in the last clock before a caesura", 2.0, Drive::ContinueAtPause,
     [](const Show& show) {
         Road road;
         road.song = "2";
         const unsigned int caesura = show.Bar("2", 6);
         road.start = show.Bar("2", 5);
         LogOf(road, "2").AddCaesura(CL::Caesura(caesura, "P1", 0));
         AddCue(road, "Before", "2", caesura - show.ticksPerClock + 5);
         AddCue(road, "After", "2", show.Clock(caesura, 4));
         road.expected = {"Before", "After"};
         return road;
     }},
    {"a cue at the caesura's own tick", 2.0, Drive::ContinueAtPause,
     [](const Show& show) {
         Road road;
         road.song = "2";
         const unsigned int caesura = show.Bar("2", 6);
         road.start = show.Bar("2", 5);
         LogOf(road, "2").AddCaesura(CL::Caesura(caesura, "P1", 0));
         AddCue(road, "AtCaesura", "2", caesura);
         AddCue(road, "After", "2", show.Clock(caesura, 4));
         road.expected = {"AtCaesura", "After"};
         return road;
     }},
    {"a cue inside a vamp, on each pass and not again after it", 2.0, Drive::Play,
     [](const Show& show) {
         Road road;
         road.song = "2";
         road.start = show.Bar("2", 4);
         LogOf(road, "2").AddVamp(CL::Vamp(show.Bar("2", 5), show.Bar("2", 6), "V1", 2));
         AddCue(road, "InVamp", "2", show.Clock(show.Bar("2", 5), 3) + 2);
         AddCue(road, "After", "2", show.Clock(show.Bar("2", 6), 4));
         road.expected = {"InVamp", "InVamp", "After"};
         return road;
     }},
    {"a cue in a repeat's first and second time", 2.0, Drive::Play,
     [](const Show& show) {
         Road road;
         road.song = "2";
         road.start = show.Bar("2", 4);
         LogOf(road, "2").AddRepeat(CL::Repeat(show.Bar("2", 5), show.Bar("2", 6), "R1", 2));
         AddCue(road, "InRepeat", "2", show.Clock(show.Bar("2", 5), 5));
         AddCue(road, "After", "2", show.Clock(show.Bar("2", 6), 4));
         road.expected = {"InRepeat", "InRepeat", "After"};
         return road;
     }},
    {"a cue at the first tick of the attacca song that follows", 2.0, Drive::Play,
     [](const Show& show) {
         Road road;
         road.song = "1";  // attacca: song "2" follows
         road.start = show.LastClock("1") - 48 * show.ticksPerClock;
         const unsigned int first = show.engine.GetSongStartTickIndex("2");
         AddCue(road, "Attacca", "2", first);
         AddCue(road, "After", "2", show.Clock(first, 4));
         road.expected = {"Attacca", "After"};
         return road;
     }},
    {"a cue in the song's last clock", 2.0, Drive::Play,
     [](const Show& show) {
         Road road;
         road.song = "10";  // the show's last song
         road.start = show.LastClock("10") - 48 * show.ticksPerClock;
         AddCue(road, "Before", "10", show.LastClock("10") - show.ticksPerClock);
         AddCue(road, "Last", "10", show.LastClock("10"));
         road.expected = {"Before", "Last"};
         return road;
     }},
    {"two and three cues at one tick and in neighbouring clocks", 1.0, Drive::Play,
     [](const Show& show) { return NeighbouringCues(show, "2", 5); }},
    {"cues in neighbouring clocks at tempo scale 2", 2.0, Drive::Play,
     [](const Show& show) { return NeighbouringCues(show, "2", 5); }},
    {"cues in neighbouring clocks at 240 bpm", 2.0, Drive::Play,  // song "1": 120 quarters a minute
     [](const Show& show) { return NeighbouringCues(show, "1", 5); }},
    {"cues in neighbouring clocks while a conductor's beats drive the clock", 1.0, Drive::Conductor,
     [](const Show& show) { return NeighbouringCues(show, "2", 5); }},
};

TEST(EngineCueRoad, EachCueIsHandedOverOncePerPassInTickOrderAfterItsBufferWasSent)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Road road;
        unsigned int ticksPerClock = 0;
        {
            Engine probe;
            ticksPerClock = probe.engine->TicksPerClock();
            road = c.road(Show{*probe.engine, ticksPerClock});
        }
        Engine e(road.logs);
        const HeardPosition& sent = e.engine->SentBuffers();
        e.osc->sentBufferOf = [&sent, ticksPerClock](const CL::Osc& cue) -> std::uint64_t {
            if (const auto number = sent.NumberOf(cue.abs_time() - cue.abs_time() % ticksPerClock)) {
                return *number;
            }
            // Not among the last buffers the output records: never sent (0), or, once more were sent
            // than it records, sent before them (a cue thread seconds behind), on which pass untold.
            return sent.SentCount() > HeardPosition::kRecords ? kSentBeforeTheRecords : 0;
        };
        e.engine->DoOscProcessing(true);
        std::optional<winmm_virtual::VirtualMidiInput> conductor;
        if (c.drive == Drive::Conductor) {
            conductor.emplace(u"cue road conductor");
            ChooseSource(e, "cue road conductor");
            Learn(e, *conductor, 0, kConductBeatNote);
        }
        e.engine->LoadSong(road.song);
        e.engine->SetTempoScale(c.tempoScale);
        e.engine->Seek(road.start);
        e.events.Clear();
        e.engine->Play();
        if (c.drive == Drive::Conductor) {
            ASSERT_TRUE(e.engine->GetHasConductBeat());
            conductor->Inject(0x90, kConductBeatNote, 100);
        }
        if (c.drive == Drive::ContinueAtPause) {
            ASSERT_TRUE(e.events.WaitFor(notify::EngineEvent::PlaybackPaused));
            e.engine->Continue();
        }
        EXPECT_TRUE(e.osc->WaitForExecuted(road.expected.size()));
        e.engine->Stop();

        const auto handedOver = e.osc->Executed();
        std::vector<std::string> order;
        for (const auto& cue : handedOver) {
            order.push_back(cue.eventId);
        }
        EXPECT_EQ(order, road.expected);
        EXPECT_TRUE(e.osc->Enqueued().empty());
        std::map<std::string, std::uint64_t> bufferOfLastPass;
        for (const auto& cue : handedOver) {
            if (cue.sentBuffer == kSentBeforeTheRecords) {
                continue;  // late, not early: its buffer had gone long before
            }
            std::uint64_t& previous = bufferOfLastPass[cue.eventId];
            EXPECT_GT(cue.sentBuffer, previous) << cue.eventId << " handed over before its buffer was sent";
            previous = cue.sentBuffer;
            EXPECT_EQ(cue.delay, 0u) << cue.eventId;
        }
    }
}

}  // namespace cue_road

}  // namespace cue_road_test
