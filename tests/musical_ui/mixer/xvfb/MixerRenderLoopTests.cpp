// The mixer in a real window under the render loop the environment names (QSG_RENDER_LOOP: "basic",
// where the GUI thread draws, or "threaded", where a render thread draws and reports its frames to the
// GUI thread later), with the scene graph it names: the new song's rows take a press only once a frame
// that holds them has been shown, whatever order the render thread's frames and their reports come in.
//
// The demo's song "1" shows Piano, Bass, Drums | Strings, Winds; song "2" Piano, Bass, Guitar |
// Strings, Vocal Lead (16, muted), Vocal Harmony: the fifth mute button is Winds' in song "1" and
// Vocal Lead's in song "2". Presses are sent to the window directly, so that nothing else of the event
// loop runs meanwhile.

#include "MixerFixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mixer_test::BurstClick;
using mixer_test::MixerFixture;
using musical_test::WaitFor;
using namespace std::chrono_literals;

const char* const kRefusedOneForTwo = "The mixer change was not made: song 2 was loaded while the mixer showed song 1.";
constexpr int kVocalLead = 16;

// Holds the thread that draws the window in the next frame it synchronises, after that frame's
// rendering and before its swap, until released. Only the render thread may be held: under the basic
// loop the test's own thread draws. While it is held the GUI thread must not run the event loop: a
// frame it would synchronise waits for the render thread.
class RenderHold {
public:
    explicit RenderHold(QQuickWindow* window)
    {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                const std::lock_guard lock(mutex_);
                holdThisFrame_ = std::exchange(armed_, false);
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [this] {
                std::unique_lock lock(mutex_);
                if (!std::exchange(holdThisFrame_, false))
                    return;
                held_ = true;
                changed_.notify_all();
                // A GUI thread that waits for this frame would wait for ever: the hold gives up.
                if (!changed_.wait_for(lock, 10s, [this] { return !held_; })) {
                    held_ = false;
                    gaveUp_ = true;
                }
            },
            Qt::DirectConnection);
    }
    ~RenderHold() { Release(); }

    void Arm()
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
    }
    // Waits (without running the event loop) until the render thread is held; false after the time-out.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [this] { return held_; });
    }
    void Release()
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
        armed_ = false;
        holdThisFrame_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool holdThisFrame_ = false;
    bool held_ = false;

public:
    // The render thread was let go because the test did not release it in time.
    bool GaveUp()
    {
        const std::lock_guard lock(mutex_);
        return gaveUp_;
    }

private:
    bool gaveUp_ = false;
};

// The look of buttons in the first frame the window synchronises after it is made: for each, whether it
// is enabled and visible, its opacity, and the colours of its outline's fill and of its caption. Read on
// the thread that draws, while the GUI thread waits for the frame's synchronisation.
class FirstFrameLook {
public:
    struct Look {
        bool enabled;
        bool visible;
        double opacity;
        QColor fill;
        QColor caption;
        bool operator==(const Look&) const = default;
    };

    FirstFrameLook(QQuickWindow* window, const QList<QQuickItem*>& buttons) : buttons_(buttons)
    {
        for (QQuickItem* button : buttons) {
            outlines_.push_back(button->property("background").value<QQuickItem*>());
            captions_.push_back(button->property("contentItem").value<QQuickItem*>());
        }
        connection_ = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [this] { Take(); }, Qt::DirectConnection);
    }
    ~FirstFrameLook() { QObject::disconnect(connection_); }

    // The buttons' look now (GUI thread), or in the first frame (empty until it was synchronised).
    std::vector<Look> Now() const { return Read(); }
    std::vector<Look> First() const
    {
        const std::lock_guard lock(mutex_);
        return first_;
    }

