// The canvas tools as the scene sees them. The tools layer derives its tools
// from CTool and hands them to the scene's tool manager at start-up; until
// then the manager holds none, no tool is current, and selecting a tool does
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CGraph;

// One input event of the canvas window, as the current tool receives it:
// the point in canvas-window pixels, the modifier keys and buttons held, the
// pen's pressure (1 for a mouse) and, for keys, the key code.
struct CToolEvent {
    enum : uint32_t {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kLeftButton = 8,
        kRightButton = 16,
    };
    int32_t x = 0;
    int32_t y = 0;
    uint32_t flags = 0;
    float pressure = 1.0f;
    int32_t key = 0;
};

// Tool ids the scene and the commands refer to.
enum : int32_t {
    kArrowToolId = 315,
    kPainterToolId = 322,
    kSimControlToolId = 327,
    kPaintSelectionToolId = 330,
    kPaintSelectionMoveToolId = 335,
    kMaskToolId = 611,
    kPainterEraseToolId = 3164,
    kBlurToolId = 3168,
};

class CTool {
public:
    explicit CTool(int32_t id) : m_id(id) {}
    virtual ~CTool() = default;
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    int32_t GetId() const { return m_id; }
    // Tools that select figures; edit handles show only under them.
    bool IsSelectionTool() const { return m_selectionTool; }

    virtual void OnSceneChanged() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    // Hands the tool's option panel settings to the figure (null for none).
    virtual void ApplyOptionPanel(CGraph* figure) { (void)figure; }
    // The members of a tool group; a plain tool has none.
    virtual CTool* GetSubTool(int index) const {
        (void)index;
        return nullptr;
    }
    virtual int GetSubToolCount() const { return 0; }

    // Canvas input, a drag session at a time: press, moves, release. Each
    // returns whether the tool took the event; the canvas window does its
    // own selecting and nudging with what no tool takes.
    virtual bool OnButtonDown(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnMouseMove(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnButtonUp(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnDoubleClick(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnKeyDown(const CToolEvent& event) { return Ignore(event); }
    virtual bool OnCancel() { return false; }

protected:
    static bool Ignore(const CToolEvent&) { return false; }

    bool m_selectionTool = false;

private:
    int32_t m_id;
};

// One toolbox button holding several tools, one of them active.
class CToolGroup : public CTool {
public:
    using CTool::CTool;

    void AddMember(std::unique_ptr<CTool> tool) { m_members.push_back(std::move(tool)); }
    CTool* GetSubTool(int index) const override;
    int GetSubToolCount() const override { return int(m_members.size()); }
    int GetActiveIndex() const { return m_active; }
    // Out-of-range indexes are ignored.
    void SetActiveIndex(int index);
    // Null when the group has no members.
    CTool* GetActiveMember() const { return GetSubTool(m_active); }

private:
    std::vector<std::unique_ptr<CTool>> m_members;
    int m_active = 0;
};

class CToolManager {
public:
    // Appended in toolbox order; the first tool added becomes current.
    void AddTool(std::unique_ptr<CTool> tool);
    int GetToolCount() const { return int(m_tools.size()); }

    // The current tool: a group for grouped toolbox buttons; the first tool
    // when the current index is out of range; null without tools.
    CTool* GetCurrentTool() const;
    int GetCurrentIndex() const { return m_current; }
    // The tool with that id, group members included, or null.
    CTool* FindTool(int32_t id) const;
    // The index of a top-level tool with that id, or 1000 + 1000 x group
    // index + member index for a member of a group (a group's members are
    // searched before the group itself); -1 when no tool has the id.
    int FindToolIndex(int32_t id) const;
    // Makes the tool of a FindToolIndex code current (a member code first
    // makes the member its group's active one), deactivating the old tool
    // and activating the new. Nothing while no tool is current or for a code
    // that names no tool.
    void SelectTool(int code);
    // FindToolIndex, then SelectTool.
    void SelectToolById(int32_t id);

private:
    std::vector<std::unique_ptr<CTool>> m_tools;
    int m_current = 0;
};
