// The product's mixer controller over the real engine of the demo show: what it builds from the
// engine's mixer, what the view's changes make the engine store and the MIDI device receive, and what
// "mixersettings" brings back after a restart.
//
// The demo's song "1" has Piano (0), Bass (1) and Drums (9) as instrument tracks and Strings (2) and
// Winds (3) as vocal tracks (muted at first); all on the first port, so track id = channel.

#include "MixerFixture.h"

#include "FakeInterface.h"

#include <AppSettings.h>
#include <MixerControllerTW.h>
#include <TarnwickPlayerFactory.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using brix::qt::MixerControllerTW;
using brix::qt::MixerModel;
using brix::qt::MixerTracksModel;
using mixer_test::Message;
using mixer_test::MixerFixture;
using mixer_test::RecordingEngine;

const QString kInstruments = QStringLiteral("Instruments");
const QString kVocals = QStringLiteral("Vocal Parts");

class MixerController : public MixerFixture {
protected:
    // Volume, pan, program, mute and solo of every track of the engine's loaded song, in track order.
    std::vector<int> EngineMix() const
    {
        std::vector<int> values;
        for (const auto& [id, track] : LoadedMix().tracks)
            values.insert(values.end(), {track.volume, track.pan, track.programId, track.isMuted, track.isSoloed});
        return values;
    }

    // What the mixer shows: each section's flags and each track's values.
    std::vector<QVariant> Shown() const
    {
        std::vector<QVariant> values;
        const MixerModel* model = ViewModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int role : {MixerModel::IsMutedRole, MixerModel::IsSoloRole})
                values.push_back(model->data(model->index(row, 0), role));
            const MixerTracksModel& tracks = *model->Sections().at(row)->tracksModel;
            for (int track = 0; track < tracks.rowCount(); ++track) {
                for (int role : {MixerTracksModel::IsMutedRole, MixerTracksModel::IsSoloRole,
                                 MixerTracksModel::VolumeScaledDbRole, MixerTracksModel::PanRole,
                                 MixerTracksModel::InstrumentRole})
                    values.push_back(tracks.data(tracks.index(track, 0), role));
            }
        }
        return values;
    }

    // A track's name, mute, solo and program, by track id: as the mixer shows them, and as a mix has them.
    using Rows = std::map<int, std::tuple<QString, bool, bool, int>>;
    Rows ShownRows() const
    {
        Rows rows;
        for (const brix::qt::MixerSectionItem* section : ViewModel()->Sections()) {
            const MixerTracksModel& tracks = *section->tracksModel;
            for (int row = 0; row < tracks.rowCount(); ++row) {
                const QModelIndex at = tracks.index(row, 0);
                rows[tracks.data(at, MixerTracksModel::TrackIdRole).toInt()] = {
                    tracks.data(at, MixerTracksModel::NameRole).toString(),
                    tracks.data(at, MixerTracksModel::IsMutedRole).toBool(),
                    tracks.data(at, MixerTracksModel::IsSoloRole).toBool(),
                    tracks.data(at, MixerTracksModel::InstrumentRole).toInt()};
            }
        }
        return rows;
    }
    static Rows RowsOf(const SongMix& mix)
    {
        Rows rows;
        for (const auto& [id, track] : mix.tracks)
            rows[id] = {QString::fromStdString(track.name), track.isMuted, track.isSoloed, track.programId};
        return rows;
    }
};

