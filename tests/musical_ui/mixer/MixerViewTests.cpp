// The mixer's QML with the product's controller and the real engine: what the view shows of the model,
// and that the user's clicks and moves reach the engine.

#include "HeldKeys.h"
#include "MixerFixture.h"

#include <QCoreApplication>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using brix::qt::MixerControllerTW;
using brix::qt::MixerTracksModel;
using mixer_test::MixerFixture;

const char* const kRefusedOneForTwo = "The mixer change was not made: song 2 was loaded while the mixer showed song 1.";

class MixerView : public MixerFixture {
protected:
    void SetUp() override
    {
        MixerFixture::SetUp();
        auto* window = qobject_cast<QQuickWindow*>(host_.get());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Waits until the window has drawn the rows of the model the view shows (its layouts have placed
    // them and the mixer takes presses on them).
    void WaitUntilDrawn() const
    {
        EXPECT_TRUE(musical_test::WaitFor([this] { return RowsDrawn(); }));
    }

    // Clicks the item's centre once the window has drawn the rows.
    void Click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        ASSERT_NE(item, nullptr);
        WaitUntilDrawn();
        QTest::mouseClick(Window(), button, modifiers, Centre(item));
    }

    // Sets a slider's or dial's value as a user's move does, and reports the move.
    static void Move(QQuickItem* control, double value)
    {
        ASSERT_NE(control, nullptr);
        control->setProperty("value", value);
        ASSERT_TRUE(QMetaObject::invokeMethod(control, "moved"));
    }

};

TEST_F(MixerView, ShowsEverySectionAndTrackOfTheSong)
{
    Create();
    QStringList titles;
    for (QQuickItem* title : All(QStringLiteral("sectionTitle")))
        titles << title->property("text").toString();
    EXPECT_EQ(titles, (QStringList{"Instruments", "Vocal Parts"}));
    QStringList names;
    for (QQuickItem* name : All(QStringLiteral("trackName")))
        names << name->property("text").toString();
    EXPECT_EQ(names, (QStringList{"Piano", "Bass", "Drums", "Strings", "Winds"}));

    // Instrument tracks show their program's name; vocal tracks offer the list, at their program.
    const QList<QQuickItem*> labels = All(QStringLiteral("instrumentLabel"));
    ASSERT_EQ(labels.size(), 3);
    const MixerTracksModel* instruments = Tracks(QStringLiteral("Instruments"));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(instruments->instrumentDisplayName(row).isEmpty()) << row;
        EXPECT_EQ(labels[row]->property("text").toString(), instruments->instrumentDisplayName(row)) << row;
    }
    const QList<QQuickItem*> boxes = All(QStringLiteral("instrumentBox"));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->property("currentValue").toInt(), LoadedTrack(2).programId);

    // The muted vocal tracks and their section show as muted.
    const QList<QQuickItem*> mutes = All(QStringLiteral("trackMute"));
    ASSERT_EQ(mutes.size(), 5);
    EXPECT_FALSE(mutes[0]->property("checked").toBool());
    EXPECT_TRUE(mutes[3]->property("checked").toBool());
    const QList<QQuickItem*> groupMutes = All(QStringLiteral("sectionMute"));
    ASSERT_EQ(groupMutes.size(), 2);
    EXPECT_FALSE(groupMutes[0]->property("checked").toBool());
    EXPECT_TRUE(groupMutes[1]->property("checked").toBool());
}

TEST_F(MixerView, ClicksAndMovesOfTheTracksReachTheEngine)
{
    Create();
    Click(All(QStringLiteral("trackMute")).value(1));  // Bass
    EXPECT_TRUE(LoadedTrack(1).isMuted);
    EXPECT_TRUE(All(QStringLiteral("trackMute")).value(1)->property("checked").toBool());
    Click(All(QStringLiteral("trackSolo")).value(0));  // Piano
    EXPECT_TRUE(LoadedTrack(0).isSoloed);

    Move(All(QStringLiteral("volumeSlider")).value(0), std::exp(-15.0 / 25.0));
    EXPECT_EQ(LoadedTrack(0).volume, 53);
    Move(All(QStringLiteral("panDial")).value(0), -1.0);
    EXPECT_EQ(LoadedTrack(0).pan, 0);

    QQuickItem* strings = All(QStringLiteral("instrumentBox")).value(0);
    ASSERT_NE(strings, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(strings, "activated", Q_ARG(int, 40)));
    EXPECT_EQ(LoadedTrack(2).programId, 40);
    EXPECT_EQ(strings->property("currentValue").toInt(), 40);

    // The group buttons: the instruments' mute mutes all three; its solo solos them.
    Click(All(QStringLiteral("sectionMute")).value(0));
    for (int track : {0, 1, 9}) {
        EXPECT_TRUE(LoadedTrack(track).isMuted) << track;
    }
    Click(All(QStringLiteral("sectionSolo")).value(0));
    for (int track : {0, 1, 9}) {
        EXPECT_TRUE(LoadedTrack(track).isSoloed) << track;
    }
    EXPECT_TRUE(All(QStringLiteral("sectionSolo")).value(0)->property("checked").toBool());
}

