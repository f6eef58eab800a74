/*
 * Picks a free numbered name for a new output path and makes random path ids; numbers stay decimal
 * text, so names with very long numbers neither overflow nor compare wrongly.
 */
#include "OutputPathNaming.h"

#include <QRegularExpression>
#include <QUuid>

namespace brix::qt {
namespace {

// Numbers are kept as their decimal digits without leading zeros ("" is 0), so any length compares
// and counts exactly.
QString Normalized(const QString& digits) {
    // "007" becomes "7" and "000" becomes "", so equal values compare equal.
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0') {
        ++first;
    }
    return digits.mid(first);
}

bool IsGreater(const QString& a, const QString& b) {
    // Among normalized digits a longer string is the larger number ("10" beats "9"); strings of
    // equal length compare character by character.
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

QString PlusOne(QString digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    // Every digit was 9 and is now 0, so "99" gives "100".
    return u'1' + digits;
}

}  // namespace

QString UniqueOutputPathName(const QString& pathName, const QStringList& existingNames) {
    const QRegularExpression form(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pathName) + QStringLiteral("(?:\\s([0-9]+))?")));
    QString highest;
    for (const QString& name : existingNames) {
        const QRegularExpressionMatch match = form.match(name);
        if (!match.hasMatch()) {
            continue;
        }
        // A bare pathName counts as 1, so "Pit" alone gives "Pit 2"; "Pit" and "Pit 2" together
        // give "Pit 3".
        const QString number = match.hasCaptured(1) ? Normalized(match.captured(1)) : QStringLiteral("1");
        if (IsGreater(number, highest)) {
            highest = number;
        }
    }
    return highest.isEmpty() ? pathName : pathName + u' ' + PlusOne(highest);
}

QString NewOutputPathId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace brix::qt
