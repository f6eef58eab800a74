/*
 * Checks that a live TempoDifference turns target and actual tempo notifications on the shared
 * callback dispatcher into GUI status events, and that it stops once destroyed. It reports the
 * actual tempo rounded to a whole number and the difference as whole per cent of the target.
 */
#include "Fixtures.h"
#include "TempoDifference.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tempo_difference_test {

using namespace app_test;

namespace {

TEST(TempoDifference, ReportsTheDifferenceInWholePerCentOfTheTarget)
{
    struct Case {
        double target;
        double actual;
        int percent;
    };
    // The difference is (actual - target) / target in per cent: 126 against 120 is +5, 119.4 is
    // -0.5 and expected as -1, 120.6 is +0.5 and expected as +1, and 100.4 is 0.4 and expected as
    // 0.
    const Case cases[] = {
        {120.0, 126.0, 5}, {120.0, 119.4, -1}, {120.0, 120.6, 1}, {100.0, 100.4, 0}, {100.0, 50.0, -50},
        {0.0, 120.0, 0},  // no target: no meaningful difference, and no division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " -> " << c.actual);
        TempoDifference difference;
        GuiRecorder gui;
        double target = c.target;
        double actual = c.actual;
        notify::callbackDispatcher.Notify(notify::names::reportTargetTempo, &target);
        notify::callbackDispatcher.Notify(notify::names::reportActualTempo, &actual);
        const auto differences = gui.Of(notify::GuiEventKind::StatusTempoDifference);
        ASSERT_FALSE(differences.empty());
        EXPECT_EQ(differences.back().value, c.percent);
        ASSERT_EQ(gui.Of(notify::GuiEventKind::StatusActualTempo).size(), 1u);
        EXPECT_EQ(gui.Of(notify::GuiEventKind::StatusActualTempo)[0].value, static_cast<int>(std::round(c.actual)));
    }
}

TEST(TempoDifference, StopsListeningWhenDestroyed)
{
    GuiRecorder gui;
    {
        TempoDifference difference;
    }
    double target = 90.0;
    notify::callbackDispatcher.Notify(notify::names::reportTargetTempo, &target);
    // The recorder outlives the destroyed object, so any report it still made would show up here.
    EXPECT_TRUE(gui.Of(notify::GuiEventKind::StatusTargetTempo).empty());
}

}  // namespace

}  // namespace tempo_difference_test