// Space held on a focused M or S, as each window system sends it (the press, the repeats, the release),
// changes the track once: one change reaches the engine, and it stays made.
TEST_F(MixerView, ASpaceHeldOnAFocusedMuteOrSoloChangesTheTrackOnce)
{
    struct Case {
        const char* button;
        bool TrackMix::*changed;
    };
    const Case cases[] = {
        {"trackMute", &TrackMix::isMuted},
        {"trackSolo", &TrackMix::isSoloed},
    };
    Create();
    WaitUntilDrawn();
    Window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    // The engine's hook runs once per arming: it counts each change and arms itself again.
    int changes = 0;
    std::function<void()> count = [&] {
        ++changes;
        engine_->beforeMixerChange = count;
    };
    for (const Case& c : cases) {
        for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
            SCOPED_TRACE(std::string(c.button) + ", " + brix_test::Name(repeats));
            changes = 0;
            engine_->beforeMixerChange = count;
            QQuickItem* button = All(QString::fromLatin1(c.button)).value(1);  // Bass
            ASSERT_NE(button, nullptr);
            button->forceActiveFocus();
            ASSERT_TRUE(button->hasActiveFocus());
            const bool before = LoadedTrack(1).*c.changed;
            EXPECT_TRUE(brix_test::HoldKey(Window(), Qt::Key_Space, 5, repeats));
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(LoadedTrack(1).*c.changed, !before);
            EXPECT_EQ(button->property("checked").toBool(), !before);
        }
    }
    engine_->beforeMixerChange = nullptr;
}

// Alt with a right click on a fader puts it back to its -6 dB mark: the engine plays what the fader
// shows, and the fader still follows the model afterwards.
TEST_F(MixerView, AltRightClickOnAFaderResetsItAndTellsTheEngine)
{
    Create();
    QQuickItem* fader = All(QStringLiteral("volumeSlider")).value(0);  // Piano
    ASSERT_NE(fader, nullptr);
    Move(fader, std::exp(-15.0 / 25.0));
    ASSERT_EQ(LoadedTrack(0).volume, 53);

    Click(fader, Qt::RightButton, Qt::AltModifier);
    const double mark = fader->property("zeroMark").toDouble();
    EXPECT_NEAR(fader->property("value").toDouble(), mark, 1e-6);  // the model keeps a float
    EXPECT_FLOAT_EQ(Tracks(QStringLiteral("Instruments"))
                        ->data(Tracks(QStringLiteral("Instruments"))->index(0), MixerTracksModel::VolumeScaledDbRole)
                        .toFloat(),
                    static_cast<float>(mark));
    EXPECT_EQ(LoadedTrack(0).volume, static_cast<int>(127 * std::exp(0.0575 * -6.0)));  // 89

    // Still bound: a change of the model moves the fader.
    MixerTracksModel* instruments = Tracks(QStringLiteral("Instruments"));
    instruments->setData(instruments->index(0), std::exp(-10.0 / 25.0), MixerTracksModel::VolumeScaledDbRole);
    EXPECT_NEAR(fader->property("value").toDouble(), std::exp(-10.0 / 25.0), 1e-6);
}

