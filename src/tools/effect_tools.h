// The form-effect edit tool ("Modify Form Effect's Visual Features of the
// Selected Object"): a drag on the canvas edits the current figure's form
// effect directly. The effect's drag session, when it has one, follows the
// moves live; an effect whose edit is still a loop over the window's
// events gets the gesture replayed to its TrackMouse on the release. Every
// drag is one undo step and leaves a key at the current frame.
#pragma once

#include "effects/core/canvas_window.h"
#include "tools/tool.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEffectDrag;

// The events of one gesture handed to an effect's TrackMouse in order, as
// the canvas delivered them; past the last it answers that the mouse was
// lost, so no loop waits for more.
class CReplayCanvasWindow final : public ICanvasWindow {
public:
    explicit CReplayCanvasWindow(const CViewTransform& view) : m_view(view) {}
    void Add(ETrackEvent kind, const POINT& point) { m_events.push_back({kind, point}); }
    void BeginTracking(int periodMs) override { (void)periodMs; }
    CTrackEvent NextTrackEvent() override;
    void EndTracking() override {}
    const CViewTransform& GetView() const override { return m_view; }

private:
    CViewTransform m_view;
    std::vector<CTrackEvent> m_events;
    size_t m_next = 0;
};

class CFormEffectEditTool final : public CNamedTool {
public:
    explicit CFormEffectEditTool(CToolSite& site);
    ~CFormEffectEditTool() override;

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    bool OnSetCursor(const CToolEvent& event) override;
    int DragTickPeriod() const override;
    void OnDragTick() override;
    // True while a drag runs.
    bool IsDragging() const { return m_figure != nullptr; }

private:
    class CDrag;
    // The current figure when it shows at the current frame and its row
    // is switched on; else null.
    CGraph* EditableFigure() const;
    void Finish(const CToolEvent* release);

    CToolSite& m_site;
    CGraph* m_figure = nullptr;
    std::unique_ptr<CKeyRecordScope> m_keyScope;
    std::unique_ptr<CEffectDrag> m_session;
    // The gesture for an effect without a session: press, then the rest.
    std::unique_ptr<CReplayCanvasWindow> m_replay;
    // False for a drag that sets something of the edit only (a tool size):
    // it leaves no undo step and no key.
    bool m_recording = true;
    uint32_t m_pressFlags = 0;
    POINT m_press{0, 0};
};

// The image-effect edit tool ("Modify Image FX Effect's Visual Features of
// the Selected Object"): while the button is held on the canvas, the current
// figure's image effect (else the one under the press) steps on every 30 ms
// tick and the canvas shows each step. The release, or the right button,
// ends it: the stepped effect is keyed at the current frame as one undo
// step, when the hold changed anything.
class CImageEffectEditTool final : public CNamedTool {
public:
    explicit CImageEffectEditTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;
    int DragTickPeriod() const override;
    void OnDragTick() override;
    // True while the button is held on a figure with an image effect.
    bool IsStepping() const { return m_figure != nullptr; }

    static constexpr int kStepPeriodMs = 30;

private:
    void Finish();

    CToolSite& m_site;
    CGraph* m_figure = nullptr;
    // The effect's stored record at the press: what the hold is measured
    // against, and what the undo step goes back to.
    std::vector<uint8_t> m_before;
};
