#include "MixedShow.h"
#include "MixerRoadRace.h"

#include "TarnwickMixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick_mixer_send_lock_test {

using namespace std::chrono_literals;
using namespace mixer_test;

namespace {

// The three threads that meet at the send lock: a mixer change is on its way (held between its copy
// and its send, the send lock held); the queue thread loads the attacca song and waits there to send
// its mix; a Stop takes the player lock and waits for the queue thread to park. The change's send never
// waits for the player lock (the refill its mute needs comes after the send lock), so all three end,
// and the device ends with the attacca song's mix.
TEST(TarnwickMixerSendLock, AChangeOnItsWayAnAttaccaLoadAndAStopAllEnd)
{
    const TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    show.mixer.SetTrackVolume("2", kBassTrack, 77);
    show.Player().LoadSong("1");  // attacca: song "2" follows at once
    show.Player().Seek(11 * 1920);  // the last bar
    show.Player().SetTempoScale(2.0);
    {
        RoadRace race(show.mixer);
        ASSERT_TRUE(race.Hold([&] { show.mixer.SetTracksAreMuted("1", {kPianoTrack}, true); }));
        show.Player().Play();
        ASSERT_TRUE(race.WaitUntilARoadWaits()) << "the attacca song's mix did not come to the send lock";
        race.Start([&] { show.Player().Stop(); });
        // The Stop holds the player lock from before it marks the player stopped until it returns.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (show.Player().GetPlayerState() != PlayerState::Stopped && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_EQ(show.Player().GetPlayerState(), PlayerState::Stopped);
        race.Finish();
        EXPECT_FALSE(race.FirstError());
        EXPECT_FALSE(race.SecondError());
    }
    ASSERT_EQ(show.Player().GetActiveSongNumber().Get(), "2");
    EXPECT_EQ(show.LoadedTrack(kBassTrack).volume, 77);
    ExpectTheDeviceEndsWithTheEnginesMix(show);
}

}  // namespace
}  // namespace tarnwick_mixer_send_lock_test
