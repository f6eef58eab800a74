#pragma once

// A key held down as each window system sends it, through Qt's own road for the platform's keys, for
// the tests of the program's filter of held keys (brix_ui::HeldKeyFilter) and of the controls behind it.
// QtTest's keys carry no key code and no time of their own; these carry both, as an operator's do.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/qtestcase.h>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace brix_test {

// How a window system sends the auto-repeats of a key held down.
enum class KeyRepeats {
    // Each repeat a release and a press that Qt marks auto-repeated, both with the time of the first
    // press: Wayland, where Qt makes the repeats itself (X11's marked pairs have times of their own).
    FlaggedPairs,
    // Each repeat a release and a press of one server time, unmarked: X11 when Qt misses the press.
    UnflaggedPairs,
    // Each repeat a press of the key still down: X11 with detectable auto-repeat.
    Presses,
};

inline constexpr KeyRepeats kEveryKeyRepeats[] = {KeyRepeats::FlaggedPairs, KeyRepeats::UnflaggedPairs,
                                                  KeyRepeats::Presses};

inline const char* Name(KeyRepeats repeats)
{
    switch (repeats) {
    case KeyRepeats::FlaggedPairs:
        return "flagged pairs";
    case KeyRepeats::UnflaggedPairs:
        return "unflagged pairs";
    case KeyRepeats::Presses:
        return "presses only";
    }
    return "";
}

// Each of `keys` with each way of repeating it.
inline std::vector<std::pair<Qt::Key, KeyRepeats>> EveryKeyAndRepeats(std::initializer_list<Qt::Key> keys)
{
    std::vector<std::pair<Qt::Key, KeyRepeats>> pairs;
    for (const Qt::Key key : keys) {
        for (const KeyRepeats repeats : kEveryKeyRepeats)
            pairs.emplace_back(key, repeats);
    }
    return pairs;
}

// A key code of the key's own: the window system's keys carry one, made-up ones none.
inline quint32 KeyCodeOf(Qt::Key key)
{
    const auto value = static_cast<std::uint32_t>(key);
    return 8 + (value < Qt::Key_Escape ? 0u : 0x80u) + (value & 0x7f);
}

namespace held_keys_detail {

// The window system's clock, in milliseconds: every hold starts well after the last one ended.
inline quint64& Clock()
{
    static quint64 now = 1'000'000;
    return now;
}

// Notes the release of the key code at the time, when it reaches the window it watches.
class ReleaseWatch : public QObject {
public:
    ReleaseWatch(quint32 code, quint64 time) : code_(code), time_(time) {}
    bool seen = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            seen = seen || (key->nativeScanCode() == code_ && key->timestamp() == time_);
        }
        return false;
    }

private:
    const quint32 code_;
    const quint64 time_;
};

}  // namespace held_keys_detail

// Sends one key event as a window system does, with the key's code and the time `time` (ms), through
// the window's shortcuts to its focus item: to `window` while it is shown, else to the window with the
// focus (as a window manager gives the keyboard to the window under one that closes).
inline void SendKey(QWindow* window, QEvent::Type type, Qt::Key key, quint64 time, bool flagged,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii != 0 ? QString(QChar::fromLatin1(ascii)) : QString();
    QWindow* target = window != nullptr && window->isVisible() ? window : QGuiApplication::focusWindow();
    QWindowSystemInterface::handleExtendedKeyEvent(target, time, type, key, modifiers, KeyCodeOf(key),
                                                   0, 0, text, flagged);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// One press or release of a sequence, `at` milliseconds after its start.
struct KeyStroke {
    Qt::Key key;
    bool press;
    int at;
};

// Sends the presses and releases as SendKey does, none of them flagged, and lets the events they set
// off run.
inline void SendKeys(QWindow* window, const std::vector<KeyStroke>& strokes)
{
    const quint64 start = held_keys_detail::Clock();
    quint64 last = start;
    for (const KeyStroke& stroke : strokes) {
        last = start + static_cast<quint64>(stroke.at);
        SendKey(window, stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key, last, false);
        QCoreApplication::processEvents();
    }
    held_keys_detail::Clock() = last + 1000;
}

// The events of a key held down: the press, `repeats` auto-repeats as `how` says, then the release,
// timed as a keyboard's (the first repeat half a second after the press, then 25 a second, Wayland's
// with the time of the press; the key let go in the millisecond of the last repeat, as it often is),
// each given to `send` with its type, its time (ms) and whether it is flagged as auto-repeated.
// `beforeRelease`, when given, runs after the last repeat with the time the release will have.
inline void SendHeldKey(KeyRepeats how, int repeats, const std::function<void(QEvent::Type, quint64, bool)>& send,
                        const std::function<void(quint64 releaseTime)>& beforeRelease = {})
{
    using held_keys_detail::Clock;
    const quint64 pressed = Clock();
    send(QEvent::KeyPress, pressed, false);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const quint64 time =
            how == KeyRepeats::FlaggedPairs ? pressed : pressed + 500 + 40 * static_cast<quint64>(repeat);
        if (how != KeyRepeats::Presses)
            send(QEvent::KeyRelease, time, how == KeyRepeats::FlaggedPairs);
        send(QEvent::KeyPress, time, how == KeyRepeats::FlaggedPairs);
    }
    const quint64 released = pressed + (repeats > 0 ? 500 + 40 * static_cast<quint64>(repeats - 1) : 100);
    Clock() = released + 1000;
    if (beforeRelease)
        beforeRelease(released);
    send(QEvent::KeyRelease, released, false);
}

// Holds `key` down in `window` as SendHeldKey times it, each event sent as SendKey does, with
// `modifiers`, and the events each one sets off run before the next. `whileHeld`, when given, runs after
// the last repeat, before the release. Returns once the release has reached its window (a filter may
// hold it back a moment), or at once when no window has the keyboard; false when it has not reached it
// within `timeout`.
inline bool HoldKey(QWindow* window, Qt::Key key, int repeats, KeyRepeats how,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier, const std::function<void()>& whileHeld = {},
                    std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const QPointer<QWindow> shown = window;
    QPointer<QWindow> receiver;
    std::unique_ptr<held_keys_detail::ReleaseWatch> watch;
    SendHeldKey(
        how, repeats,
        [&](QEvent::Type type, quint64 time, bool flagged) {
            SendKey(shown, type, key, time, flagged, modifiers);
            if (type == QEvent::KeyPress)
                QCoreApplication::processEvents();
        },
        [&](quint64 releaseTime) {
            if (whileHeld)
                whileHeld();
            receiver = shown != nullptr && shown->isVisible() ? shown.data() : QGuiApplication::focusWindow();
            watch = std::make_unique<held_keys_detail::ReleaseWatch>(KeyCodeOf(key), releaseTime);
            if (receiver != nullptr)
                receiver->installEventFilter(watch.get());
        });
    QElapsedTimer waited;
    waited.start();
    while (!watch->seen && receiver != nullptr && !waited.hasExpired(timeout.count()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (receiver != nullptr)
        receiver->removeEventFilter(watch.get());
    return receiver == nullptr || watch->seen;
}

}  // namespace brix_test