TEST_F(MixerController, BuildsTheSongsTracksInTwoSectionsFromTheEngine)
{
    // Values at the player and what the view must show of them.
    engine_->SetTrackVolume("1", 0, 0);
    engine_->SetTrackVolume("1", 1, 127);
    engine_->SetTrackPan("1", 0, 64);
    engine_->SetTrackPan("1", 1, 0);
    engine_->SetTrackPan("1", 9, 127);
    engine_->SetTrackProgramId("1", 9, 25);
    Create();

    const MixerModel* model = ViewModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 0), MixerModel::NameRole).toString(), kInstruments);
    EXPECT_EQ(model->data(model->index(0, 0), MixerModel::TooltipRole).toString(), "");
    EXPECT_EQ(model->data(model->index(1, 0), MixerModel::NameRole).toString(), kVocals);
    EXPECT_EQ(model->data(model->index(1, 0), MixerModel::TooltipRole).toString(),
              "Virtual instrument representation of vocal parts");
    // Both vocal tracks start muted, so their section is muted; no section is soloed.
    EXPECT_FALSE(model->data(model->index(0, 0), MixerModel::IsMutedRole).toBool());
    EXPECT_TRUE(model->data(model->index(1, 0), MixerModel::IsMutedRole).toBool());
    EXPECT_FALSE(model->data(model->index(1, 0), MixerModel::IsSoloRole).toBool());

    const struct {
        QString section;
        int trackId;
        const char* name;
        double volume;
        double pan;
        bool allowInstrumentChanges;
        int listRows;  // 128 programs or 11 drum sets
        const char* instrumentName;
    } rows[] = {
        {kInstruments, 0, "Piano", 0.0, 0.0079, false, 128, "Acoustic Grand Piano"},
        {kInstruments, 1, "Bass", 1.0, -1.0, false, 128, nullptr},
        {kInstruments, 9, "Drums", -1, 1.0, false, 11, "808/909 Drums"},
        {kVocals, 2, "Strings", -1, -2, true, 128, nullptr},
        {kVocals, 3, "Winds", -1, -2, true, 128, nullptr},
    };
    for (const auto& r : rows) {
        const MixerTracksModel* tracks = Tracks(r.section);
        ASSERT_NE(tracks, nullptr);
        const int row = Row(r.section, r.trackId);
        const QModelIndex at = tracks->index(row, 0);
        EXPECT_EQ(tracks->data(at, MixerTracksModel::NameRole).toString(), r.name);
        if (r.volume >= 0) {
            EXPECT_NEAR(tracks->data(at, MixerTracksModel::VolumeScaledDbRole).toDouble(), r.volume, 1e-6) << r.name;
        }
        if (r.pan >= -1) {
            EXPECT_NEAR(tracks->data(at, MixerTracksModel::PanRole).toDouble(), r.pan, 1e-3) << r.name;
        }
        EXPECT_EQ(tracks->data(at, MixerTracksModel::AllowInstrumentChangesRole).toBool(), r.allowInstrumentChanges)
            << r.name;
        const auto* list = qobject_cast<QAbstractItemModel*>(
            tracks->data(at, MixerTracksModel::InstrumentModelRole).value<QObject*>());
        ASSERT_NE(list, nullptr) << r.name;
        EXPECT_EQ(list->rowCount(), r.listRows) << r.name;
        if (r.instrumentName != nullptr) {
            EXPECT_EQ(tracks->instrumentDisplayName(row), r.instrumentName) << r.name;
        }
        EXPECT_EQ(tracks->data(at, MixerTracksModel::IsMutedRole).toBool(), LoadedTrack(r.trackId).isMuted);
    }
    EXPECT_EQ(Tracks(kInstruments)->rowCount(), 3);
    EXPECT_EQ(Tracks(kVocals)->rowCount(), 2);
}

// What the view writes becomes MIDI values at the player, held to 0-127.
TEST_F(MixerController, TheViewsValuesReachThePlayerAsMidiValues)
{
    Create();
    Mute(2, false);  // a muted track's program would only be stored
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int volume = 7;
    const int pan = 10;
    const struct {
        const char* what;
        QString section;
        int trackId;
        int role;
        double value;
        std::uint8_t TrackMix::*read;  // the engine's value
        int expected;
        int controller;  // the controller that carries it; 0: a program change
        double shown;    // what the mixer shows then
    } cases[] = {
        {"fader at 0 dB", kInstruments, 0, MixerTracksModel::VolumeScaledDbRole, 1.0, &TrackMix::volume,
         127, volume, 1.0},
        {"fader at -15 dB", kInstruments, 0, MixerTracksModel::VolumeScaledDbRole, std::exp(-15.0 / 25.0),
         &TrackMix::volume, 53, volume, std::exp(-15.0 / 25.0)},
        {"fader at the bottom", kInstruments, 0, MixerTracksModel::VolumeScaledDbRole, 0.0,
         &TrackMix::volume, 0, volume, 0.0},
        {"fader above the top", kInstruments, 0, MixerTracksModel::VolumeScaledDbRole, 3.0,
         &TrackMix::volume, 127, volume, 1.0},
        {"pan left", kInstruments, 1, MixerTracksModel::PanRole, -1.0, &TrackMix::pan, 0, pan, -1.0},
        {"pan centre", kInstruments, 1, MixerTracksModel::PanRole, 0.0, &TrackMix::pan, 63, pan, 0.0},
        {"pan right", kInstruments, 1, MixerTracksModel::PanRole, 1.0, &TrackMix::pan, 127, pan, 1.0},
        {"pan past the right", kInstruments, 1, MixerTracksModel::PanRole, 2.5, &TrackMix::pan, 127, pan,
         1.0},
        {"pan past the left", kInstruments, 1, MixerTracksModel::PanRole, -4.0, &TrackMix::pan, 0, pan,
         -1.0},
        {"pan not a number", kInstruments, 1, MixerTracksModel::PanRole, nan, &TrackMix::pan, 0, pan,
         -1.0},
        {"program", kVocals, 2, MixerTracksModel::InstrumentRole, 40, &TrackMix::programId, 40, 0, 40},
        {"program past the last", kVocals, 2, MixerTracksModel::InstrumentRole, 300,
         &TrackMix::programId, 127, 0, 127},
    };
    for (const auto& c : cases) {
        MixerTracksModel* tracks = Tracks(c.section);
        ASSERT_NE(tracks, nullptr);
        const std::size_t before = DeviceCount();
        switch (c.role) {
        case MixerTracksModel::VolumeScaledDbRole: Volume(c.trackId, c.value); break;
        case MixerTracksModel::PanRole: Pan(c.trackId, c.value); break;
        default: Program(c.trackId, static_cast<int>(c.value)); break;
        }
        EXPECT_NEAR(tracks->data(tracks->index(Row(c.section, c.trackId), 0), c.role).toDouble(), c.shown, 1e-6)
            << c.what;
        EXPECT_EQ(LoadedTrack(static_cast<std::uint16_t>(c.trackId)).*c.read, c.expected) << c.what;
        const Message sent = c.controller == 0 ? Message{0xC0 | c.trackId, c.expected, 0}
                                               : Message{0xB0 | c.trackId, c.controller, c.expected};
        EXPECT_TRUE(Receives(before, sent)) << c.what;
    }

    // Fader values the fader cannot give: far above its top (which would wrap around a byte), negative
    // and not a number.
    const struct {
        double value;
        int expected;
    } values[] = {{100.0, 127}, {-1.0, 0}, {nan, 0}, {0.0, 0}, {1.0, 127}};
    for (const auto& v : values) {
        Volume(0, v.value);
        EXPECT_EQ(LoadedTrack(0).volume, v.expected) << v.value;
    }
}