TEST_F(MixerView, TheGeneralRowsReportTheirValues)
{
    Create();
    QSignalSpy click(view_, SIGNAL(clickVolumeSet(double)));
    QSignalSpy tempo(view_, SIGNAL(tempoScaleSet(double)));
    QSignalSpy transpose(view_, SIGNAL(transposeSet(double)));
    QSignalSpy reset(view_, SIGNAL(resetMixerClicked(QString)));

    Move(All(QStringLiteral("clickVolumeSlider")).value(0), std::exp(-15.0 / 25.0));
    ASSERT_EQ(click.size(), 1);
    EXPECT_NEAR(click.at(0).at(0).toDouble(), -15.0, 1e-6);
    EXPECT_EQ(All(QStringLiteral("clickVolumeText")).value(0)->property("text").toString(), "-15.0 dB");
    Click(All(QStringLiteral("resetMixer")).value(0));
    EXPECT_EQ(reset.size(), 1);

    // Tempo scale and transposition are hidden until asked for; then they report a value once.
    EXPECT_TRUE(All(QStringLiteral("tempoScaleSlider")).isEmpty());
    EXPECT_TRUE(All(QStringLiteral("sectionTitle")).value(0)->property("text").toString() != "General Settings");
    view_->setProperty("showTempoScale", true);
    view_->setProperty("showTranspose", true);
    EXPECT_EQ(All(QStringLiteral("sectionTitle")).value(0)->property("text").toString(), "General Settings");
    QQuickItem* tempoSlider = All(QStringLiteral("tempoScaleSlider")).value(0);
    QQuickItem* transposeSlider = All(QStringLiteral("transposeSlider")).value(0);
    const struct {
        QQuickItem* slider;
        double value;
        const char* text;
        const char* textName;
    } moves[] = {
        {tempoSlider, 10, "+10%", "tempoScaleText"},   {tempoSlider, 10, "+10%", "tempoScaleText"},
        {tempoSlider, -5, "-5%", "tempoScaleText"},    {tempoSlider, 0, "+0%", "tempoScaleText"},
        {transposeSlider, 3, "+3", "transposeText"},   {transposeSlider, 3, "+3", "transposeText"},
        {transposeSlider, -6, "-6", "transposeText"},
    };
    for (const auto& m : moves) {
        Move(m.slider, m.value);
        EXPECT_EQ(All(QString::fromLatin1(m.textName)).value(0)->property("text").toString(), m.text);
    }
    ASSERT_EQ(tempo.size(), 3);
    EXPECT_EQ(tempo.at(2).at(0).toDouble(), 0.0);
    ASSERT_EQ(transpose.size(), 2);
    EXPECT_EQ(transpose.at(1).at(0).toDouble(), -6.0);
    // And reach the engine.
    EXPECT_EQ(engine_->calls.back(), "update");
    EXPECT_NE(std::find(engine_->calls.begin(), engine_->calls.end(), "transposition -6"), engine_->calls.end());
}

// A change the engine does not take leaves every control showing the engine's value: one refused
// because the engine loaded song "2" as the change reached it, and one an engine fails to make. Nothing
// of either song's mix changes.
TEST_F(MixerView, AControlShowsTheEnginesValueAgainWhenTheEngineDoesNotTakeItsChange)
{
    const struct {
        const char* what;
        const char* name;
        int index;
        const char* shown;  // the control's property that shows its value
        std::function<void(QQuickItem*)> act;
    } controls[] = {
        {"Piano's mute", "trackMute", 0, "checked", [this](QQuickItem* item) { Click(item); }},
        {"Bass' solo", "trackSolo", 1, "checked", [this](QQuickItem* item) { Click(item); }},
        {"Piano's fader", "volumeSlider", 0, "value", [](QQuickItem* item) { Move(item, std::exp(-15.0 / 25.0)); }},
        {"Bass' pan", "panDial", 1, "value", [](QQuickItem* item) { Move(item, -1.0); }},
        {"Strings' program", "instrumentBox", 0, "currentValue",
         [](QQuickItem* item) {
             item->setProperty("currentIndex", 40);
             ASSERT_TRUE(QMetaObject::invokeMethod(item, "activated", Q_ARG(int, 40)));
         }},
        {"the instruments' mute", "sectionMute", 0, "checked", [this](QQuickItem* item) { Click(item); }},
        {"the vocal parts' solo", "sectionSolo", 1, "checked", [this](QQuickItem* item) { Click(item); }},
    };
    for (const bool refused : {true, false}) {
        for (const auto& control : controls) {
            SCOPED_TRACE(std::string(control.what) + (refused ? ", refused" : ", failed"));
            if (engine_->GetCurrentSongNumber() != "1")
                LoadSong("1");
            Create();
            WaitUntilDrawn();
            QQuickItem* item = All(QString::fromLatin1(control.name)).value(control.index);
            ASSERT_NE(item, nullptr);
            const QVariant before = item->property(control.shown);
            const auto mix = [this] {
                std::vector<int> values;
                for (const auto& [id, track] : LoadedMix().tracks)
                    values.insert(values.end(),
                                  {track.volume, track.pan, track.programId, track.isMuted, track.isSoloed});
                return values;
            };
            const std::vector<int> song1 = mix();
            QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
            if (refused)
                engine_->beforeMixerChange = [this] { LoadSong("2"); };
            else
                engine_->failing = true;
            control.act(item);
            engine_->failing = false;
            ASSERT_FALSE(engine_->beforeMixerChange) << "the change never reached the engine";

            EXPECT_EQ(item->property(control.shown), before);
            if (refused) {
                ExpectRefused(kRefusedOneForTwo, errors);
                LoadSong("1");
            } else {
                ASSERT_EQ(errors.size(), 1);
                EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Mixer Error");
            }
            EXPECT_EQ(mix(), song1);
        }
    }
}

