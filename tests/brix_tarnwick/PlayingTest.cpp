#include "DeviceWait.h"
#include "EngineFixture.h"

#include "TimelineSequence.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Editor.h>
#include <brix_core/NotifyNames.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace playing_test {

using namespace engine_test;
using notify::EngineEvent;

namespace {

// Song "2A" of the demo show: 6/8, two beats a bar, not attacca.
const std::string kSong = "2A";

unsigned int BarTick(Interface& engine, int bar)
{
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(kSong)) {
        if (beat.bar_number() == std::to_string(bar) && beat.beat == 1) {
            return beat.tick;
        }
    }
    ADD_FAILURE() << "no bar " << bar;
    return 0;
}

// The index of the first event from `from` on that matches, if any.
std::optional<std::size_t> Find(const std::vector<Received>& events, EngineEvent event, const std::string& text,
                                std::size_t from = 0)
{
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].event == event && (text.empty() || events[i].text == text)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t Count(const std::vector<Received>& events, EngineEvent event, const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const Received& received) {
        return received.event == event && received.text == text;
    }));
}

// Whether a bar-beat text of the bar is among events [from, to).
bool ShowsBar(const std::vector<Received>& events, const std::string& barText, std::size_t from = 0,
              std::size_t to = SIZE_MAX)
{
    for (std::size_t i = from; i < std::min(to, events.size()); ++i) {
        if (events[i].event == EngineEvent::BarBeat && events[i].text.starts_with(barText + "|")) {
            return true;
        }
    }
    return false;
}

TEST(EnginePlaying, TheLogsCutIsSkippedItsVampRepeatsUntilReleasedAndItsCaesuraStops)
{
    // The ticks of the song are the demo's own; read them from a first engine.
    std::vector<CL::SongLog> logs;
    {
        Engine probe;
        CL::SongLog log(kSong, "Harbour Lights (Reprise)");
        log.AddCut(CL::Cut(BarTick(*probe.engine, 2), BarTick(*probe.engine, 4), "C1", 0));
        log.AddVamp(CL::Vamp(BarTick(*probe.engine, 5), BarTick(*probe.engine, 6), "V1", 0));
        log.AddCaesura(CL::Caesura(BarTick(*probe.engine, 7), "P1", 0));
        logs.push_back(log);
    }
    Engine e(logs);
    e.engine->LoadSong(kSong);
    e.engine->SetTempoScale(2.0);
    e.events.Clear();
    e.engine->Play();

    // The vamp (bar 5 alone) comes round a second time, then the operator releases it.
    ASSERT_TRUE(e.events.WaitUntil([](const auto& events) { return Count(events, EngineEvent::BarBeat, "0005|01") >= 2; }));
    const std::size_t released = e.events.All().size();
    e.engine->FlowControlExit();
    ASSERT_TRUE(e.events.WaitFor(EngineEvent::PlaybackPaused));
    EXPECT_TRUE(e.engine->GetIsPaused());
    // The playhead goes to the caesura, where playing goes on.
    const int caesuraTick = static_cast<int>(BarTick(*e.engine, 7));
    EXPECT_TRUE(e.events.WaitUntil([&](const auto& events) {
        return !events.empty() && events.back().event != EngineEvent::Playhead &&
               std::any_of(events.begin(), events.end(), [&](const Received& r) {
                   return r.event == EngineEvent::Playhead && r.value == caesuraTick;
               });
    }));
    EXPECT_EQ(e.engine->GetTickIndex(), BarTick(*e.engine, 7));

    const auto events = e.events.All();
    EXPECT_FALSE(ShowsBar(events, "0002")) << "the cut is skipped";
    EXPECT_FALSE(ShowsBar(events, "0003"));
    const auto started = Find(events, EngineEvent::PlaybackStarted, "");
    const auto bar4 = Find(events, EngineEvent::BarBeat, "0004|01");
    const auto vampOn = Find(events, EngineEvent::VampOn, "");
    const auto vampLabel = Find(events, EngineEvent::StatusFlowControl, "Vamp");
    const auto firstBar5 = Find(events, EngineEvent::BarBeat, "0005|01");
    ASSERT_TRUE(started && bar4 && vampOn && vampLabel && firstBar5);
    EXPECT_LT(*started, *bar4);
    EXPECT_LT(*bar4, *firstBar5);
    EXPECT_LT(*vampOn, *Find(events, EngineEvent::BarBeat, "0005|01", *firstBar5 + 1)) << "vamp on before it repeats";
    const auto vampOff = Find(events, EngineEvent::VampOff, "", released);
    const auto bar6 = Find(events, EngineEvent::BarBeat, "0006|01", released);
    const auto caesura = Find(events, EngineEvent::StatusFlowControl, "Caesura", released);
    const auto paused = Find(events, EngineEvent::PlaybackPaused, "", released);
    ASSERT_TRUE(vampOff && bar6 && caesura && paused);
    EXPECT_LT(*vampOff, *bar6);
    EXPECT_LT(*bar6, *paused);
    EXPECT_FALSE(ShowsBar(events, "0007", *bar6 + 1, *paused)) << "the caesura stops before bar 7 sounds";
    EXPECT_TRUE(e.NoNoteHeld());

    // Continue plays on from the caesura.
    e.engine->Continue();
    EXPECT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0007|02"));
    e.engine->Stop();
    EXPECT_TRUE(e.NoNoteHeld());
}

