#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace brix::qt {

// Where a guarded failure is recorded besides its dialog: one line, already holding the time, the
// slot's name, the title and the text. The program sends it to its error log (and the console).
using GuardedFailureLog = std::function<void(std::string_view line)>;

// Sets the record of guarded failures; an empty one writes them to the standard error stream.
// Returns the one it replaces. GUI thread only.
GuardedFailureLog SetGuardedFailureLog(GuardedFailureLog log);

// Records one failure of `slot` with the local time: "<time> Slot <slot> failed (<title>): <message>".
void LogGuardedFailure(std::string_view slot, std::string_view title, std::string_view message) noexcept;

// The name of the function a location lies in, without its return type and parameters
// ("brix::qt::SongListController::ItemClicked_").
std::string SlotName(const std::source_location& where);

// Runs the body of a slot and hands the text of any exception it throws to `report` (message, title)
// instead of letting it go on: Qt does not carry an exception out of a slot or through the event loop.
// Each failure is also recorded with the slot's name (LogGuardedFailure). `report` is the slot
// owner's error signal, which its owner shows as a dialog; it must not throw.
template <class Body, class Report>
void RunGuarded(const std::string& title, std::string_view slot, Body&& body, Report&& report) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        LogGuardedFailure(slot, title, e.what());
        report(std::string(e.what()), title);
    } catch (...) {
        const std::string message = "An unknown error occurred.";
        LogGuardedFailure(slot, title, message);
        report(message, title);
    }
}

}  // namespace brix::qt