// The engine's report of the program a track plays is shown; it sends nothing back. The operator's
// choice of the program the track already plays sends nothing either (it would become the user's own).
TEST_F(MixerController, AProgramTheEngineReportsIsShownAndAChoiceIsSentOnlyWhenItDiffers)
{
    Create();
    MixerTracksModel* vocals = Tracks(kVocals);
    ASSERT_NE(vocals, nullptr);
    const int row = Row(kVocals, 2);
    const int own = LoadedTrack(2).programId;
    Mute(2, false);  // a muted track's program would only be stored

    const std::size_t before = DeviceCount();
    controller_->SetTrackProgram(2, (own + 1) % 128, QStringLiteral("ignored"));
    EXPECT_EQ(vocals->data(vocals->index(row, 0), MixerTracksModel::InstrumentRole).toInt(), (own + 1) % 128);
    controller_->SetTrackProgram(77, 5, QString());  // not a track of the song: nothing
    Program(2, (own + 1) % 128);                      // what the mixer shows: nothing to send
    // A pan change of a sounding track afterwards marks the end of what could have been sent.
    Pan(0, 1.0);
    ASSERT_TRUE(Receives(before, {0xB0, 10, 127}));
    for (const Message& m : MessagesSince(before)) {
        EXPECT_NE(m.status, 0xC2) << "program " << m.data1;
    }
    EXPECT_EQ(LoadedTrack(2).programId, own);

    Program(2, (own + 2) % 128);
    EXPECT_EQ(LoadedTrack(2).programId, (own + 2) % 128);
    EXPECT_TRUE(Receives(before, {0xC2, (own + 2) % 128, 0}));
}

TEST_F(MixerController, ASoloSilencesEveryOtherTrackUntilTheLastSoloEnds)
{
    Create();
    MixerTracksModel* instruments = Tracks(kInstruments);
    MixerTracksModel* vocals = Tracks(kVocals);
    ASSERT_NE(instruments, nullptr);
    ASSERT_NE(vocals, nullptr);
    Mute(2, false);  // the strings sound
    QSignalSpy sectionChanged(ViewModel(), &QAbstractItemModel::dataChanged);

    Solo(0, true);
    // Only the soloed piano sounds; every other track of both sections is muted by the solo.
    std::map<int, int> notes = PlayUntilHeard({0});
    for (int channel : {1, 9, 2}) {
        EXPECT_EQ(notes[channel], 0) << channel;
    }
    // The tracks' own mute flags stay as they were.
    EXPECT_FALSE(LoadedTrack(1).isMuted);
    EXPECT_FALSE(LoadedTrack(2).isMuted);
    EXPECT_TRUE(LoadedTrack(3).isMuted);
    EXPECT_FALSE(ViewModel()->data(ViewModel()->index(0, 0), MixerModel::IsSoloRole).toBool());
    EXPECT_FALSE(sectionChanged.isEmpty());

    // A second solo in the other section: both sound.
    Solo(2, true);
    notes = PlayUntilHeard({0, 2});
    EXPECT_EQ(notes[1], 0);

    // The last solo ends: every track that is not muted sounds again, the muted one does not.
    Solo(0, false);
    Solo(2, false);
    notes = PlayUntilHeard({0, 1, 9, 2});
    EXPECT_EQ(notes[3], 0);
}