TEST(EnginePlaying, ThePositionEventsSayOnceWhatChangesAtTheListenersTick)
{
    Engine e;
    CL::Editor& editor = *e.engine->GetChangeLogEditor();
    editor.SelectSongLogForEditing("1");
    editor.AddEvent(CL::Marker(1920, "Intro", ""));
    editor.AddEvent(CL::Marker(11520, "Theme", ""));
    e.engine->LoadNewChangeLog();
    e.engine->SetTempoScale(2.0);
    e.events.Clear();
    ASSERT_TRUE(e.engine->SeekToBar("6"));
    e.engine->Play();
    ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0007|02"));
    e.engine->Stop();

    // (event, value) of the marker and page events, in order: bar 6 is under the first marker and on
    // page 1 (shown since the song was loaded); bar 7 starts the second marker and page 2.
    std::vector<std::pair<EngineEvent, int>> positions;
    for (const Received& received : e.events.All()) {
        if (received.event == EngineEvent::Marker || received.event == EngineEvent::PageNum) {
            positions.emplace_back(received.event, received.value);
        }
    }
    const std::vector<std::pair<EngineEvent, int>> expected = {
        {EngineEvent::Marker, 0}, {EngineEvent::PageNum, 2}, {EngineEvent::Marker, 1}};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(Count(e.events.All(), EngineEvent::BarBeat, "0007|01"), 1u);
}

TEST(EnginePlaying, AnEditReloadedWhilePlayingChangesTheRoadAtOnceWithoutStuckNotes)
{
    Engine e;
    e.engine->LoadSong(kSong);
    e.engine->SetTempoScale(2.0);
    e.engine->Play();
    ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0002|01"));

    CL::Editor& editor = *e.engine->GetChangeLogEditor();
    editor.SelectSongLogForEditing(kSong);
    editor.AddEvent(CL::Cut(BarTick(*e.engine, 4), BarTick(*e.engine, 7), "", 0));
    const std::size_t reloaded = e.events.All().size();
    const unsigned int heardAtReload = e.engine->GetTickIndex();
    e.engine->LoadNewChangeLog();
    EXPECT_TRUE(e.engine->GetIsPlaying());

    ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0007|01"));
    const auto events = e.events.All();
    EXPECT_FALSE(ShowsBar(events, "0004", reloaded));
    EXPECT_FALSE(ShowsBar(events, "0005", reloaded));
    EXPECT_FALSE(ShowsBar(events, "0006", reloaded));
    // Playing goes on from where it was heard: no playhead before it after the reload.
    for (std::size_t i = reloaded; i < events.size(); ++i) {
        if (events[i].event == EngineEvent::Playhead) {
            EXPECT_GE(static_cast<unsigned int>(events[i].value) + 24, heardAtReload);
        }
    }
    e.engine->Stop();
    EXPECT_TRUE(e.NoNoteHeld());
}

