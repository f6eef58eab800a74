/*
 * Keeps the playhead position that the user interface shows, and decides which of several
 * competing sources may change it: a pull source called by UpdateOnce, positions heard or sent
 * with a sending number, and direct seeks. State sits under mutex_. Each store of tickIndex_ gets
 * a stamp from stores_, and ShowStored_ turns stamps into playhead notices one at a time, so an
 * earlier store never replaces a later one on screen. positionsSet_ counts direct stores, so an
 * UpdateOnce whose source call overlapped one drops its result. shownNumber_ and shownTick_ order
 * heard positions against what is shown, and a direct set moves that mark past every buffer sent
 * so far.
 */
#include <brix_player_core/GuiUpdate.h>

#include <brix_core/GuiDispatcher.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace gui {

// The tick source is required: an empty function throws here instead of failing later in
// UpdateOnce.
GuiUpdate::GuiUpdate(Player& player, std::function<bool(unsigned int*)> nextTickIndex)
    : player_(player), nextTickIndex_(std::move(nextTickIndex)) {
    if (!nextTickIndex_) {
        throw std::invalid_argument("GuiUpdate: the tick index source is empty");
    }
}

GuiUpdate::~GuiUpdate() = default;

// Reads the position and the direct-store count, then calls the source outside the lock, because
// the source may call back into this object (PopQueuedTickIndex takes mutex_). The source gets the
// current tick and may overwrite it; whatever tick it leaves is stored.
void GuiUpdate::UpdateOnce() {
    unsigned int tick = 0;
    std::uint64_t positionsSet = 0;
    {
        std::lock_guard lock(mutex_);
        tick = tickIndex_;
        positionsSet = positionsSet_;
    }
    nextTickIndex_(&tick);
    std::uint64_t stored = 0;
    {
        std::lock_guard lock(mutex_);
        if (positionsSet_ != positionsSet) {
            return;  // a position was set or heard while the source answered: it stands
        }
        stored = Store_(tick);
    }
    ShowStored_(tick, stored);
}

// Takes the position HeardNow reports and shows it only when it comes after the one shown, ordered
// by number first and then by tick; returns whether it was shown.
bool GuiUpdate::UpdateHeard() {
    const std::optional<HeardTick> heard = HeardNow();
    if (!heard) {
        return false;
    }
    std::uint64_t stored = 0;
    {
        std::lock_guard lock(mutex_);
        if (!IsAfterShown_(heard->number, heard->tick)) {
            return false;
        }
        stored = StoreHeard_(heard->number, heard->tick);
    }
    ShowStored_(heard->tick, stored);
    return true;
}

// Same test as UpdateHeard, but it only reports the tick and changes nothing.
std::optional<unsigned int> GuiUpdate::HeardAfterShown() const {
    const std::optional<HeardTick> heard = HeardNow();
    std::lock_guard lock(mutex_);
    if (!heard || !IsAfterShown_(heard->number, heard->tick)) {
        return std::nullopt;
    }
    return heard->tick;
}

bool GuiUpdate::UseCurrentPosition() const {
    std::lock_guard lock(mutex_);
    return useCurrentPosition_;
}

unsigned int GuiUpdate::GetTickIndex() const {
    std::lock_guard lock(mutex_);
    return tickIndex_;
}

void GuiUpdate::SendGuiUpdateWithTickIndex(unsigned int tick) {
    // A tick with a known sending number is judged like a heard one; any other tick goes through
    // the queue and the pull source.
    if (const std::optional<std::uint64_t> number = SentNumberOf(tick)) {
        // In sending order: shown at once, unless the position shown already came after it.
        std::uint64_t stored = 0;
        {
            std::lock_guard lock(mutex_);
            if (!IsAfterShown_(*number, tick)) {
                return;  // its buffer was heard before the position shown, or before a seek
            }
            stored = StoreHeard_(*number, tick);
        }
        ShowStored_(tick, stored);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Queued for the source to take with PopQueuedTickIndex; the updater stops following the
        // current position.
        queue_.push_back(tick);
        useCurrentPosition_ = false;
    }
    UpdateOnce();
}

