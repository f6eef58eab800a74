// Transport commands from outside while the demo show plays a song full of caesuras, a vamp and a
// repeat: seeks just before, on and just after each of them, while playing and while stopped, with
// tempo-scale and transposition changes between. The clock path, which holds the player lock while it
// sends, must never keep a command waiting for a late buffer (a wait of up to a second): no command may
// take longer than the command limit, half of that wait, which a thread that lost its core for a few
// time slices on a loaded machine does not reach. A failure names the seed, the step and the command;
// BRIX_STORM_SEED and BRIX_STORM_STEPS run one seed again with as many steps, BRIX_STORM_LIMIT_MS sets
// the limit (bench/transport_storm.sh runs the storm long against the strict figure, 100 ms).

#include "DeviceWait.h"
#include "EngineFixture.h"

#include "TimelineSequence.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace transport_storm_test {

using namespace engine_test;

// Named, not anonymous: the test sources of this program are compiled together in one batch.
namespace transport_storm {

// Song "10" of the demo show: 4/4, not attacca, the show's last song.
const std::string kSong = "10";

unsigned int BarTick(Interface& engine, int bar)
{
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(kSong)) {
        if (beat.bar_number() == std::to_string(bar) && beat.beat == 1) {
            return beat.tick;
        }
    }
    ADD_FAILURE() << "song " << kSong << " has no bar " << bar;
    return 0;
}

// The song's road: a caesura at the start of every third bar (as a production that stops often),
// a vamp of bars 7 and 8 played three times, a repeat of bars 13 and 14 played twice.
struct Road {
    std::vector<CL::SongLog> logs;
    std::vector<unsigned int> caesuras;
    std::vector<unsigned int> landmarks;  // caesuras and the vamp's and repeat's ends
};

Road MakeRoad()
{
    Road road;
    Engine probe;
    Interface& engine = *probe.engine;
    CL::SongLog log(kSong, "Finale");
    int bars = 0;
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(kSong)) {
        bars = std::max(bars, std::atoi(beat.bar_number().c_str()));
    }
    for (int bar = 3; bar <= bars; bar += 3) {
        const unsigned int tick = BarTick(engine, bar);
        log.AddCaesura(CL::Caesura(tick, "P" + std::to_string(bar), 0));
        road.caesuras.push_back(tick);
    }
    log.AddVamp(CL::Vamp(BarTick(engine, 7), BarTick(engine, 9), "V1", 2));
    log.AddRepeat(CL::Repeat(BarTick(engine, 13), BarTick(engine, 15), "R1", 1));
    road.landmarks = road.caesuras;
    for (const int bar : {7, 9, 13, 15}) {
        road.landmarks.push_back(BarTick(engine, bar));
    }
    road.logs.push_back(log);
    return road;
}