// The engine runs into another song (an attacca) and the main window makes that song's mixer while
// the operator's pointer is on the old song's rows. A press acts on what was drawn under the pointer:
// that track of that song, or, once the engine has left that song, nothing but the refusal; never on a
// track of the new song that happens to lie there before the window has drawn it.
class MixerAcrossASongChange : public MixerView {
protected:
    // A track's values at the engine: volume, pan, program, mute, solo.
    using Values = std::tuple<int, int, int, bool, bool>;
    using Mix = std::map<int, Values>;

    // The mix of the song the engine has loaded.
    Mix MixOfLoadedSong() const
    {
        Mix mix;
        for (const auto& [id, track] : LoadedMix().tracks)
            mix[id] = {track.volume, track.pan, track.programId, track.isMuted, track.isSoloed};
        return mix;
    }

    // Song "1"'s mixer, drawn.
    void ShowSong1()
    {
        if (engine_->GetCurrentSongNumber() != "1")
            LoadSong("1");
        Create();
        DeleteOldRows();
        WaitUntilDrawn();
    }

    // What the main window does on the engine's load of song "2": a new controller on the view, then
    // the old one deleted. Returns a spy on the new one's errors.
    std::unique_ptr<QSignalSpy> MakeSong2sMixer()
    {
        auto next = MakeController();
        auto errors = std::make_unique<QSignalSpy>(next.get(), &MixerControllerTW::error);
        controller_ = std::move(next);
        DeleteOldRows();
        return errors;
    }

    // The rows of a replaced model go through the event loop, as the program's loop deletes them once
    // back in it: a row's timers (a tool tip's delay) end with it. Nothing else is delivered, so the
    // window draws no frame meanwhile.
    static void DeleteOldRows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The press was refused as a change drawn for song "1" after song "2" was loaded, in the mixer and
    // the error log, with no dialog (`errors` spies on the controller's error signal).
    void ExpectRefusedOneForTwo(const QSignalSpy& errors) const { ExpectRefused(kRefusedOneForTwo, errors); }

    // A press, a move by `by` and a release at `at`, the song change (when given) after the press.
    void Gesture(QPoint at, QPoint by, const std::function<void()>& afterPress = {}) const
    {
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
        if (afterPress)
            afterPress();
        if (!by.isNull()) {
            QTest::mouseMove(Window(), at + by / 2);
            QTest::mouseMove(Window(), at + by);
        }
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at + by);
    }

    struct Control {
        const char* what;
        const char* name;  // the control's objectName
        int index;         // among the view's controls of that name, in order
        QPoint by;         // a drag, or a click when null
        int trackId;       // the track of song "1" whose value a press may set at once; -1: none
        bool opensAList;   // the click opens the program list, which the gesture leaves open
    };
    // Every control of a song's rows, and Reset. Song "1" shows Piano, Bass, Drums | Strings, Winds;
    // song "2" Piano, Bass, Guitar | Strings, Vocal Lead, Vocal Harmony, so that the fifth mute button is
    // Winds' in song "1" and Vocal Lead's (muted) in song "2".
    static constexpr Control kControls[] = {
        {"Piano's mute", "trackMute", 0, {}, -1, false},
        {"Winds' mute", "trackMute", 4, {}, -1, false},
        {"Piano's solo", "trackSolo", 0, {}, -1, false},
        {"Drums' solo", "trackSolo", 2, {}, -1, false},
        {"Piano's fader", "volumeSlider", 0, {-30, 0}, 0, false},
        {"Bass' pan dial", "panDial", 1, {25, 0}, 1, false},
        {"Strings' program", "instrumentBox", 0, {}, -1, true},
        {"Winds' program", "instrumentBox", 1, {}, -1, true},
        {"the instruments' mute", "sectionMute", 0, {}, -1, false},
        {"the vocal parts' solo", "sectionSolo", 1, {}, -1, false},
        {"Reset", "resetMixer", 0, {}, -1, false},
    };
};

