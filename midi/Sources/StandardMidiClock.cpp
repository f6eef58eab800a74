/*
 * Drives a MIDI clock. Each firing runs the clock callback with the current tempo, advances the
 * clock state, applies changes scheduled for the reached tick, and sets the timer for the next
 * clock unless a caesura stops it. Changes made while disarmed wait and are replayed by
 * ArmPlayback; while armed they apply now or wait in pendingStates_ keyed by tick. Each arm and
 * disarm bumps armGeneration_, and a firing chain carries the generation it began under, so a
 * chain from an older arming ends at its next check. State is under mutex_, which is released
 * while the callback runs.
 */
#include "StandardMidiClock.h"

#include <fennic/CoutBuffer.h>

#include <stdexcept>

namespace {

// The firing running on this thread: which clock, under which arming generation.
struct Firing {
    const StandardMidiClock* clock = nullptr;
    std::uint64_t armGeneration = 0;
};
// Per thread, so FiringIsCurrent can tell from inside a callback which clock and generation that
// callback runs under.
thread_local Firing currentFiring;

// Marks this thread as running a firing for the scope, restoring the previous mark after.
class FiringScope {
public:
    FiringScope(const StandardMidiClock& clock, std::uint64_t armGeneration) : previous_(currentFiring)
    {
        currentFiring = Firing{&clock, armGeneration};
    }
    ~FiringScope() { currentFiring = previous_; }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;

private:
    Firing previous_;
};
}  // namespace

StandardMidiClock::~StandardMidiClock() = default;

void StandardMidiClock::SetTicksPerClock(unsigned int ticksPerClock)
{
    std::lock_guard guard(mutex_);
    // Applies to the current state at once, not at a tick.
    clockState_.SetTicksPerClock(ticksPerClock);
}

void StandardMidiClock::SetClocksPerClick(int clocksPerClick, unsigned int validAt)
{
    ClockState change;
    change.SetClocksPerClick(clocksPerClick);
    ScheduleChange(Change::ClocksPerClick, change, validAt);
}

void StandardMidiClock::SetClockTime(double secondsPerClock, unsigned int validAt)
{
    ClockState change;
    change.SetClockTime(secondsPerClock);
    ScheduleChange(Change::ClockTime, change, validAt);
}

void StandardMidiClock::SetTickIndex(unsigned int tickIndex, int clockNumber, unsigned int ticksPerClock,
                                     int clocksPerClick, double clockTime, unsigned int validAt)
{
    ScheduleChange(Change::TickIndex, ClockState(tickIndex, clockNumber, ticksPerClock, clocksPerClick, clockTime),
                   validAt);
}

const char* StandardMidiClock::ChangeName(Change change)
{
    switch (change) {
    case Change::ClocksPerClick: return "SetClocksPerClick";
    case Change::ClockTime: return "SetClockTime";
    case Change::TickIndex: break;
    }
    // TickIndex breaks out of the switch, so every enumerator ends with a name returned.
    return "SetTickIndex";
}

void StandardMidiClock::ScheduleChange(Change change, const ClockState& state, unsigned int validAt)
{
    std::lock_guard guard(mutex_);
    if (!armed_) {
        // The next ArmPlayback supplies the whole state; until then single changes wait in order.
        switch (change) {
        case Change::ClocksPerClick:
            deferredClocksPerClick_.emplace_back(state.GetClocksPerClick(), validAt);
            break;
        case Change::ClockTime:
            deferredClockTimes_.emplace_back(state.GetClockTime(), validAt);
            break;
        case Change::TickIndex:
            // The tick-index change is not kept, and it discards the single changes queued before
            // it, since ArmPlayback will supply the whole state.
            deferredClocksPerClick_.clear();
            deferredClockTimes_.clear();
            break;
        }
        return;
    }
    const unsigned int tickIndex = clockState_.GetTickIndex();
    // The current tick governs the clock that fires next, unless that clock is being sent right now.
    if (validAt == 0 || (validAt == tickIndex && !firingInProgress_)) {
        clockState_ = state;
        return;
    }
    if (validAt < tickIndex) {
        fennic::CoutBuffer() << "WARNING: " << ChangeName(change) << " ignored. "
                             << "validAt=" << validAt << ", tickIndex=" << tickIndex << fennic::endl;
        return;
    }
    // One change per tick: a later change for the same validAt replaces the earlier one.
    pendingStates_[validAt] = state;
}

void StandardMidiClock::SetCaesura(unsigned int caesuraTickIndex, double resumeClockTime,
                                   int resumeClocksPerClick)
{
    std::lock_guard guard(mutex_);
    const unsigned int tickIndex = clockState_.GetTickIndex();
    // A caesura must lie ahead of the current tick; a later call replaces a pending one.
    if (caesuraTickIndex <= tickIndex) {
        fennic::CoutBuffer() << "WARNING: Ignored caesura. caesuraTickIndex = " << caesuraTickIndex
                             << ", clockState_.GetTickIndex() = " << tickIndex << fennic::endl;
        return;
    }
    caesuraPending_ = true;
    caesuraTickIndex_ = caesuraTickIndex;
    caesuraResumeClockTime_ = resumeClockTime;
    caesuraResumeClocksPerClick_ = resumeClocksPerClick;
}

