#include "guarded_slot.h"

#include <QDateTime>

#include <iostream>

namespace brix::qt {

namespace {

GuardedFailureLog& CurrentLog()
{
    static GuardedFailureLog log;
    return log;
}

}  // namespace

GuardedFailureLog SetGuardedFailureLog(GuardedFailureLog log)
{
    return std::exchange(CurrentLog(), std::move(log));
}

void LogGuardedFailure(std::string_view slot, std::string_view title, std::string_view message) noexcept
{
    try {
        std::string line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        line += " Slot ";
        line += slot;
        line += " failed (";
        line += title;
        line += "): ";
        line += message;
        if (const GuardedFailureLog& log = CurrentLog())
            log(line);
        else
            std::cerr << line << std::endl;
    } catch (...) {
        // A record that cannot be written must not stop the dialog that shows the failure.
    }
}

std::string SlotName(const std::source_location& where)
{
    std::string_view name = where.function_name();
    name = name.substr(0, name.find('('));
    if (const auto space = name.rfind(' '); space != std::string_view::npos)
        name.remove_prefix(space + 1);
    return std::string(name);
}

}  // namespace brix::qt
