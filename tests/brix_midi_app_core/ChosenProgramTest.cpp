// A program the operator chooses while a song plays is what the device plays from then on, also when
// the song's own program change of that track is already in a buffer of the ring.

#include "MixedShow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace chosen_program_test {

using namespace std::chrono_literals;
using namespace mixer_test;

namespace {

// Song "10": the winds (track 3, on channel 3, muted with the vocal tracks until unmuted) change from
// program 73 to 71 at this tick.
constexpr unsigned int kWindsChangeTick = 15360;
constexpr int kSongProgram = 71;
constexpr int kChosenProgram = 99;
constexpr unsigned int kBar = 1920;

// Song "10" with its winds sounding, played from the bar before their program change at twice the
// tempo. The clock is held at the gate before the step that follows the one that sent the buffer of
// tick heldAfter; what the filler has filled (the show control's position after each fill) and the
// tick of the buffer sent last are recorded.
class WindsChangeRun {
public:
    explicit WindsChangeRun(unsigned int heldAfter) : hooks_(show.Player())
    {
        app_test::DemoPlayer& player = show.Player();
        player.LoadSong("10");
        show.mixer.SetTracksAreMuted("10", {kWinds}, false);
        gate.Close();
        hooks_.beforeStep = [this, heldAfter](unsigned int sentBefore) {
            if (sentBefore == heldAfter) {
                gate.Pass();
            }
        };
        hooks_.afterStep = [this](unsigned int, unsigned int sentAfter) {
            {
                std::lock_guard lock(mutex_);
                sent_ = sentAfter;
            }
            changed_.notify_all();
        };
        player.showControl.beforeBufferReady = [this, &player] {
            const unsigned int position = player.showControl.GetTickIndex();
            {
                std::lock_guard lock(mutex_);
                filledBefore_ = position;
            }
            changed_.notify_all();
        };
        player.SetTempoScale(2.0);
        player.Seek(kWindsChangeTick - kBar);
        player.Play();
    }
    ~WindsChangeRun()
    {
        gate.Open();
        show.Player().Stop();
        show.Player().showControl.beforeBufferReady = nullptr;
    }
    WindsChangeRun(const WindsChangeRun&) = delete;
    WindsChangeRun& operator=(const WindsChangeRun&) = delete;

    // Whether the filler has filled the buffer of that tick (the position moved past it).
    bool Filled(unsigned int tick)
    {
        std::lock_guard lock(mutex_);
        return filledBefore_ > tick;
    }
    bool WaitUntilFilled(unsigned int tick)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return filledBefore_ > tick; });
    }
    bool WaitUntilSent(unsigned int tick)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return sent_ >= tick; });
    }

    MixedShow show;
    app_test::PassGate gate;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned int filledBefore_ = 0;
    unsigned int sent_ = 0;
    // Last: its end, which waits for a firing inside a hook, comes before the end of what the hooks use.
    app_test::FiringHooks hooks_;
};

TEST(ChosenProgram, ChosenWhilePlayingJustBeforeTheSongsOwnProgramChangeIsWhatTheDeviceEndsOn)
{
    const struct {
        const char* what;
        unsigned int clocksBefore;  // the choice lands this many clocks before the song's change is sent
        std::optional<int> chosen;
        bool filledBeforeTheChoice;  // the song's change is in the ring when the choice lands
        int expected;
    } cases[] = {
        {"nothing chosen: the song's own change plays", 1, std::nullopt, true, kSongProgram},
        {"chosen one clock before", 1, kChosenProgram, true, kChosenProgram},
        {"chosen two clocks before", 2, kChosenProgram, true, kChosenProgram},
        {"chosen three clocks before", 3, kChosenProgram, true, kChosenProgram},
        {"chosen four clocks before", 4, kChosenProgram, true, kChosenProgram},
        {"chosen six clocks before, ahead of the filler", 6, kChosenProgram, false, kChosenProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        // [GIVEN] song "10" playing, the clock held with the song's change c.clocksBefore buffers ahead
        WindsChangeRun run(kWindsChangeTick - c.clocksBefore * 20);
        MixedShow& show = run.show;
        ASSERT_EQ(show.Player().GetMidiShowControl().GetTicksPerClock(), 20u);
        ASSERT_TRUE(run.gate.WaitUntilHeld(20s)) << "the clock never reached the step";
        if (c.filledBeforeTheChoice) {
            ASSERT_TRUE(run.WaitUntilFilled(kWindsChangeTick)) << "the song's change was never filled";
        } else {
            ASSERT_FALSE(run.Filled(kWindsChangeTick));
        }

        // [WHEN] the operator chooses the program, then the song's change is played
        const std::size_t chosenAt = show.harness.EventCount();
        if (c.chosen) {
            show.mixer.SetTrackProgramId("10", kWinds, static_cast<unsigned char>(*c.chosen));
        }
        run.gate.Open();
        ASSERT_TRUE(run.WaitUntilSent(kWindsChangeTick));
        show.Player().Stop();

        // [THEN] the device ends on the program the mixer shows, and never went back to the song's
        // own program after the choice
        const auto heard = show.Settled();
        ASSERT_FALSE(heard.empty()) << "the device did not settle";
        EXPECT_EQ(LastProgram(heard, kWinds), c.expected);
        EXPECT_EQ(show.mixer.GetSongMix("10").tracks.at(kWinds).programId, c.expected);
        if (c.chosen) {
            EXPECT_TRUE(std::none_of(heard.begin() + static_cast<std::ptrdiff_t>(chosenAt), heard.end(),
                                     [](const Message& m) {
                                         return m.status == (0xC0 | kWinds) && m.data1 == kSongProgram;
                                     }))
                << "the song's own program reached the device after the choice";
        }
    }
}

// A song load hands the tracks' programs back to the song: a program chosen before is not forced on
// the song's program changes (the mixer, absent here, sends the song's own choices after a load).
TEST(ChosenProgram, ASongLoadedAfterAChoicePlaysItsOwnProgramChanges)
{
    app_test::PlayerHarness harness;
    app_test::DemoPlayer& player = *harness.player;
    player.LoadSong("10");
    player.SetTrackProgramId(kWinds, kChosenProgram);
    player.LoadSong("10");
    player.SetTempoScale(2.0);
    player.Seek(kWindsChangeTick - 4 * 20);
    const std::size_t before = harness.EventCount();
    const auto windsPrograms = [&] {
        std::vector<int> programs;
        const auto events = harness.device.GetEvents();
        for (std::size_t i = before; i < events.size(); ++i) {
            if (events[i].status == (0xC0 | kWinds)) {
                programs.push_back(events[i].data1);
            }
        }
        return programs;
    };
    player.Play();
    // The held program where playing starts, then the song's change.
    const bool heard = harness.WaitUntil([&] { return windsPrograms().size() >= 2; });
    player.Stop();
    ASSERT_TRUE(heard);
    EXPECT_EQ(windsPrograms(), (std::vector<int>{73, kSongProgram}));
}

}  // namespace
}  // namespace chosen_program_test
