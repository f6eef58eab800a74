// A caesura a few clocks ahead holds however playback was started: primed by a seek and played,
// played at once again after a stop or a pause, sought to while playing, continued from an earlier
// caesura, started by a conductor's first beat. Every road pauses on the caesura's tick, reports it once, silences the output once, sends
// nothing at or past it, and Continue plays on from it.

#include "PlayerHarness.h"

#include <brix_player_core/GuiUpdate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace caesura_roads {

using namespace app_test;

constexpr int kPiano = 0;  // track 0: port 0, channel 0
constexpr unsigned int kBar44 = 1920;
constexpr unsigned int kTicksPerClock = kBar44 / 4 / 24;
// Song "1" of the demo show, 4/4 throughout: the caesura at bar 11.
constexpr unsigned int kCaesura = 10 * kBar44;
// Where a road plays before it goes to its start: far enough before the caesura that its buffers are
// told apart from the road's own.
constexpr unsigned int kElsewhere = kCaesura - 4 * kBar44;

enum class Road {
    Seek,
    PlayAfterStop,
    PlayAtOnceAfterStop,
    PauseThenPlay,
    SeekWhilePlaying,
    ContinueFromACaesura,
    ConductorsFirstBeat
};

struct RoadCase {
    const char* name;
    Road road;
};

const RoadCase kRoads[] = {
    {"primed by a seek, then Play", Road::Seek},
    {"Play elsewhere, Stop, the position put at the start without priming, Play", Road::PlayAfterStop},
    {"Seek, Play, Stop and Play at once", Road::PlayAtOnceAfterStop},
    {"Seek, Play, Pause and Play at once", Road::PauseThenPlay},
    {"a seek while playing elsewhere", Road::SeekWhilePlaying},
    {"Continue from a caesura at the start", Road::ContinueFromACaesura},
    {"Play waiting for a conductor, then the conductor's first beat", Road::ConductorsFirstBeat},
};

// Ticks before the caesura where the road starts: from inside its clock to six clocks ahead, on the
// clock's grid and off it.
const unsigned int kOffsets[] = {5, 10, 20, 30, 40, 60, 85, 120};

// The ticks of the buffers the output sent.
class SentBuffers {
public:
    explicit SentBuffers(DemoPlayer& player)
    {
        player.SetBufferSentCallback([this](unsigned int tick) {
            std::lock_guard lock(mutex_);
            ticks_.push_back(tick);
        });
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        ticks_.clear();
    }
    std::vector<unsigned int> Ticks()
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

private:
    std::mutex mutex_;
    std::vector<unsigned int> ticks_;
};

std::size_t CountAllNotesOff(const std::vector<winmm_virtual::CapturedEvent>& events, std::size_t from)
{
    return static_cast<std::size_t>(std::count_if(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
                                                  [](const auto& e) { return e.status == 0xB0 && e.data1 == 123; }));
}

// The index of the first all-notes-off on the piano's channel at or after from (events.size() if none).
std::size_t FirstAllNotesOff(const std::vector<winmm_virtual::CapturedEvent>& events, std::size_t from)
{
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].status == 0xB0 && events[i].data1 == 123) {
            return i;
        }
    }
    return events.size();
}

