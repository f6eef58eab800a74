#pragma once

#include <QtCore/QObject>

class QCoreApplication;
class QEvent;
class QKeyEvent;

namespace brix_ui {

// HeldKeyFilter: a key held down acts once per press, wherever the application takes it. A held key
// sends its press, then auto-repeated releases and presses, then its release; the controls and
// shortcuts that act (play, stop, press a button, toggle a box, open a list, apply an edit) must see
// the first press and the last release only. Keys that move or look keep their repeats.
//
// Two kinds of taker, each decided here once:
//  - The focused control's keys, Space, Return and Enter (with any modifier, so Shift+Space too): their
//    auto-repeated presses, releases and shortcut overrides are dropped before any window, item, Keys
//    handler or shortcut sees them, unless the focus object takes the key as text (a Space in a text
//    field; a Return or Enter in a multi-line one), where a repeat only types. A modifier key held down
//    sends no repeats to anyone either: nothing acts on them, and a repeated release would read as the
//    key let go.
//  - Shortcuts: an activation that an auto-repeated press sets off is dropped unless its shortcut says
//    it repeats: a QML Shortcut by its own autoRepeat property (Qt's default, true), an Action only when
//    it declares `property bool autoRepeat: true` (a step or a zoom). An Action without it acts once
//    per press.
//
// Owner: the application, through InstallOn. Threads: the GUI thread only (it filters the events the
// application delivers there). No lock.
class HeldKeyFilter : public QObject {
    Q_OBJECT

public:
    // Installs the filter on `application`, once: a second call adds none. GUI thread.
    static void InstallOn(QCoreApplication& application);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HeldKeyFilter(QObject* parent);

    static bool IsRepeatOfAnActingKey(QObject* watched, const QKeyEvent& event);
    static bool ShortcutRepeats(QObject* shortcut);

    // Whether the key press that the shortcut map is trying now is an auto-repeat: learnt from its
    // shortcut override, which comes just before the shortcut's activation.
    bool pressRepeats_ = false;
};

}  // namespace brix_ui