unsigned long long Setting(const char* name, unsigned long long fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

const std::chrono::milliseconds kCommandLimit(Setting("BRIX_STORM_LIMIT_MS", 500));

// Runs commands on the engine, timing each; the first one that reaches the limit is kept as the fault
// (so a limit of 0 makes every run report the time of each of its commands).
class Commander {
public:
    explicit Commander(Interface& engine) : engine_(engine) {}

    void Run(const std::string& name, const std::function<void(Interface&)>& command)
    {
        const auto start = std::chrono::steady_clock::now();
        command(engine_);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        log_ << "  " << ++step_ << ": " << name << " (" << took.count() << " ms)\n";
        if (took >= kCommandLimit && fault_.empty()) {
            fault_ = "step " + std::to_string(step_) + " (" + name + ") took " + std::to_string(took.count()) + " ms";
        }
    }
    const std::string& Fault() const { return fault_; }
    std::string Log() const { return log_.str(); }

private:
    Interface& engine_;
    int step_ = 0;
    std::string fault_;
    std::ostringstream log_;
};

// After the storm the engine still plays: from the song's start notes arrive and none hangs on.
void ExpectPlaysOn(Engine& e)
{
    e.engine->Stop();
    e.engine->Seek(BarTick(*e.engine, 1));
    e.engine->SetTempoScale(2.0);
    const std::size_t before = e.device.GetEvents().size();
    e.engine->Play();
    EXPECT_TRUE(WaitForDevice(e.device, [&](const CapturedEvents& events) { return NoteOnCount(events, before) >= 8; }))
        << "the engine plays on after the storm";
    e.engine->Stop();
    EXPECT_TRUE(e.NoNoteHeld(before));
}

TEST(EngineTransportStorm, ASeekWhilePlayingJustBeforeACaesuraNeitherHangsTheEngineNorMissesTheCaesura)
{
    // The sequence that once hung the engine: stopped far into the song, Play, tempo scale and
    // transposition changes, then a seek while playing 16 ticks before a caesura, and Play.
    const Road road = MakeRoad();
    Engine e(road.logs);
    // Loading the song reads it; the limit is for the transport commands after it.
    e.engine->LoadSong(kSong);
    Commander c(*e.engine);
    const unsigned int caesura = road.caesuras.at(1);
    c.Run("seek to bar 18", [](Interface& engine) { engine.SeekToBar("18"); });
    c.Run("Play", [](Interface& engine) { engine.Play(); });
    c.Run("tempo scale 1.02", [](Interface& engine) { engine.SetTempoScale(1.02); });
    c.Run("transpose -3", [](Interface& engine) { engine.SetTransposition(-3); });
    const std::size_t beforeTheSeek = e.events.All().size();
    c.Run("seek 16 ticks before the caesura", [&](Interface& engine) { engine.Seek(caesura - 16); });
    c.Run("Play", [](Interface& engine) { engine.Play(); });
    // Playing pauses at the caesura, with the playhead there. The pause may come before that Play
    // (which then plays on from the caesura, as Play does where playing was held at one) or after it
    // (a Play that meets the output stopped there, its report not yet run, finds playing still on):
    // what is waited for is the pause reported since the seek.
    EXPECT_TRUE(e.events.WaitUntil(
        [&](const std::vector<Received>& events) {
            const auto since = events.begin() + static_cast<std::ptrdiff_t>(std::min(beforeTheSeek, events.size()));
            const bool paused = std::any_of(since, events.end(), [](const Received& r) {
                return r.event == notify::EngineEvent::PlaybackPaused;
            });
            const bool atTheCaesura = std::any_of(since, events.end(), [&](const Received& r) {
                return r.event == notify::EngineEvent::Playhead && r.value == static_cast<int>(caesura);
            });
            return paused && atTheCaesura;
        },
        5s))
        << "playing stops at the caesura, the playhead there\n" << c.Log();
    c.Run("Continue", [](Interface& engine) { engine.Continue(); });
    c.Run("seek 4 ticks after the caesura", [&](Interface& engine) { engine.Seek(caesura + 4); });
    EXPECT_TRUE(c.Fault().empty()) << c.Fault() << "\n" << c.Log();
    ExpectPlaysOn(e);
}

TEST(EngineTransportStorm, RandomCommandsAroundCaesurasVampsAndRepeatsEachAnswerWithinTheLimit)
{
    const Road road = MakeRoad();
    const unsigned long long fixedSeed = Setting("BRIX_STORM_SEED", 0);
    const std::vector<unsigned long long> seeds =
        fixedSeed != 0 ? std::vector<unsigned long long>{fixedSeed} : std::vector<unsigned long long>{11, 29, 51};
    const int steps = static_cast<int>(Setting("BRIX_STORM_STEPS", 60));
    for (const unsigned long long seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine e(road.logs);
        e.engine->LoadSong(kSong);
        Commander c(*e.engine);
        std::mt19937_64 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned long long>(n)); };
        const int offsets[] = {-40, -20, -16, -4, -1, 0, 1, 4, 16, 20, 40};
        const double scales[] = {0.5, 0.8, 1.0, 1.02, 1.5, 2.0};
        for (int step = 0; step < steps; ++step) {
            const int roll = pick(100);
            if (roll < 40) {
                const long tick = static_cast<long>(road.landmarks.at(static_cast<std::size_t>(pick(static_cast<int>(road.landmarks.size()))))) +
                                  offsets[pick(std::size(offsets))];
                const auto target = static_cast<unsigned int>(std::max(0L, tick));
                c.Run("seek " + std::to_string(target), [target](Interface& engine) { engine.Seek(target); });
            } else if (roll < 62) {
                c.Run("Play", [](Interface& engine) { engine.Play(); });
            } else if (roll < 68) {
                c.Run("Pause", [](Interface& engine) { engine.Pause(false); });
            } else if (roll < 72) {
                c.Run("Stop", [](Interface& engine) { engine.Stop(); });
            } else if (roll < 77) {
                c.Run("Continue", [](Interface& engine) { engine.Continue(); });
            } else if (roll < 80) {
                c.Run("FlowControlExit", [](Interface& engine) { engine.FlowControlExit(); });
            } else if (roll < 90) {
                const double scale = scales[pick(std::size(scales))];
                c.Run("tempo scale " + std::to_string(scale), [scale](Interface& engine) { engine.SetTempoScale(scale); });
            } else {
                const int semitones = pick(11) - 5;
                c.Run("transpose " + std::to_string(semitones),
                      [semitones](Interface& engine) { engine.SetTransposition(semitones); });
            }
            // Let it play a little: up to about three clocks at the song's tempo.
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(40)));
        }
        EXPECT_TRUE(c.Fault().empty()) << "seed " << seed << ": " << c.Fault() << "\n"
                                       << "again: BRIX_STORM_SEED=" << seed << " BRIX_STORM_STEPS=" << steps << "\n"
                                       << c.Log();
        ExpectPlaysOn(e);
    }
}

}  // namespace transport_storm

}  // namespace transport_storm_test