TEST_F(MixerAcrossASongChange, APressAfterTheNewSongsMixerWasMadeButBeforeItsRowsWereDrawnIsRefused)
{
    LoadSong("2");
    const Mix song2 = MixOfLoadedSong();
    for (const Control& control : kControls) {
        SCOPED_TRACE(control.what);
        ShowSong1();
        const Mix song1 = MixOfLoadedSong();
        QQuickItem* item = All(QString::fromLatin1(control.name)).value(control.index);
        ASSERT_NE(item, nullptr);
        const QPoint at = Centre(item);

        LoadSong("2");
        const auto errors = MakeSong2sMixer();
        // Held where it matters: the new rows exist, the window has not drawn them.
        ASSERT_FALSE(RowsDrawn());
        Gesture(at, control.by);

        ExpectRefusedOneForTwo(*errors);
        EXPECT_EQ(MixOfLoadedSong(), song2);
        WaitUntilDrawn();
        EXPECT_EQ(MixOfLoadedSong(), song2);
        LoadSong("1");
        EXPECT_EQ(MixOfLoadedSong(), song1);
    }
    // Nothing of it was saved: the show's mixer settings read back song "2" as it was.
    controller_.reset();
    StopEngine();
    StartEngine();
    LoadSong("2");
    EXPECT_EQ(MixOfLoadedSong(), song2);
}

// Once the new rows are drawn, the same press acts on the new song's track drawn there.
TEST_F(MixerAcrossASongChange, APressOnTheNewSongsDrawnRowsChangesTheTrackDrawnThere)
{
    ShowSong1();
    const QPoint at = Centre(All(QStringLiteral("trackMute")).value(4));  // Winds
    LoadSong("2");
    const auto errors = MakeSong2sMixer();
    WaitUntilDrawn();
    ASSERT_EQ(Centre(All(QStringLiteral("trackMute")).value(4)), at);
    ASSERT_TRUE(LoadedTrack(16).isMuted);
    Mix expected = MixOfLoadedSong();
    std::get<3>(expected[16]) = false;

    Gesture(at, {});
    EXPECT_EQ(errors->size(), 0);
    EXPECT_EQ(MixOfLoadedSong(), expected);  // Vocal Lead, drawn there, and nothing else
}

// A press on the old song's rows whose release comes after the song change: the row pressed is gone
// with its song's mixer, so the release clicks nothing; a fader or dial held across the change set the
// old song's track at the press, while it was drawn, and nothing after.
TEST_F(MixerAcrossASongChange, AGestureThatSpansTheSongChangeChangesNoTrackOfTheNewSong)
{
    LoadSong("2");
    const Mix song2 = MixOfLoadedSong();
    for (const Control& control : kControls) {
        SCOPED_TRACE(control.what);
        ShowSong1();
        const Mix song1 = MixOfLoadedSong();
        QQuickItem* item = All(QString::fromLatin1(control.name)).value(control.index);
        ASSERT_NE(item, nullptr);
        std::unique_ptr<QSignalSpy> errors;
        Gesture(Centre(item), control.by, [&] {
            LoadSong("2");
            errors = MakeSong2sMixer();
        });

        EXPECT_EQ(errors->size(), 0);
        WaitUntilDrawn();
        EXPECT_EQ(MixOfLoadedSong(), song2);
        LoadSong("1");
        Mix after = MixOfLoadedSong();
        if (control.trackId >= 0)
            after[control.trackId] = song1.at(control.trackId);
        EXPECT_EQ(after, song1);
    }
}

