/*
 * Wraps each event delivery in a try block and keeps the first exception, which RethrowPending
 * hands on once exec() has returned.
 */
#include "GuardedApplication.h"

#include <utility>

namespace brix::qt {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception&) {
        if (!pending_) {
            pending_ = std::current_exception();
        }
        // exit only asks the loop to end, and exec() returns 1 once control is back in it; false
        // reports the event as not handled.
        exit(1);
        return false;
    }
}

void GuardedApplication::RethrowPending() {
    if (pending_) {
        std::rethrow_exception(std::exchange(pending_, nullptr));
    }
}

}  // namespace brix::qt
