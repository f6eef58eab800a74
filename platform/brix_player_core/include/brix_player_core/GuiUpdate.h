#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Player;

namespace gui {

// GuiUpdate: tells the user interface which tick the playhead shows (notify::guiDispatcher
// SendPlayhead). Positions come from the output (SendGuiUpdateWithTickIndex, already delayed to what
// the listener hears), from seeks, and from a source function the derived class gives: it yields the
// next tick to show, true when that is a new position, false when it is the stored one.
// Owner: the process (SetGuiUpdate); the player installs its own.
// Threads: any (the output's delay thread, the transport threads). Lock: one mutex guards the queue,
// the stored tick, the current-position request and the two counts below; it is never held while the
// source function runs or a notice is sent.
// Heard positions: a derived class that knows what the listener hears (HeardNow) and the output's
// sending order of the buffers (SentNumberOf, SentCount) makes the shown position follow that order:
// UpdateHeard shows the heard position at a frame's rate, and a reported tick is shown only when its
// buffer comes after the position shown last. A position set directly (Seek, Reset,
// SendGuiUpdateWithoutCaesura) comes after every buffer sent so far, so nothing sent before it is shown
// afterwards. Without that knowledge (the defaults) every report is shown as it comes.
// Races: a position set directly (Seek, SendGuiUpdateWithoutCaesura) while a report is under way (its
// source asked, its tick not yet stored) wins: the report is dropped. Notices go out one at a time
// (a second mutex, held while one is sent, never while the first is), each of the latest tick stored,
// so they reach the user interface in the order of the stores and the last one shown is the stored
// one.
// A position the listener hears: the tick, and the number (in sending order, from 1) of the output's
// buffer it lies in.
struct HeardTick {
    unsigned int tick;
    std::uint64_t number;
};

class GuiUpdate {
public:
    GuiUpdate(Player& player, std::function<bool(unsigned int*)> nextTickIndex);
    virtual ~GuiUpdate();

    GuiUpdate(const GuiUpdate&) = delete;
    GuiUpdate& operator=(const GuiUpdate&) = delete;

    // Takes the next tick from the source, stores it and shows it.
    void UpdateOnce();
    // Stores and shows the position heard now when it comes after the one shown last; true when it
    // did. Ends the current-position request when it shows one.
    bool UpdateHeard();
    // Whether a seek asked to show the stored tick until the output reports a position.
    bool UseCurrentPosition() const;
    // The stored tick: the one shown last.
    unsigned int GetTickIndex() const;
    // A position the output reached: queued, then shown (UpdateOnce); with the output's sending order
    // known, shown at once when it comes after the position shown, dropped otherwise. Ends the
    // current-position request when it is shown.
    void SendGuiUpdateWithTickIndex(unsigned int tick);
    // Shows tick at once as the stored tick, dropping queued positions, without a caesura notice.
    void SendGuiUpdateWithoutCaesura(unsigned int tick);

    // Reset, then Seek(tick).
    virtual void ResetAndSeekToTickIndex(unsigned int tick);
    // Drops queued positions and the current-position request.
    virtual void Reset();
    // Stores and shows tick, drops queued positions, and asks to keep showing it (UseCurrentPosition)
    // until the output reports a position.
    virtual void Seek(unsigned int tick);

protected:
    Player& GetPlayer() const { return player_; }
    // Under the lock: the oldest queued tick, removed; false when none is queued.
    bool PopQueuedTickIndex(unsigned int* tick);
    // The tick heard now, when it comes after the position shown last; nothing otherwise.
    std::optional<unsigned int> HeardAfterShown() const;

    // What the output tells about the listener (see the class comment); called without the lock held
    // or with it held, so they take no lock of this object. None of it by default.
    virtual std::optional<HeardTick> HeardNow() const { return std::nullopt; }
    virtual std::optional<std::uint64_t> SentNumberOf(unsigned int) const { return std::nullopt; }
    virtual std::uint64_t SentCount() const { return 0; }

private:
    // Stores tick (mutex held) and returns the store's number.
    std::uint64_t Store_(unsigned int tick);
    // Mutex held: whether buffer `number`'s position `tick` comes after the position shown last.
    bool IsAfterShown_(std::uint64_t number, unsigned int tick) const;
    // Mutex held: the position shown last is buffer `number`'s `tick`.
    void MarkShown_(std::uint64_t number, unsigned int tick);
    // Mutex held: a position set directly, after every buffer sent so far.
    void MarkSetDirectly_();
    // Mutex held: stores buffer `number`'s position `tick` as the one shown, ending the
    // current-position request; returns the store's number.
    std::uint64_t StoreHeard_(std::uint64_t number, unsigned int tick);
    // Shows tick, stored as store number `stored`, or the tick stored after it when there is one and
    // it is not shown yet.
    void ShowStored_(unsigned int tick, std::uint64_t stored);
    void Show(unsigned int tick);

    Player& player_;
    std::function<bool(unsigned int*)> nextTickIndex_;
    mutable std::mutex mutex_;
    std::mutex showMutex_;
    std::uint64_t shownStore_ = 0;  // the store shown last (mutex_)
    std::deque<unsigned int> queue_;
    unsigned int tickIndex_ = 0;
    bool useCurrentPosition_ = false;
    std::uint64_t stores_ = 0;        // ticks stored so far
    std::uint64_t positionsSet_ = 0;  // of which set directly or heard
    // The position shown last in the output's sending order: a buffer's number and a tick in it.
    std::uint64_t shownNumber_ = 0;
    unsigned int shownTick_ = 0;
};

// The process's GUI updater. SetGuiUpdate replaces it (an empty pointer removes it); the previous one
// is destroyed after the swap. GetGuiUpdate throws std::logic_error when none is installed. The
// reference stays valid until the next SetGuiUpdate: only the updater's owner replaces it.
void SetGuiUpdate(std::unique_ptr<GuiUpdate>&& guiUpdate);
GuiUpdate& GetGuiUpdate();
bool HasGuiUpdate();

}  // namespace gui
