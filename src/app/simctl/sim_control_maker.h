// The control maker behind the simulated control tool and its panel: the
// item the user edits (the kind and properties of a control), the select
// mode in which the item follows the current control figure, and the work
// on the canvas: moving and sizing a control figure by its handles, placing
// a new control, writing the item into the figure, and turning the figure
// into a short animation of its control. Each change of a figure is one
// undo step and ends with the picture taken again from a live control.
#pragma once

#include "simctl/sim_control_object.h"
#include "tools/sim_control_tool.h"

#include <functional>
#include <memory>

class CSceneManager;

// The tip of a kind button of the maker's tool bar: the select button's
// help, the registered name of a kind, empty for any other command.
std::string SimControlButtonTip(int command);
inline constexpr int kSimSelectCommand = 174;

// The hit of a point on a control's handle rectangle: a handle (code 13,
// its index), inside (15, index -1) or outside (10).
struct CSimControlHit {
    int code = 10;
    int handle = -1;
};
CSimControlHit HitTestControl(const RECT& handleBounds, const POINT& point);

class CSimControlMaker : public ISimControlMaker {
public:
    // tool: the tool whose canvas the maker works on; it takes the maker
    // while the maker lives. Null: the maker edits figures without a
    // canvas (nothing is placed).
    CSimControlMaker(CSceneManager& scene, CSimControlTool* tool);
    ~CSimControlMaker() override;
    CSimControlMaker(const CSimControlMaker&) = delete;
    CSimControlMaker& operator=(const CSimControlMaker&) = delete;

    // The item edited; null while select mode finds no control figure.
    CSimControlItem* GetItem() const { return m_item.get(); }
    bool IsSelectMode() const { return m_selectMode; }
    // The current figure when it is a "Simulate Control" visible at the
    // current frame, else null.
    CSimControlObject* CurrentControl() const;

    // Select mode: the item becomes a copy of the current control figure's,
    // or none without one.
    void SelectMode();
    // In select mode the item follows the current control figure; nothing
    // changes while none is current.
    void FollowCurrentFigure();
    // Leaves select mode; an item of another kind is replaced by a new one
    // of the kind with its defaults. No figure changes: the item is the
    // pattern of the next control placed.
    void SelectKind(int kind);
    // In select mode, the current control figure takes a copy of the item
    // and its picture again, keyed at the current frame: one undo step.
    // False, changing nothing, outside select mode or without a figure.
    bool ApplyToFigure();
    // The current control figure becomes the first frame of its control's
    // animation over count frames (at least 2), and copies of it above it
    // the next ones, one frame each, while the figure's span reaches them.
    // Each change is one undo step. Returns the frames made (figure
    // included), 0 without a control figure.
    int Animate(int count);

    // Called after the item was replaced or changed by the maker.
    void SetItemChangedHandler(std::function<void()> handler) {
        m_itemChanged = std::move(handler);
    }

    // ISimControlMaker
    void OnSceneChanged() override;
    bool Press(const CToolEvent& event) override;
    void Move(const CToolEvent& event) override;
    void Release(const CToolEvent& event) override;
    void Cancel() override;
    bool SetCursor(const CToolEvent& event) override;

private:
    enum class Drag { None, Control, Place };

    void ItemChanged();
    // The figure's picture from a live control of its item; the status bar
    // says when the kind has no picture.
    void Capture(CSimControlObject& figure, bool recenter);
    void Notify();
    void EndControlDrag();

    CSceneManager& m_scene;
    CSimControlTool* m_tool;
    std::unique_ptr<CSimControlItem> m_item;
    bool m_selectMode = true;
    std::function<void()> m_itemChanged;

    Drag m_drag = Drag::None;
    CSimControlObject* m_dragged = nullptr;
    CSimControlHit m_hit;
    POINT m_last{0, 0};
    CRubberBand m_band;
};
