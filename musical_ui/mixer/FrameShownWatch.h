#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

class QQuickWindow;

namespace brix::qt {

// FrameShownWatch: tells when the window has shown a change the GUI thread made to its items, that is
// once a frame that holds the change has been swapped to the screen.
//
// The render loop synchronises each frame's scene with the GUI thread's items while the GUI thread is
// blocked (after laying them out); the watch notes there (beforeSynchronizing) the last change marked,
// which that frame therefore holds, and at the frame's swap (frameSwapped) that change has been shown.
// A frame synchronised before a change never counts for it, whatever the render loop (basic or
// threaded) and whatever order the render thread's signals reach the GUI thread in.
//
// Owner: whoever marks changes. Thread: GUI thread; the window's signals are taken on the render
// thread that sends them and reach the watch through shared state and a queued call.
class FrameShownWatch : public QObject {
    Q_OBJECT

public:
    // Watches the window's frames; without a window every change counts as shown when it is marked.
    explicit FrameShownWatch(QQuickWindow* window, QObject* parent = nullptr);
    ~FrameShownWatch() override;

    FrameShownWatch(const FrameShownWatch&) = delete;
    FrameShownWatch& operator=(const FrameShownWatch&) = delete;

    // A change was made to the window's items; asks the window for a frame.
    void Mark();
    // Whether a frame holding the last change marked has been shown.
    bool Shown() const;

signals:
    // The last change marked has been shown (once per change).
    void shown();

private:
    struct Frames;

    void OnSwapped_(unsigned long long change);

    QPointer<QQuickWindow> window_;
    std::shared_ptr<Frames> frames_;
    unsigned long long marked_ = 0;
    unsigned long long shown_ = 0;
    QMetaObject::Connection synchronizing_;
    QMetaObject::Connection swapped_;
};

}  // namespace brix::qt
