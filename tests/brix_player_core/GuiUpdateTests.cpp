/*
 * Tests gui::GuiUpdate, which shows the playhead from a source callback that fills in a tick and
 * returns whether it has one. Positions can come in three ways: reports sent to the updater,
 * seeks, and ticks the updater pulls itself through UpdateOnce. Each fixture builds a player on an
 * empty show, a GuiRecorder that catches the GUI events, and an updater whose source can be
 * steered. The tests cover the order of shown positions, a seek held against the output's reports,
 * reset, the one process-wide updater, and a report that races a seek.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace gui_update_tests {
namespace {

using namespace player_test;
using notify::GuiEventKind;

// A GUI updater whose source reports queued ticks first, then a fixed "output" tick.
class QueueFirstGuiUpdate : public gui::GuiUpdate {
public:
    explicit QueueFirstGuiUpdate(Player& player)
        : gui::GuiUpdate(player, [this](unsigned int* tick) {
              // Queued reports come first. Otherwise, while a seek is held, the source gives back
              // the stored tick, so the seek is shown again; when no seek is held it gives
              // outputTick.
              if (PopQueuedTickIndex(tick)) {
                  return true;
              }
              *tick = UseCurrentPosition() ? GetTickIndex() : outputTick;
              return true;
          }) {}
    // The tick the source gives when nothing is queued and no seek is held.
    unsigned int outputTick = 0;
};

// Gathers the values of the Playhead events held by the recorder, in the order they were sent.
std::vector<std::int64_t> Playheads(GuiRecorder& gui) {
    std::vector<std::int64_t> ticks;
    for (const notify::GuiEvent& event : gui.Take(GuiEventKind::Playhead)) {
        ticks.push_back(event.value);
    }
    return ticks;
}

class GuiUpdateTest : public ::testing::Test {
protected:
    brix_midi::ShowData show;
    TestPlayer player{show};
    GuiRecorder gui;
    QueueFirstGuiUpdate update{player};
};

TEST_F(GuiUpdateTest, OutputPositionsAreShownInTheOrderTheyArrive) {
    update.SendGuiUpdateWithTickIndex(480);
    update.SendGuiUpdateWithTickIndex(960);
    EXPECT_EQ(Playheads(gui), (std::vector<std::int64_t>{480, 960}));
    EXPECT_EQ(update.GetTickIndex(), 960u);
}

// Seek(1920) shows 1920, and the pull shows 1920 again instead of 5000, because the seek is held.
// The output's own report of 1940 ends the hold, so the next pull gives outputTick, 5000.
TEST_F(GuiUpdateTest, SeekHoldsTheSeekPositionUntilTheOutputReportsOne) {
    update.outputTick = 5000;  // stale position of the running output
    update.Seek(1920);
    update.UpdateOnce();
    EXPECT_TRUE(update.UseCurrentPosition());
    EXPECT_EQ(Playheads(gui), (std::vector<std::int64_t>{1920, 1920}));

    update.SendGuiUpdateWithTickIndex(1940);
    EXPECT_FALSE(update.UseCurrentPosition());
    update.UpdateOnce();
    EXPECT_EQ(Playheads(gui), (std::vector<std::int64_t>{1940, 5000}));
}

// The seek to 100 is shown before Reset; Reset only lets go of the hold. A report sent without a
// caesura is stored and shown, but it raises no Caesura event.
TEST_F(GuiUpdateTest, ResetDropsQueuedPositionsAndTheSeekRequest) {
    update.Seek(100);
    update.Reset();
    EXPECT_FALSE(update.UseCurrentPosition());
    update.ResetAndSeekToTickIndex(300);
    EXPECT_TRUE(update.UseCurrentPosition());
    update.SendGuiUpdateWithoutCaesura(700);
    EXPECT_EQ(update.GetTickIndex(), 700u);
    EXPECT_EQ(Playheads(gui), (std::vector<std::int64_t>{100, 300, 700}));
    EXPECT_TRUE(gui.Take(GuiEventKind::Caesura).empty());
}

TEST_F(GuiUpdateTest, ProcessUpdaterIsInstalledReplacedAndRemoved) {
    // Clears any updater left installed, so the checks that follow start with none.
    gui::SetGuiUpdate(nullptr);
    EXPECT_FALSE(gui::HasGuiUpdate());
    EXPECT_THROW(gui::GetGuiUpdate(), std::logic_error);
    auto first = std::make_unique<QueueFirstGuiUpdate>(player);
    gui::GuiUpdate* installed = first.get();
    gui::SetGuiUpdate(std::move(first));
    EXPECT_EQ(&gui::GetGuiUpdate(), installed);
    gui::SetGuiUpdate(std::make_unique<QueueFirstGuiUpdate>(player));
    EXPECT_NE(&gui::GetGuiUpdate(), installed);
    gui::SetGuiUpdate(nullptr);
    EXPECT_FALSE(gui::HasGuiUpdate());
}

// The output's position is read (the source has answered) and the operator seeks before it is stored:
// the seek stands, both as the stored tick (where a stop puts the player back) and as the last shown.
TEST_F(GuiUpdateTest, APositionReportUnderWayDoesNotOverwriteASeek) {
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool answer = false;
    // The source tells the test it has been asked, then blocks until it may answer. This keeps the
    // report in flight while the test seeks.
    gui::GuiUpdate slow(player, [&](unsigned int* tick) {
        std::unique_lock lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return answer; });
        *tick = 5000;  // where the output stood before the seek
        return true;
    });
    std::thread reporter([&] { slow.UpdateOnce(); });
    {
        std::unique_lock lock(mutex);
        // Waits until the report has started, with a ten-second bound so the test cannot hang.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
    }
    // The seek lands between the source's answer being asked for and the answer being stored.
    slow.Seek(1920);
    {
        std::lock_guard lock(mutex);
        answer = true;
    }
    changed.notify_all();
    reporter.join();

    // The late answer of 5000 is dropped. The seek's 1920 stays stored, stays held, and is the
    // last tick shown.
    EXPECT_EQ(slow.GetTickIndex(), 1920u);
    EXPECT_TRUE(slow.UseCurrentPosition());
    const auto shown = Playheads(gui);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 1920);
}

TEST_F(GuiUpdateTest, EmptySourceIsRefused) {
    // Building an updater with no source throws at once.
    EXPECT_THROW(gui::GuiUpdate(player, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace gui_update_tests
