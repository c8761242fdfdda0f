// The canvas tools as the scene sees them. The tools layer derives its tools
// from CTool and hands them to the scene's tool manager at start-up; until
// then the manager holds none, no tool is current, and selecting a tool does
// nothing.
#pragma once

#include "figures/editing/tool_ids.h"
#include "figures/editing/tool_settings.h"
#include "foundation/geometry/cursor.h"
#include "foundation/geometry/transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGraph;

// One input event of the canvas window, as the current tool receives it:
// the point in canvas-window pixels, the modifier keys and buttons held, the
// pen's pressure (1 for a mouse), for keys, the key code, and the view of
// the canvas it happened on, through which the point maps to the scene.
// The tool that handles it leaves the cursor it wants in it, which the
// canvas shows once the event is handled.
struct CToolEvent {
    enum : uint32_t {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kLeftButton = 8,
        kRightButton = 16,
        // Held letter keys some edits read with a click: Tab closes or
        // opens a line, M flips its mask.
        kTabKey = 32,
        kMaskKey = 64,
    };
    int32_t x = 0;
    int32_t y = 0;
    uint32_t flags = 0;
    float pressure = 1.0f;
    int32_t key = 0;
    CViewTransform view{};
    // Filled in by the tool that handles the event: the cursor the canvas
    // shows from now on; none leaves the one shown. Mutable because tools
    // take their input read-only.
    mutable std::optional<CursorShape> cursor{};
    // With CursorShape::BrushOutline: the outline's width in the canvas's
    // pixels.
    mutable float cursorSize = 0;
};

// Every canvas tool and every tool group. The operations follow the order
// in which the canvas and the toolbox use them; a press starts a drag
// session that the moves and the release of the same button continue.
class CTool {
public:
    // pictureWord names the toolbox picture "T_" + word + ".tga".
    explicit CTool(int32_t id, std::string pictureWord = {})
        : m_id(id), m_pictureWord(std::move(pictureWord)) {}
    virtual ~CTool() = default;
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    int32_t GetId() const { return m_id; }
    const std::string& GetPictureWord() const { return m_pictureWord; }
    // Tools that select figures; edit handles show only under them.
    virtual bool IsSelectionTool() const { return m_selectionTool; }
    // Tools that work on the pixels of the current Painter figure.
    bool IsPixelTool() const { return m_pixelTool; }
    // A group stands for its members behind one toolbox button.
    bool IsGroup() const { return GetSubToolCount() > 0; }

    // The scene told its observers of a change.
    virtual void OnSceneChanged() {}
    // The tool becomes current / another one does.
    virtual void Activate() {}
    virtual void Deactivate() {}
    // Canvas input, a drag session at a time. Each returns whether the tool
    // took the event; the canvas window does its own selecting and nudging
    // with what no tool takes.
    virtual bool OnButtonDown(const CToolEvent& event) { return Ignore(event); }
    // A press of the pen's tip, with its pressure: a press like any other
    // unless the tool paints with the pressure.
    virtual bool OnPenDown(const CToolEvent& event) { return OnButtonDown(event); }
    // A press of the pen's eraser end or barrel button.
    virtual bool OnPenButtonDown(const CToolEvent& event) { return Ignore(event); }
    // Hands the tool's option panel settings to the figure (null for none).
    virtual void ApplyOptionPanel(CGraph* figure) { (void)figure; }
    // The cursor for a point of the canvas with no button down, left in
    // event.cursor; false lets the window's own cursor stand. A tool may
    // answer true and leave the cursor as it is. The default asks for the
    // arrow.
    virtual bool OnSetCursor(const CToolEvent& event);
    // A move with or without a button down; during a drag, the drag's move.
    virtual bool OnMouseMove(const CToolEvent& event) { return Ignore(event); }
    // The tool's toolbox button was held down: true when the tool wants its
    // member menu shown.
    virtual bool OnButtonHeld() { return false; }
    // An item of the member menu was chosen.
    virtual void OnSubCommand(int index) { (void)index; }
    // The members of a tool group; a plain tool has none. Null out of range.
    virtual CTool* GetSubTool(int index) const {
        (void)index;
        return nullptr;
    }
    virtual int GetSubToolCount() const { return 0; }