// Song "2A" played to its end, straight or held at a caesura in its last bar first: the window is told
// paused at the caesura and stopped once at the end, and nothing after it.
TEST(EnginePlaying, ASongPlayedToItsEndTellsTheWindowOnceThatItStopped)
{
    struct Case {
        const char* name;
        bool caesuraInTheLastBar;
    };
    for (const Case c : {Case{"straight", false}, Case{"held at a caesura first", true}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        const unsigned int lastBar = BarTick(*e.engine, 16);
        if (c.caesuraInTheLastBar) {
            CL::Editor& editor = *e.engine->GetChangeLogEditor();
            editor.SelectSongLogForEditing(kSong);
            editor.AddEvent(CL::Caesura(lastBar + 720, "P1", 0));
            e.engine->LoadNewChangeLog();
        }
        e.engine->LoadSong(kSong);
        e.engine->SetTempoScale(2.0);
        e.engine->Seek(lastBar);
        e.events.Clear();
        e.engine->Play();
        if (c.caesuraInTheLastBar) {
            ASSERT_TRUE(e.events.WaitFor(EngineEvent::PlaybackPaused));
            EXPECT_TRUE(e.events.Of(EngineEvent::PlaybackStopped).empty()) << "stopped at the caesura";
            e.engine->Continue();
        }
        ASSERT_TRUE(e.events.WaitFor(EngineEvent::PlaybackStopped));
        EXPECT_TRUE(e.engine->IsStopped());
        // A seek waits for the player, so the stop's report has been made in full.
        e.engine->Seek(lastBar);
        EXPECT_EQ(e.events.Of(EngineEvent::PlaybackStopped).size(), 1u);
        EXPECT_EQ(e.events.Of(EngineEvent::PlaybackPaused).size(), c.caesuraInTheLastBar ? 1u : 0u);
        EXPECT_TRUE(e.NoNoteHeld());
    }
}

// Song "1" runs attacca into song "2": playing goes on, and the window is told of no stop.
TEST(EnginePlaying, AnAttaccaSongPlaysIntoTheNextWithoutTellingTheWindowItStopped)
{
    Engine e;
    e.engine->SetTempoScale(2.0);
    e.engine->Seek(e.engine->GetSongLength("1") - 960);
    e.events.Clear();
    e.engine->Play();
    // A beat of song "2" heard.
    ASSERT_TRUE(e.events.WaitUntil([](const auto& events) {
        const auto loaded = Find(events, EngineEvent::SongLoaded, "2");
        return loaded && Find(events, EngineEvent::BarBeat, "", *loaded);
    }));
    EXPECT_TRUE(e.engine->GetIsPlaying());
    EXPECT_TRUE(e.events.Of(EngineEvent::PlaybackStopped).empty());
    e.engine->Stop();
}

// OSC cues of song "1" on the demo engine, with the output's current tick (the tick of the last
// buffer sent) taken at each hand-over.
class CueTiming {
public:
    CueTiming()
    {
        ProbedEngine& engine = *e.engine;
        e.osc->outputTick = [&engine] { return engine.SentTickIndex(); };
        ticksPerClock = engine.TicksPerClock();
        e.engine->GetChangeLogEditor()->SelectSongLogForEditing("1");
    }
    void AddCue(const std::string& id, unsigned int tick)
    {
        e.engine->GetChangeLogEditor()->AddEvent(CL::Osc(tick, id, CL::OscProperties("/" + id, "n1")));
    }
    // Plays the edits with OSC on, standing at tick.
    void Start(unsigned int tick)
    {
        e.engine->LoadNewChangeLog();
        e.engine->DoOscProcessing(true);
        e.engine->Seek(tick);
    }
    RecordingOscCallback::Cue Executed(const std::string& id)
    {
        for (const auto& cue : e.osc->Executed()) {
            if (cue.eventId == id) {
                return cue;
            }
        }
        ADD_FAILURE() << id << " was not sent";
        return {};
    }

    Engine e;
    unsigned int ticksPerClock = 0;
};

// The clock's timer thread is held up: after Play only the first buffer goes out (at once, from the
// clock's own thread) until the stall ends, so a pause or a jump falls inside the ring's lead.
constexpr auto kHeldClock = std::chrono::milliseconds(1500);

TEST(EngineOscCues, ACueIsHandedOverWhenTheBufferOfItsTickIsSentAtAnyTempoScale)
{
    for (const double scale : {0.5, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        CueTiming t;
        const unsigned int start = 960;
        // On a clock, inside a clock, and right after the start (within the primed ring).
        const std::vector<std::pair<std::string, unsigned int>> cues = {
            {"Q1", start}, {"Q2", start + 2 * t.ticksPerClock + 7}, {"Q3", start + 24 * t.ticksPerClock}};
        for (const auto& [id, tick] : cues) {
            t.AddCue(id, tick);
        }
        t.Start(start);
        EXPECT_TRUE(t.e.osc->Enqueued().empty()) << "nothing is queued while stopped";
        t.e.engine->SetTempoScale(scale);
        t.e.engine->Play();
        ASSERT_TRUE(t.e.osc->WaitForExecuted("Q3"));
        for (const auto& [id, tick] : cues) {
            const auto cue = t.Executed(id);
            EXPECT_EQ(cue.delay, 0u) << id;
            const unsigned int clock = tick - tick % t.ticksPerClock;
            EXPECT_GE(cue.outputTick, clock) << id << " handed over before its buffer was sent";
            EXPECT_EQ(t.e.osc->HandedOver(id), 1u) << id;
        }
        t.e.engine->Stop();
    }
}

TEST(EngineOscCues, APauseInsideTheLeadSendsEachCueOnceAndNeverOneWhoseTickSounded)
{
    struct Case {
        const char* name;
        unsigned int cueClocks;  // the cue's clock after the start
        bool soundedBeforePause;
    };
    const Case cases[] = {
        {"the first buffer, sent before the pause", 0, true},
        {"a buffer of the ring not yet sent", 2, false},
        {"a buffer filled while playing, not yet sent", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueTiming t;
        const unsigned int start = 960;
        t.AddCue("Q", start + c.cueClocks * t.ticksPerClock);
        t.AddCue("After", start + 12 * t.ticksPerClock);
        t.Start(start);
        winmm_virtual::StallNextTimerFiring(kHeldClock);
        t.e.engine->Play();
        if (c.soundedBeforePause) {
            ASSERT_TRUE(t.e.osc->WaitForExecuted("Q"));
        }
        t.e.engine->Pause(false);
        EXPECT_EQ(t.e.osc->ExecutedCount("Q"), c.soundedBeforePause ? 1u : 0u) << "sent only once its tick sounded";

        t.e.engine->Continue();
        ASSERT_TRUE(t.e.osc->WaitForExecuted("After"));
        EXPECT_EQ(t.e.osc->HandedOver("Q"), 1u);
        EXPECT_EQ(t.e.osc->ExecutedCount("Q"), 1u);
        t.e.engine->Stop();
    }
}

TEST(EngineOscCues, AJumpWhilePlayingSendsEachCueWhoseTickIsPlayedOnce)
{
    struct Case {
        const char* name;
        unsigned int cueClocks;     // after the start
        unsigned int targetClocks;  // the jump's target after the start
        unsigned int sends;
    };
    const Case cases[] = {
        {"a target two clocks before a cue", 40, 38, 1},
        {"a target past a cue waiting in the ring", 2, 10, 0},
        {"a target two clocks before a cue in the ring", 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueTiming t;
        const unsigned int start = 960;
        t.AddCue("Q", start + c.cueClocks * t.ticksPerClock);
        t.AddCue("After", start + (std::max(c.cueClocks, c.targetClocks) + 8) * t.ticksPerClock);
        t.Start(start);
        winmm_virtual::StallNextTimerFiring(kHeldClock);
        t.e.engine->Play();
        // As the playhead jump of the remote control does it.
        t.e.engine->Pause(false);
        t.e.engine->Seek(start + c.targetClocks * t.ticksPerClock);
        t.e.engine->Play();
        ASSERT_TRUE(t.e.osc->WaitForExecuted("After"));
        EXPECT_EQ(t.e.osc->ExecutedCount("Q"), c.sends);
        EXPECT_EQ(t.e.osc->HandedOver("Q"), c.sends);
        t.e.engine->Stop();
    }
}

TEST(EngineOscCues, NoCueLeavesWhileOscProcessingIsOff)
{
    CueTiming t;
    t.AddCue("Q", 960 + 4 * t.ticksPerClock);
    t.AddCue("After", 960 + 8 * t.ticksPerClock);
    t.Start(960);
    t.e.engine->DoOscProcessing(false);
    t.e.engine->Play();
    ASSERT_TRUE(WaitForDevice(t.e.device, [&](const CapturedEvents&) {
        return t.e.engine->SentTickIndex() >= 960 + 12 * t.ticksPerClock;
    }));
    t.e.engine->Stop();
    EXPECT_TRUE(t.e.osc->Executed().empty());
    EXPECT_TRUE(t.e.osc->Enqueued().empty());
}

TEST(EnginePlaying, ALearnedCommandReportedWhileTheEngineIsShutDownAndDestroyedNeverReachesIt)
{
    for (int round = 0; round < 3; ++round) {
        auto e = std::make_unique<Engine>();
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::thread reporter([&] {
            while (!done.load()) {
                try {
                    notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, nullptr);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
        // As the program releases an engine: Shutdown, then the last release.
        e->engine->Shutdown();
        e->engine.reset();
        done.store(true);
        reporter.join();
        EXPECT_EQ(failures.load(), 0);
    }
}

}  // namespace

}  // namespace playing_test
