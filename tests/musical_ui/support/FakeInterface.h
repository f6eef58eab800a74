/*
 * Declares the fake engine that controller tests hand to their controllers, and a helper that
 * turns it into an engine failing at every call. FakeInterface puts gmock mocks over
 * engine_test::MockInterface and reads its score archive from an in-memory stream that the test
 * fills. MakeEveryCallThrow installs a throwing default through ON_CALL on each member it lists.
 * An EXPECT_CALL that a test adds later with its own action still decides that member's answer.
 * The extern template declarations at the end make each including file use the instantiations
 * compiled in FakeInterface.cpp.
 */
#pragma once

#include "MockInterface.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

// Only declared: GetPlayer hands back a reference, which needs no complete type here.
class Player;

namespace musical_test {

// The fake engine of the program's controller tests: every member of Interface is a gmock mock — the
// show, bar, change-log, MIDI and OSC members of engine_test::MockInterface and, here, the transport,
// fades, positioning, songs and volumes that the base would carry out on a player. So a controller
// never reaches a real player; a test that needs one returns it from GetPlayer. The score archive is
// the bytes a test puts in with SetScoreTar. Use it as NiceMock<FakeInterface> where calls the test does
// not check may come.
class FakeInterface : public engine_test::MockInterface<> {
public:
    // The defaults let a test make one with no arguments, and the main window's factory passes
    // only the folder.
    explicit FakeInterface(const std::string& showDirectory = "/shows/demo",
                           const std::string& changeLogFile = "demo.logdata");
    ~FakeInterface() override;

    // Mocked, so it answers what the test sets with ON_CALL or EXPECT_CALL; without either, gmock
    // returns an empty string, not the folder given to the constructor.
    MOCK_METHOD(std::string, GetShowDirectory, (), (override));
    MOCK_METHOD(void, Play, (), (override));
    MOCK_METHOD(void, Stop, (), (override));
    MOCK_METHOD(void, Continue, (), (override));
    MOCK_METHOD(void, Pause, (bool), (override));
    MOCK_METHOD(void, NextSong, (), (override));
    MOCK_METHOD(void, PrevSong, (), (override));
    MOCK_METHOD(void, FlowControlExit, (), (override));
    MOCK_METHOD(bool, GetIsPlaying, (), (override));
    MOCK_METHOD(bool, GetIsPaused, (), (override));
    MOCK_METHOD(bool, GetIsFaded, (), (override));
    MOCK_METHOD(bool, IsStopped, (), (override));
    // gmock's default action ignores the callback, so code waiting for a fade to end hears nothing
    // unless the test's action calls it.
    MOCK_METHOD(void, Fade, (std::function<void()>, float), (override));
    MOCK_METHOD(void, FadeTo, (std::function<void()>, float, float), (override));
    MOCK_METHOD(void, CancelFade, (), (override));
    MOCK_METHOD(unsigned int, GetTickIndex, (), (override));
    MOCK_METHOD(void, Seek, (unsigned int), (override));
    MOCK_METHOD(void, SeekToNextMeasure, (), (override));
    MOCK_METHOD(void, SeekToPreviousMeasure, (), (override));
    MOCK_METHOD(void, SeekRight, (), (override));
    MOCK_METHOD(void, SeekLeft, (), (override));
    MOCK_METHOD(void, LoadSongAtTime, (const std::string&, unsigned int), (override));
    MOCK_METHOD(std::string, GetCurrentSongNumber, (), (override));
    MOCK_METHOD(void, LoadSong, (const std::string&), (override));
    MOCK_METHOD(unsigned int, GetMinStartTickIndex, (), (override));
    MOCK_METHOD(std::string, GetChangelogFilename, (), (override));
    MOCK_METHOD(void, SetTempoScale, (double), (override));
    MOCK_METHOD(void, SetTransposition, (int), (override));
    MOCK_METHOD(void, UpdateOnce, (), (override));
    MOCK_METHOD(void, SetOutputDeviceUid, (const std::string&), (override));
    MOCK_METHOD(std::string, GetOutputDeviceUid, (), (override));
    MOCK_METHOD(void, SetVolume, (double), (override));
    MOCK_METHOD(void, SetVolume, (double, brix_audio::VolumeType), (override));
    MOCK_METHOD(double, GetVolume, (), (override));
    MOCK_METHOD(double, GetVolume, (brix_audio::VolumeType), (override));
    MOCK_METHOD(void, SetMidiSource, (int), (override));
    // gmock has no default value to return by reference, so any test whose code calls this must
    // give it an action that returns a player.
    MOCK_METHOD(Player&, GetPlayer, (), (override));

