#include "simctl/sim_common_kinds.h"

#include <ctime>

namespace {

int32_t Now() {
    return int32_t(std::time(nullptr));
}

} // namespace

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

CSimScrollItem::CSimScrollItem(int32_t kindId) : CSimControlItem(kindId) {
    caption.clear();
}

bool CSimScrollItem::Animate(int step) {
    position = PercentOf(step, maximum);
    return true;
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

std::vector<int32_t*> CSimSliderItem::StoredFields() {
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

void CSimMessageBoxItem::Serialize(CArchive& ar) {
    (void)ar;
}
