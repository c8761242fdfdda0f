/*
 * Moves the fields of the common controls along an animation and turns them into values a control
 * can show. Animate writes the raw field, while the Shown methods clamp a copy at each read, so a
 * value out of range stays in the item and is stored again as it was. Limits are made valid first,
 * through ShownMaximum or ShownRange, because std::clamp needs a low bound no greater than the
 * high one.
 */
#include "simctl/sim_common_kinds.h"

#include "simctl/sim_control_registry.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t Now() {
    return GetSimControlRegistry().Now();
}

} // namespace

int SimAnimationPercent(int frame, int frames) {
    // Counting at least two frames keeps the divisor at 1 or more. Frame 3 of 5 gives 300 / 4 =
    // 75; frame 9 of 5 gives 225 and is held to 100.
    const int64_t last = std::max(frames, 2) - 1;
    return int(std::clamp<int64_t>(int64_t(frame) * 100 / last, 0, 100));
}

CSimProgressItem::CSimProgressItem() : CSimControlItem(kSimProgress) {
    caption = "Progress";
}

std::unique_ptr<CSimControlItem> CSimProgressItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimProgressItem(*this));
}

bool CSimProgressItem::Animate(int step) {
    position = step;
    return true;
}

int32_t CSimProgressItem::ShownPosition() const {
    return std::clamp(position, 0, 100);
}

CSimScrollItem::CSimScrollItem(int32_t kindId) : CSimControlItem(kindId) {
    caption.clear();
}

bool CSimScrollItem::Animate(int step) {
    // Takes the raw maximum, so a negative one gives a negative position, which ShownPosition
    // brings back to 0.
    position = PercentOf(step, maximum);
    return true;
}

int32_t CSimScrollItem::ShownMaximum() const {
    return std::max(maximum, 0);
}

int32_t CSimScrollItem::ShownPage() const {
    // A page larger than the range covers all of it.
    return std::clamp(page, 0, ShownMaximum() + 1);
}

int32_t CSimScrollItem::ShownPosition() const {
    // With maximum 1000 and page 300 the last position is 1000 - 299 = 701; a page of 0 takes
    // nothing off. As the page is at most maximum + 1, the result cannot fall below 0.
    const int32_t last = ShownMaximum() - std::max(ShownPage() - 1, 0);
    return std::clamp(position, 0, last);
}

std::unique_ptr<CSimControlItem> CSimHScrollItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimHScrollItem(*this));
}

std::unique_ptr<CSimControlItem> CSimVScrollItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimVScrollItem(*this));
}

CSimSliderItem::CSimSliderItem() : CSimControlItem(kSimSlider) {
    caption.clear();
}

std::unique_ptr<CSimControlItem> CSimSliderItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimSliderItem(*this));
}

bool CSimSliderItem::Animate(int step) {
    position = PercentOf(step, range);
    return true;
}

int32_t CSimSliderItem::ShownRange() const {
    return std::max(range, 0);
}

int32_t CSimSliderItem::ShownTick() const {
    // The page keeps the tick at 1 or more; a stream may hold 0, which
    // would divide by zero below.
    return std::max(tick, 1);
}

int32_t CSimSliderItem::TickFrequency() const {
    // range / tick + 1 overflows only for the largest range with tick 1.
    return int32_t(std::min<int64_t>(int64_t(ShownRange()) / ShownTick() + 1, INT32_MAX));
}

int32_t CSimSliderItem::ShownPosition() const {
    return std::clamp(position, 0, ShownRange());
}

int32_t CSimSliderItem::ShownSelectionStart() const {
    // Ordered before clamping: a stored 80 to 20 shows as 20 to 80.
    return std::clamp(std::min(selectionStart, selectionEnd), 0, ShownRange());
}

int32_t CSimSliderItem::ShownSelectionEnd() const {
    return std::clamp(std::max(selectionStart, selectionEnd), 0, ShownRange());
}

std::vector<int32_t*> CSimSliderItem::StoredFields() {
    // This order is the stream layout, not the declaration order: position goes last. Moving an
    // entry would make stored sliders load into the wrong fields.
    return {&orientation, &point,    &range,           &tick,   &selectionStart, &selectionEnd,
            &ticksShown,  &autoTick, &enableSelection, &border, &position};
}

std::unique_ptr<CSimControlItem> CSimSpinItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimSpinItem(*this));
}

CSimTabItem::CSimTabItem() : CSimControlItem(kSimTab) {
    caption = "Tab control";
}

std::unique_ptr<CSimControlItem> CSimTabItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimTabItem(*this));
}

int CSimTabItem::SelectedTab(int count) const {
    return select >= 0 && select < count ? int(select) : 0;
}

// Only a new item reads the clock; Clone copies the time already held.
CSimDateTimeItem::CSimDateTimeItem() : CSimControlItem(kSimDateTime), time(Now()) {
    caption.clear();
}

std::unique_ptr<CSimControlItem> CSimDateTimeItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimDateTimeItem(*this));
}

CSimMonthCalendarItem::CSimMonthCalendarItem() : CSimControlItem(kSimMonthCalendar), today(Now()) {
    caption = "Month Calendar";
}

std::unique_ptr<CSimControlItem> CSimMonthCalendarItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimMonthCalendarItem(*this));
}

std::unique_ptr<CSimControlItem> CSimMessageBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimMessageBoxItem(*this));
}

// Skips the base block too, so the archive does not advance and a loaded item keeps its
// constructor values.
void CSimMessageBoxItem::Serialize(CArchive& ar) {
    (void)ar;
}
