#include "EngineFixture.h"
#include "TimelineSequence.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace heard_position_test {

using namespace engine_test;
using notify::EngineEvent;

namespace {

using Clock = std::chrono::steady_clock;

// Song "2" of the demo show: 96 beats a minute, 4/4; its change log clicks every half note from bar 2
// to bar 10.
const std::string kClickSong = "2";
const char* const kDemoLog = "lanterns_on_the_quay-1.0.logdata";
constexpr double kClickSongBeatsPerMinute = 96.0;
// The engine's GUI delay when it starts: the playhead shows what is heard that much after it is sent.
constexpr double kInitialGuiDelaySeconds = 0.22;
// How often the test asks for the heard position, as the window does at its frame rate.
constexpr auto kPollInterval = 20ms;

std::vector<TL::BarsBeats> ClickSongBeats(Interface& engine, int firstBar, int lastBar)
{
    std::vector<TL::BarsBeats> beats;
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(kClickSong)) {
        const int bar = std::stoi(beat.bar_number());
        if (bar >= firstBar && bar <= lastBar) {
            beats.push_back(beat);
        }
    }
    return beats;
}

std::string BannerText(const TL::BarsBeats& beat)
{
    std::string bar = beat.bar_number();
    std::string number = std::to_string(beat.beat);
    return std::string(4 - bar.size(), '0') + bar + "|" + std::string(2 - number.size(), '0') + number;
}

}  // namespace

// The window asks the engine for the heard position at every frame. Between the clicks (which alone
// report a position) the playhead and the banner must still pass every beat, and never show a
// position before it is heard: the listener hears a tick no earlier than its ideal time on the tempo
// map after Play plus the GUI delay, so a shown tick beyond that (by more than a frame) ran ahead.
// Timing is bound from that side only: a late engine or a starved test only shows less.
TEST(EngineHeardPosition, ThePlayheadAndTheBannerPassEveryBeatOfAHalfNoteClickRegionNeverAheadOfWhatIsHeard)
{
    const CL::SongLog log =
        CL::ReadLogDataFile(std::filesystem::path(BRIX_DEMO_SHOW_DIR) / kDemoLog).GetSongLog(kClickSong);
    Engine e({log});
    e.engine->LoadSong(kClickSong);
    const std::vector<TL::BarsBeats> beats = ClickSongBeats(*e.engine, 2, 4);
    ASSERT_EQ(beats.size(), 12u);
    ASSERT_EQ(log.GetClicks().size(), 1u);
    const CL::Click& click = log.GetClicks()[0];
    ASSERT_EQ(click.int_value(), 16) << "a click every half note (sixteen 32nds)";
    ASSERT_LE(click.start(), beats.front().tick);
    ASSERT_GT(click.start() + click.GetLengthTicks(), beats.back().tick);
    const unsigned int start = beats.front().tick;
    const unsigned int end = beats.back().tick;  // the last beat of bar 4
    const unsigned int beatTicks = beats[1].tick - beats[0].tick;
    const double ticksPerSecond = beatTicks * kClickSongBeatsPerMinute / 60.0;
    e.events.Clear();
    ASSERT_TRUE(e.engine->SeekToBar("2"));  // shows bar 2's first beat

    struct Shown {
        unsigned int tick;
        Clock::time_point seenBy;  // the shown event happened before this
    };
    std::vector<Shown> shown;
    std::size_t seen = 0;
    const Clock::time_point playedAt = Clock::now();
    e.engine->Play();
    while ((shown.empty() || shown.back().tick < end) && Clock::now() - playedAt < 30s) {
        e.engine->UpdateHeardPosition();
        const Clock::time_point now = Clock::now();
        const std::vector<Received> playheads = e.events.Of(EngineEvent::Playhead);
        for (; seen < playheads.size(); ++seen) {
            shown.push_back({static_cast<unsigned int>(playheads[seen].value), now});
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    e.engine->Stop();
    ASSERT_FALSE(shown.empty());
    ASSERT_GE(shown.back().tick, end) << "the playhead never reached bar 4's last beat";

    // Every beat of bars 2 to 4 on the playhead and in the banner, in order.
    std::vector<std::string> banner;
    for (const Received& received : e.events.Of(EngineEvent::BarBeat)) {
        banner.push_back(received.text);
    }
    std::size_t at = 0;
    for (const TL::BarsBeats& beat : beats) {
        const bool passed = std::any_of(shown.begin(), shown.end(), [&](const Shown& s) {
            return s.tick >= beat.tick && s.tick < beat.tick + beatTicks;
        });
        EXPECT_TRUE(passed) << "the playhead skipped the beat at tick " << beat.tick;
        const auto found = std::find(banner.begin() + static_cast<std::ptrdiff_t>(at), banner.end(), BannerText(beat));
        EXPECT_NE(found, banner.end()) << "the banner never showed " << BannerText(beat);
        if (found != banner.end()) {
            at = static_cast<std::size_t>(found - banner.begin());
        }
    }

    // No seek or jump on this road: never backwards; never ahead of the heard position by more than
    // a frame and one MIDI clock (24 a beat).
    const double slackTicks = ticksPerSecond * std::chrono::duration<double>(kPollInterval).count() + beatTicks / 24.0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(shown[i].tick, shown[i - 1].tick) << "backwards at position " << i;
        }
        const double heardFor = std::chrono::duration<double>(shown[i].seenBy - playedAt).count() - kInitialGuiDelaySeconds;
        const double heardTick = start + std::max(0.0, heardFor) * ticksPerSecond;
        EXPECT_LE(shown[i].tick, heardTick + slackTicks)
            << "position " << i << " ran ahead of what was heard " << heardFor << " s after Play";
    }
}

}  // namespace heard_position_test
