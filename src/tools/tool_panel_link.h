// How the canvas tools reach their option panels. The panels are windows:
// the window layer installs a presenter at start-up that builds a tool's
// panel on the tool option page. Without one (the headless renderer, the
// model tests) showing and hiding do nothing, and each tool works with the
// values it holds.
#pragma once

class CTool;

class IToolPanelPresenter {
public:
    virtual ~IToolPanelPresenter() = default;
    // Replaces whatever panel is shown by the tool's; a tool without a panel
    // leaves the page empty.
    virtual void ShowPanel(CTool& tool) = 0;
    // Removes the tool's panel when it is the one shown.
    virtual void HidePanel(CTool& tool) = 0;
};

// The presenter is not owned; null removes it.
void SetToolPanelPresenter(IToolPanelPresenter* presenter);
void ShowToolOptionPanel(CTool& tool);
void HideToolOptionPanel(CTool& tool);

// What the Curver panel sets and the curve tool reads back when the panel
// is applied: one set for the program, as there is one curve tool.
struct CCurverToolValues {
    static constexpr int kMinLineWidth = 1;
    static constexpr int kMaxLineWidth = 100;

    int closed = 1;   // new curves are closed
    int editMode = 0; // 0 draw a new curve, 1 modify, 2 insert / continuity, 3 free transform
    int lineWidth = 4;
};

CCurverToolValues& GetCurverToolValues();