// Sets the position directly: drops queued ticks, and the bump of positionsSet_ makes any
// UpdateOnce now waiting on the source discard its answer.
void GuiUpdate::SendGuiUpdateWithoutCaesura(unsigned int tick) {
    std::uint64_t stored = 0;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        stored = Store_(tick);
        ++positionsSet_;
        MarkSetDirectly_();
    }
    ShowStored_(tick, stored);
}

void GuiUpdate::ResetAndSeekToTickIndex(unsigned int tick) {
    Reset();
    Seek(tick);
}

// Drops queued ticks and moves the shown mark past the sent buffers, without storing or showing a
// tick.
void GuiUpdate::Reset() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    useCurrentPosition_ = false;
    MarkSetDirectly_();
}

// Works like SendGuiUpdateWithoutCaesura, and also sets useCurrentPosition_.
void GuiUpdate::Seek(unsigned int tick) {
    std::uint64_t stored = 0;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        stored = Store_(tick);
        ++positionsSet_;
        MarkSetDirectly_();
        useCurrentPosition_ = true;
    }
    ShowStored_(tick, stored);
}

bool GuiUpdate::PopQueuedTickIndex(unsigned int* tick) {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        return false;
    }
    *tick = queue_.front();
    queue_.pop_front();
    return true;
}

// The returned stamp identifies this store; ShowStored_ compares it with stores_ to learn whether
// a later store followed.
std::uint64_t GuiUpdate::Store_(unsigned int tick) {
    tickIndex_ = tick;
    return ++stores_;
}

// Orders by number first, then by tick. Example: with (3, 960) shown, (3, 1200) and (4, 0) come
// after it, while (3, 960) and (2, 5000) do not.
bool GuiUpdate::IsAfterShown_(std::uint64_t number, unsigned int tick) const {
    return number > shownNumber_ || (number == shownNumber_ && tick > shownTick_);
}

void GuiUpdate::MarkShown_(std::uint64_t number, unsigned int tick) {
    shownNumber_ = number;
    shownTick_ = tick;
}

std::uint64_t GuiUpdate::StoreHeard_(std::uint64_t number, unsigned int tick) {
    MarkShown_(number, tick);
    useCurrentPosition_ = false;
    ++positionsSet_;  // an update under way from the source would show an older position
    return Store_(tick);
}

// Marks every buffer numbered up to SentCount as already shown. Because the tick is at its largest
// value, a heard position with that number never passes IsAfterShown_; only higher numbers do.
void GuiUpdate::MarkSetDirectly_() { MarkShown_(SentCount(), std::numeric_limits<unsigned int>::max()); }

void GuiUpdate::ShowStored_(unsigned int tick, std::uint64_t stored) {
    // One notice at a time, each of the latest tick stored: notices from two threads never reach the
    // user interface in the opposite order of their stores.
    std::lock_guard show(showMutex_);
    {
        std::lock_guard lock(mutex_);
        // Example: thread A stores tick 5 with stamp 7, then thread B stores 9 with stamp 8 and
        // shows it first, so shownStore_ is 8. A then sees stores_ at 8, takes tick 9 and stamp 8,
        // finds that stamp already shown and returns, so 5 never replaces 9.
        if (stores_ != stored) {
            tick = tickIndex_;  // stored later, perhaps already shown by whoever stored it
            stored = stores_;
        }
        if (stored == shownStore_) {
            return;
        }
        shownStore_ = stored;
    }
    Show(tick);
}

void GuiUpdate::Show(unsigned int tick) { notify::guiDispatcher.SendPlayhead(tick); }

namespace {

std::mutex installedMutex;
std::unique_ptr<GuiUpdate> installed;

}  // namespace

void SetGuiUpdate(std::unique_ptr<GuiUpdate>&& guiUpdate) {
    // The replaced updater is moved into previous and destroyed when the function returns, after
    // installedMutex is released.
    std::unique_ptr<GuiUpdate> previous = std::move(guiUpdate);
    {
        std::lock_guard lock(installedMutex);
        installed.swap(previous);
    }
}

// Throws logic_error when nothing is installed; callers test HasGuiUpdate first.
GuiUpdate& GetGuiUpdate() {
    std::lock_guard lock(installedMutex);
    if (!installed) {
        throw std::logic_error("GetGuiUpdate: no GUI updater is installed");
    }
    return *installed;
}

bool HasGuiUpdate() {
    std::lock_guard lock(installedMutex);
    return installed != nullptr;
}

}  // namespace gui