void StandardMidiClock::ArmPlayback(unsigned int ticksPerClock, int clocksPerClick, double clockTime,
                                    unsigned int tickIndex, int clockNumber)
{
    std::lock_guard guard(mutex_);
    clockState_ = ClockState(tickIndex, clockNumber, ticksPerClock, clocksPerClick, clockTime);
    pendingStates_.clear();
    armed_ = true;
    caesuraPending_ = false;
    firingInProgress_ = false;
    // A firing chain of the previous arming ends at its next generation check in AdvanceClock.
    ++armGeneration_;

    const auto clocksPerClickChanges = std::move(deferredClocksPerClick_);
    // The moved-from vector is cleared so it is surely empty. The replay runs while armed, so each
    // change applies now or is scheduled by tick: clocks-per-click changes first, then clock
    // times.
    deferredClocksPerClick_.clear();
    for (const auto& [value, validAt] : clocksPerClickChanges) {
        SetClocksPerClick(value, validAt);
    }
    const auto clockTimeChanges = std::move(deferredClockTimes_);
    deferredClockTimes_.clear();
    for (const auto& [value, validAt] : clockTimeChanges) {
        SetClockTime(value, validAt);
    }
}

void StandardMidiClock::DisarmPlayback()
{
    std::lock_guard guard(mutex_);
    armed_ = false;
    caesuraPending_ = false;
    pendingStates_.clear();
    deferredClocksPerClick_.clear();
    deferredClockTimes_.clear();
    firingInProgress_ = false;
    // A firing still running stops at its next generation check.
    ++armGeneration_;
}

void StandardMidiClock::ContinuousMode()
{
    StartClock();
}

void StandardMidiClock::ConductBeat()
{
    throw std::logic_error("Not implemented");
}

void StandardMidiClock::SetConductorClickTimerCallback(void (*)(void*), void*)
{
    throw std::logic_error("Not implemented.");
}

void StandardMidiClock::SetDownbeatTimerCallback(void (*)(void*), void*)
{
    throw std::logic_error("Not implemented.");
}

bool StandardMidiClock::GetPlaybackIsArmed()
{
    std::lock_guard guard(mutex_);
    return armed_;
}

std::uint64_t StandardMidiClock::GetArmGeneration()
{
    std::lock_guard guard(mutex_);
    return armGeneration_;
}

bool StandardMidiClock::FiringIsCurrent()
{
    if (currentFiring.clock != this) {
        // A thread not running this clock's callback has nothing to check.
        return true;
    }
    std::lock_guard guard(mutex_);
    // False once the clock has been disarmed or re-armed since the firing began.
    return armed_ && currentFiring.armGeneration == armGeneration_;
}

bool StandardMidiClock::AdvanceClock(std::uint64_t armGeneration)
{
    double beatsPerMinute = 0.0;
    {
        std::lock_guard guard(mutex_);
        // A chain from an older arming, or a disarmed clock, sets no timer and returns false.
        if (!armed_ || armGeneration != armGeneration_) {
            return false;
        }
        firingInProgress_ = true;
        beatsPerMinute = clockState_.GetBeatsPerMinute();
    }
    // The lock is released here, so the callback may call into the clock; firingInProgress_ makes
    // a change for the current tick wait instead of applying mid-firing.
    try {
        FiringScope firing(*this, armGeneration);
        DoMidiClockCallback(beatsPerMinute);
    } catch (...) {
        std::lock_guard guard(mutex_);
        // The flag is cleared only if no arming came in between, since a new arming owns it.
        if (armGeneration == armGeneration_) {
            firingInProgress_ = false;
        }
        throw;
    }

    double delay = 0.0;
    {
        std::lock_guard guard(mutex_);
        // Disarmed or re-armed while the callback ran: this chain is over, and the clock's state now
        // belongs to the new arming.
        if (!armed_ || armGeneration != armGeneration_) {
            return false;
        }
        firingInProgress_ = false;
        clockState_.AdvanceClock();
        const unsigned int tickIndex = clockState_.GetTickIndex();
        ApplyReachedPendingStates(tickIndex);
        // Reaching the caesura tick ends the chain: no timer is set, and false is returned.
        if (caesuraPending_ && caesuraTickIndex_ == tickIndex) {
            caesuraPending_ = false;
            return false;
        }
        // The next clock fires one clock time later, under the state just applied.
        delay = clockState_.GetClockTime();
    }
    SetClockTimer(delay);
    return true;
}

void StandardMidiClock::ApplyReachedPendingStates(unsigned int tickIndex)
{
    // A change scheduled off the clock's tick grid is stepped over; it still applies, late, at the
    // first clock past its tick, so no tempo, meter or jump change is lost.
    auto it = pendingStates_.begin();
    // Changes apply in tick order, so when several are reached at once the state of the latest
    // tick remains. For example, with changes pending at ticks 24 and 30 and the clock at tick 28,
    // the change at 24 applies with a warning and the one at 30 waits.
    while (it != pendingStates_.end() && it->first <= tickIndex) {
        if (it->first < tickIndex) {
            fennic::CoutBuffer() << "WARNING: Late clock change applied. validAt=" << it->first
                                 << ", tickIndex=" << tickIndex << fennic::endl;
        }
        clockState_ = it->second;
        it = pendingStates_.erase(it);
    }
}
