/*
 * Tests for BrixOscCallbacks, the OSC command handler driven against a strict fake engine. They
 * check that a command acts only when its show and song arguments match, and that engine calls
 * come in the right order. They also check the signals sent to the main window, the errors written
 * to stderr, and how AdvanceEvent moves playback around vamps, caesuras and the end of a song's
 * audio. The fixture sets repeated defaults for the current song and the paused state. A test that
 * clears the mock's expectations must add back whichever defaults its later calls need.
 */
#include "BrixOscCallbacks.h"

#include "ChangeLogFixtures.h"
#include "FakeEngine.h"

#include <brix_core/Editor.h>

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace brix_osc_callbacks_test {
namespace {

using namespace ::testing;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using brix::BrixOscCallbacks;
using osc_test::FakeEngine;

// The handler of the show "My Spring Show" on a strict fake engine whose current song is "3" and
// which is not paused: a call the test does not expect fails it.
class Callbacks : public ::testing::Test {
protected:
    Callbacks()
        : engine_(std::make_shared<StrictMock<FakeEngine>>()),
          callbacks_(engine_, "My Spring Show"),
          queued_(&callbacks_, &BrixOscCallbacks::RequestPlayQueudOscEvents)
    {
        // These defaults answer every query of song and pause state; any other engine call must be
        // expected by the test itself.
        EXPECT_CALL(*engine_, GetCurrentSongNumber()).WillRepeatedly(Return("3"));
        EXPECT_CALL(*engine_, GetIsPaused()).WillRepeatedly(Return(false));
    }

    FakeEngine& Engine() { return *engine_; }

    std::shared_ptr<StrictMock<FakeEngine>> engine_;
    BrixOscCallbacks callbacks_;
    // Counts requests to play the queued OSC events; the tests below show one is made each time
    // playback is started or continued.
    QSignalSpy queued_;
};

TEST_F(Callbacks, ActOnlyForThisShowAndTheCurrentSong)
{
    // One show/song argument pair, and whether all four commands below should act on it.
    struct Case {
        const char* show;
        const char* song;
        bool acts;
    };
    // An empty show or song matches anything. The show must be given as "my_spring_show", so
    // neither the display name nor a differently cased form matches. The song must be the current
    // "3".
    const Case cases[] = {
        {"", "", true},
        {"my_spring_show", "", true},
        {"", "3", true},
        {"my_spring_show", "3", true},
        {"My_Spring_Show", "", false},
        {"My Spring Show", "", false},
        {"other", "", false},
        {"", "4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show) + "/" + c.song);
        // Advance is expected to reach the engine as Continue, so a matching pair costs exactly
        // one call of each.
        EXPECT_CALL(Engine(), Stop()).Times(c.acts ? 1 : 0);
        EXPECT_CALL(Engine(), NextSong()).Times(c.acts ? 1 : 0);
        EXPECT_CALL(Engine(), Continue()).Times(c.acts ? 1 : 0);
        QSignalSpy nextBar(&callbacks_, &BrixOscCallbacks::NextBarRequested);
        callbacks_.Stop(c.show, c.song);
        callbacks_.NextSong(c.show, c.song);
        callbacks_.Advance(c.show, c.song);
        callbacks_.NextBar(c.show, c.song);
        EXPECT_EQ(nextBar.count(), c.acts ? 1 : 0);
        // Clearing also drops the fixture's defaults, so the song number is added back.
        // GetIsPaused is not, so the strict mock fails if any of these four commands asks for it.
        Mock::VerifyAndClearExpectations(&Engine());
        EXPECT_CALL(Engine(), GetCurrentSongNumber()).WillRepeatedly(Return("3"));
    }
}

TEST_F(Callbacks, PlayRestartsTheCurrentSongOrLoadsTheNamedOne)
{
    {
        // With no song named, Play restarts the current one as Stop then Play.
        InSequence order;
        EXPECT_CALL(Engine(), Stop());
        EXPECT_CALL(Engine(), Play());
    }
    callbacks_.Play("", "");
    EXPECT_EQ(queued_.count(), 1);

    {
        InSequence order;
        // The requested song text "7a" is resolved through GetActualSongNumber, and the resolved
        // "7A" is what gets loaded.
        EXPECT_CALL(Engine(), SongExists("7a")).WillOnce(Return(true));
        EXPECT_CALL(Engine(), GetActualSongNumber("7a")).WillOnce(Return("7A"));
        EXPECT_CALL(Engine(), LoadSong("7A"));
        EXPECT_CALL(Engine(), Play());
    }
    callbacks_.Play("my_spring_show", "7a");
    EXPECT_EQ(queued_.count(), 2);

    // Another show: nothing at all.
    callbacks_.Play("other", "7");
    EXPECT_EQ(queued_.count(), 2);
}

TEST_F(Callbacks, PlayOfASongThatIsNotThereOrFailsToLoadIsReported)
{
    EXPECT_CALL(Engine(), SongExists("9")).WillOnce(Return(false));
    CaptureStderr();
    callbacks_.Play("", "9");
    // A missing song is reported before anything is loaded, with the song text as given.
    EXPECT_EQ(GetCapturedStderr(), "OSC was unable to load and play the specified song number: Song 9 does not exist.\n");

    EXPECT_CALL(Engine(), SongExists("8")).WillOnce(Return(true));
    EXPECT_CALL(Engine(), GetActualSongNumber("8")).WillOnce(Return("8"));
    EXPECT_CALL(Engine(), LoadSong("8")).WillOnce(Throw(std::runtime_error("no MIDI file")));
    CaptureStderr();
    callbacks_.Play("", "8");
    // The text of an exception thrown by LoadSong follows the same prefix.
    EXPECT_EQ(GetCapturedStderr(), "OSC was unable to load and play the specified song number: no MIDI file\n");
    // Neither failure asks for the queued OSC events to play.
    EXPECT_EQ(queued_.count(), 0);
}

TEST_F(Callbacks, FadesAreAskedOfTheMainWindowInMillisecondsUpToTenSeconds)
{
    QSignalSpy fade(&callbacks_, &BrixOscCallbacks::FadeRequested);
    QSignalSpy fadeTo(&callbacks_, &BrixOscCallbacks::FadeToRequested);
    // Seconds become milliseconds with a ceiling: 30 s gives 10000, not 30000, while 0.25 s gives
    // 250.
    callbacks_.FadeOut("", "", 30.0f);
    callbacks_.FadeOut("", "", 0.25f);
    callbacks_.FadeTo("", "", 2.0f, 0.5f, false);
    // Song "4" is not current, so this FadeTo emits nothing and only one fadeTo signal is counted.
    callbacks_.FadeTo("", "4", 2.0f, 0.5f, false);
    ASSERT_EQ(fade.count(), 2);
    EXPECT_EQ(fade[0][0].toFloat(), 10000.0f);
    EXPECT_EQ(fade[1][0].toFloat(), 250.0f);
    ASSERT_EQ(fadeTo.count(), 1);
    EXPECT_EQ(fadeTo[0][0].toFloat(), 2000.0f);
    EXPECT_EQ(fadeTo[0][1].toFloat(), 0.5f);
    EXPECT_EQ(fadeTo[0][2].toBool(), false);
}

TEST_F(Callbacks, StepsAndJumpsAreAskedOfTheMainWindow)
{
    QSignalSpy jump(&callbacks_, &BrixOscCallbacks::PlayheadJumpRequested);
    QSignalSpy nextMarker(&callbacks_, &BrixOscCallbacks::NextMarkerRequested);
    QSignalSpy prevMarker(&callbacks_, &BrixOscCallbacks::PrevMarkerRequested);
    QSignalSpy prevBar(&callbacks_, &BrixOscCallbacks::PrevBarRequested);
    QSignalSpy notification(&callbacks_, &BrixOscCallbacks::Notification);
    callbacks_.PlayheadForward("", "", 960);
    // A backward step is sent as a negative jump: 1920 ticks back gives -1920.
    callbacks_.PlayheadBack("", "", 1920);
    callbacks_.NextMarker("", "");
    callbacks_.PrevMarker("", "3");
    callbacks_.PrevBar("", "");
    // CommandReceived takes no show or song and emits the Notification.
    callbacks_.CommandReceived();
    ASSERT_EQ(jump.count(), 2);
    EXPECT_EQ(jump[0][0].toInt(), 960);
    EXPECT_EQ(jump[1][0].toInt(), -1920);
    EXPECT_EQ(nextMarker.count(), 1);
    EXPECT_EQ(prevMarker.count(), 1);
    EXPECT_EQ(prevBar.count(), 1);
    EXPECT_EQ(notification.count(), 1);
}

TEST_F(Callbacks, VolumeIsSetForAnyShowAndSteppedInDecibels)
{
    EXPECT_CALL(Engine(), SetVolume(DoubleNear(0.5, 1e-6)));
    // SetVolume has no show or song arguments and passes the level straight to the engine.
    callbacks_.SetVolume(0.5f);

    EXPECT_CALL(Engine(), GetVolume()).WillOnce(Return(1.0));
    // A step in decibels scales the current volume: 1.0 at -3 dB becomes 10^(-3/20), about 0.708.
    EXPECT_CALL(Engine(), SetVolume(DoubleNear(std::pow(10.0, -3.0 / 20.0), 1e-6)));
    callbacks_.StepVolume("", "", -3.0f);
}

TEST_F(Callbacks, PauseToggleContinuesWhenPausedAndPausesOtherwise)
{
    // Not paused, so the toggle calls Pause(false) and requests no queued events.
    EXPECT_CALL(Engine(), Pause(false));
    callbacks_.PauseToggle("", "");
    EXPECT_EQ(queued_.count(), 0);

    // Now paused, so the toggle continues and requests the queued events once.
    EXPECT_CALL(Engine(), GetIsPaused()).WillRepeatedly(Return(true));
    EXPECT_CALL(Engine(), Continue());
    callbacks_.PauseToggle("", "");
    EXPECT_EQ(queued_.count(), 1);
}

// Song "1" of the fixture show (8 bars of 1920 ticks) with a vamp, a caesura and a marker.
class AdvanceEvent : public Callbacks {
protected:
    // The vamp spans ticks 1920 to 3840, the caesura sits at 5760 and the marker at 960. The audio
    // is said to end at 15360, the eight bars of 1920 ticks.
    AdvanceEvent() : editor_(change_log_fixtures::MakeShow(), CL::ChangeLog())
    {
        editor_.SelectSongLogForEditing("1");
        editor_.AddEvent(CL::Vamp(1920, 3840, "V1", 0));
        editor_.AddEvent(CL::Caesura(5760, "N1", 0));
        editor_.AddEvent(CL::Marker(960, "Verse", "E1"));
        EXPECT_CALL(Engine(), GetChangeLogEditor()).WillRepeatedly(Return(&editor_));
        EXPECT_CALL(Engine(), GetSongAudioEndTick("3")).WillRepeatedly(Return(15360u));
    }
    // Sets the playhead tick that every AdvanceEvent call reads.
    void At(unsigned int tick) { EXPECT_CALL(Engine(), GetTickIndex()).WillRepeatedly(Return(tick)); }

    CL::Editor editor_;
};

TEST_F(AdvanceEvent, InsideAVampContinuesWithoutTheQueue)
{
    // Tick 2500 lies inside the vamp, so playback just continues, with no seek and no queued
    // request.
    At(2500);
    EXPECT_CALL(Engine(), Continue());
    callbacks_.AdvanceEvent("", "", "V1");
    EXPECT_EQ(queued_.count(), 0);
}

TEST_F(AdvanceEvent, OutsideAVampJumpsToItsEndAndContinues)
{
    // Tick 100 lies before the vamp, so playback is paused, moved to the vamp's end at 3840 and
    // continued.
    At(100);
    InSequence order;
    EXPECT_CALL(Engine(), Pause(false));
    EXPECT_CALL(Engine(), Seek(3840u));
    EXPECT_CALL(Engine(), Continue());
    callbacks_.AdvanceEvent("", "", "V1");
    EXPECT_EQ(queued_.count(), 1);
}

TEST_F(AdvanceEvent, AtACaesuraContinuesElseJumpsToIt)
{
    // Being exactly at the caesura's tick counts as at it: continue only, but the queued events
    // are still requested.
    At(5760);
    EXPECT_CALL(Engine(), Continue());
    callbacks_.AdvanceEvent("", "", "N1");
    EXPECT_EQ(queued_.count(), 1);
    // Restores the defaults that AdvanceEvent needs after the clear.
    Mock::VerifyAndClearExpectations(&Engine());
    EXPECT_CALL(Engine(), GetCurrentSongNumber()).WillRepeatedly(Return("3"));
    EXPECT_CALL(Engine(), GetChangeLogEditor()).WillRepeatedly(Return(&editor_));
    EXPECT_CALL(Engine(), GetSongAudioEndTick("3")).WillRepeatedly(Return(15360u));

    At(100);
    InSequence order;
    EXPECT_CALL(Engine(), Pause(false));
    EXPECT_CALL(Engine(), Seek(5760u));
    EXPECT_CALL(Engine(), Continue());
    callbacks_.AdvanceEvent("", "", "N1");
    EXPECT_EQ(queued_.count(), 2);
}

TEST_F(AdvanceEvent, PastTheSongsAudioGoesToTheNextSongAndPlaysOnOnlyIntoAnAttacca)
{
    for (const std::uint8_t attacca : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int{attacca});
        At(100);
        // With the audio ending at 5760, the caesura's tick counts as past the audio, so the song
        // changes instead of seeking.
        EXPECT_CALL(Engine(), GetSongAudioEndTick("3")).WillRepeatedly(Return(5760u));
        EXPECT_CALL(Engine(), GetAttacca("3")).WillOnce(Return(attacca));
        EXPECT_CALL(Engine(), NextSong());
        // Playback goes on into the next song only when the attacca flag is 1, and only then are
        // queued events requested.
        EXPECT_CALL(Engine(), Continue()).Times(attacca);
        const int before = queued_.count();
        callbacks_.AdvanceEvent("", "", "N1");
        EXPECT_EQ(queued_.count() - before, attacca);
        Mock::VerifyAndClearExpectations(&Engine());
        EXPECT_CALL(Engine(), GetCurrentSongNumber()).WillRepeatedly(Return("3"));
        EXPECT_CALL(Engine(), GetChangeLogEditor()).WillRepeatedly(Return(&editor_));
    }
}

TEST_F(AdvanceEvent, OtherKindsUnknownIdsAndOtherSongsDoNothing)
{
    At(100);
    // E1 is a marker, X9 matches no event, and song "4" is not current. The strict mock proves
    // none of them moves playback.
    callbacks_.AdvanceEvent("", "", "E1");
    callbacks_.AdvanceEvent("", "", "X9");
    callbacks_.AdvanceEvent("", "4", "V1");
    EXPECT_EQ(queued_.count(), 0);
}

}  // namespace
}  // namespace brix_osc_callbacks_test
