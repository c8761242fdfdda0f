/*
 * Empties the project and lays a list of files out on the timeline as overlapping figures, with
 * each file's effects applied over its three phases. BuildWizardProject resets the scene first,
 * then walks the items once with a running start frame, and sizes the timeline and notifies the
 * observers only at the end. A file that makes no figure is listed as failed and leaves the
 * running frame where it was, so the next file takes its place.
 */
#include "tools/animation_wizard_build.h"

#include "figures/kinds/graph.h"
#include "scene/key_frame_presets.h"
#include "scene/scene_manager.h"
#include "tools/media_tools.h"

#include <algorithm>
#include <cctype>

bool IsWizardMovie(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "my.clips/photo" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == "avi" || extension == "gif" || extension == "flc";
}

CWizardBuild BuildWizardProject(CSceneManager& scene, int width, int height,
                                std::vector<CWizardItem>& items) {
    CWizardBuild build;
    scene.ResetProject();
    scene.GetUndoManager().ClearAll();
    scene.SetCanvasSize(POINT{std::max(width, 1), std::max(height, 1)});
    const CKeyFramePresetMap& presets = GetKeyFramePresetMap();
    const CPresetStage stage{scene.GetCanvasSize()};
    int t = 0;
    // The items that made a figure: the last of them ends the animation.
    bool any = false;
    for (CWizardItem& item : items) {
        item.inTime = std::max(item.inTime, 0);
        item.stayTime = std::max(item.stayTime, 0);
        item.outTime = std::max(item.outTime, 0);
        int total = item.inTime + item.stayTime + item.outTime;
        CGraph* figure = nullptr;
        if (IsWizardMovie(item.path)) {
            figure = CreateMovieFigure(scene, item.path, t);
            if (figure) {
                const int frames = figure->GetEndFrame() - figure->GetStartFrame();
                // With the default 18 frames, a 30-frame movie gets 12 more frames of stay, 18 in
                // all. A movie of 18 frames or fewer has its span set to the item's times instead,
                // at least one frame long.
                if (total < frames) {
                    item.stayTime += frames - total;
                    total = frames;
                } else {
                    figure->SetSpan(t, std::max(t + total, t + 1));
                }
            }
        } else {
            figure = CreateImageFigure(scene, item.path, t, t + total + 1, RECT{0, 0, 0, 0});
        }
        if (!figure) {
            build.failed.push_back(item.path);
            continue;
        }
        // Worked out only now, because a long movie may just have raised stayTime.
        const int stayStart = t + item.inTime;
        const int outStart = stayStart + item.stayTime;
        presets.Apply(item.inEffect, *figure, t, stayStart, stage);
        presets.Apply(item.stayEffect, *figure, stayStart, outStart, stage);
        presets.Apply(item.outEffect, *figure, outStart, t + total, stage);
        figure->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Evaluate);
        // With two default items the first ends at 18, the second starts at 12 and ends at 30, and
        // the project gets at least 31 frames.
        build.end = t + total;
        // The next one comes in while this one goes out.
        t = build.end - item.outTime;
        any = true;
    }
    if (!any)
        build.end = 0;
    scene.EnsureFrameCount(build.end + 1);
    scene.NotifyObservers(kHintProject);
    return build;
}
