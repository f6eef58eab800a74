#pragma once

#include <QString>

#include <list>
#include <memory>
#include <vector>

class QQmlEngine;
class QQuickView;
class QWindow;

namespace brix::qt {

// NoticeWindows: the notices of the loaded show (the titles and texts the show manager hands up: a
// change log that could not be read, tempo-scale warnings, edits repaired on load), each in a window of
// its own, titled, showing the widget module's MessageBox with its title and an OK button. A notice
// opens above the windows and dialogs shown before it: it shows once the event loop has finished its
// current work (so after the dialogs of a start still under way), application-modal, as the transient
// child of the window given, and takes the keyboard; OK and Escape close it. Closed notices are deleted
// when the next one opens, the others with this object.
// Thread: GUI thread only.
class NoticeWindows {
public:
    explicit NoticeWindows(QQmlEngine* engine);
    ~NoticeWindows();

    NoticeWindows(const NoticeWindows&) = delete;
    NoticeWindows& operator=(const NoticeWindows&) = delete;

    // Opens a notice titled `title` of `text` above `above` (may be null).
    void Show(const QString& title, const QString& text, QWindow* above);

    // The notices not closed yet, oldest first; one that waits for the event loop is not visible yet.
    std::vector<QQuickView*> GetOpen() const;

private:
    struct Notice {
        std::unique_ptr<QQuickView> window;
        bool closed = false;
    };

    QQmlEngine* engine_;
    std::list<Notice> notices_;
};

}  // namespace brix::qt
