/*
 * Stores the two callbacks a concrete MIDI clock fires and runs them on request; the tick callback
 * is run unconditionally, while the failure callback runs only when one is set.
 */
#include "MidiClock.h"

#include <utility>

MidiClock::~MidiClock() = default;

void MidiClock::SetMidiClockCallback(std::function<void(double)> callback)
{
    midiClockCallback_ = std::move(callback);
}

void MidiClock::DoMidiClockCallback(double beatsPerMinute)
{
    midiClockCallback_(beatsPerMinute);
}

void MidiClock::SetClockFailedCallback(std::function<void(const std::string&)> callback)
{
    clockFailedCallback_ = std::move(callback);
}

void MidiClock::DoClockFailedCallback(const std::string& why)
{
    if (clockFailedCallback_) {
        clockFailedCallback_(why);
    }
}
