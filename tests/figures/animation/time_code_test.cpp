/*
 * Checks the split of a frame number into hours, minutes, seconds and frames at a given rate, and
 * its text form. Construction splits the frame it is given, while Pack splits any other frame at
 * the same rate. The text folds hours into minutes, so the hours field is checked separately.
 */
#include "figures/animation/time_code.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeCode, FormatsMinutesSecondsAndFramesWithHoursAsMinutes) {
    struct Case {
        int rate, frame;
        const char* text;
        int hours;
    };
    // At 25 frames a second, 95 is 3 * 25 + 20, and 90000 frames make one hour.
    const Case cases[] = {
        {25, 95, "00:03:20", 0},
        {25, 0, "00:00:00", 0},
        {25, 24, "00:00:24", 0},
        {25, 1500, "01:00:00", 0},
        {25, 90000, "60:00:00", 1}, // hours count as minutes
        {25, 90000 + 1525, "61:01:00", 1},
        {30, 59 * 108000 + 107999, "3599:59:29", 59},
        {25, 60 * 90000, "3599:59:24", 59}, // 60 hours and more stop at the last frame
        {25, 0x7FFFFFFF, "3599:59:24", 59},
        {25, -1, "3599:59:24", 59}, // read as unsigned
        {1, 3599, "59:59:00", 0},
    };
    for (const Case& c : cases) {
        const CTimeCode code(c.rate, c.frame);
        EXPECT_EQ(code.Format(), c.text) << c.rate << " " << c.frame;
        EXPECT_EQ(code.time.hours, c.hours) << c.rate << " " << c.frame;
        // The frame keeps the value it was given even where the time is capped.
        EXPECT_EQ(code.frame, c.frame);
    }
}

TEST(TimeCode, PackSplitsAnyFrameAtTheRate) {
    const CTimeCode code(24, 0);
    const CPackedTime t = code.Pack(24 * 3661 + 5);
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.frames, 5);
}

TEST(TimeCode, RateBelowOneIsTakenAsOne) {
    for (int rate : {0, -25}) {
        const CTimeCode code(rate, 61);
        EXPECT_EQ(code.rate, 1);
        EXPECT_EQ(code.Format(), "01:01:00");
    }
}

} // namespace