TEST_F(MixerController, SoloingEveryTrackOfASectionSolosTheSection)
{
    Create();
    MixerTracksModel* vocals = Tracks(kVocals);
    ASSERT_NE(vocals, nullptr);
    Solo(2, true);
    EXPECT_FALSE(ViewModel()->data(ViewModel()->index(1, 0), MixerModel::IsSoloRole).toBool());
    Solo(3, true);
    EXPECT_TRUE(ViewModel()->data(ViewModel()->index(1, 0), MixerModel::IsSoloRole).toBool());
    Mute(2, false);
    Mute(3, false);
    EXPECT_FALSE(ViewModel()->data(ViewModel()->index(1, 0), MixerModel::IsMutedRole).toBool());
}

TEST_F(MixerController, AGroupSoloSolosEachTrackOfTheSection)
{
    Create();
    MixerModel* model = ViewModel();
    Mute(2, false);  // the strings sound
    SectionSolo(1, true);

    for (int track : {2, 3}) {
        EXPECT_TRUE(LoadedTrack(track).isSoloed) << track;
    }
    for (int track : {0, 1, 9}) {
        EXPECT_FALSE(LoadedTrack(track).isSoloed) << track;
    }
    const std::map<int, int> notes = PlayUntilHeard({2});
    for (int channel : {0, 1, 9}) {
        EXPECT_EQ(notes.count(channel), 0U) << channel;
    }
    for (int row : {0, 1}) {
        EXPECT_TRUE(Tracks(kVocals)->data(Tracks(kVocals)->index(row, 0), MixerTracksModel::IsSoloRole).toBool());
    }
    EXPECT_TRUE(model->data(model->index(1, 0), MixerModel::IsSoloRole).toBool());
}

TEST_F(MixerController, AGroupMuteChangesOnlyTheTracksThatDiffer)
{
    Create();
    MixerModel* model = ViewModel();
    MixerTracksModel* instruments = Tracks(kInstruments);
    ASSERT_NE(instruments, nullptr);
    Mute(2, false);  // the strings sound
    const int bass = Row(kInstruments, 1);
    Mute(1, true);
    EXPECT_FALSE(model->data(model->index(0, 0), MixerModel::IsMutedRole).toBool());

    QSignalSpy rowsChanged(instruments, &QAbstractItemModel::dataChanged);
    SectionMute(0, true);
    ASSERT_EQ(rowsChanged.size(), 2);
    for (const QList<QVariant>& change : rowsChanged) {
        EXPECT_NE(change.at(0).toModelIndex().row(), bass);
        EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{MixerTracksModel::IsMutedRole});
    }
    for (int track : {0, 1, 9}) {
        EXPECT_TRUE(LoadedTrack(track).isMuted) << track;
    }
    EXPECT_TRUE(model->data(model->index(0, 0), MixerModel::IsMutedRole).toBool());
    std::map<int, int> notes = PlayUntilHeard({2});
    for (int channel : {0, 1, 9}) {
        EXPECT_EQ(notes[channel], 0) << channel;
    }

    SectionMute(0, false);
    EXPECT_FALSE(model->data(model->index(0, 0), MixerModel::IsMutedRole).toBool());
    PlayUntilHeard({0, 1, 9, 2});
}

TEST_F(MixerController, AGroupRequestForASectionThatDoesNotExistIsAnError)
{
    Create();
    QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
    const std::size_t before = DeviceCount();
    SectionMute(2, true);
    SectionSolo(-1, true);
    ASSERT_EQ(errors.size(), 2);
    for (const QList<QVariant>& error : errors) {
        EXPECT_EQ(error.at(0).value<std::string>(),
                  "A section mute request was issued for a section that does not exist.");
        EXPECT_EQ(error.at(1).value<std::string>(), "Error Muting Section");
    }
    for (int track : {0, 1, 9}) {
        EXPECT_FALSE(LoadedTrack(track).isMuted || LoadedTrack(track).isSoloed) << track;
    }
    EXPECT_EQ(DeviceCount(), before);
}

