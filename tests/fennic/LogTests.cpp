/*
 * Checks the call log: silent while its switch is off, an attempt and a success line per wrapped
 * call once it is on, and both lines kept by a filter made while it was on, even if the switch
 * turns off between them.
 */
#include "fennic/Log.h"

#include <gtest/gtest.h>

#include "CaptureCout.h"

namespace {

class CallLogging : public ::testing::Test {
protected:
    // The switch is shared by every test, so it is turned off after each one.
    void TearDown() override { fennic::LogFilter::SetEnabled(false); }
};

int WrappedPlatformCall(int value) {
    fennic::LogFilter logFilter("timeSetEvent");
    fennic::LogAttempt(logFilter, "clock.cpp", 10);
    const int result = value * 2;
    fennic::LogSuccess(logFilter, "clock.cpp", 12);
    return result;
}

TEST_F(CallLogging, IsSilentByDefault) {
    CaptureCout capture;
    EXPECT_EQ(WrappedPlatformCall(2), 4);
    fennic::LogAttempt("midiOutOpen", "out.cpp", 3);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(CallLogging, WhenEnabledWritesAttemptAndSuccessLines) {
    fennic::LogFilter::SetEnabled(true);
    CaptureCout capture;
    EXPECT_EQ(WrappedPlatformCall(2), 4);
    EXPECT_EQ(capture.Text(),
              "[CALL] timeSetEvent attempt at clock.cpp line 10\n"
              "[CALL] timeSetEvent success at clock.cpp line 12\n");
}

TEST_F(CallLogging, FilterKeepsAttemptAndSuccessPairedWhenSwitchChanges) {
    fennic::LogFilter::SetEnabled(true);
    CaptureCout capture;
    fennic::LogFilter logFilter("timeSetEvent");
    fennic::LogAttempt(logFilter, "clock.cpp", 10);
    // Switching off between the two lines still lets the success line through.
    fennic::LogFilter::SetEnabled(false);
    fennic::LogSuccess(logFilter, "clock.cpp", 12);
    EXPECT_EQ(capture.Text(),
              "[CALL] timeSetEvent attempt at clock.cpp line 10\n"
              "[CALL] timeSetEvent success at clock.cpp line 12\n");
}

}  // namespace