private:
    void Take()
    {
        const std::lock_guard lock(mutex_);
        if (first_.empty())
            first_ = Read();
    }
    std::vector<Look> Read() const
    {
        std::vector<Look> looks;
        for (qsizetype i = 0; i < buttons_.size(); ++i) {
            const bool parts = outlines_[i] != nullptr && captions_[i] != nullptr;
            looks.push_back({buttons_[i]->isEnabled(), buttons_[i]->isVisible(), buttons_[i]->opacity(),
                             parts ? outlines_[i]->property("color").value<QColor>() : QColor(),
                             parts ? captions_[i]->property("color").value<QColor>() : QColor()});
        }
        return looks;
    }

    QList<QQuickItem*> buttons_;
    std::vector<QQuickItem*> outlines_;
    std::vector<QQuickItem*> captions_;
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<Look> first_;
};

class MixerRenderLoop : public MixerFixture {
protected:
    void TearDown() override
    {
        if (hold_)
            hold_->Release();
        MixerFixture::TearDown();
    }

    void SetUp() override
    {
        MixerFixture::SetUp();
        ASSERT_TRUE(musical_test::WaitForExposed(host_.get()));
        threaded_ = qgetenv("QSG_RENDER_LOOP") == "threaded";
        // Every frame the window synchronises and swaps, counted on the thread that draws.
        QObject::connect(
            Window(), &QQuickWindow::beforeSynchronizing, Window(), [this] { ++synced_; }, Qt::DirectConnection);
    }

    QQuickItem* Item(const char* name, int index) const { return All(QString::fromLatin1(name)).value(index); }

    // A click sent to the window at once, as the window system's events are delivered.
    void Click(QPoint at) const
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, Window()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Window(), &event);
        }
    }

    // Song "1"'s rows drawn, with the engine already on song "2" (an attacca): what the window shows
    // when the engine's report of the new song reaches it. Returns where Winds' mute was drawn.
    QPoint ShowSong1WhileSong2Plays()
    {
        LoadSong("1");
        Create();
        EXPECT_TRUE(WaitFor([this] { return RowsDrawn(); }));
        QQuickItem* winds = Item("trackMute", 4);
        EXPECT_NE(winds, nullptr);
        LoadSong("2");
        EXPECT_TRUE(LoadedTrack(kVocalLead).isMuted);
        return winds == nullptr ? QPoint() : Centre(winds);
    }

    // What the main window does on the engine's report: song "2"'s mixer on the view, the old one gone.
    void MakeSong2sMixer()
    {
        controller_ = MakeController();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A press where Winds' mute was drawn is refused and leaves Vocal Lead, which lies there undrawn,
    // as it was; once a frame has shown song "2"'s rows, the same press unmutes Vocal Lead.
    void ExpectRefusedUntilShownThenActing(QPoint winds)
    {
        QSignalSpy errors(controller_.get(), &brix::qt::MixerControllerTW::error);
        Click(winds);
        ExpectRefused(kRefusedOneForTwo, errors);
        EXPECT_TRUE(LoadedTrack(kVocalLead).isMuted);

        ASSERT_TRUE(WaitFor([this] { return RowsDrawn(); }));
        Click(winds);
        EXPECT_FALSE(LoadedTrack(kVocalLead).isMuted);
    }

    // Runs the event loop until the window has synchronised one more frame, one that draws something
    // (a render loop may leave a frame with nothing new undrawn).
    bool SyncAFrame()
    {
        const int before = synced_.load();
        const QColor colour = Window()->color();
        Window()->setColor(colour == QColor(0x202020) ? QColor(0x212121) : QColor(0x202020));
        return WaitFor([&] { return synced_.load() > before; });
    }

    bool threaded_ = false;
    std::atomic<int> synced_{0};
    std::unique_ptr<RenderHold> hold_;

};

