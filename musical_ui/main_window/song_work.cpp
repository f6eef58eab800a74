/*
 * Holds a song's work until the new mixer reports its rows shown or a single-shot timer runs out,
 * whichever comes first. Both lead to Run_, and StopWaiting_ clears waits_ and cuts both sources,
 * so the work runs once per load. Events that Keep gathers meanwhile are replayed by HandleKept_
 * after the work.
 */
#include "song_work.h"

#include "MixerController.h"

#include <QTimer>

#include <utility>

namespace brix::qt {

SongWork::SongWork(std::function<void()> work, std::function<void(const Event&)> handle, int longestWaitMs,
                   QObject* parent)
    : QObject(parent), work_(std::move(work)), handle_(std::move(handle)), longestWait_(new QTimer(this))
{
    longestWait_->setObjectName(QStringLiteral("songWorkTimer"));
    longestWait_->setSingleShot(true);
    longestWait_->setInterval(longestWaitMs);
    connect(longestWait_, &QTimer::timeout, this, &SongWork::Run_);
}

void SongWork::SongLoaded(const MakeMixer& makeMixer)
{
    // The waiting work would read the song just loaded: it is this song's work, done once below.
    StopWaiting_();
    // Runs with waits_ already false, so an event offered to Keep during this loop is refused
    // rather than queued again.
    HandleKept_();
    const MixerController* mixer = makeMixer();
    if (mixer == nullptr || mixer->RowsShown()) {
        work_();
        return;
    }
    waits_ = true;
    // Stored so that StopWaiting_ can disconnect it.
    rowsShown_ = connect(mixer, &MixerController::rowsShown, this, &SongWork::Run_);
    longestWait_->start();
}

bool SongWork::Keep(int kind, int value, const QString& text)
{
    if (!waits_)
        return false;
    kept_.push_back({kind, value, text});
    return true;
}

void SongWork::Drop()
{
    StopWaiting_();
    kept_.clear();
}

void SongWork::StopWaiting_()
{
    waits_ = false;
    longestWait_->stop();
    disconnect(rowsShown_);
}

void SongWork::Run_()
{
    if (!waits_)
        return;
    StopWaiting_();
    work_();
    HandleKept_();
}

void SongWork::HandleKept_()
{
    // In their order, whether or not the work failed.
    for (const Event& event : std::exchange(kept_, {}))
        handle_(event);
}

}  // namespace brix::qt
