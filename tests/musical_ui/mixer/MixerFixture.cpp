/*
 * Test fixture for the mixer controller. SetUp starts a RecordingEngine on the copied show, opens
 * a window holding a MixerView named "mixer", and sends the guarded failure log's lines into
 * `failures_`. Tests then build a MixerControllerTW over that view and engine. They drive it
 * through the view's request signals or through raw mouse events, and check the view's model, the
 * engine's loaded mix and the events captured by the virtual MIDI device. TearDown undoes setup in
 * reverse: the controller first, then the window, the engine and the log.
 */
#include "MixerFixture.h"

#include "DeviceWait.h"

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace mixer_test {

using musical_test::WaitFor;

namespace {

// The time of the window system's last mouse event sent by the tests.
ulong mouseTime = 0;

// Each call advances `mouseTime` by one before sending, so the events of one burst carry
// timestamps 1 ms apart and in order.
void SendMouse(QQuickWindow* window, QPoint where, Qt::MouseButtons buttons, Qt::MouseButton button,
               QEvent::Type type)
{
    qt_handleMouseEvent(window, where, window->mapToGlobal(QPointF(where)), buttons, button, type, Qt::NoModifier,
                        static_cast<int>(++mouseTime));
}

}  // namespace

// The move to `from` and then to `at` comes before the press, so the items under `at` see the
// pointer arrive before it presses.
void BurstClick(QQuickWindow* window, QPoint from, QPoint at)
{
    // A second after the last, so that no click makes a double click with the one before.
    mouseTime += 1000;
    SendMouse(window, from, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    SendMouse(window, at, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    SendMouse(window, at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // `buttons` is the state after the event, so the release reports no button held while naming
    // the left one as released.
    SendMouse(window, at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void MovePointer(QQuickWindow* window, QPoint to)
{
    SendMouse(window, to, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
}

void MixerFixture::SetUp()
{
    QmlTest::SetUp();
    // The lambda captures `this`, so the previous log must be restored in TearDown before the
    // fixture goes away.
    previousLog_ = brix::qt::SetGuardedFailureLog([this](std::string_view line) { failures_.emplace_back(line); });
    StartEngine();
    host_ = CreateFromQml("import QtQuick\nimport \"qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml\"\n"
                          "Window { width: 900; height: 720; visible: true; color: \"#202020\"\n"
                          "  MixerView { objectName: \"mixer\"; anchors.fill: parent } }\n");
    ASSERT_NE(host_, nullptr);
    view_ = FindByName(host_.get(), QStringLiteral("mixer"));
    ASSERT_NE(view_, nullptr);
}

void MixerFixture::TearDown()
{
    // The controller is dropped first because it was built over `view_` and the engine, which go
    // after it.
    controller_.reset();
    // The window goes with its render thread at rest; one that did not get there is left, as destroying
    // the window would wait for that thread for ever.
    if (musical_test::QuietRenderThread(Window())) {
        host_.reset();
    } else {
        ADD_FAILURE() << "the window's render thread did not come to rest; the window is left undestroyed";
        // Releasing leaks the window on purpose; the cast discards the returned pointer.
        static_cast<void>(host_.release());
    }
    // Stopping the engine makes its mixer write "mixersettings" into the show folder.
    StopEngine();
    // The log is restored only after the engine stops, so failures logged during shutdown are
    // still collected.
    brix::qt::SetGuardedFailureLog(previousLog_);
    QmlTest::TearDown();
}

QQuickWindow* MixerFixture::Window() const
{
    return qobject_cast<QQuickWindow*>(host_.get());
}

namespace {

// Depth-first, parent before children in `childItems()` order. This gives the made-order that All
// promises. An item's children are searched whether or not the item itself matched.
void Collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (item == nullptr)
        return;
    if (item->objectName() == name && item->isVisible())
        found.append(item);
    for (QQuickItem* child : item->childItems())
        Collect(child, name, found);
}

}  // namespace

QList<QQuickItem*> MixerFixture::All(const QString& name) const
{
    QList<QQuickItem*> found;
    Collect(qobject_cast<QQuickItem*>(view_), name, found);
    return found;
}

// False while the view has no model, and also while it has a new model whose rows are not yet
// drawn.
bool MixerFixture::RowsDrawn() const
{
    QObject* shown = view_->property("mixerModel").value<QObject*>();
    return shown != nullptr && view_->property("drawnModel").value<QObject*>() == shown;
}

QPoint MixerFixture::Centre(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// An empty `song` means the current model's song, or an empty string when the view has no model.
QString MixerFixture::SongOr(const QString& song) const
{
    if (!song.isEmpty())
        return song;
    const brix::qt::MixerModel* model = ViewModel();
    return model != nullptr ? model->Song() : QString();
}

void MixerFixture::Mute(int trackId, bool value, const QString& song)
{
    // `invokeMethod` returns false when the view has no member of that name and signature, which
    // fails the assertion.
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "muteTrackRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, trackId), Q_ARG(bool, value)));
}

void MixerFixture::Solo(int trackId, bool value, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "soloTrackRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, trackId), Q_ARG(bool, value)));
}

void MixerFixture::Volume(int trackId, double volumeScaledDb, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "volumeTrackRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, trackId), Q_ARG(double, volumeScaledDb)));
}

void MixerFixture::Pan(int trackId, double pan, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "panTrackRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, trackId), Q_ARG(double, pan)));
}

void MixerFixture::Program(int trackId, int program, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "instrumentTrackRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, trackId), Q_ARG(int, program)));
}

void MixerFixture::SectionMute(int section, bool value, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "muteSectionRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, section), Q_ARG(bool, value)));
}

void MixerFixture::SectionSolo(int section, bool value, const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "soloSectionRequested", Q_ARG(QString, SongOr(song)),
                                          Q_ARG(int, section), Q_ARG(bool, value)));
}

void MixerFixture::Reset(const QString& song)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view_, "resetMixerClicked", Q_ARG(QString, SongOr(song))));
}

void MixerFixture::ExpectRefused(const std::string& message, const QSignalSpy& errors) const
{
    // Google Test evaluates the streamed message only on failure, that is when there is at least
    // one error, so `at(0)` is reached only then.
    EXPECT_EQ(errors.size(), 0) << "a dialog: " << errors.at(0).at(0).value<std::string>();
    EXPECT_EQ(Notice().toStdString(), message);
    // Stops here when nothing was logged, so `failures_.back()` below is never read on an empty
    // vector.
    ASSERT_FALSE(failures_.empty());
    EXPECT_NE(failures_.back().find("(Mixer Change Refused): " + message), std::string::npos) << failures_.back();
}

void MixerFixture::StartEngine()
{
    engine_ = std::make_shared<RecordingEngine>(show_.Folder().string(), show_.DataFolder().string());
}

void MixerFixture::StopEngine()
{
    if (engine_) {
        // Shutdown runs before the reset because the controller may still share the engine, and
        // dropping the fixture's reference alone would not stop it.
        engine_->Shutdown();
        engine_.reset();
    }
}

void MixerFixture::LoadSong(const std::string& number)
{
    engine_->LoadSong(number);
    // This polls the overriding GetCurrentSongNumber, so while `failing` it throws, and it
    // consumes a pending `whileMixerReads` hook.
    ASSERT_TRUE(WaitFor([&] { return engine_->GetCurrentSongNumber() == number; })) << number;
}

SongMix MixerFixture::LoadedMix() const
{
    // The qualified calls bypass RecordingEngine's overrides, so neither `failing` nor the hooks
    // affect this read.
    return engine_->Tarnwick2Interface::GetSongMix(engine_->Tarnwick2Interface::GetCurrentSongNumber());
}

std::unique_ptr<brix::qt::MixerControllerTW> MixerFixture::MakeController(std::shared_ptr<brix::AppSettings> settings)
{
    return std::make_unique<brix::qt::MixerControllerTW>(view_, Engine(), engine_, std::move(settings));
}

brix::qt::MixerControllerTW& MixerFixture::Create(std::shared_ptr<brix::AppSettings> settings)
{
    // The new controller is built before the old one is destroyed, so for a moment two controllers
    // exist over the same view.
    controller_ = MakeController(std::move(settings));
    return *controller_;
}

brix::qt::MixerModel* MixerFixture::ViewModel() const
{
    return qobject_cast<brix::qt::MixerModel*>(view_->property("mixerModel").value<QObject*>());
}

brix::qt::MixerTracksModel* MixerFixture::Tracks(const QString& section) const
{
    const brix::qt::MixerModel* model = ViewModel();
    if (model == nullptr)
        return nullptr;
    // The first section whose name matches wins; no section of that name yields null.
    for (const brix::qt::MixerSectionItem* item : model->Sections()) {
        if (item->name == section)
            return item->tracksModel;
    }
    return nullptr;
}

int MixerFixture::Row(const QString& section, int trackId) const
{
    const brix::qt::MixerTracksModel* tracks = Tracks(section);
    EXPECT_NE(tracks, nullptr) << section.toStdString();
    // It returns -1 when the section or track is absent, with non-fatal failures recorded so the
    // test continues.
    const int row = tracks == nullptr ? -1 : tracks->RowOfTrack(trackId);
    EXPECT_GE(row, 0) << section.toStdString() << " " << trackId;
    return row;
}

// A `from` at or past the event count yields an empty list.
std::vector<Message> MixerFixture::MessagesSince(std::size_t from) const
{
    std::vector<Message> messages;
    const auto events = device_.GetEvents();
    for (std::size_t i = from; i < events.size(); ++i)
        messages.push_back({events[i].status, events[i].data1, events[i].data2});
    return messages;
}

bool MixerFixture::Receives(std::size_t from, const Message& message) const
{
    return engine_test::WaitForDevice(device_, [&](const engine_test::CapturedEvents& events) {
        for (std::size_t i = from; i < events.size(); ++i) {
            if (Message{events[i].status, events[i].data1, events[i].data2} == message)
                return true;
        }
        return false;
    });
}

bool MixerFixture::HasController(std::size_t from, int channel, int controller) const
{
    const auto messages = MessagesSince(from);
    return std::any_of(messages.begin(), messages.end(), [&](const Message& m) {
        // A control change has status 0xB0 plus the channel; for example, channel 2 controller 7
        // matches status 0xB2 with data1 7.
        return m.status == (0xB0 | channel) && m.data1 == controller;
    });
}

std::map<int, int> MixerFixture::PlayUntilHeard(const std::vector<int>& heard)
{
    // The count is taken before Play, so only notes of this playback are counted.
    const std::size_t from = DeviceCount();
    const auto notesOn = [from](const engine_test::CapturedEvents& events) {
        std::map<int, int> notes;
        for (std::size_t i = from; i < events.size(); ++i) {
            // A note-on with velocity 0 acts as a note-off in MIDI, so it is skipped. The channel
            // is the low nibble: status 0x93 with data2 64 counts once for channel 3.
            if ((events[i].status & 0xF0) == 0x90 && events[i].data2 > 0)
                ++notes[events[i].status & 0x0F];
        }
        return notes;
    };
    engine_->Play();
    const bool allHeard = engine_test::WaitForDevice(device_, [&](const engine_test::CapturedEvents& events) {
        const std::map<int, int> notes = notesOn(events);
        return std::all_of(heard.begin(), heard.end(), [&](int channel) {
            const auto found = notes.find(channel);
            return found != notes.end() && found->second >= 3;
        });
    });
    // The song stops whether or not every channel was heard. The counts returned are re-read
    // afterwards, so they may include notes that arrived after the last check.
    engine_->Stop();
    EXPECT_TRUE(allHeard) << "not every channel sounded";
    return notesOn(device_.GetEvents());
}

}  // namespace mixer_test