// The engine may load another song (an attacca, a song step) before the main window has made that
// song's mixer. Until then every change the operator makes in the old song's mixer is refused naming
// both songs, in the mixer and in the error log, with no dialog to dismiss: it reaches neither the new
// song's mix (even on a track both songs have) nor the device, and it never fails on a track the new
// song lacks.
TEST_F(MixerController, AChangeAfterTheEngineLoadedAnotherSongIsRefused)
{
    Create();
    MixerModel* model = ViewModel();
    LoadSong("2");
    ASSERT_EQ(LoadedMix().tracks.count(0), 1U);  // the piano: in both songs
    ASSERT_EQ(LoadedMix().tracks.count(3), 0U);  // the winds: not in song "2"
    const std::vector<int> before = EngineMix();
    const std::size_t sent = DeviceCount();

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"program of a track song 2 lacks", [&] { Program(3, 40); }},
        {"volume of a track song 2 lacks", [&] { Volume(3, 1.0); }},
        {"program", [&] { Program(0, 40); }},
        {"volume", [&] { Volume(0, std::exp(-15.0 / 25.0)); }},
        {"pan", [&] { Pan(0, -1.0); }},
        {"mute", [&] { Mute(0, true); }},
        {"solo", [&] { Solo(0, true); }},
        {"group mute", [&] { SectionMute(0, true); }},
        {"group solo", [&] { SectionSolo(0, true); }},
        {"reset", [&] { Reset(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
        view_->setProperty("notice", QString());
        c.change();
        ExpectRefused("The mixer change was not made: song 2 was loaded while the mixer showed song 1.", errors);
    }
    EXPECT_EQ(EngineMix(), before);
    EXPECT_EQ(DeviceCount(), sent);
    EXPECT_EQ(ViewModel(), model);
}

// A press before the window had drawn any rows of the mixer (the reset, or a press on the rows, asks
// for no song) is told in the mixer and changes nothing.
TEST_F(MixerController, APressBeforeAnyRowsWereDrawnIsToldAndChangesNothing)
{
    Create();
    const std::vector<int> before = EngineMix();
    for (const char* signal : {"resetMixerClicked", "pressOnRowsNotDrawn"}) {
        SCOPED_TRACE(signal);
        QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
        view_->setProperty("notice", QString());
        ASSERT_TRUE(QMetaObject::invokeMethod(view_, signal, Q_ARG(QString, QString())));
        ExpectRefused("The mixer change was not made: the mixer had not yet drawn the tracks of song 1.", errors);
    }
    EXPECT_EQ(EngineMix(), before);
}

// A song the engine loads between the view's ask and the engine's change (an attacca at that moment)
// never takes the change: the engine checks the song under the lock a song load takes. The change is
// refused, neither song's mix changes, and the mixer still shows song "1" as the engine has it.
TEST_F(MixerController, ASongLoadedBetweenTheAskAndTheEnginesChangeRefusesIt)
{
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"volume", [&] { Volume(0, std::exp(-15.0 / 25.0)); }},
        {"pan", [&] { Pan(0, -1.0); }},
        {"mute", [&] { Mute(0, true); }},
        {"solo", [&] { Solo(1, true); }},
        {"program", [&] { Program(2, 40); }},
        {"group mute", [&] { SectionMute(0, true); }},
        {"reset", [&] { Reset(); }},
    };
    LoadSong("2");
    const std::vector<int> song2 = EngineMix();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        LoadSong("1");
        engine_->SetTrackVolume("1", 1, 80);  // something for the reset to undo
        const std::vector<int> song1 = EngineMix();
        Create();
        const std::vector<QVariant> shownBefore = Shown();
        QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
        engine_->beforeMixerChange = [this] { LoadSong("2"); };
        c.change();
        ASSERT_FALSE(engine_->beforeMixerChange) << "the change never reached the engine";
        ExpectRefused("The mixer change was not made: song 2 was loaded while the mixer showed song 1.", errors);
        EXPECT_EQ(EngineMix(), song2);
        EXPECT_EQ(Shown(), shownBefore);
        LoadSong("1");
        EXPECT_EQ(EngineMix(), song1);
    }
}

// A song loaded while the mixer reads its song's mix from the engine, as it builds its rows or as it
// shows the engine's values after a Reset: the engine refuses the read, and the mixer tells it in its
// notice and the error log, with no dialog, showing no value of the loaded song (no rows when built;
// after the Reset, what it showed before). The mixer the main window makes on the engine's report of
// that load shows the loaded song's own mix.
TEST_F(MixerController, ASongLoadedWhileTheMixerReadsTheMixIsToldAndTheLoadedSongsMixerFollows)
{
    const std::string refused = "The mixer could not read the mix of song 1: song 2 was loaded meanwhile.";
    LoadSong("2");
    const SongMix song2 = LoadedMix();
    for (const bool atReset : {false, true}) {
        SCOPED_TRACE(atReset ? "reset" : "build");
        LoadSong("1");
        engine_->SetTrackVolume("1", 1, 80);  // something for the reset to undo
        std::vector<QVariant> shownBefore;
        if (atReset) {
            Create();
            shownBefore = Shown();
        }
        view_->setProperty("notice", QString());
        engine_->whileMixerReads = [this] { LoadSong("2"); };
        std::unique_ptr<QSignalSpy> errors;
        if (atReset) {
            errors = std::make_unique<QSignalSpy>(controller_.get(), &MixerControllerTW::error);
            Reset();
        } else {
            ASSERT_NO_THROW(Create());
            errors = std::make_unique<QSignalSpy>(controller_.get(), &MixerControllerTW::error);
        }
        ASSERT_FALSE(engine_->whileMixerReads) << "the mixer never read the engine's mix";

        ExpectRefused(refused, *errors);
        EXPECT_EQ(ViewModel()->Song(), "1");
        if (atReset)
            EXPECT_EQ(Shown(), shownBefore);
        else
            EXPECT_EQ(ViewModel()->rowCount(), 0);

        Create();
        EXPECT_EQ(ViewModel()->Song(), "2");
        EXPECT_EQ(ShownRows(), RowsOf(song2));
        // The reset itself was made before the load.
        LoadSong("1");
        EXPECT_EQ(LoadedTrack(1).volume, atReset ? 90 : 80);
    }
}

