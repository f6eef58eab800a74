// Keys held down on the program's main window on a real X server (Xvfb in ctest), repeated by the
// server itself: XTest presses a key as a keyboard does, holds it two seconds while the server repeats
// it (after half a second, 25 a second; longer on a machine that stalls the server) and lets it go. Each key acts once per press: Space plays once,
// presses a focused button or toggles a check box once (one press and one release reach its window),
// Ctrl+Z takes back one of three edits; a text field takes a character at each press the server sent.
//
// Each case runs twice: with X11's detectable auto-repeat, as the program's filter of held keys turns
// it on, the server sends the repeats as presses of a key still down; without it (turned off again on
// Qt's connection, as on a server without it), each repeat is a release and a press of one time, which
// Qt marks as a repeat only when it finds the press already queued as it handles the release. Qt loses
// that race now and then (more often on a busy machine): the run records how many repeats it left
// unmarked as the property repeats_qt_left_unmarked.

#include "MainWindowFixture.h"
#include "XKeyboard.h"
#include "notice_dialogs.h"

#include <brix_core/EventObserver.h>

#include <QAbstractItemModel>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

// The header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using musical_test::MainWindowTest;
using musical_test::WaitFor;
using notify::EngineEvent;
using testing::Return;

constexpr std::chrono::milliseconds kHold{2000};
constexpr std::uint16_t kRepeatDelay = 500;    // ms before the first repeat
constexpr std::uint16_t kRepeatInterval = 40;  // ms between repeats: 25 a second
// A hold sends 38 presses or so; it goes on, up to kLongestHold, until the server has sent this many.
constexpr int kFewestPresses = 20;
constexpr std::chrono::milliseconds kLongestHold{20000};

// What one hold of a key sent and what reached the program.
struct Held {
    int serverPresses = 0;   // the key's presses the X server sent Qt (the first and the repeats)
    int serverReleases = 0;  // its releases (the last one, and one per repeat without detectable auto-repeat)
    int missedByQt = 0;      // repeats Qt delivered unmarked: a release and a press of one time
    int windowPresses = 0;   // presses, and releases, that reached the window the key went to
    int windowReleases = 0;
};

// Counts the key's events as the X server sent them, before Qt reads them.
class ServerKeys : public QAbstractNativeEventFilter {
public:
    ServerKeys(xcb_keycode_t key, Held& held) : key_(key), held_(held) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (key->detail == key_)
                ++(kind == XCB_KEY_PRESS ? held_.serverPresses : held_.serverReleases);
            else if (key->detail == marker && kind == XCB_KEY_RELEASE)
                markerReleased = true;
        }
        return false;
    }

    // A key let go after the held one: once Qt has read its release, it has handled every event of the
    // held key, which the server sent before.
    xcb_keycode_t marker = 0;
    bool markerReleased = false;

private:
    const xcb_keycode_t key_;
    Held& held_;
};

// Counts the key's events that reach the window it watches (an object's filters come after the
// application's), or, installed on the application after the program's filter (so before it), the
// presses Qt delivered unmarked with the time of the key's release just before.
class DeliveredKeys : public QObject {
public:
    DeliveredKeys(xcb_keycode_t key, Held& held, bool beforeTheProgramsFilter)
        : key_(key), held_(held), beforeTheProgramsFilter_(beforeTheProgramsFilter)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->nativeScanCode() != key_)
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        if (!beforeTheProgramsFilter_) {
            ++(press ? held_.windowPresses : held_.windowReleases);
        } else if (!event->spontaneous()) {
        } else if (!press) {
            lastRelease_ = key->timestamp();
        } else if (!key->isAutoRepeat() && lastRelease_ == key->timestamp()) {
            ++held_.missedByQt;
        }
        return false;
    }

private:
    const xcb_keycode_t key_;
    Held& held_;
    const bool beforeTheProgramsFilter_;
    std::optional<quint64> lastRelease_;
};

