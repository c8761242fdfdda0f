// A simulated-control figure put on the scene as the tool would leave it,
// for the panel and page tests.
#pragma once

#include "app/simctl/sim_control_window.h"
#include "scene/scene_manager.h"
#include "simctl/sim_control_registry.h"

#include <functional>
#include <memory>

// A control figure of the kind over frames 0..29 (which the project gets),
// its item set up by set, its picture taken, selected alone.
inline CSimControlObject& AddSimControl(CSceneManager& scene, unsigned kind, const RECT& rect,
                                        const std::function<void(CSimControlItem&)>& set = {}) {
    scene.EnsureFrameCount(30);
    auto figure = std::make_unique<CSimControlObject>();
    std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
    item->rect = rect;
    if (set)
        set(*item);
    figure->SetItem(std::move(item));
    figure->SetSpan(0, 30);
    CSimControlObject& added = *figure;
    scene.AddObject(std::move(figure));
    CaptureSimControl(added, true);
    scene.SelectOnly(added);
    return added;
}