// A change the engine fails to make is shown as "Mixer Error" (the detail goes to the error log) and
// changes nothing: not the engine's mix, not what the mixer shows, and no tempo scale or transposition
// reaches the player.
TEST_F(MixerController, AChangeTheEngineFailsIsShownAsAMixerErrorAndChangesNothing)
{
    Create();
    const MixerModel* model = ViewModel();
    ASSERT_NE(model, nullptr);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"mute", [&] { Mute(0, true); }},
        {"solo", [&] { Solo(1, true); }},
        {"volume", [&] { Volume(0, std::exp(-15.0 / 25.0)); }},
        {"pan", [&] { Pan(9, -1.0); }},
        {"program", [&] { Program(2, 40); }},
        {"section mute", [&] { SectionMute(0, true); }},
        {"section solo", [&] { SectionSolo(1, true); }},
        {"reset", [&] { Reset(); }},
        {"tempo scale", [this] { ASSERT_TRUE(QMetaObject::invokeMethod(view_, "tempoScaleSet", Q_ARG(double, -25.0))); }},
        {"transposition", [this] { ASSERT_TRUE(QMetaObject::invokeMethod(view_, "transposeSet", Q_ARG(double, 3.0))); }},
    };
    const std::vector<QVariant> shownBefore = Shown();
    const std::vector<int> mixBefore = EngineMix();
    const std::size_t sent = DeviceCount();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
        engine_->failing = true;
        EXPECT_NO_THROW(c.change());
        engine_->failing = false;
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Mixer Error");
        EXPECT_NE(errors.at(0).at(0).value<std::string>().find("the engine failed"), std::string::npos);
        EXPECT_EQ(ViewModel(), model);
        EXPECT_EQ(Shown(), shownBefore);
        EXPECT_EQ(EngineMix(), mixBefore);
    }
    EXPECT_TRUE(engine_->calls.empty());
    EXPECT_EQ(DeviceCount(), sent);
}

// A program the engine reports while the old song's mixer is still shown is not about that song: it
// changes nothing, sends nothing and shows no error (the operator did nothing), whether or not the
// song now loaded has the track.
TEST_F(MixerController, AProgramReportAfterTheEngineLoadedAnotherSongChangesNothing)
{
    Create();
    MixerTracksModel* instruments = Tracks(kInstruments);
    ASSERT_NE(instruments, nullptr);
    const int piano = Row(kInstruments, 0);
    const int shown = instruments->data(instruments->index(piano, 0), MixerTracksModel::InstrumentRole).toInt();
    QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
    LoadSong("2");
    const int pianoOfSong2 = LoadedTrack(0).programId;
    const std::size_t before = DeviceCount();
    controller_->SetTrackProgram(3, 5, QString());  // Winds: not in song "2"
    controller_->SetTrackProgram(0, (pianoOfSong2 + 1) % 128, QString());  // the piano: in both songs
    EXPECT_EQ(errors.size(), 0) << errors.at(0).at(0).value<std::string>();
    EXPECT_EQ(instruments->data(instruments->index(piano, 0), MixerTracksModel::InstrumentRole).toInt(), shown);
    EXPECT_EQ(LoadedTrack(0).programId, pianoOfSong2);
    EXPECT_EQ(DeviceCount(), before);
}