    // It is the same stream on each call: a read consumes it, and a later reader finds only what
    // the earlier one left, until SetScoreTar refills it.
    std::istream& GetScoreTar() override { return scoreTar_; }
    void SetScoreTar(const std::string& bytes)
    {
        // Drops any eof or fail flag a reader left on the stream; str() alone keeps them, and the
        // new bytes would then read as nothing.
        scoreTar_.clear();
        // Replaces the contents and rewinds the read position; the length comes from the
        // std::string, so embedded NUL bytes stay.
        scoreTar_.str(bytes);
    }

private:
    // Starts empty, so GetScoreTar before any SetScoreTar yields no bytes.
    std::istringstream scoreTar_;
};

// Makes every member of the fake engine throw std::runtime_error(why): an engine that fails whatever
// the window asks of it. Lists every mocked member of FakeInterface and MockInterface; a member added
// there belongs here too.
inline void MakeEveryCallThrow(testing::NiceMock<FakeInterface>& fake, const std::string& why)
{
    using testing::_;
    // One action serves all the members: Throw works for any return type, void and references
    // included, and each call throws a copy of this exception.
    const auto fail = testing::Throw(std::runtime_error(why));
    // ON_CALL only changes defaults: an EXPECT_CALL added later with its own action wins for that
    // member, while one without an action still falls back to this throw.
    ON_CALL(fake, SeekToBar(_)).WillByDefault(fail);
    ON_CALL(fake, LookupPage(_)).WillByDefault(fail);
    ON_CALL(fake, SongExists(_)).WillByDefault(fail);
    ON_CALL(fake, GetActualSongNumber(_)).WillByDefault(fail);
    ON_CALL(fake, GetSongNamesBySongNumber()).WillByDefault(fail);
    ON_CALL(fake, GetAttacca(_)).WillByDefault(fail);
    ON_CALL(fake, SetAttacca(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetCurrentStartTickIndex()).WillByDefault(fail);
    ON_CALL(fake, GetSongLength(_)).WillByDefault(fail);
    ON_CALL(fake, GetSongStartTickIndex(_)).WillByDefault(fail);
    ON_CALL(fake, GetSongAudioStartTick(_)).WillByDefault(fail);
    ON_CALL(fake, GetSongAudioEndTick(_)).WillByDefault(fail);
    ON_CALL(fake, GetBarsBeats(_)).WillByDefault(fail);
    ON_CALL(fake, GetBarBeatByTick(_)).WillByDefault(fail);
    ON_CALL(fake, GetBarBeatLeftByTick(_)).WillByDefault(fail);
    ON_CALL(fake, GetBarString(_)).WillByDefault(fail);
    // Overloads are told apart by the number of matchers, so each form needs its own line.
    ON_CALL(fake, GetBarString(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetAvailableShiftAfterBarBeat(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetClickValues(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetTimeline()).WillByDefault(fail);
    ON_CALL(fake, GetSongLog()).WillByDefault(fail);
    ON_CALL(fake, SaveChangelog(_, _)).WillByDefault(fail);
    ON_CALL(fake, LoadNewChangeLog()).WillByDefault(fail);
    ON_CALL(fake, SetChangelogFilename(_)).WillByDefault(fail);
    ON_CALL(fake, LoadChangeLogEditor()).WillByDefault(fail);
    ON_CALL(fake, GetUnreadChangeLogNotice()).WillByDefault(fail);
    ON_CALL(fake, GetLogVersion()).WillByDefault(fail);
    ON_CALL(fake, GetTempoScaleWarnings()).WillByDefault(fail);
    ON_CALL(fake, GetModifiedClickEditLog()).WillByDefault(fail);
    ON_CALL(fake, GetInvertedLoopEventCount()).WillByDefault(fail);
    ON_CALL(fake, GetInvertedLoopEventDescription()).WillByDefault(fail);
    ON_CALL(fake, GetChangeLogEditor()).WillByDefault(fail);
    ON_CALL(fake, GetChangeLogPanelEvents()).WillByDefault(fail);
    ON_CALL(fake, GetChangeLogPanelEventsForAllSongs()).WillByDefault(fail);
    ON_CALL(fake, GetMarkersForAllSongs()).WillByDefault(fail);
    ON_CALL(fake, GetMarkers()).WillByDefault(fail);
    ON_CALL(fake, GetOutputPathMap()).WillByDefault(fail);
    ON_CALL(fake, onAddOutputhPath(_)).WillByDefault(fail);
    ON_CALL(fake, onRemoveOutputhPath(_)).WillByDefault(fail);
    ON_CALL(fake, GetMidiSources()).WillByDefault(fail);
    ON_CALL(fake, HasMidiSource()).WillByDefault(fail);
    ON_CALL(fake, GetConnectedSourceIndex()).WillByDefault(fail);
    ON_CALL(fake, GetHasConductBeat()).WillByDefault(fail);
    ON_CALL(fake, GetCommandNames()).WillByDefault(fail);
    ON_CALL(fake, GetLearnedCommands()).WillByDefault(fail);
    ON_CALL(fake, IsMidiCommandLearning(_)).WillByDefault(fail);
    ON_CALL(fake, LearnMidiCommand(_)).WillByDefault(fail);
    ON_CALL(fake, SetMidiCommand(_, _, _, _)).WillByDefault(fail);
    ON_CALL(fake, GetAllowedCommandStatuses()).WillByDefault(fail);
    ON_CALL(fake, SetOscControlDefaultPort(_)).WillByDefault(fail);
    ON_CALL(fake, DoOscProcessing(_)).WillByDefault(fail);
    ON_CALL(fake, GetNetworks()).WillByDefault(fail);
    ON_CALL(fake, GetNetwork(_)).WillByDefault(fail);
    ON_CALL(fake, Shutdown()).WillByDefault(fail);
    // From here on these are the members FakeInterface mocks itself; those above are not declared
    // in FakeInterface and come from its base.
    ON_CALL(fake, GetShowDirectory()).WillByDefault(fail);
    ON_CALL(fake, Play()).WillByDefault(fail);
    ON_CALL(fake, Stop()).WillByDefault(fail);
    ON_CALL(fake, Continue()).WillByDefault(fail);
    ON_CALL(fake, Pause(_)).WillByDefault(fail);
    ON_CALL(fake, NextSong()).WillByDefault(fail);
    ON_CALL(fake, PrevSong()).WillByDefault(fail);
    ON_CALL(fake, FlowControlExit()).WillByDefault(fail);
    ON_CALL(fake, GetIsPlaying()).WillByDefault(fail);
    ON_CALL(fake, GetIsPaused()).WillByDefault(fail);
    ON_CALL(fake, GetIsFaded()).WillByDefault(fail);
    ON_CALL(fake, IsStopped()).WillByDefault(fail);
    ON_CALL(fake, Fade(_, _)).WillByDefault(fail);
    ON_CALL(fake, FadeTo(_, _, _)).WillByDefault(fail);
    ON_CALL(fake, CancelFade()).WillByDefault(fail);
    ON_CALL(fake, GetTickIndex()).WillByDefault(fail);
    ON_CALL(fake, Seek(_)).WillByDefault(fail);
    ON_CALL(fake, SeekToNextMeasure()).WillByDefault(fail);
    ON_CALL(fake, SeekToPreviousMeasure()).WillByDefault(fail);
    ON_CALL(fake, SeekRight()).WillByDefault(fail);
    ON_CALL(fake, SeekLeft()).WillByDefault(fail);
    ON_CALL(fake, LoadSongAtTime(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetCurrentSongNumber()).WillByDefault(fail);
    ON_CALL(fake, LoadSong(_)).WillByDefault(fail);
    ON_CALL(fake, GetMinStartTickIndex()).WillByDefault(fail);
    ON_CALL(fake, GetChangelogFilename()).WillByDefault(fail);
    ON_CALL(fake, SetTempoScale(_)).WillByDefault(fail);
    ON_CALL(fake, SetTransposition(_)).WillByDefault(fail);
    ON_CALL(fake, UpdateOnce()).WillByDefault(fail);
    ON_CALL(fake, SetOutputDeviceUid(_)).WillByDefault(fail);
    ON_CALL(fake, GetOutputDeviceUid()).WillByDefault(fail);
    // Both volume overloads, setter and getter, are covered one arity at a time.
    ON_CALL(fake, SetVolume(_)).WillByDefault(fail);
    ON_CALL(fake, SetVolume(_, _)).WillByDefault(fail);
    ON_CALL(fake, GetVolume()).WillByDefault(fail);
    ON_CALL(fake, GetVolume(_)).WillByDefault(fail);
    ON_CALL(fake, SetMidiSource(_)).WillByDefault(fail);
    // GetPlayer gets an action here too, so a call to it throws instead of stopping on gmock's
    // missing default for a reference.
    ON_CALL(fake, GetPlayer()).WillByDefault(fail);
}

}  // namespace musical_test

// The fake engine's hundred mocked members are compiled once, in FakeInterface.cpp, rather than in
// every test file that makes one: instantiating them was most of what such a file took to compile.
extern template class engine_test::MockInterface<Interface>;
// Each of these needs a matching explicit instantiation in FakeInterface.cpp; an including file
// then instantiates none of these members and leaves them to the linker.
extern template class testing::NiceMock<musical_test::FakeInterface>;
extern template class testing::StrictMock<musical_test::FakeInterface>;