// The main window on a fake engine, song 1 loaded, on the X server that the test drives through XTest.
class HeldKeysTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        x_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(x_), 0);
        std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> xkb(
            xcb_xkb_use_extension_reply(x_, xcb_xkb_use_extension(x_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                        nullptr),
            &std::free);
        ASSERT_TRUE(xkb && xkb->supported) << "the X server has no XKB";
        // The server's own auto-repeat, on, at this rate whatever its defaults.
        const std::uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
        xcb_change_keyboard_control(x_, XCB_KB_AUTO_REPEAT_MODE, &on);
        const std::uint8_t everyKey[32] = {};
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(x_, xcb_xkb_set_controls_checked(
                                      x_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      XCB_XKB_BOOL_CTRL_REPEAT_KEYS, XCB_XKB_BOOL_CTRL_REPEAT_KEYS,
                                      XCB_XKB_BOOL_CTRL_REPEAT_KEYS, kRepeatDelay, kRepeatInterval, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, everyKey)),
            &std::free);
        ASSERT_EQ(error, nullptr) << "the repeat rate was refused";
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(x11, nullptr) << "not on X11: run under Xvfb with QT_QPA_PLATFORM=xcb";
        qtConnection_ = x11->connection();
    }

    void TearDown() override
    {
        if (qtConnection_ != nullptr)
            SetDetectableAutoRepeat(true);  // as the program left it, for the tests that follow
        if (x_ != nullptr)
            xcb_disconnect(x_);
        MainWindowTest::TearDown();
    }

    void Open()
    {
        Create();
        ON_CALL(Fake(), GetIsPlaying()).WillByDefault(Return(false));
        ON_CALL(Fake(), Play()).WillByDefault([this] { calls_.emplace_back("Play"); });
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(WaitFor([this] { return Rows("markerListModel") == 3; }));
        ASSERT_TRUE(Activate(MainWindow()));
    }

    QQuickWindow* MainWindow() const { return qobject_cast<QQuickWindow*>(Window()); }

    int Rows(const char* model) const
    {
        auto* rows = qobject_cast<QAbstractItemModel*>(Window()->property(model).value<QObject*>());
        return rows == nullptr ? -1 : rows->rowCount();
    }

    // Gives the window the X server's keyboard (there is no window manager to do it).
    static bool Activate(QWindow* window)
    {
        if (window == nullptr || !QTest::qWaitForWindowExposed(window))
            return false;
        window->requestActivate();
        return QTest::qWaitForWindowActive(window);
    }

    // Turns detectable auto-repeat on or off on Qt's own connection; whether the server did.
    bool SetDetectableAutoRepeat(bool on) const
    {
        constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> reply(
            xcb_xkb_per_client_flags_reply(
                qtConnection_,
                xcb_xkb_per_client_flags(qtConnection_, XCB_XKB_ID_USE_CORE_KBD, detectable, on ? detectable : 0,
                                         0, 0, 0),
                nullptr),
            &std::free);
        return reply && ((reply->value & detectable) != 0) == on;
    }

    std::optional<xcb_keycode_t> Key(xcb_keysym_t symbol) const { return brix_test::KeyCode(x_, symbol); }

    void Send(std::uint8_t type, xcb_keycode_t key) const
    {
        xcb_test_fake_input(x_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // Holds the key down for kHold in the window that has the keyboard, with Control when asked, through
    // the X server; returns once the program has handled every event of it.
    Held Hold(QWindow* keyboard, xcb_keysym_t symbol, bool control)
    {
        const QPointer<QWindow> window = keyboard;
        Held held;
        const std::optional<xcb_keycode_t> key = Key(symbol);
        const std::optional<xcb_keycode_t> controlKey = Key(0xffe3);  // Control_L
        const std::optional<xcb_keycode_t> marker = Key(0xffe1);      // Shift_L, which acts on nothing here
        EXPECT_TRUE(key && controlKey && marker) << "the server's keyboard lacks a key";
        if (!key || !controlKey || !marker)
            return held;
        ServerKeys server(*key, held);
        server.marker = *marker;
        DeliveredKeys atWindow(*key, held, false);
        DeliveredKeys beforeFilter(*key, held, true);
        qGuiApp->installNativeEventFilter(&server);
        window->installEventFilter(&atWindow);
        qGuiApp->installEventFilter(&beforeFilter);

        if (control)
            Send(XCB_KEY_PRESS, *controlKey);
        Send(XCB_KEY_PRESS, *key);
        xcb_flush(x_);
        // Held kHold, and on a machine that stalls the server until it has repeated the key often enough.
        QElapsedTimer down;
        down.start();
        while (!down.hasExpired(kHold.count()) ||
               (held.serverPresses < kFewestPresses && !down.hasExpired(kLongestHold.count())))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Send(XCB_KEY_RELEASE, *key);
        if (control)
            Send(XCB_KEY_RELEASE, *controlKey);
        Send(XCB_KEY_PRESS, *marker);
        Send(XCB_KEY_RELEASE, *marker);
        xcb_flush(x_);
        EXPECT_TRUE(WaitFor([&server] { return server.markerReleased; })) << "the key's release never came";

        qGuiApp->removeEventFilter(&beforeFilter);
        if (window != nullptr)
            window->removeEventFilter(&atWindow);
        qGuiApp->removeNativeEventFilter(&server);
        return held;
    }

    xcb_connection_t* x_ = nullptr;
    xcb_connection_t* qtConnection_ = nullptr;
    std::vector<std::string> calls_;
};

// Space on the main window (Play/Pause), on a focused check box and on the focused OK of a notice over
// it; Ctrl+Z after three edits; a digit in the Jump to Bar field.
TEST_F(HeldKeysTest, AKeyHeldThroughTheXServerActsOncePerPressAndTypesAtEachRepeat)
{
    Open();
    const auto events = [this] { return factory_->editor->GetEventsByEventId(); };
    const auto trigger = [this](const char* entry) {
        for (QObject* action : Find(QStringLiteral("responsiveMenu"))->findChildren<QObject*>()) {
            if (action->inherits("QQuickAction") && action->property("text").toString() == QLatin1String(entry))
                QMetaObject::invokeMethod(action, "trigger");
        }
    };
    const auto logs = MoveTheVampThreeTimes();
    ASSERT_EQ(logs.size(), 4u) << "a move was refused";

    struct Case {
        const char* name;
        xcb_keysym_t key;
        bool control;
        // Readies the case and returns the window that then has the keyboard.
        std::function<QWindow*()> ready;
        std::function<void(const Held&)> check;
    };
    std::unique_ptr<QSignalSpy> clicks;
    std::unique_ptr<brix::qt::DialogController> notice;
    QQuickItem* field = nullptr;
    // The welcome notice over the main window (without settings, so that it shows each time), its control
    // `name` focused and its `signal` spied.
    const auto FocusOnTheNotice = [&](const char* name, const char* signal) -> QWindow* {
        if (notice == nullptr)
            notice = brix::qt::ShowRehearsalNotice(QStringLiteral("Tarn|Wick"), Window(), Engine(), nullptr);
        auto* window = qobject_cast<QQuickWindow*>(notice->GetQmlObject());
        auto* control = qobject_cast<QQuickItem*>(FindByName(window, QString::fromLatin1(name)));
        if (control == nullptr || !Activate(window))
            return nullptr;
        control->forceActiveFocus();
        clicks = std::make_unique<QSignalSpy>(control, signal);
        return window;
    };
    // The spied signal came once, and one press and one release reached the window.
    const auto actedOnce = [&](const Held& held) {
        EXPECT_EQ(clicks->count(), 1);
        EXPECT_EQ(held.windowPresses, 1);
        EXPECT_EQ(held.windowReleases, 1);
    };
    const std::vector<Case> cases = {
        {"Space on the main window plays once", ' ', false,
         [&] {
             calls_.clear();
             return Activate(MainWindow()) ? MainWindow() : nullptr;
         },
         [&](const Held&) { EXPECT_EQ(calls_, std::vector<std::string>{"Play"}); }},
        {"Space on a notice's focused check box toggles it once", ' ', false,
         [&]() -> QWindow* { return FocusOnTheNotice("neverShowBox", SIGNAL(toggled())); }, actedOnce},
        {"Space on a notice's focused OK presses it once", ' ', false,
         [&]() -> QWindow* { return FocusOnTheNotice("okButton", SIGNAL(clicked())); },
         [&](const Held& held) {
             actedOnce(held);
             notice.reset();
             musical_test::RunDeferredDeletes();
         }},
        {"Ctrl+Z takes back one of three edits", 'z', true,
         [&] {
             for (int redo = 0; redo < 3 && events() != logs[3]; ++redo)
                 trigger("Redo");
             return Activate(MainWindow()) ? MainWindow() : nullptr;
         },
         [&](const Held&) { EXPECT_TRUE(events() == logs[2]) << "not one edit taken back"; }},
        {"a digit in the Jump to Bar field is typed at each press", '1', false,
         [&]() -> QWindow* {
             if (!Activate(MainWindow())) {
                 ADD_FAILURE() << "the main window is not active";
                 return nullptr;
             }
             QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "jumpToBarStart");
             if (!WaitFor([&] {
                     field = MainWindow()->activeFocusItem();
                     return field != nullptr && field->objectName() == QLatin1String("jumpField");
                 })) {
                 ADD_FAILURE() << "the Jump to Bar field has no focus";
                 return nullptr;
             }
             return MainWindow();
         },
         [&](const Held& held) {
             EXPECT_EQ(field->property("text").toString(), QString(held.serverPresses, QLatin1Char('1')));
             EXPECT_EQ(held.windowPresses, held.serverPresses);
             QObject* jump = Find(QStringLiteral("jumpToBar"));
             QMetaObject::invokeMethod(jump, "exit");
             EXPECT_TRUE(WaitFor([jump] { return !jump->property("opened").toBool(); }));
         }},
    };
    for (const bool detectable : {true, false}) {
        ASSERT_TRUE(SetDetectableAutoRepeat(detectable));
        int missedByQt = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (detectable ? ", detectable auto-repeat" : ", a release and a press per repeat"));
            QWindow* window = c.ready();
            ASSERT_NE(window, nullptr) << "the case could not be readied";
            const Held held = Hold(window, c.key, c.control);
            EXPECT_GE(held.serverPresses, kFewestPresses) << "the server did not repeat the key";
            // Without detectable auto-repeat, a release before each repeat's press.
            EXPECT_EQ(held.serverReleases, detectable ? 1 : held.serverPresses);
            missedByQt += held.missedByQt;
            c.check(held);
        }
        if (!detectable)
            RecordProperty("repeats_qt_left_unmarked", missedByQt);
    }
}

}  // namespace