// A reset shows the defaults in the rows the view already drew: the same tracks in the same places, so
// the rows stay drawn and take the next press at once.
TEST_F(MixerController, ResetRestoresTheSongsDefaultsAndShowsThemInTheSameRows)
{
    Create();
    const int defaultVolume = LoadedTrack(0).volume;
    Volume(0, std::exp(-15.0 / 25.0));
    Mute(1, true);
    ASSERT_EQ(LoadedTrack(0).volume, 53);
    const MixerModel* before = ViewModel();

    Reset();
    EXPECT_EQ(LoadedTrack(0).volume, defaultVolume);
    EXPECT_FALSE(LoadedTrack(1).isMuted);
    EXPECT_EQ(ViewModel(), before);
    const MixerTracksModel* instruments = Tracks(kInstruments);
    EXPECT_NEAR(instruments->data(instruments->index(Row(kInstruments, 0), 0), MixerTracksModel::VolumeScaledDbRole)
                    .toDouble(),
                std::exp(std::log(defaultVolume / 127.0) / 0.0575 / 25.0), 1e-6);
    EXPECT_FALSE(instruments->data(instruments->index(Row(kInstruments, 1), 0), MixerTracksModel::IsMutedRole).toBool());

    Pan(0, -1.0);
    EXPECT_EQ(LoadedTrack(0).pan, 0);
}

TEST_F(MixerController, TempoScaleAndTranspositionGoToTheEngine)
{
    Create();
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "tempoScaleSet", Q_ARG(double, -25.0)));
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "transposeSet", Q_ARG(double, 3.7)));
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "transposeSet", Q_ARG(double, -2.0)));
    EXPECT_EQ(engine_->calls, (std::vector<std::string>{"tempo scale " + std::to_string(0.75), "update",
                                                        "transposition 3", "update", "transposition -2", "update"}));
}

// The click volume, from the settings file and from the view; the click is the "Click" track of song 10.
class MixerClickVolume : public MixerFixture {
protected:
    void SetUp() override
    {
        MixerFixture::SetUp();
        LoadSong("10");
        const auto tracks = LoadedMix().tracks;
        const auto click =
            std::find_if(tracks.begin(), tracks.end(), [](const auto& t) { return t.second.name == "Click"; });
        ASSERT_NE(click, tracks.end());
        click_ = click->first;
    }

    std::shared_ptr<brix::AppSettings> Settings() const
    {
        return std::make_shared<brix::AppSettings>(brix::OpenGeneralSettings(folder_.path()));
    }

    QTemporaryDir folder_;
    std::uint16_t click_ = 0;
};

TEST_F(MixerClickVolume, TheStoredClickVolumeIsSentHeldToTheMidiRange)
{
    const struct {
        double stored;
        int level;
        double slider;
    } cases[] = {
        {1.0, 127, 1.0},
        {std::pow(10.0, -15.0 / 20.0), 53, std::exp(-15.0 / 25.0)},
        {5.0, 127, 1.0},  // above 0 dB: would wrap around a byte
        {0.0, 0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0.0},
    };
    for (const auto& c : cases) {
        auto settings = Settings();
        settings->SetClickVolumeLinear(c.stored);
        view_->setProperty("clickVolumeControlValueScaledDb", 0.75);
        Create(settings);
        EXPECT_EQ(LoadedTrack(click_).volume, c.level) << c.stored;
        EXPECT_NEAR(view_->property("clickVolumeControlValueScaledDb").toDouble(),
                    std::max(c.slider, std::exp(-15.0 / 25.0)), 1e-6)  // the slider's own range
            << c.stored;
    }
}

TEST_F(MixerClickVolume, WithoutSettingsTheClickIsSilentAndTheSliderLeftAlone)
{
    view_->setProperty("clickVolumeControlValueScaledDb", 0.75);
    Create();
    EXPECT_EQ(LoadedTrack(click_).volume, 0);
    EXPECT_NEAR(view_->property("clickVolumeControlValueScaledDb").toDouble(), 0.75, 1e-6);
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "clickVolumeSet", Q_ARG(double, 0.0)));
    EXPECT_EQ(LoadedTrack(click_).volume, 127);
}

