#include "MixedShow.h"
#include "MixerRoadRace.h"

#include "TarnwickMixer.h"

#include <brix_core/GuiDispatcher.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick_mixer_send_order_test {

using namespace std::chrono_literals;
using namespace mixer_test;

namespace {

// Two roads change the same track of song "2": the first is held between its copy and its send while
// the second comes. Whichever of them reaches the player first, the device ends with the change stored
// last, never with the older copy.
TEST(TarnwickMixerSendOrder, AnOlderCopyNeverReachesThePlayerAfterANewerChangeOfTheSameTrack)
{
    const struct {
        const char* what;
        std::function<void(MixedShow&)> setUp;  // with song "2" loaded
        std::function<void(MixedShow&)> held;
        std::function<void(MixedShow&)> newer;
    } cases[] = {
        {"a volume, then a volume", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 33); },
         [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 44); }},
        {"a pan, then a pan", [](MixedShow&) {}, [](MixedShow& s) { s.mixer.SetTrackPan("2", kBassTrack, 5); },
         [](MixedShow& s) { s.mixer.SetTrackPan("2", kBassTrack, 120); }},
        {"a program, then a program", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTrackProgramId("2", kBassTrack, 40); },
         [](MixedShow& s) { s.mixer.SetTrackProgramId("2", kBassTrack, 41); }},
        {"a mute, then an unmute", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTracksAreMuted("2", {kBassTrack}, true); },
         [](MixedShow& s) { s.mixer.SetTracksAreMuted("2", {kBassTrack}, false); }},
        {"a solo, then its release", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTracksAreSoloed("2", {kPianoTrack}, true); },
         [](MixedShow& s) { s.mixer.SetTracksAreSoloed("2", {kPianoTrack}, false); }},
        {"a reset, then a volume", [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 77); },
         [](MixedShow& s) { s.mixer.ResetToDefaultSettings("2"); },
         [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 44); }},
        {"a volume, then a reset", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 44); },
         [](MixedShow& s) { s.mixer.ResetToDefaultSettings("2"); }},
        {"the vocal tracks unmuted as a section, then a volume", [](MixedShow&) {},
         [](MixedShow& s) { s.mixer.SetTracksAreMuted("2", VocalTracks(s.mixer, "2"), false); },
         [](MixedShow& s) { s.mixer.SetTrackVolume("2", kBassTrack, 44); }},
        {"a load's send, then a volume", [](MixedShow&) {}, [](MixedShow& s) { s.Player().LoadSong("1"); },
         [](MixedShow& s) { s.mixer.SetTrackVolume("1", kBassTrack, 44); }},
        {"a load's send, then an unmute",
         [](MixedShow& s) {
             s.Player().LoadSong("1");
             s.mixer.SetTracksAreMuted("1", {kBassTrack}, true);
             s.Player().LoadSong("2");
         },
         [](MixedShow& s) { s.Player().LoadSong("1"); },
         [](MixedShow& s) { s.mixer.SetTracksAreMuted("1", {kBassTrack}, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        MixedShow show;
        show.Player().LoadSong("2");
        c.setUp(show);
        {
            RoadRace race(show.mixer);
            ASSERT_TRUE(race.Hold([&] { c.held(show); }));
            race.Meanwhile([&] { c.newer(show); });
            race.Finish();
            EXPECT_FALSE(race.FirstError());
            EXPECT_FALSE(race.SecondError());
        }
        ExpectTheDeviceEndsWithTheEnginesMix(show);
    }
}

// Song "2" is changed, and the change held between its copy and its send, while song "1" is loaded on
// another thread. The change was stored while song "2" was loaded, so it is made; and the device ends
// with song "1"'s own mix, whatever the change sent: a value, a mute, a solo, the vocal group, a reset.
TEST(TarnwickMixerSendOrder, ALoadThatEndsWhileAChangeIsOnItsWayLeavesTheLoadedSongsMix)
{
    const struct {
        const char* what;
        std::function<void(TarnwickMixer&)> change;
    } cases[] = {
        {"volume", [](TarnwickMixer& m) { m.SetTrackVolume("2", kBassTrack, 33); }},
        // Song "2" has no click track: the click volume is only kept.
        {"the click volume", [](TarnwickMixer& m) { m.SetClickVolume(33); }},
        {"pan", [](TarnwickMixer& m) { m.SetTrackPan("2", kBassTrack, 5); }},
        {"program", [](TarnwickMixer& m) { m.SetTrackProgramId("2", kBassTrack, 40); }},
        {"mute", [](TarnwickMixer& m) { m.SetTracksAreMuted("2", {kBassTrack, kPianoTrack}, true); }},
        {"solo", [](TarnwickMixer& m) { m.SetTracksAreSoloed("2", {kGuitar}, true); }},
        {"vocal tracks as a section", [](TarnwickMixer& m) { m.SetTracksAreMuted("2", VocalTracks(m, "2"), false); }},
        {"reset", [](TarnwickMixer& m) { m.ResetToDefaultSettings("2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        MixedShow show;
        // Song "1" has a mix of its own, unlike song "2"'s and the defaults.
        show.Player().LoadSong("1");
        show.mixer.SetTrackVolume("1", kBassTrack, 55);
        show.mixer.SetTrackPan("1", kBassTrack, 100);
        show.mixer.SetTrackProgramId("1", kBassTrack, 50);
        show.mixer.SetTrackVolume("1", kPianoTrack, 66);
        show.Player().LoadSong("2");
        show.mixer.SetTrackVolume("2", kPianoTrack, 77);
        {
            RoadRace race(show.mixer);
            ASSERT_TRUE(race.Hold([&] { c.change(show.mixer); }));
            race.Meanwhile([&] { show.Player().LoadSong("1"); });
            race.Finish();
            EXPECT_FALSE(race.FirstError()) << "the change was refused";
            EXPECT_FALSE(race.SecondError());
        }
        ASSERT_EQ(show.Player().GetActiveSongNumber().Get(), "1");
        EXPECT_EQ(show.LoadedTrack(kBassTrack).volume, 55);
        ExpectTheDeviceEndsWithTheEnginesMix(show);
    }
}

// A change is stored under the mixer lock, with its song check: a thread that holds the mixer lock
// (here: sending the GUI the programs in force) sees no change made meanwhile, and the change waits
// for it. Only a change that got past the lock can come to its send while the lock is held; the wait
// for that is bounded, so a change slow to come there cannot make the test fail.
TEST(TarnwickMixerSendOrder, AChangeIsStoredOnlyUnderTheMixerLock)
{
    const TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    Report("2", {{kPianoTrack, 5}});

    app_test::PassGate reading;
    std::optional<int> volumeWhileHeld;
    int listener = 0;
    notify::guiDispatcher.AddListener(&listener, [&](const notify::GuiEvent& event) {
        if (event.kind == notify::GuiEventKind::ProgramChange) {
            reading.Pass();  // under the mixer lock
            volumeWhileHeld = show.LoadedTrack(kBassTrack).volume;
        }
    });
    reading.Close();
    std::thread reader([&] { show.mixer.NotifyGuiProgramIds(); });
    ASSERT_TRUE(reading.WaitUntilHeld(20s));
    {
        RoadRace race(show.mixer);
        race.StartHeld([&] { show.mixer.SetTrackVolume("2", kBassTrack, 33); });
        // Not held there while the reader holds the mixer lock: the change has not been stored.
        EXPECT_FALSE(race.WaitUntilHeldFor(1s)) << "a change got past the mixer lock while another thread held it";
        reading.Open();
        reader.join();
        race.Finish();
        EXPECT_FALSE(race.FirstError());
    }
    notify::guiDispatcher.RemoveListenersForTarget(&listener);
    EXPECT_EQ(volumeWhileHeld, 90);
    EXPECT_EQ(show.LoadedTrack(kBassTrack).volume, 33);
}

}  // namespace
}  // namespace tarnwick_mixer_send_order_test
