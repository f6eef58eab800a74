/*
 * Holds one clock position, made of tick index, clock number within a click, ticks per clock,
 * clocks per click and clock time, each read and written under the object's mutex. Each field
 * carries a set flag, and copying takes only the fields set in the source. An assignment therefore
 * leaves the target's own value wherever the source has none.
 */
#include "ClockState.h"

ClockState::ClockState(unsigned int tickIndex, int clockNumber, unsigned int ticksPerClock,
                       int clocksPerClick, double clockTime)
    : tickIndex_(tickIndex),
      clockNumber_(clockNumber),
      ticksPerClock_(ticksPerClock),
      clocksPerClick_(clocksPerClick),
      clockTime_(clockTime),
      tickIndexSet_(true),
      clockNumberSet_(true),
      ticksPerClockSet_(true),
      clocksPerClickSet_(true),
      clockTimeSet_(true)
{
}

ClockState::ClockState(const ClockState& other)
{
    // Only the source is locked, since the new object is not yet shared; fields the source has not
    // set stay as this object initialises them.
    std::lock_guard guard(other.mutex_);
    CopySetFieldsFrom(other);
}

ClockState& ClockState::operator=(const ClockState& source)
{
    if (this == &source) {
        return *this;
    }
    // Both mutexes are taken at once in a deadlock-free order, since two threads may assign in
    // opposite directions. Self-assignment returns first so the mutex is not locked twice.
    std::scoped_lock both(mutex_, source.mutex_);
    CopySetFieldsFrom(source);
    return *this;
}

void ClockState::CopySetFieldsFrom(const ClockState& source)
{
    if (source.tickIndexSet_) {
        tickIndex_ = source.tickIndex_;
        tickIndexSet_ = true;
    }
    if (source.clockNumberSet_) {
        clockNumber_ = source.clockNumber_;
        clockNumberSet_ = true;
    }
    if (source.ticksPerClockSet_) {
        ticksPerClock_ = source.ticksPerClock_;
        ticksPerClockSet_ = true;
    }
    if (source.clocksPerClickSet_) {
        clocksPerClick_ = source.clocksPerClick_;
        clocksPerClickSet_ = true;
    }
    if (source.clockTimeSet_) {
        clockTime_ = source.clockTime_;
        clockTimeSet_ = true;
    }
}

unsigned int ClockState::GetTickIndex() const { std::lock_guard g(mutex_); return tickIndex_; }
int ClockState::GetClockNumber() const { std::lock_guard g(mutex_); return clockNumber_; }
unsigned int ClockState::GetTicksPerClock() const { std::lock_guard g(mutex_); return ticksPerClock_; }
int ClockState::GetClocksPerClick() const { std::lock_guard g(mutex_); return clocksPerClick_; }
double ClockState::GetClockTime() const { std::lock_guard g(mutex_); return clockTime_; }

void ClockState::SetTickIndex(unsigned int tickIndex)
{
    std::lock_guard g(mutex_);
    tickIndex_ = tickIndex;
    tickIndexSet_ = true;
}

void ClockState::SetClockNumber(int clockNumber)
{
    std::lock_guard g(mutex_);
    clockNumber_ = clockNumber;
    clockNumberSet_ = true;
}

void ClockState::SetTicksPerClock(unsigned int ticksPerClock)
{
    std::lock_guard g(mutex_);
    ticksPerClock_ = ticksPerClock;
    ticksPerClockSet_ = true;
}

void ClockState::SetClocksPerClick(int clocksPerClick)
{
    std::lock_guard g(mutex_);
    clocksPerClick_ = clocksPerClick;
    clocksPerClickSet_ = true;
}

void ClockState::SetClockTime(double clockTime)
{
    std::lock_guard g(mutex_);
    clockTime_ = clockTime;
    clockTimeSet_ = true;
}

double ClockState::GetBeatsPerMinute() const
{
    std::lock_guard g(mutex_);
    // Example: 24 clocks per click of 0.025 s each make a 0.6 s click, and 60 / 0.6 = 100 beats
    // per minute.
    return 60.0 / (static_cast<double>(clocksPerClick_) * clockTime_);
}

void ClockState::AdvanceClock()
{
    std::lock_guard g(mutex_);
    ++clockNumber_;
    // Clock numbers run from 0 to clocksPerClick − 1: with 24 per click, 23 wraps to 0. The tick
    // index grows by ticksPerClock on every call and never wraps here.
    if (clockNumber_ >= clocksPerClick_) {
        clockNumber_ = 0;
    }
    tickIndex_ += ticksPerClock_;
}
