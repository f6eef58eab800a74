#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <chrono>
#include <memory>
#include <unordered_map>

class QCoreApplication;
class QEvent;
class QKeyEvent;

namespace brix_ui {

// HeldKeyFilter: a key held down acts once per press, wherever the application takes it. A held key
// sends its press, then auto-repeats, then its release; the controls and shortcuts that act (play,
// stop, press a button, toggle a box, open a list, apply an edit, close a window on Escape) must see
// the first press and the last release only. Keys that move or look keep their repeats.
//
// What is a repeat is decided from what the window system sends, not from Qt's auto-repeat flag alone:
//  - An event Qt flags as auto-repeated is one (Wayland flags every repeat, its release and its press;
//    X11's only when Qt finds the press already queued as it handles the release, a race).
//  - For an event that carries the window system's key code (every key the operator types; QtTest
//    and other made-up keys carry none and are judged by the flag only), a press is a repeat when its
//    key is still down (no release since its last press: X11 with detectable auto-repeat, which the
//    filter turns on for the application's own X connection, sends a held key's repeats as presses
//    only), or when it carries the time of its key's release just before it, with no other key event
//    between (without detectable auto-repeat X11 sends each repeat as such a pair of one server time).
//  - A release of an acting or modifier key (below) is dropped unless a press of it that was let
//    through awaits its release: one press, one release. Where the window system may send an unflagged
//    release for a repeat (X11 without detectable auto-repeat; any platform not known to flag repeats
//    or to send none), such a release is held back for kReleaseHold: a press of that key with its time
//    makes both a repeat, anything else delivers the release first. A key that acts on its release (a
//    button clicks on Space's) so acts once, when the operator lets it go.
// The key state is forgotten when the application loses the keyboard, whose releases then go elsewhere.
//
// Two kinds of taker, each decided here once:
//  - The focused control's keys, Space, Return, Enter and Escape (with any modifier, so Shift+Space
//    too): their repeated presses, releases and shortcut overrides are dropped before any window,
//    item, Keys handler or shortcut sees them, unless the focus object takes the key as text (a Space
//    in a text field; a Return or Enter in a multi-line one), where a repeat only types. A modifier
//    key held down sends no repeats to anyone either: nothing acts on them, and a repeated release
//    would read as the key let go.
//  - Shortcuts: an activation that a repeated press sets off is dropped unless its shortcut says it
//    repeats: a QML Shortcut by its own autoRepeat property (Qt's default, true), an Action only when
//    it declares `property bool autoRepeat: true` (a step or a zoom). An Action without it acts once
//    per press.
//
// Owner: the application, through InstallOn. Threads: the GUI thread only (it filters the events the
// application delivers there). No lock.
class HeldKeyFilter : public QObject {
    Q_OBJECT

public:
    // How long an unflagged release of an acting key is held back where it may be a repeat's. The
    // repeat's press follows its release at once in the window system's stream; the hold only has to
    // outlast the platform's reading of it (well under a millisecond, a scheduling slice or two on a
    // busy machine), and stays below what an operator notices between letting a key go and a button's
    // click. Should the press come later still, the release has been delivered, and the press is still
    // known as a repeat by its time: the control has seen one press and one release either way.
    static constexpr std::chrono::milliseconds kReleaseHold{50};

    // Installs the filter on `application`, once: a second call adds none. On X11 it turns on
    // detectable auto-repeat for the application's connection. GUI thread.
    static void InstallOn(QCoreApplication& application);

    ~HeldKeyFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HeldKeyFilter(QObject* parent, bool holdReleases);

    // What the filter knows of one key by its window-system key code.
    struct KeyState {
        bool down = false;         // pressed, and not released since
        bool pressPassed = false;  // its last press that was let through awaits its release
        quint64 releaseTime = 0;   // of its last release
    };
    // One key event as the window system sent it; the same event reaches several receivers (its
    // shortcut override the window and its focus object, then the press the window and its items). Two
    // releases (or presses) of a key with one time are told apart by any press (or release) between
    // them: X11 can send a repeat's release and the key's last one in the same millisecond.
    struct Sent {
        quint32 code = 0;
        quint64 time = 0;
        bool flagged = false;
        bool repeat = false;  // presses: judged a repeat
        bool dropped = false;
    };
    // A release held back, and where it goes.
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };

    // Judges a press (or its shortcut override): whether it is dropped. Sets pressRepeats_.
    bool TakePress(QObject* watched, const QKeyEvent& event);
    // Judges a release: whether it is dropped (or held back).
    bool TakeRelease(QObject* watched, const QKeyEvent& event);
    // Delivers the held release now, if there is one.
    void DeliverHeldRelease();

    // Whether the event's key has its repeats dropped: a modifier, or an acting key that the object
    // `watched` (or a window's focus object) does not take as text.
    static bool Guarded(QObject* watched, const QKeyEvent& event);
    static bool ShortcutRepeats(QObject* shortcut);

    const bool holdReleases_;
    std::unordered_map<quint32, KeyState> keys_;
    // The key code of the last key event with one when that event was a release, else 0.
    quint32 lastReleased_ = 0;
    Sent press_;    // the last press with a key code, until a release comes
    Sent release_;  // the last release with a key code, until a press comes
    std::unique_ptr<Held> held_;
    QTimer holdTimer_;
    // Whether the key press that the shortcut map is trying now is a repeat: learnt from its shortcut
    // override, which comes just before the shortcut's activation.
    bool pressRepeats_ = false;
};

}  // namespace brix_ui
