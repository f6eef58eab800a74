/*
 * Tests how BarsBeatsEventSequence groups (tick, bar, beat) records into labelled bars, and the
 * BarListModel that lists those bars from a start tick. Each bar has its beat labels and each
 * beat's tick, found by index or by bar label. Nearest snaps a tick to the closest record. The
 * model offers bar, beats and times roles to QML, and a QAbstractItemModelTester watches it while
 * it is read.
 */
#include "BarListModel.h"
#include "BarsBeatsEventSequence.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QVariantList>

#include <stdexcept>
#include <vector>

namespace {

using brix::qt::BarListModel;
using brix::qt::BarsBeatsEventSequence;

TL::TimelineSequence<TL::BarsBeats> Records(std::vector<TL::BarsBeats> records)
{
    return TL::TimelineSequence<TL::BarsBeats>(std::move(records));
}

// A pickup of two beats (bar "0", beats 3 and 4), then two bars of 4/4 at 480 ticks a beat.
TL::TimelineSequence<TL::BarsBeats> PickupAndTwoBars()
{
    // Bar 0 holds two records and bars 1 and 2 hold four each, which gives the 3 bars and 10
    // records checked below.
    return Records({{0, 0, 3}, {480, 0, 4}, {960, 1, 1}, {1440, 1, 2}, {1920, 1, 3}, {2400, 1, 4},
                    {2880, 2, 1}, {3360, 2, 2}, {3840, 2, 3}, {4320, 2, 4}});
}

TEST(BarsBeatsEventSequence, GroupsRecordsIntoBarsWithTheirBeats)
{
    const BarsBeatsEventSequence map(PickupAndTwoBars());
    ASSERT_EQ(map.GetBarCount(), 3U);
    EXPECT_EQ(map.size(), 10U);

    // The pickup has no first beat: its records open a bar of their own.
    EXPECT_EQ(map.GetBarLabel(0), "0");
    // Beat labels come from the records' beat numbers, so the pickup's list starts at "3", not
    // "1".
    EXPECT_EQ(map.GetBar(0).beats, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(map.GetBarLabel(2), "2");
    EXPECT_EQ(map.GetBar(2).index, 2U);
    EXPECT_EQ(map.GetBarTick(2), 2880U);
    EXPECT_EQ(map.GetBeatCount(1), 4U);
    // Beat index 2 of bar "1" is its third beat, labelled "3", at tick 960 + 2·480 = 1920.
    EXPECT_EQ(map.GetBeatLabel(1, 2), "3");
    EXPECT_EQ(map.GetBeatTick(1, 2), 1920U);
    ASSERT_NE(map.FindBar("1"), nullptr);
    EXPECT_EQ(map.FindBar("1")->beatTicks.at("4"), 2400U);
    EXPECT_EQ(map.FindBar("7"), nullptr);
}

TEST(BarsBeatsEventSequence, TwoBarsOnOneTickFailTheBuild)
{
    try {
        // Bars 2 and 3 start on tick 480, where bar 1's beat 2 already sits. The constructor must
        // throw, and the catch checks the exact message.
        BarsBeatsEventSequence map(Records({{0, 1, 1}, {480, 1, 2}, {480, 2, 1}, {480, 3, 1}}));
        FAIL() << "built a map with two bars on tick 480";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "barBeat with duplicate tick index.");
    }
}

TEST(BarsBeatsEventSequence, NearestSnapsToTheCloserRecordATieToTheEarlier)
{
    // Records are 480 ticks apart, so 340 is the midpoint between 100 and 580, and a tie goes to
    // the lower record.
    const BarsBeatsEventSequence map(Records({{100, 1, 1}, {580, 1, 2}, {1060, 1, 3}}));
    struct Case {
        std::uint32_t tick;
        std::uint32_t nearest;
    } const cases[] = {
        {0, 100},      // before the first record
        {100, 100},    // on a record
        {339, 100},    // nearer the lower
        {340, 100},    // exactly between: the lower
        {341, 580},    // nearer the upper
        {1060, 1060},  // on the last
        {99999, 1060}, // after the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.Nearest(c.tick), c.nearest) << "tick " << c.tick;

    // With no record to snap to, Nearest answers 0 for any tick.
    const BarsBeatsEventSequence empty(Records({}));
    EXPECT_EQ(empty.Nearest(0), 0U);
    EXPECT_EQ(empty.Nearest(5000), 0U);
}

QVariantList Numbers(std::initializer_list<std::uint32_t> values)
{
    QVariantList list;
    for (std::uint32_t value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

TEST(BarListModel, ListsEachBarOnceFromTheStartTick)
{
    // Tick 2000 lies inside bar 1's third beat (1920–2400), so that bar is listed whole, from beat
    // 1. A start of exactly 1920 keeps only beats 3 and 4.
    struct Case {
        const char* name;
        std::uint32_t start;
        QStringList bars;
        QVariantList firstBeats;
        QVariantList firstTimes;
    } const cases[] = {
        {"from the song's start", 0, {"0", "1", "2"}, Numbers({3, 4}), Numbers({0, 480})},
        {"on a bar's first beat", 960, {"1", "2"}, Numbers({1, 2, 3, 4}), Numbers({960, 1440, 1920, 2400})},
        {"on a later beat", 1920, {"1", "2"}, Numbers({3, 4}), Numbers({1920, 2400})},
        {"inside a beat: the holding bar first, whole", 2000, {"1", "2"}, Numbers({1, 2, 3, 4}),
         Numbers({960, 1440, 1920, 2400})},
        {"past the last record", 9000, {"2"}, Numbers({1, 2, 3, 4}), Numbers({2880, 3360, 3840, 4320})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarListModel model(nullptr, PickupAndTwoBars(), c.start);
        // Warning mode reports a model inconsistency as a Qt warning instead of aborting the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QStringList bars;
        for (int row = 0; row < model.rowCount(); ++row)
            bars << model.data(model.index(row, 0), BarListModel::BarRole).toString();
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(model.data(model.index(0, 0), BarListModel::BeatsRole).toList(), c.firstBeats);
        EXPECT_EQ(model.data(model.index(0, 0), BarListModel::TimesRole).toList(), c.firstTimes);
        EXPECT_EQ(model.getBeats(0).toList(), c.firstBeats);
    }
}

TEST(BarListModel, RolesAndLookupsFromQml)
{
    BarListModel model(nullptr, PickupAndTwoBars(), 0);
    // The roles are numbered from Qt::UserRole (256) plus one, under the names QML delegates read.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "bar"}, {258, "beats"}, {259, "times"}}));
    // Bar "2" starts at 2880, so its beat index 1 is at 2880 + 480 = 3360.
    EXPECT_EQ(model.getTime(QStringLiteral("2"), 1).toUInt(), 3360U);
    EXPECT_EQ(model.getTime(QStringLiteral("0"), 0).toUInt(), 0U);
    // Lookups outside the model answer an invalid value rather than a number.
    EXPECT_FALSE(model.getTime(QStringLiteral("2"), 4).isValid());
    EXPECT_FALSE(model.getTime(QStringLiteral("9"), 0).isValid());
    EXPECT_FALSE(model.getBeats(3).isValid());
    EXPECT_FALSE(model.getBeats(-1).isValid());
}

}  // namespace
