#include "FrameShownWatch.h"

#include <QQuickWindow>

#include <atomic>
#include <mutex>

namespace brix::qt {

// What the render thread reads and writes. It may outlive the watch (a signal being delivered when the
// watch goes), so it holds the watch only as a pointer that the watch clears under `mutex`.
struct FrameShownWatch::Frames {
    // The last change marked, written on the GUI thread.
    std::atomic<unsigned long long> marked{0};
    // The change the frame being rendered holds: written at its synchronisation, read at its swap.
    std::atomic<unsigned long long> synchronised{0};
    // The change last reported shown: a frame with nothing new reports nothing.
    std::atomic<unsigned long long> reported{0};
    std::mutex mutex;
    FrameShownWatch* watch = nullptr;
};

FrameShownWatch::FrameShownWatch(QQuickWindow* window, QObject* parent)
    : QObject(parent), window_(window), frames_(std::make_shared<Frames>())
{
    frames_->watch = this;
    if (window == nullptr)
        return;
    synchronizing_ = connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [frames = frames_] { frames->synchronised.store(frames->marked.load()); }, Qt::DirectConnection);
    swapped_ = connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames = frames_] {
            const unsigned long long change = frames->synchronised.load();
            if (change == 0 || frames->reported.exchange(change) == change)
                return;
            const std::lock_guard lock(frames->mutex);
            if (frames->watch != nullptr) {
                FrameShownWatch* watch = frames->watch;
                QMetaObject::invokeMethod(watch, [watch, change] { watch->OnSwapped_(change); }, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
}

FrameShownWatch::~FrameShownWatch()
{
    disconnect(synchronizing_);
    disconnect(swapped_);
    const std::lock_guard lock(frames_->mutex);
    frames_->watch = nullptr;
}

void FrameShownWatch::Mark()
{
    ++marked_;
    frames_->marked.store(marked_);
    if (window_.isNull()) {
        OnSwapped_(marked_);
        return;
    }
    window_->update();
}

bool FrameShownWatch::Shown() const
{
    return shown_ == marked_;
}

void FrameShownWatch::OnSwapped_(unsigned long long change)
{
    if (change != marked_ || shown_ == marked_)
        return;
    shown_ = change;
    emit shown();
}

}  // namespace brix::qt