    // A drag that acts while the button is merely held asks for ticks: the
    // period in milliseconds, 0 for none. The canvas asks after the press
    // and calls OnDragTick on each until the drag ends.
    virtual int DragTickPeriod() const { return 0; }
    virtual void OnDragTick() {}
    virtual bool OnButtonUp(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnDoubleClick(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnKeyDown(const CToolEvent& event) { return Ignore(event); }
    // The drag ends without its release (Escape, lost capture, right button).
    virtual bool OnCancel() { return false; }
    // A tick of the timer the tool's drag asked the canvas for, at the
    // cursor's current point.
    virtual bool OnTimer(const CToolEvent& event) { return Ignore(event); }

protected:
    static bool Ignore(const CToolEvent&) { return false; }

    bool m_selectionTool = false;
    bool m_pixelTool = false;

private:
    int32_t m_id;
    std::string m_pictureWord;
};

// One toolbox button holding several tools, one of them active. The group's
// id is its first member's; the canvas input, the activation and the cursor
// go to the active member.
class CToolGroup : public CTool {
public:
    using CTool::CTool;

    void AddMember(std::unique_ptr<CTool> tool) { m_members.push_back(std::move(tool)); }
    CTool* GetSubTool(int index) const override;
    int GetSubToolCount() const override { return int(m_members.size()); }
    int GetActiveIndex() const { return m_active; }
    // Out-of-range indexes are ignored. Members are not told: the group's
    // next Activate reaches the new member.
    void SetActiveIndex(int index);
    // Deactivates the active member and activates the new one; nothing for
    // the active index or one out of range.
    void SelectMember(int index);
    // Null when the group has no members.
    CTool* GetActiveMember() const { return GetSubTool(m_active); }

    bool IsSelectionTool() const override;
    void Activate() override;
    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnPenButtonDown(const CToolEvent& event) override { return Ignore(event); }
    void ApplyOptionPanel(CGraph* figure) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonHeld() override { return true; }
    void OnSubCommand(int index) override { SelectMember(index); }
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnDoubleClick(const CToolEvent& event) override;
    bool OnKeyDown(const CToolEvent& event) override;
    bool OnCancel() override;
    bool OnTimer(const CToolEvent& event) override;

private:
    std::vector<std::unique_ptr<CTool>> m_members;
    int m_active = 0;
};

class CToolManager {
public:
    // Member codes of FindToolIndex: 1000 + 1000 x entry index + member index.
    static constexpr int kMemberCodeBase = 1000;
    // The entry whose Delete key deletes (the image-effect edit tool's).
    static constexpr int kDeleteKeyEntry = 4;

    // Appended in toolbox order; the first tool added becomes current.
    void AddTool(std::unique_ptr<CTool> tool);
    // Deletes every tool (groups with their members).
    void RemoveAll();
    int GetToolCount() const { return int(m_tools.size()); }
    // Null out of range.
    CTool* GetAt(int index) const;

    // The current tool: a group for grouped toolbox buttons; the first tool
    // when the current index is out of range; null without tools.
    CTool* GetCurrentTool() const;
    int GetCurrentIndex() const { return m_current; }
    // Deactivates the current tool when the index changes, then activates
    // the entry (once more when it was current already). An index out of
    // range leaves no tool current.
    void SetCurrentTool(int index);
    // The tool with that id, group members included, or null.
    CTool* FindTool(int32_t id) const;
    // The index of a top-level tool with that id, or kMemberCodeBase +
    // kMemberCodeBase x group index + member index for a member of a group (a
    // group's members are searched before the group itself); -1 when no
    // tool has the id.
    int FindToolIndex(int32_t id) const;
    // Makes the tool of a FindToolIndex code current (a member code first
    // makes the member its group's active one), deactivating the old tool
    // and activating the new. Nothing while no tool is current or for a code
    // that names no tool. The selection listener hears of the new index.
    void SelectTool(int code);
    // FindToolIndex, then SelectTool.
    void SelectToolById(int32_t id);
    // The toolbox follows selections made by code through this.
    void SetSelectionListener(std::function<void(int index)> listener) {
        m_listener = std::move(listener);
    }

    // An option panel value changed: the current tool applies its panel to
    // the figure.
    void ApplyPanelToCurrentObject(CGraph* current);
    // Every entry hears of the scene change; the form-effect edit tool, when
    // current, is activated again first.
    void NotifyTools();
    // The Delete key on the canvas: true when it deletes the selection,
    // which it does only under the image-effect edit tool.
    bool OnDeleteKey() const { return m_current == kDeleteKeyEntry; }

    // What the tools and their panels remember between uses.
    CToolSettings& GetSettings() { return m_settings; }
    const CToolSettings& GetSettings() const { return m_settings; }

private:
    CToolSettings m_settings;
    std::vector<std::unique_ptr<CTool>> m_tools;
    int m_current = 0;
    std::function<void(int)> m_listener;
};
