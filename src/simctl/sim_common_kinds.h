// The common controls: Progress, the two scroll bars, Slider, Spin, Tab
// control, Date time pick control and Month Calendar, and the message box
// entry. Their pictures are taken by the window layer's painters of these
// kinds; here are their fields, stored order and animation.
#pragma once

#include "simctl/sim_control_item.h"

// The percentage frame b of an animation of n frames passes to a kind that
// animates by percentage: b x 100 / (n - 1), 0 on the first frame and 100
// on the last. Fewer than two frames count as two.
int SimAnimationPercent(int frame, int frames);

class CSimProgressItem : public CSimControlItem {
public:
    CSimProgressItem();
    std::string GetName() const override { return "Progress"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    bool IsToggleAnimation() const override { return false; }
    // The position becomes the step (a percentage).
    bool Animate(int step) override;
    // The position the bar shows, held to 0..100.
    int32_t ShownPosition() const;

    int32_t position = 50; // of 0..100

protected:
    std::vector<int32_t*> StoredFields() override { return {&position}; }
};

// Both scroll bars.
class CSimScrollItem : public CSimControlItem {
public:
    bool IsToggleAnimation() const override { return false; }
    // The position becomes step percent of the maximum.
    bool Animate(int step) override;
    // What the bar shows, whatever a stream held: the range 0..maximum
    // (at least 0), a page of at most the whole range (maximum + 1), and
    // the position held between 0 and the last one the page allows.
    int32_t ShownMaximum() const;
    int32_t ShownPage() const;
    int32_t ShownPosition() const;

    int32_t page = 300;
    int32_t maximum = 1000;
    int32_t position = 0;

protected:
    explicit CSimScrollItem(int32_t kindId);
    std::vector<int32_t*> StoredFields() override { return {&page, &maximum, &position}; }
};

class CSimHScrollItem : public CSimScrollItem {
public:
    CSimHScrollItem() : CSimScrollItem(kSimHScroll) {}
    std::string GetName() const override { return "Horizontal Scroll"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
};

class CSimVScrollItem : public CSimScrollItem {
public:
    CSimVScrollItem() : CSimScrollItem(kSimVScroll) {}
    std::string GetName() const override { return "Vertical Scroll"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
};

class CSimSliderItem : public CSimControlItem {
public:
    CSimSliderItem();
    std::string GetName() const override { return "Slider"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    bool IsToggleAnimation() const override { return false; }
    // The position becomes step percent of the range.
    bool Animate(int step) override;
    // What the control shows, whatever a stream held: the range 0..range
    // (at least 0); the tick value at least 1; ticks every range / tick + 1
    // positions; position and selection held to the range, the selection
    // ordered.
    int32_t ShownRange() const;
    int32_t ShownTick() const;
    int32_t TickFrequency() const;
    int32_t ShownPosition() const;
    int32_t ShownSelectionStart() const;
    int32_t ShownSelectionEnd() const;

    int32_t orientation = 0; // nonzero: vertical
    int32_t point = 1;       // 0 both sides, 1 top/left, 2 bottom/right
    int32_t range = 100;
    int32_t tick = 10;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t position = 0;
    int32_t ticksShown = 1;
    int32_t autoTick = 1;
    int32_t enableSelection = 1;
    int32_t border = 1;

protected:
    std::vector<int32_t*> StoredFields() override;
};

class CSimSpinItem : public CSimControlItem {
public:
    CSimSpinItem() : CSimControlItem(kSimSpin) {}
    std::string GetName() const override { return "Spin"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

protected:
    std::vector<int32_t*> StoredFields() override { return {}; }
};

class CSimTabItem : public CSimControlItem {
public:
    CSimTabItem();
    std::string GetName() const override { return "Tab control"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    // The tab shown selected among count tabs: select, or the first tab
    // when select names none of them.
    int SelectedTab(int count) const;

    int32_t align = 0; // 0 right justify, 1 fixed width, 2 ragged right
    int32_t select = 0;
    int32_t button = 0;
    int32_t bottom = 0;
    int32_t vertical = 0;
    int32_t border = 0;
    int32_t hotTrack = 0;

protected:
    std::vector<int32_t*> StoredFields() override {
        return {&align, &select, &button, &bottom, &vertical, &border, &hotTrack};
    }
};

// Times are seconds since 1 January 1970 (UTC), stored as int32. A new
// item takes the registry's clock (CSimControlRegistry::Now).
class CSimDateTimeItem : public CSimControlItem {
public:
    CSimDateTimeItem();
    std::string GetName() const override { return "Date time pick control"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t format = 0; // 0 short date, 1 long date, 2 time
    int32_t time;       // when the item was made
    int32_t useSpinControl = 0;
    int32_t showNone = 0;

protected:
    std::vector<int32_t*> StoredFields() override {
        return {&format, &time, &useSpinControl, &showNone};
    }
};

class CSimMonthCalendarItem : public CSimControlItem {
public:
    CSimMonthCalendarItem();
    std::string GetName() const override { return "Month Calendar"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t today; // when the item was made
    int32_t dayState = 0;
    int32_t noTodayCircle = 0;
    int32_t noToday = 1;
    int32_t weekNumbers = 0;

protected:
    std::vector<int32_t*> StoredFields() override {
        return {&today, &dayState, &noTodayCircle, &noToday, &weekNumbers};
    }
};

// Registered under kind 18 with the name "Progress": three fields no page
// edits, and a block that stores nothing at all (not even the common part).
// It shows a plain progress bar.
class CSimMessageBoxItem : public CSimControlItem {
public:
    CSimMessageBoxItem() : CSimControlItem(kSimMessageBox) {}
    std::string GetName() const override { return "Progress"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    void Serialize(CArchive& ar) override;

    int32_t icon = 0;
    int32_t buttons = 0;
    int32_t defaultButton = 0;

protected:
    std::vector<int32_t*> StoredFields() override { return {}; }
};
