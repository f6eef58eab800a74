/*
 * Tests the naming helpers for new output paths. UniqueOutputPathName returns the asked name
 * unless it is taken: the plain name counts as 1, the name followed by whitespace and a positive
 * number counts as that number, and the result is one more than the highest. NewOutputPathId must
 * give a new UUID in lowercase text without braces on each call. A message handler installed
 * before any test runs turns each Qt warning into a failure of the running test.
 */
#include "OutputPathNaming.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Any Qt warning (an invalid pattern, say) fails the test during which it was written.
void FailOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug and info messages pass; warnings and anything more serious fail the test.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ADD_FAILURE() << "Qt warning: " << message.toStdString();
    }
}
// Installed during static initialisation, before any test runs; the previous handler is only held,
// never called.
[[maybe_unused]] const QtMessageHandler previousHandler = qInstallMessageHandler(FailOnWarnings);

// Worked cases: {"Pit 2"} alone gives "Pit 3"; "Pit 09" counts as 9, so "Pit 10", while "Pit 0"
// counts for nothing. "Pit2", "Pit 2b" and "pit" do not count. "Mon LL" would match "Mon (L)+"
// read as a pattern but is not counted. Numbers beyond an int still go up by one, with no
// overflow.
TEST(UniqueOutputPathName, NumbersAfterTheHighestPathOfTheSameName) {
    const struct {
        const char* what;
        QStringList existing;
        QString asked;
        QString given;
    } table[] = {
        {"no paths", {}, "Pit", "Pit"},
        {"other names only", {"Stage Left", "Monitor 2"}, "Pit", "Pit"},
        {"the name taken", {"Pit"}, "Pit", "Pit 2"},
        {"the name and its second taken", {"Stage Left", "Stage Left 2"}, "Stage Left", "Stage Left 3"},
        {"whatever the order of the rows", {"Pit 3", "Monitor", "Pit", "Pit 2"}, "Pit", "Pit 4"},
        {"a numbered one without the plain name", {"Pit 2"}, "Pit", "Pit 3"},
        {"names that only begin like it", {"Pitch", "Pit stop", "Pit 2b", "Pit2", "pit"}, "Pit", "Pit"},
        {"any whitespace before the number", {"Pit\t4"}, "Pit", "Pit 5"},
        {"leading zeros and zero", {"Pit", "Pit 0", "Pit 09"}, "Pit", "Pit 10"},
        {"only a zero", {"Pit 0"}, "Pit", "Pit"},
        {"pattern characters are literal", {"Mon (L)+", "Mon LL"}, "Mon (L)+", "Mon (L)+ 2"},
        {"a dot matches only a dot", {"Side XB"}, "Side .B", "Side .B"},
        {"a number too large for an int", {"Pit 99999999999999999999"}, "Pit", "Pit 100000000000000000000"},
        {"a number just above the int range", {"Pit 2147483647"}, "Pit", "Pit 2147483648"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(brix::qt::UniqueOutputPathName(row.asked, row.existing), row.given) << row.what;
    }
}

// Each result is fed back into the list, so every call sees the names made before: "Pit", then the
// taken plain name gives "Pit 2", and so on.
TEST(UniqueOutputPathName, CreatingTheSameNameAgainAndAgainGivesNewNames) {
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names.append(brix::qt::UniqueOutputPathName("Pit", names));
    }
    EXPECT_EQ(names, (QStringList{"Pit", "Pit 2", "Pit 3", "Pit 4"}));
}

// The anchored pattern accepts only lowercase hex in 8-4-4-4-12 groups, so braces or capitals
// fail; 100 calls must give 100 different ids.
TEST(NewOutputPathId, IsAFreshUuidWithoutBraces) {
    const QRegularExpression form(QRegularExpression::anchoredPattern(
        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    QSet<QString> ids;
    for (int i = 0; i < 100; ++i) {
        const QString id = brix::qt::NewOutputPathId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100);
}

}  // namespace
