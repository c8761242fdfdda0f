// The common control kinds' shown values: what a slider, a scroll bar, a
// progress bar and a tab control show for the fields they hold, stored
// values a page would never let through included; the percentages of an
// animation; and the clock new date items take their time from.
#include "builtins/builtins.h"
#include "foundation/io/archive.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Sets the registry's clock for one test and puts the system clock back.
class FixedClock {
public:
    explicit FixedClock(int32_t now) {
        GetSimControlRegistry().SetClock([now] { return now; });
    }
    ~FixedClock() { GetSimControlRegistry().SetClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

class SimCommonKinds : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

TEST_F(SimCommonKinds, SliderTicks) {
    const struct {
        int32_t range, tick;
        int32_t shownTick, frequency;
    } cases[] = {
        {100, 10, 10, 11}, // the frequency is range / tick + 1
        {100, 3, 3, 34},
        {7, 10, 10, 1},
        {100, 0, 1, 101}, // a stream's tick of 0 counts as 1
        {100, -4, 1, 101},
        {-5, 10, 10, 1}, // a negative range shows as 0..0
        {INT32_MAX, 1, 1, INT32_MAX},
    };
    for (const auto& c : cases) {
        CSimSliderItem slider;
        slider.range = c.range;
        slider.tick = c.tick;
        EXPECT_EQ(slider.ShownTick(), c.shownTick) << c.range << "/" << c.tick;
        EXPECT_EQ(slider.TickFrequency(), c.frequency) << c.range << "/" << c.tick;
    }
}

// A tick of 0 read from a stream is shown as 1 but stored back as it was.
TEST_F(SimCommonKinds, AStoredTickOfZeroIsKept) {
    CSimSliderItem slider;
    slider.tick = 0;
    const std::vector<uint8_t> bytes = StoreToBytes(slider);
    CSimSliderItem read;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    read.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(read.tick, 0);
    EXPECT_EQ(read.TickFrequency(), 101);
    EXPECT_EQ(StoreToBytes(read), bytes);
}

TEST_F(SimCommonKinds, SliderPositionAndSelectionStayInTheRange) {
    const struct {
        int32_t range, position, start, end;
        int32_t shownPosition, shownStart, shownEnd;
    } cases[] = {
        {100, 40, 10, 30, 40, 10, 30},
        {100, 400, 10, 300, 100, 10, 100},
        {100, -3, 30, 10, 0, 10, 30}, // a selection given backwards
        {50, 25, -8, 60, 25, 0, 50},
    };
    for (const auto& c : cases) {
        CSimSliderItem slider;
        slider.range = c.range;
        slider.position = c.position;
        slider.selectionStart = c.start;
        slider.selectionEnd = c.end;
        EXPECT_EQ(slider.ShownPosition(), c.shownPosition) << c.position;
        EXPECT_EQ(slider.ShownSelectionStart(), c.shownStart) << c.start;
        EXPECT_EQ(slider.ShownSelectionEnd(), c.shownEnd) << c.end;
    }
}

TEST_F(SimCommonKinds, ScrollBarPageAndPosition) {
    const struct {
        int32_t page, maximum, position;
        int32_t shownMaximum, shownPage, shownPosition;
    } cases[] = {
        {300, 1000, 0, 1000, 300, 0},
        {300, 1000, 900, 1000, 300, 701}, // the last position a page of 300 leaves
        {300, 1000, 500, 1000, 300, 500},
        {5000, 1000, 200, 1000, 1001, 0}, // a page above the maximum covers the range
        {0, 1000, 1000, 1000, 0, 1000},
        {300, -20, 10, 0, 1, 0},
        {-7, 100, -3, 100, 0, 0},
    };
    for (const auto& c : cases) {
        CSimHScrollItem scroll;
        scroll.page = c.page;
        scroll.maximum = c.maximum;
        scroll.position = c.position;
        EXPECT_EQ(scroll.ShownMaximum(), c.shownMaximum) << c.page << "/" << c.maximum;
        EXPECT_EQ(scroll.ShownPage(), c.shownPage) << c.page << "/" << c.maximum;
        EXPECT_EQ(scroll.ShownPosition(), c.shownPosition) << c.page << "/" << c.maximum;
    }
}

TEST_F(SimCommonKinds, ProgressShowsItsPositionWithin0To100) {
    CSimProgressItem progress;
    EXPECT_EQ(progress.ShownPosition(), 50); // a new bar is half full
    for (const auto& [position, shown] : {std::pair{20, 20}, {150, 100}, {-1, 0}}) {
        progress.position = position;
        EXPECT_EQ(progress.ShownPosition(), shown) << position;
    }
}

TEST_F(SimCommonKinds, TabSelection) {
    CSimTabItem tab;
    const struct {
        int32_t select;
        int count, shown;
    } cases[] = {{1, 3, 1}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {100, 1, 0}};
    for (const auto& c : cases) {
        tab.select = c.select;
        EXPECT_EQ(tab.SelectedTab(c.count), c.shown) << c.select << " of " << c.count;
    }
}

TEST_F(SimCommonKinds, AnimationPercentages) {
    const struct {
        int frame, frames, percent;
    } cases[] = {
        {0, 5, 0},
        {1, 5, 25},
        {2, 5, 50},
        {3, 5, 75},
        {4, 5, 100},
        {1, 4, 33},
        {2, 4, 66},
        {0, 2, 0},
        {1, 2, 100},
        // One frame or none: counted as two, so nothing divides by zero.
        {0, 1, 0},
        {1, 1, 100},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimAnimationPercent(c.frame, c.frames), c.percent) << c.frame << "/" << c.frames;
    // Frames past the last stay at 100.
    EXPECT_EQ(SimAnimationPercent(9, 5), 100);
}

TEST_F(SimCommonKinds, NewDateItemsTakeTheRegistrysClock) {
    {
        const FixedClock clock(1000000000); // 2001-09-09 01:46:40 UTC
        auto date = GetSimControlRegistry().Create(kSimDateTime);
        auto month = GetSimControlRegistry().Create(kSimMonthCalendar);
        EXPECT_EQ(static_cast<CSimDateTimeItem&>(*date).time, 1000000000);
        EXPECT_EQ(static_cast<CSimMonthCalendarItem&>(*month).today, 1000000000);
        EXPECT_EQ(CSimDateTimeItem().time, 1000000000);
    }
    // Without a clock set the system's time is taken.
    const int32_t before = int32_t(std::time(nullptr));
    const int32_t made = CSimMonthCalendarItem().today;
    const int32_t after = int32_t(std::time(nullptr));
    EXPECT_GE(made, before);
    EXPECT_LE(made, after);
}
