/*
 * Records failures the program survives as single timestamped lines, through a replaceable sink or
 * else the standard error stream. A GuardedFailureReport pushes itself onto a per-thread chain
 * while a slot's failure is being reported. LogShownFailure, called when a dialog shows a failure,
 * records the innermost unrecorded report under its slot's name. Otherwise the report's destructor
 * records it, so each failure gets one line.
 */
#include "guarded_slot.h"

#include <QDateTime>

#include <iostream>

namespace brix::qt {

namespace {

GuardedFailureLog& CurrentLog()
{
    // Function-local static, so the sink exists before its first use from any translation unit.
    static GuardedFailureLog log;
    return log;
}

// "<time> <what> (<title>): <message>".
void LogFailure(std::string_view what, std::string_view title, std::string_view message) noexcept
{
    try {
        std::string line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        line += ' ';
        line += what;
        line += " (";
        line += title;
        line += "): ";
        line += message;
        // An empty function means no sink was set; the line then goes to the standard error
        // stream.
        if (const GuardedFailureLog& log = CurrentLog())
            log(line);
        else
            std::cerr << line << std::endl;
    } catch (...) {
        // A record that cannot be written must not stop the dialog that shows the failure.
    }
}

// The failure a guarded slot is reporting on this thread, innermost first.
thread_local GuardedFailureReport* reporting = nullptr;

}  // namespace

GuardedFailureLog SetGuardedFailureLog(GuardedFailureLog log)
{
    return std::exchange(CurrentLog(), std::move(log));
}

void LogGuardedFailure(std::string_view slot, std::string_view title, std::string_view message) noexcept
{
    try {
        LogFailure("Slot " + std::string(slot) + " failed", title, message);
    } catch (...) {
        // As LogFailure: the dialog goes on.
    }
}

void LogShownFailure(std::string_view title, std::string_view message) noexcept
{
    // Only the innermost report is considered; once recorded, a second dialog for it is logged as
    // a plain shown failure.
    if (reporting != nullptr && !reporting->recorded_) {
        reporting->recorded_ = true;
        LogGuardedFailure(reporting->slot_, title, message);
        return;
    }
    LogFailure("Failure shown", title, message);
}

GuardedFailureReport::GuardedFailureReport(std::string_view slot, std::string_view title,
                                           std::string_view message) noexcept
    : slot_(slot), title_(title), message_(message), outer_(reporting)
{
    // Links onto the chain; the destructor restores outer_, so nested reports unwind in order.
    reporting = this;
}

GuardedFailureReport::~GuardedFailureReport()
{
    reporting = outer_;
    if (!recorded_)
        LogGuardedFailure(slot_, title_, message_);
}

std::string SlotName(const std::source_location& where)
{
    std::string_view name = where.function_name();
    // "void brix::qt::A::B_(int)" is cut to "void brix::qt::A::B_", then to the part after the
    // last space, "brix::qt::A::B_".
    name = name.substr(0, name.find('('));
    if (const auto space = name.rfind(' '); space != std::string_view::npos)
        name.remove_prefix(space + 1);
    return std::string(name);
}

}  // namespace brix::qt
