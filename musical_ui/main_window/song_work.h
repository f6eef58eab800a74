#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTimer;

namespace brix::qt {

class MixerController;

// SongWork: holds the main window's work for a song the engine has loaded (its ticks, the timeline,
// the edit lists) until that song's mixer has shown its rows, so that they are drawn, and take
// presses, before the work holds the GUI thread; then runs it once, and after it the engine's events
// that came meanwhile, in their order. At most `longestWaitMs` when the mixer reports nothing (a
// window that draws no frame: hidden, or on a screen that shows nothing).
//
// A song loaded while the work of an earlier one waits: that work is dropped (it would be the new
// song's work, done too early and once more), the events that waited with it are handled at once, in
// their order, and then the new song's mixer is made and the work waits for its rows. So two quick
// loads make both mixers and do the work once, for the song loaded last.
//
// Owner: the main window controller. Thread: GUI thread only.
class SongWork : public QObject {
    Q_OBJECT

public:
    struct Event {
        int kind;
        int value;
        QString text;
    };
    using MakeMixer = std::function<const MixerController*()>;

    // work: the song's work, for the song the engine has loaded; handle: the handling of one engine
    // event. Both are called on the GUI thread, from SongLoaded or from the event loop (the mixer's
    // report, the longest wait), so never once the owner's destructor has begun when the owner is
    // `parent`.
    SongWork(std::function<void()> work, std::function<void(const Event&)> handle, int longestWaitMs,
             QObject* parent);

    // The engine has loaded a song: the events that waited are handled, then makeMixer makes its mixer
    // (null: none) and the work waits for the mixer's rows; at once when there are none to wait for.
    void SongLoaded(const MakeMixer& makeMixer);
    // Keeps an engine event that comes while the work waits, to handle it after the work; false when
    // none waits (the caller handles it now). A song load is never kept: SongLoaded.
    bool Keep(int kind, int value, const QString& text);
    // Drops the waiting work and the events kept with it (the engine they came from goes).
    void Drop();

private:
    // Stops waiting: the mixer's report and the longest wait are let go.
    void StopWaiting_();
    // Runs the waiting work, then the events kept with it.
    void Run_();
    void HandleKept_();

    std::function<void()> work_;
    std::function<void(const Event&)> handle_;
    QTimer* longestWait_ = nullptr;
    QMetaObject::Connection rowsShown_;
    bool waits_ = false;
    std::vector<Event> kept_;
};

}  // namespace brix::qt
