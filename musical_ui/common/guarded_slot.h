#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace brix::qt {

// Where every failure the program survives is recorded besides its dialog: one line, already holding
// the time, what failed, the title and the text. The program sends it to its error log (and the
// console).
using GuardedFailureLog = std::function<void(std::string_view line)>;

// Sets the record of failures; an empty one writes them to the standard error stream. Returns the one
// it replaces. GUI thread only.
GuardedFailureLog SetGuardedFailureLog(GuardedFailureLog log);

// Records one failure of `slot` with the local time: "<time> Slot <slot> failed (<title>): <message>".
void LogGuardedFailure(std::string_view slot, std::string_view title, std::string_view message) noexcept;

// Records a failure that is being shown to the operator, once: while a guarded slot reports its
// failure (RunGuarded) it is that slot's record; otherwise "<time> Failure shown (<title>): <message>".
// The maker of error dialogs calls it, so each failure's dialog and its line come from one place.
void LogShownFailure(std::string_view title, std::string_view message) noexcept;

// While it lives, the failure of `slot` is being reported on this thread: LogShownFailure records it
// under the slot's name, and when nothing showed it, the destructor records it all the same.
class GuardedFailureReport {
public:
    GuardedFailureReport(std::string_view slot, std::string_view title, std::string_view message) noexcept;
    ~GuardedFailureReport();
    GuardedFailureReport(const GuardedFailureReport&) = delete;
    GuardedFailureReport& operator=(const GuardedFailureReport&) = delete;

private:
    friend void LogShownFailure(std::string_view title, std::string_view message) noexcept;

    std::string_view slot_;
    std::string_view title_;
    std::string_view message_;
    bool recorded_ = false;
    GuardedFailureReport* outer_;
};

// The name of the function a location lies in, without its return type and parameters
// ("brix::qt::SongListController::ItemClicked_").
std::string SlotName(const std::source_location& where);

// Runs the body of a slot and hands the text of any exception it throws to `report` (message, title)
// instead of letting it go on: Qt does not carry an exception out of a slot or through the event loop.
// Each failure is recorded once with the slot's name (GuardedFailureReport), by the dialog that shows
// it or else here. `report` is the slot owner's error signal, which its owner shows as a dialog; it
// must not throw.
template <class Body, class Report>
void RunGuarded(const std::string& title, std::string_view slot, Body&& body, Report&& report) noexcept
{
    std::string message;
    try {
        std::forward<Body>(body)();
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "An unknown error occurred.";
    }
    const GuardedFailureReport reporting(slot, title, message);
    report(message, title);
}

}  // namespace brix::qt