class CaesuraRoads : public testing::Test {
protected:
    // Runs one road to the caesura from start and checks the pause there and Continue after it.
    void RunRow(PlayerHarness& harness, SentBuffers& sent, Road road, unsigned int start)
    {
        DemoPlayer& player = *harness.player;
        std::size_t from = 0;  // the events from the road's own silencing command on
        // The buffers sent are taken from the end of the silencing command on, but for a seek while
        // playing, whose new ring may start before it returns (the old ring's ticks lie far before).
        const auto silence = [&](auto command) {
            harness.gui.Clear();
            from = harness.EventCount();
            if (road == Road::SeekWhilePlaying) {
                sent.Clear();
            }
            command();
            if (road != Road::SeekWhilePlaying) {
                sent.Clear();
            }
            harness.gui.Clear();
        };
        const auto playElsewhere = [&] {
            player.Seek(kElsewhere);
            const std::size_t heard = harness.NotesHeard(kPiano).size();
            player.Play();
            ASSERT_TRUE(harness.WaitForNotes(kPiano, heard + 1)) << "nothing played before the road";
        };
        switch (road) {
        case Road::Seek:
            silence([&] { player.Seek(start); });
            player.Play();
            break;
        case Road::PlayAfterStop:
            playElsewhere();
            silence([&] { player.Stop(); });
            // Where a stop leaves the position: the show control is put there, nothing is primed.
            player.GetMidiShowControl().Seek(start);
            player.Play();
            break;
        case Road::PlayAtOnceAfterStop:
            player.Seek(start);
            player.Play();
            silence([&] { player.Stop(); });
            player.Play();
            break;
        case Road::PauseThenPlay:
            player.Seek(start);
            player.Play();
            silence([&] { player.Pause(); });
            player.Play();
            break;
        case Road::SeekWhilePlaying:
            playElsewhere();
            silence([&] { player.Seek(start); });
            break;
        case Road::ContinueFromACaesura:
            // The log holds a caesura at start as well: playing pauses there first.
            player.Seek(start - kBar44);
            silence([&] {
                player.Play();
                ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s))
                    << "playing did not pause at the caesura at the start";
            });
            from = FirstAllNotesOff(harness.device.GetEvents(), from);
            player.Continue();
            break;
        case Road::ConductorsFirstBeat:
            // The source gives conductor beats: Play waits for the first, which starts the clock.
            silence([&] { player.Seek(start); });
            player.Play();
            player.ConductBeat();
            break;
        }
        if (HasFatalFailure()) {
            return;
        }

        const bool paused = harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s);
        // Once a command has taken the player lock, the stop's report is complete.
        player.GetHasConductBeat();
        const auto ticks = sent.Ticks();
        const unsigned int last = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
        ASSERT_TRUE(paused) << "playing stands still or plays on: the output last sent " << last;
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
        const auto reported = harness.gui.Of(notify::GuiEventKind::Caesura);
        ASSERT_EQ(reported.size(), 1u) << "the caesura is reported once";
        EXPECT_EQ(reported.front().value, kCaesura);
        EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), kCaesura) << "the listener stands at the caesura";
        EXPECT_LT(last, kCaesura) << "a buffer at or past the caesura was sent";
        EXPECT_GE(last + kTicksPerClock, kCaesura) << "the buffer before the caesura was not sent";

        // What sounded since the road's silence: the song from where the ring was primed up to the
        // caesura, then one silencing at the stop.
        const auto events = harness.device.GetEvents();
        const std::size_t silenced = FirstAllNotesOff(events, from);
        ASSERT_LT(silenced, events.size()) << "the road's command did not silence the output";
        EXPECT_EQ(CountAllNotesOff(events, silenced + 1), 1u) << "the stop at the caesura silences the output once";
        unsigned int primedAt = kCaesura;
        for (const unsigned int tick : ticks) {
            if (tick + kTicksPerClock > start) {
                primedAt = std::min(primedAt, tick);
            }
        }
        std::vector<int> heard;
        for (std::size_t i = silenced; i < events.size(); ++i) {
            if (events[i].status == 0x90 && events[i].data2 > 0) {
                heard.push_back(events[i].data1);
            }
        }
        // The ring's first buffer strikes again what the song holds where it starts.
        std::vector<int> song = harness.NotesHeldAt("1", kPiano, primedAt);
        const std::vector<int> struck = harness.SongNotes("1", kPiano, primedAt, kCaesura);
        song.insert(song.end(), struck.begin(), struck.end());
        EXPECT_EQ(heard, song) << "from tick " << primedAt;

        const std::size_t before = harness.NotesHeard(kPiano).size();
        player.Continue();
        if (road == Road::ConductorsFirstBeat) {
            player.ConductBeat();
        }
        ASSERT_TRUE(harness.WaitForNotes(kPiano, before + 1)) << "Continue did not play on";
        EXPECT_EQ(harness.NotesHeard(kPiano).at(before).key,
                  harness.SongNotes("1", kPiano, kCaesura, kCaesura + kBar44).front());
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
    }
};

TEST_F(CaesuraRoads, EveryRoadIntoPlayingPausesOnACaesuraAFewClocksAheadAndContinuePlaysOn)
{
    const char* setting = std::getenv("BRIX_CAESURA_ROAD_TRIALS");  // trials of the whole table
    const int trials = setting != nullptr ? std::max(1, std::atoi(setting)) : 1;
    int rows = 0;
    for (const RoadCase& c : kRoads) {
        for (const unsigned int offset : kOffsets) {
            const unsigned int start = kCaesura - offset;
            CL::SongLog log("1", "Overture");
            log.AddCaesura(CL::Caesura(kCaesura, "N1", 0));
            if (c.road == Road::ContinueFromACaesura) {
                log.AddCaesura(CL::Caesura(start, "N0", 0));
            }
            PlayerHarness harness({log});
            SentBuffers sent(*harness.player);
            harness.player->SetHasConductBeat(c.road == Road::ConductorsFirstBeat);
            harness.player->LoadSong("1");
            harness.player->SetTempoScale(2.0);
            for (int trial = 0; trial < trials; ++trial) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << offset << " ticks before the caesura, trial " << trial);
                ++rows;
                RunRow(harness, sent, c.road, start);
                harness.player->Stop();
            }
        }
    }
    std::cout << rows << " rows\n";
}

}  // namespace caesura_roads