// The new mixer reports its rows shown (what the main window's song work waits for) only once they
// take presses: at the report they are drawn and the view no longer holds presses back.
TEST_F(MixerAcrossASongChange, TheNewRowsAreReportedShownOnceTheyTakePresses)
{
    ShowSong1();
    LoadSong("2");
    auto next = MakeController();
    EXPECT_FALSE(next->RowsShown());
    QQuickItem* rowsNotDrawn = nullptr;
    for (QQuickItem* item : view_->findChildren<QQuickItem*>(QStringLiteral("rowsNotDrawn")))
        rowsNotDrawn = item;
    ASSERT_NE(rowsNotDrawn, nullptr);
    std::vector<std::tuple<bool, bool, std::string>> reports;  // rows drawn, presses held back, song drawn
    QObject::connect(next.get(), &MixerControllerTW::rowsShown, next.get(), [&] {
        reports.emplace_back(RowsDrawn(), rowsNotDrawn->isVisible(),
                             view_->property("drawnSong").toString().toStdString());
    });
    controller_ = std::move(next);
    DeleteOldRows();

    ASSERT_TRUE(musical_test::WaitFor([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<std::tuple<bool, bool, std::string>>{{true, false, "2"}}));
    EXPECT_TRUE(controller_->RowsShown());
}

// An operator's action under way on song "1"'s rows when song "2"'s mixer replaces them: a fader or a
// dial held and moved on, a button held, a program list open. The action ends there, and the operator
// is told so in the mixer's notice (and the error log, with no dialog); nothing of song "2" changes,
// and nothing of song "1" after the press. An action already done before the change tells nothing.
TEST_F(MixerAcrossASongChange, AnActionTheSongChangeCutsOffIsToldInTheNotice)
{
    const struct {
        const char* what;
        const char* name;
        int index;
        QPoint by;      // a move after the change; a click before it when `done`
        bool openList;  // clicked before the change, leaving the list open
        bool done;      // the click ends before the change
        bool told;
    } actions[] = {
        {"Piano's fader held and moved", "volumeSlider", 0, {-30, 0}, false, false, true},
        {"Bass' pan dial held and moved", "panDial", 1, {25, 0}, false, false, true},
        {"Piano's mute held", "trackMute", 0, {}, false, false, true},
        {"Strings' program list open", "instrumentBox", 0, {}, true, false, true},
        {"Bass' mute clicked before the change", "trackMute", 1, {}, false, true, false},
    };
    LoadSong("2");
    const Mix song2 = MixOfLoadedSong();
    for (const auto& action : actions) {
        SCOPED_TRACE(action.what);
        ShowSong1();
        view_->setProperty("notice", QString());
        QQuickItem* item = All(QString::fromLatin1(action.name)).value(action.index);
        ASSERT_NE(item, nullptr);
        const QPoint at = Centre(item);
        if (action.openList || action.done) {
            Click(item);
        } else {
            QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
        }
        if (action.openList) {
            const auto* list = item->property("choices").value<QObject*>();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(musical_test::WaitFor([list] { return list->property("opened").toBool(); }));
        }
        const Mix song1 = MixOfLoadedSong();

        LoadSong("2");
        const auto errors = MakeSong2sMixer();
        if (action.told)
            ExpectRefusedOneForTwo(*errors);
        else
            EXPECT_TRUE(Notice().isEmpty());
        if (!action.openList && !action.done) {
            QTest::mouseMove(Window(), at + action.by / 2);
            QTest::mouseMove(Window(), at + action.by);
            QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at + action.by);
        }
        WaitUntilDrawn();
        EXPECT_EQ(MixOfLoadedSong(), song2);
        LoadSong("1");
        EXPECT_EQ(MixOfLoadedSong(), song1);
    }
}