TEST_F(MixerClickVolume, AClickVolumeFromTheViewIsSentAndSavedAtOnce)
{
    Create(Settings());
    const struct {
        double decibels;
        int level;
        double linear;
    } cases[] = {{0.0, 127, 1.0}, {-15.0, 53, std::pow(10.0, -0.75)}, {-80.0, 1, 1e-4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(QMetaObject::invokeMethod(view_, "clickVolumeSet", Q_ARG(double, c.decibels)));
        EXPECT_EQ(LoadedTrack(click_).volume, c.level) << c.decibels;
        auto reread = Settings();
        reread->Load();
        EXPECT_NEAR(reread->GetClickVolumeLinear(), c.linear, 1e-9) << c.decibels;
    }
}

TEST_F(MixerController, TheMixSurvivesARestartOfTheEngine)
{
    Create();
    MixerTracksModel* instruments = Tracks(kInstruments);
    MixerTracksModel* vocals = Tracks(kVocals);
    ASSERT_NE(instruments, nullptr);
    ASSERT_NE(vocals, nullptr);
    Volume(0, std::exp(-15.0 / 25.0));
    Pan(0, -1.0);
    Mute(1, true);
    Solo(9, true);
    Program(2, 40);
    Mute(3, false);

    controller_.reset();
    StopEngine();
    ASSERT_TRUE(std::filesystem::exists(show_.Folder() / "mixersettings"));
    StartEngine();
    Create();

    instruments = Tracks(kInstruments);
    vocals = Tracks(kVocals);
    ASSERT_NE(instruments, nullptr);
    ASSERT_NE(vocals, nullptr);
    const auto value = [](MixerTracksModel* tracks, int row, int role) { return tracks->data(tracks->index(row, 0), role); };
    EXPECT_EQ(LoadedTrack(0).volume, 53);
    EXPECT_NEAR(value(instruments, Row(kInstruments, 0), MixerTracksModel::VolumeScaledDbRole).toDouble(),
                std::exp(-15.0 / 25.0), 0.01);
    EXPECT_NEAR(value(instruments, Row(kInstruments, 0), MixerTracksModel::PanRole).toDouble(), -1.0, 1e-6);
    EXPECT_TRUE(value(instruments, Row(kInstruments, 1), MixerTracksModel::IsMutedRole).toBool());
    EXPECT_TRUE(value(instruments, Row(kInstruments, 9), MixerTracksModel::IsSoloRole).toBool());
    EXPECT_EQ(value(vocals, Row(kVocals, 2), MixerTracksModel::InstrumentRole).toInt(), 40);
    EXPECT_FALSE(value(vocals, Row(kVocals, 3), MixerTracksModel::IsMutedRole).toBool());
    EXPECT_TRUE(value(vocals, Row(kVocals, 2), MixerTracksModel::IsMutedRole).toBool());
}

// The main window makes a new controller on every song load: the new one's model is on the view before
// the old controller goes, and the old model lives until then.
TEST_F(MixerController, ANewControllerPerSongShowsThatSongsMixAndReplacesTheOldOnesModel)
{
    auto first = MakeController();
    Volume(0, std::exp(-15.0 / 25.0));
    QPointer<MixerModel> firstModel = first->GetMixerModel();

    LoadSong("2");
    auto second = MakeController();
    EXPECT_EQ(ViewModel(), second->GetMixerModel());
    EXPECT_FALSE(firstModel.isNull());
    first.reset();
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(firstModel.isNull());
    ASSERT_EQ(ViewModel(), second->GetMixerModel());
    // Song "2": the guitar (port 1, channel 4) among the instruments, two voices among the vocal parts.
    EXPECT_GE(Tracks(kInstruments)->RowOfTrack(0x14), 0);
    EXPECT_EQ(Tracks(kVocals)->rowCount(), 3);
    // The view still reaches the engine through the new controller alone.
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "transposeSet", Q_ARG(double, 1.0)));
    EXPECT_EQ(engine_->calls, (std::vector<std::string>{"transposition 1", "update"}));

    LoadSong("1");
    auto third = MakeController();
    second.reset();
    musical_test::RunDeferredDeletes();
    const MixerTracksModel* instruments = Tracks(kInstruments);
    ASSERT_NE(instruments, nullptr);
    EXPECT_NEAR(instruments->data(instruments->index(Row(kInstruments, 0), 0), MixerTracksModel::VolumeScaledDbRole)
                    .toDouble(),
                std::exp(-15.0 / 25.0), 0.01);
}

TEST_F(MixerController, AnEngineWithoutTheProductsMixerLeavesTheControllerInert)
{
    auto fake = std::make_shared<testing::StrictMock<musical_test::FakeInterface>>();
    QTemporaryDir folder;
    auto settings = std::make_shared<brix::AppSettings>(brix::OpenGeneralSettings(folder.path()));
    view_->setProperty("clickVolumeControlValueScaledDb", 0.75);
    brix::qt::TarnwickPlayerFactory factory;
    auto controller = factory.CreateMixerController(view_, Engine(), fake, settings);
    ASSERT_NE(dynamic_cast<MixerControllerTW*>(controller.get()), nullptr);
    EXPECT_EQ(ViewModel(), nullptr);
    EXPECT_NEAR(view_->property("clickVolumeControlValueScaledDb").toDouble(), 0.75, 1e-6);
    // Nothing is connected: the view's signals reach no engine (the strict fake fails on any call).
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "tempoScaleSet", Q_ARG(double, 10.0)));
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "resetMixerClicked", Q_ARG(QString, QStringLiteral("1"))));
    controller->SetTrackProgram(0, 5, QString());
    controller->SetAppSettings(settings);
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "clickVolumeSet", Q_ARG(double, -6.0)));
}

}  // namespace
