/*
 * Maps dialog kinds to the type text the window documents read; any unknown number gives "info".
 */
#include "dialog_kinds.h"

namespace brix::qt {

QString MessageDialogType(unsigned int kind)
{
    switch (kind) {
    case kDialogError:
        return QStringLiteral("error");
    case kDialogWarning:
        return QStringLiteral("warning");
    default:
        return QStringLiteral("info");
    }
}

QString InputDialogType(unsigned int kind)
{
    // A message dialog of kind 3 shows "info".
    return kind == kDialogLock ? QStringLiteral("lock") : MessageDialogType(kind);
}

}  // namespace brix::qt