// Keys reach the new song's rows before the window has drawn them: Tab moves the focus onto a control
// of song "2"'s rows, then a key that acts on that control comes, with no frame between (the keys are
// delivered at once, nothing else of the event loop runs). The key changes nothing of song "2" and is
// refused in the notice and the error log, as a press there is; once the rows are drawn the same key
// acts.
TEST_F(MixerAcrossASongChange, AKeyOnTheNewRowsBeforeTheyAreDrawnIsRefused)
{
    const struct {
        const char* what;
        const char* name;  // the control's objectName
        int index;         // among the view's controls of that name, in order
        Qt::Key key;
        std::function<void(Mix&)> acted;  // what the key does to song "2"'s mix once the rows are drawn
    } cases[] = {
        {"Space on Piano's mute", "trackMute", 0, Qt::Key_Space, [](Mix& mix) { std::get<3>(mix[0]) = true; }},
        {"Space on Bass' solo", "trackSolo", 1, Qt::Key_Space, [](Mix& mix) { std::get<4>(mix[1]) = true; }},
        {"Right on Piano's fader", "volumeSlider", 0, Qt::Key_Right, [](Mix& mix) { ++std::get<0>(mix[0]); }},
        {"Space on the instruments' mute", "sectionMute", 0, Qt::Key_Space,
         [this](Mix& mix) {
             for (const auto& track : Tracks(QStringLiteral("Instruments"))->Tracks())
                 std::get<3>(mix[track->trackId]) = true;
         }},
    };
    // One key's press and release, delivered at once.
    const auto key = [this](Qt::Key code) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            qt_handleKeyEvent(Window(), type, code, Qt::NoModifier, code == Qt::Key_Space ? QStringLiteral(" ") : QString());
    };
    Window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowSong1();
        LoadSong("2");
        const Mix song2 = MixOfLoadedSong();
        view_->setProperty("notice", QString());
        const auto errors = MakeSong2sMixer();
        QQuickItem* reset = All(QStringLiteral("resetMixer")).value(0);
        QQuickItem* target = All(QString::fromLatin1(c.name)).value(c.index);
        ASSERT_TRUE(reset != nullptr && target != nullptr);
        reset->forceActiveFocus();
        for (int tabs = 0; tabs < 20 && !target->hasActiveFocus(); ++tabs)
            key(Qt::Key_Tab);
        ASSERT_TRUE(target->hasActiveFocus()) << "Tab never reached the control";
        key(c.key);
        // Held where it matters: no frame has drawn the new rows.
        ASSERT_FALSE(RowsDrawn());

        ExpectRefusedOneForTwo(*errors);
        EXPECT_EQ(MixOfLoadedSong(), song2);
        WaitUntilDrawn();
        ASSERT_TRUE(target->hasActiveFocus());
        key(c.key);
        Mix expected = song2;
        c.acted(expected);
        EXPECT_EQ(MixOfLoadedSong(), expected);
        engine_->ResetMixerToDefaultSettings("2");
    }
}

// The controls that belong to no song (click volume, tempo scale, transposition) keep their places at
// a song change and act while the new song's rows are not yet drawn.
TEST_F(MixerAcrossASongChange, TheControlsOfNoSongActWhileTheNewRowsAreNotDrawn)
{
    view_->setProperty("showTempoScale", true);
    view_->setProperty("showTranspose", true);
    ShowSong1();
    QQuickItem* click = All(QStringLiteral("clickVolumeSlider")).value(0);
    QQuickItem* tempo = All(QStringLiteral("tempoScaleSlider")).value(0);
    QQuickItem* transpose = All(QStringLiteral("transposeSlider")).value(0);
    ASSERT_TRUE(click != nullptr && tempo != nullptr && transpose != nullptr);
    const auto leftEnd = [](QQuickItem* slider) {
        return slider->mapToScene(QPointF(4, slider->height() / 2)).toPoint();
    };
    QSignalSpy clickVolume(view_, SIGNAL(clickVolumeSet(double)));
    LoadSong("2");
    const auto errors = MakeSong2sMixer();
    ASSERT_FALSE(RowsDrawn());
    for (QQuickItem* slider : {click, tempo, transpose})
        Gesture(leftEnd(slider), {});

    EXPECT_EQ(clickVolume.size(), 1);
    EXPECT_EQ(engine_->calls, (std::vector<std::string>{"tempo scale " + std::to_string(0.5), "update",
                                                        "transposition -6", "update"}));
    EXPECT_EQ(errors->size(), 0);
    EXPECT_TRUE(Notice().isEmpty());
}

// The engine has loaded song "2" but the window has not yet made its mixer: a click on song "1"'s
// drawn rows is refused by song "1"'s mixer.
TEST_F(MixerAcrossASongChange, AClickOnTheOldSongsRowsAfterTheEngineMovedOnIsRefused)
{
    LoadSong("2");
    const Mix song2 = MixOfLoadedSong();
    for (const Control& control : kControls) {
        if (control.opensAList)
            continue;  // no change without a choice in the list
        SCOPED_TRACE(control.what);
        ShowSong1();
        QQuickItem* item = All(QString::fromLatin1(control.name)).value(control.index);
        ASSERT_NE(item, nullptr);
        QSignalSpy errors(controller_.get(), &MixerControllerTW::error);
        LoadSong("2");
        Gesture(Centre(item), control.by);

        ExpectRefusedOneForTwo(errors);
        EXPECT_EQ(MixOfLoadedSong(), song2);
    }
}

}  // namespace