// A frame synchronised with song "1"'s rows is still being drawn when song "2"'s mixer is made; its
// swap, and the render thread's report of it, come after the change. That frame does not show the new
// rows: a press where Winds' mute was drawn is refused, and song "2"'s Vocal Lead, which lies there
// undrawn, stays as it was. Once a frame with the new rows is shown, the same press acts on Vocal Lead.
TEST_F(MixerRenderLoop, AFrameSynchronisedBeforeTheNewRowsDoesNotShowThemWhenItsSwapComesAfter)
{
    if (!threaded_)
        GTEST_SKIP() << "only a render thread swaps a frame after the GUI thread has moved on";
    // The software scene graph's render thread may hand a frame's last step to the GUI thread, which
    // must not run its event loop while the frame is held: only the OpenGL one is held here.
    if (Window()->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        GTEST_SKIP() << "a held frame of the software scene graph may wait for the GUI thread";
    const QPoint winds = ShowSong1WhileSong2Plays();
    // Kept until the window is gone: the render thread calls it to the end.
    hold_ = std::make_unique<RenderHold>(Window());
    RenderHold& hold = *hold_;
    hold.Arm();
    ASSERT_TRUE(SyncAFrame());
    ASSERT_TRUE(hold.WaitUntilHeld());

    MakeSong2sMixer();
    // The held frame's swap is reported after the mixer's watch is there.
    std::atomic<bool> swapped{false};
    const QMetaObject::Connection afterSwap = QObject::connect(
        Window(), &QQuickWindow::frameSwapped, Window(), [&] { swapped = true; }, Qt::DirectConnection);
    hold.Release();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!swapped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    QObject::disconnect(afterSwap);
    ASSERT_TRUE(swapped);
    ASSERT_FALSE(hold.GaveUp());
    // Every report the render thread posted, and nothing else of the event loop (no new frame).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    EXPECT_FALSE(RowsDrawn());
    ExpectRefusedUntilShownThenActing(winds);
}

// Song "2"'s mixer is made and no frame has shown its rows yet: a press where Winds' mute was drawn is
// refused; once a frame with the new rows has been shown, it acts on Vocal Lead, drawn there.
TEST_F(MixerRenderLoop, TheNewRowsTakeAPressOnceAFrameHasShownThem)
{
    const QPoint winds = ShowSong1WhileSong2Plays();
    MakeSong2sMixer();
    ASSERT_FALSE(RowsDrawn());
    ExpectRefusedUntilShownThenActing(winds);
}

// A click sent as one burst (the pointer's move onto Piano's mute, its press and release, with nothing
// of the event loop between) at each step of a song change, the pointer coming from off the rows: while
// song "1"'s rows are on the screen (the engine already on song "2"; then song "2"'s mixer made; then,
// under a render thread, the first frame with song "2"'s rows synchronised and held before its swap;
// then swapped but not yet reported) it is refused, in the notice and the error log, once per click,
// and nothing of song "2" changes; once the report is in it mutes song "2"'s Piano, drawn there.
TEST_F(MixerRenderLoop, ABurstClickAtEachStepOfASongChangeActsOrIsTold)
{
    // The software scene graph's render thread may hand a frame's last step to the GUI thread: only the
    // OpenGL one is held at its frame (as above).
    const bool holdFrames = threaded_ && Window()->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    ShowSong1WhileSong2Plays();
    QQuickItem* pianoMute = Item("trackMute", 0);
    ASSERT_NE(pianoMute, nullptr);
    const QPoint piano = Centre(pianoMute);
    const QPoint offTheRows(Window()->width() - 4, Window()->height() - 4);
    const auto song2 = [this] {
        std::vector<bool> muted;
        for (const auto& [id, track] : LoadedMix().tracks)
            muted.push_back(track.isMuted);
        return muted;
    };
    const std::vector<bool> before = song2();
    ASSERT_FALSE(LoadedTrack(0).isMuted);
    auto errors = std::make_unique<QSignalSpy>(controller_.get(), &brix::qt::MixerControllerTW::error);
    std::size_t told = Failures().size();
    const auto expectTold = [&](const char* step) {
        SCOPED_TRACE(step);
        view_->setProperty("notice", QString());
        BurstClick(Window(), offTheRows, piano);
        ExpectRefused(kRefusedOneForTwo, *errors);
        EXPECT_EQ(Failures().size(), ++told);
        EXPECT_EQ(song2(), before);
    };

    expectTold("song 1's mixer, the engine on song 2");
    MakeSong2sMixer();
    errors = std::make_unique<QSignalSpy>(controller_.get(), &brix::qt::MixerControllerTW::error);
    ASSERT_FALSE(RowsDrawn());
    expectTold("song 2's mixer made, no frame with its rows");
    if (holdFrames) {
        hold_ = std::make_unique<RenderHold>(Window());
        hold_->Arm();
        ASSERT_TRUE(SyncAFrame());
        ASSERT_TRUE(hold_->WaitUntilHeld());
        expectTold("the first frame with song 2's rows synchronised, held before its swap");
        std::atomic<bool> swapped{false};
        const QMetaObject::Connection afterSwap = QObject::connect(
            Window(), &QQuickWindow::frameSwapped, Window(), [&] { swapped = true; }, Qt::DirectConnection);
        hold_->Release();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!swapped && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        QObject::disconnect(afterSwap);
        ASSERT_TRUE(swapped);
        ASSERT_FALSE(hold_->GaveUp());
        ASSERT_FALSE(RowsDrawn());
        expectTold("that frame swapped, its report not yet delivered");
    }
    ASSERT_TRUE(WaitFor([this] { return RowsDrawn(); }));
    BurstClick(Window(), offTheRows, piano);
    EXPECT_TRUE(LoadedTrack(0).isMuted);
    EXPECT_EQ(errors->size(), 0);
    EXPECT_EQ(Failures().size(), told);
}

// The first frame that shows song "2"'s rows (the one after which they take presses) shows them as
// they are: every mute and solo button, of the tracks and of the sections, enabled and visible, in the
// colours it has once the rows take presses; only the presses were held back until then.
TEST_F(MixerRenderLoop, TheFirstFrameThatShowsTheNewRowsShowsThemAsTheyAre)
{
    ShowSong1WhileSong2Plays();
    MakeSong2sMixer();
    ASSERT_FALSE(RowsDrawn());
    QList<QQuickItem*> buttons;
    for (const char* name : {"trackMute", "trackSolo", "sectionMute", "sectionSolo"})
        buttons += All(QString::fromLatin1(name));
    ASSERT_EQ(buttons.size(), 2 * 6 + 2 * 2);
    const FirstFrameLook look(Window(), buttons);

    ASSERT_TRUE(WaitFor([this] { return RowsDrawn(); }));
    const std::vector<FirstFrameLook::Look> first = look.First();
    ASSERT_EQ(first.size(), static_cast<std::size_t>(buttons.size()));
    const std::vector<FirstFrameLook::Look> drawn = look.Now();
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(buttons[static_cast<qsizetype>(i)]->objectName().toStdString() + " " + std::to_string(i));
        EXPECT_TRUE(first[i].enabled);
        EXPECT_TRUE(first[i].visible);
        EXPECT_EQ(first[i].opacity, 1.0);
        EXPECT_EQ(first[i].fill.name().toStdString(), drawn[i].fill.name().toStdString());
        EXPECT_EQ(first[i].caption.name().toStdString(), drawn[i].caption.name().toStdString());
    }
}

// A reset of the song shown keeps its rows where they are: they take the next press at once.
TEST_F(MixerRenderLoop, AResetLeavesTheRowsDrawn)
{
    LoadSong("1");
    Create();
    ASSERT_TRUE(WaitFor([this] { return RowsDrawn(); }));
    QQuickItem* bass = Item("trackMute", 1);
    ASSERT_NE(bass, nullptr);
    Click(Centre(Item("resetMixer", 0)));
    ASSERT_TRUE(RowsDrawn());
    Click(Centre(bass));
    EXPECT_TRUE(LoadedTrack(1).isMuted);
}

}  // namespace
