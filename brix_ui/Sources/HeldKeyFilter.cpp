#include "HeldKeyFilter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
// The header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace brix_ui {

namespace {

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

bool IsActingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// What `target` answers to one input-method query (an invalid value when it takes no text).
QVariant InputMethodAnswer(QObject* target, Qt::InputMethodQuery query)
{
    QInputMethodQueryEvent ask(query);
    QCoreApplication::sendEvent(target, &ask);
    return ask.value(query);
}

// Whether the key event goes to an object that takes `key` as text: any text field for Space, a
// multi-line one for Return and Enter.
bool TypedAsText(QObject* watched, int key)
{
    if (key == Qt::Key_Escape)
        return false;
    // A window hands its key events to its focus object; an item or a control gets them itself.
    QObject* target = watched->isWindowType() ? static_cast<QWindow*>(watched)->focusObject() : watched;
    if (target == nullptr || !InputMethodAnswer(target, Qt::ImEnabled).toBool())
        return false;
    if (key == Qt::Key_Space)
        return true;
    const auto hints = Qt::InputMethodHints(InputMethodAnswer(target, Qt::ImHints).toInt());
    return hints.testFlag(Qt::ImhMultiLine);
}

// Asks the X server to send the repeats of a held key to the application's own connection as presses of
// a key still down, with no release between them (XKB's detectable auto-repeat). Whether it is on; never
// on another platform.
bool TurnOnDetectableAutoRepeat(QCoreApplication& application)
{
#if QT_CONFIG(xcb)
    auto* gui = qobject_cast<QGuiApplication*>(&application);
    if (gui == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    // A request of an extension the server lacks would close the connection.
    const xcb_query_extension_reply_t* xkb =
        connection != nullptr ? xcb_get_extension_data(connection, &xcb_xkb_id) : nullptr;
    if (xkb == nullptr || xkb->present == 0)
        return false;
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
        &error);
    const bool on = reply != nullptr && (reply->value & detectable) != 0;
    std::free(reply);
    std::free(error);
    return on;
#else
    Q_UNUSED(application);
    return false;
#endif
}

bool SameSent(quint32 code, quint64 time, bool flagged, quint32 sentCode, quint64 sentTime, bool sentFlagged)
{
    return code == sentCode && time == sentTime && flagged == sentFlagged;
}

}  // namespace

HeldKeyFilter::HeldKeyFilter(QObject* parent, bool holdReleases) : QObject(parent), holdReleases_(holdReleases)
{
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(kReleaseHold);
    connect(&holdTimer_, &QTimer::timeout, this, &HeldKeyFilter::DeliverHeldRelease);
}

HeldKeyFilter::~HeldKeyFilter() = default;

void HeldKeyFilter::InstallOn(QCoreApplication& application)
{
    if (application.findChild<HeldKeyFilter*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    // Wayland flags every repeat's release; X11 with detectable auto-repeat sends none.
    const bool repeatsFlaggedOrPressesOnly =
        TurnOnDetectableAutoRepeat(application) || QGuiApplication::platformName() == QLatin1String("wayland");
    application.installEventFilter(new HeldKeyFilter(&application, !repeatsFlaggedOrPressesOnly));
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool dropped = TakePress(watched, *key);
        if (!dropped)
            return false;
        // Taken as overridden, so that no shortcut is tried; the press that follows is dropped too.
        key->accept();
        return true;
    }
    case QEvent::KeyPress: {
        const bool dropped = TakePress(watched, *static_cast<QKeyEvent*>(event));
        pressRepeats_ = false;
        return dropped;
    }
    case QEvent::KeyRelease:
        pressRepeats_ = false;
        return TakeRelease(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::Shortcut:
        return std::exchange(pressRepeats_, false) && !ShortcutRepeats(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        DeliverHeldRelease();
        return false;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
            DeliverHeldRelease();
            keys_.clear();
            lastReleased_ = 0;
        }
        return false;
    default:
        return false;
    }
}

bool HeldKeyFilter::TakePress(QObject* watched, const QKeyEvent& event)
{
    const quint32 code = event.nativeScanCode();
    if (code == 0) {
        DeliverHeldRelease();
        pressRepeats_ = event.isAutoRepeat();
        return pressRepeats_ && Guarded(watched, event);
    }
    const quint64 time = event.timestamp();
    const bool flagged = event.isAutoRepeat();
    if (!SameSent(code, time, flagged, press_.code, press_.time, press_.flagged)) {
        // A press with the time of the held release of its key is that release's repeat: neither is
        // delivered. Any other event comes after the held release.
        if (held_ != nullptr && held_->event->nativeScanCode() == code && held_->event->timestamp() == time) {
            held_.reset();
            holdTimer_.stop();
        } else {
            DeliverHeldRelease();
        }
        // A release after this press is another one, whatever its time.
        release_ = Sent{};
        KeyState& key = keys_[code];
        // The release of X11's pair comes just before its press, nothing between them.
        const bool pairedWithRelease = std::exchange(lastReleased_, 0) == code && key.releaseTime == time;
        const bool repeat = flagged || key.down || pairedWithRelease;
        key.down = true;
        const bool dropped = repeat && Guarded(watched, event);
        if (!dropped)
            key.pressPassed = true;
        press_ = Sent{code, time, flagged, repeat, dropped};
    }
    pressRepeats_ = press_.repeat;
    return press_.dropped;
}

bool HeldKeyFilter::TakeRelease(QObject* watched, const QKeyEvent& event)
{
    const quint32 code = event.nativeScanCode();
    if (code == 0) {
        DeliverHeldRelease();
        return event.isAutoRepeat() && Guarded(watched, event);
    }
    const quint64 time = event.timestamp();
    const bool flagged = event.isAutoRepeat();
    if (SameSent(code, time, flagged, release_.code, release_.time, release_.flagged))
        return release_.dropped;
    DeliverHeldRelease();
    // A press after this release is another one, whatever its time.
    press_ = Sent{};
    KeyState& key = keys_[code];
    key.down = false;
    key.releaseTime = time;
    lastReleased_ = code;
    bool dropped = false;
    if (Guarded(watched, event)) {
        if (flagged || !key.pressPassed) {
            dropped = true;
        } else if (holdReleases_) {
            held_ = std::make_unique<Held>(Held{watched, std::unique_ptr<QKeyEvent>(event.clone())});
            holdTimer_.start();
            dropped = true;
        }
    }
    if (!dropped)
        key.pressPassed = false;
    release_ = Sent{code, time, flagged, false, dropped};
    return dropped;
}

void HeldKeyFilter::DeliverHeldRelease()
{
    if (held_ == nullptr)
        return;
    const std::unique_ptr<Held> held = std::move(held_);
    holdTimer_.stop();
    const quint32 code = held->event->nativeScanCode();
    keys_[code].pressPassed = false;
    // Let through wherever it goes now.
    release_ = Sent{code, held->event->timestamp(), false, false, false};
    if (held->receiver != nullptr)
        QCoreApplication::sendEvent(held->receiver, held->event.get());
}

bool HeldKeyFilter::Guarded(QObject* watched, const QKeyEvent& event)
{
    const int key = event.key();
    return IsModifierKey(key) || (IsActingKey(key) && !TypedAsText(watched, key));
}

bool HeldKeyFilter::ShortcutRepeats(QObject* shortcut)
{
    // A menu entry that shows an Action takes the Action's shortcut for it.
    if (auto* action = shortcut->property("action").value<QObject*>())
        shortcut = action;
    return shortcut->property("autoRepeat").toBool();
}

}  // namespace brix_ui
