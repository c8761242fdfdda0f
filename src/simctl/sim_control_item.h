// The description of one simulated window control: the properties every
// kind has (font, rectangle, edges, caption...) and, in each kind's class,
// its own int32 fields. The window layer builds a real control from an item
// and takes its picture; the figure keeps the item with the picture so that
// the picture can be taken again after a change.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// Kind ids. Each is also the command of the kind's button in the control
// maker's tool bar, except the message box, which no button selects.
enum : int32_t {
    kSimButton = 175,
    kSimDialog = 3231,
    kSimProgress = 3232,
    kSimCheckBox = 3233,
    kSimRadioBox = 3234,
    kSimComboBox = 3235,
    kSimListBox = 3236,
    kSimGroupBox = 3237,
    kSimEdit = 3238,
    kSimStatic = 3239,
    kSimHScroll = 3240,
    kSimVScroll = 3241,
    kSimSpin = 3242,
    kSimSlider = 3243,
    kSimTab = 3244,
    kSimDateTime = 3245,
    kSimMonthCalendar = 3246,
    kSimMessageBox = 18,
};

// Largest coordinate a stored control rectangle may have, canvas units.
constexpr int32_t kMaxSimControlCoordinate = 1000000;
// Longest face name and caption a stored item may hold, in bytes.
constexpr size_t kMaxSimFaceNameBytes = 256;
constexpr size_t kMaxSimCaptionBytes = size_t(1) << 20;

class CSimControlItem {
public:
    virtual ~CSimControlItem() = default;
    CSimControlItem& operator=(const CSimControlItem&) = delete;

    int GetKind() const { return kind; }
    // The kind's display name.
    virtual std::string GetName() const = 0;
    // A new item of the same kind with every field copied.
    virtual std::unique_ptr<CSimControlItem> Clone() const = 0;
    // True when Animate takes a running frame index, false when it takes a
    // percentage 0..100.
    virtual bool IsToggleAnimation() const { return true; }
    // Applies one step of the kind's animation to the fields; false, with
    // nothing changed, for a kind that does not animate.
    virtual bool Animate(int step) {
        (void)step;
        return false;
    }
    // The item block: version 1, face name, height, italic, bold, the
    // rectangle (left, top, right, bottom), static edge, client edge,
    // disabled, focused, model frame, caption, kind version 1, then the
    // kind's own fields in its stored order (all int32 but the strings). The
    // kind id is not part of it. A rectangle that is inverted or leaves
    // +-kMaxSimControlCoordinate, or a string longer than its bound, fails
    // the archive.
    virtual void Serialize(CArchive& ar);

    std::string faceName = "MS Sans Serif";
    int32_t height = -13; // negative: character height in pixels
    int32_t italic = 0;
    int32_t bold = 0; // 1: weight 900, else 400
    RECT rect{0, 0, 0, 0};
    int32_t staticEdge = 0;
    int32_t clientEdge = 0;
    int32_t disabled = 0;
    int32_t focused = 0;
    int32_t modelFrame = 0;
    std::string caption = "Button";

protected:
    explicit CSimControlItem(int32_t kindId) : kind(kindId) {}
    CSimControlItem(const CSimControlItem&) = default;
    // The kind's own fields in the order the kind block stores them.
    virtual std::vector<int32_t*> StoredFields() = 0;

    int32_t kind;
};

// An odd step, negative ones included, gives 1.
inline int32_t OddStep(int step) {
    return step % 2 != 0 ? 1 : 0;
}
// step x whole / 100 in integer division, held to int32.
int32_t PercentOf(int step, int32_t whole);

// The entries of a list-like control's caption: lines separated by CR LF.
// A line break at the very start is not a break: such a caption, like one
// without a break, is a single entry.
std::vector<std::string> SplitCaptionLines(const std::string& caption);

// The small property page of one kind, bound to the item it edits; the
// window layer derives the page with its controls. Nothing is exchanged
// while no item is bound.
class CSimControlPage {
public:
    virtual ~CSimControlPage() = default;
    // Binds the item (not owned); a bound item's kind is kept and the
    // controls are loaded from it.
    virtual void SetItem(CSimControlItem* item);
    CSimControlItem* GetItem() const { return m_item; }
    int GetKind() const { return m_kind; }
    // Controls from the item.
    virtual void Refresh() {}
    // A control changed: its values go into the item, then the owner is
    // told. Nothing happens while no item is bound.
    void NotifyChanged();
    void SetChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

protected:
    // The controls' values into the item.
    virtual void StoreControls() {}

private:
    CSimControlItem* m_item = nullptr;
    int m_kind = 0;
    std::function<void()> m_changed;
};
