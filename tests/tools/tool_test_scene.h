// A scene with the toolbox's tools for the tool tests: star figures that
// hit-test without OpenGL, the canvas input routing, and gestures replayed
// through the routing with the site's view (zoom 1 until a test or a view
// tool changes it), as a canvas hands its view with its events.
#pragma once

#include "builtins/builtins.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"
#include "test_support.h"
#include "tools/canvas_input.h"
#include "tools/media_tools.h"
#include "tools/tool_panel_link.h"
#include "tools/tool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// One step of a gesture: a press, a move or a release at a point with the
// modifier keys held.
struct CGestureStep {
    enum Kind { Press, Move, Release } kind;
    int x;
    int y;
    uint32_t flags = 0;
};

// The window layer's panels as a test sees them: the ids of the tools whose
// panels were shown and hidden, and of those that asked for a file.
class CRecordingPanels : public IToolPanelPresenter, public IMediaToolPanels {
public:
    void ShowPanel(CTool& tool) override { shown.push_back(tool.GetId()); }
    void HidePanel(CTool& tool) override { hidden.push_back(tool.GetId()); }
    void ChooseFile(CTool& tool) override { choices.push_back(tool.GetId()); }
    std::vector<int32_t> hidden;
    std::vector<int32_t> shown;
    std::vector<int32_t> choices;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{400, 300});
        scene.SetFrameRange(0, 100);
        BuildTools(scene.GetToolManager(), site);
    }

    // A star of radius 40 centred at (x, y), living over frames 0..100.
    CGraph& AddStar(float x, float y) {
        auto figure = std::make_unique<CStarObject>();
        figure->radius = 40;
        figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        figure->SetSpan(0, 100);
        figure->GetTransform().position = CFPoint(x, y);
        CGraph& added = *figure;
        scene.AddObject(std::move(figure));
        added.ApplyKeys(0, KeyMode::Record);
        return added;
    }

    void Replay(const std::vector<CGestureStep>& steps) { ReplayOn(site.View(), steps); }
    // The steps as a canvas that shows the scene through view hands them.
    void ReplayOn(const CViewTransform& view, const std::vector<CGestureStep>& steps) {
        for (const CGestureStep& step : steps) {
            CToolEvent event;
            event.view = view;
            event.x = step.x;
            event.y = step.y;
            event.flags = step.flags;
            switch (step.kind) {
            case CGestureStep::Press:
                event.flags |= CToolEvent::kLeftButton;
                input.Press(event);
                break;
            case CGestureStep::Move:
                event.flags |= CToolEvent::kLeftButton;
                input.Move(event);
                break;
            case CGestureStep::Release:
                input.Release(event);
                break;
            }
        }
    }

    // A press at from, moves in steps of at most 4 pixels to to, a release.
    void Drag(POINT from, POINT to, uint32_t flags = 0) { DragOn(site.View(), from, to, flags); }
    void DragOn(const CViewTransform& view, POINT from, POINT to, uint32_t flags = 0) {
        std::vector<CGestureStep> steps{{CGestureStep::Press, from.x, from.y, flags}};
        const int n = std::max({1, std::abs(to.x - from.x) / 4, std::abs(to.y - from.y) / 4});
        for (int i = 1; i <= n; ++i)
            steps.push_back({CGestureStep::Move, from.x + (to.x - from.x) * i / n,
                             from.y + (to.y - from.y) * i / n, flags});
        steps.push_back({CGestureStep::Release, to.x, to.y, flags});
        ReplayOn(view, steps);
    }

    // A point inside a star centred at (x, y), clear of its pivot and its
    // motion path's anchor at the centre.
    static POINT Body(int x, int y) { return POINT{x, y + 12}; }
    // The window point of a selected figure's handle at zoom 1.
    static POINT Handle(CGraph& figure, int index) {
        CFPoint points[kHandlePointCount];
        figure.GetEditState()->GetAllHandlePoints(points, CViewTransform{});
        return POINT{int(std::lround(points[index].x)), int(std::lround(points[index].y))};
    }

    CToolManager& Tools() { return scene.GetToolManager(); }

    // The paint tools read and store their brushes in the data folder: a
    // fresh one for each test, outliving the tools.
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    CToolServices services;
    CToolSite site{scene, services};
    CCanvasInput input{scene};
};
