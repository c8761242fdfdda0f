#include "scene/tween.h"

#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "scene/undo_command.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A tag names a figure by the id its scene gave it; id 0 with set names no
// figure (it left its scene's list) but still counts as set, so that a copy
// does not take it over. The scene is only compared and asked while the id
// is not 0: a scene's closing sets the ids of its tags to 0.
struct CTweenTag {
    const CSceneManager* scene = nullptr;
    uint32_t id = 0;
    bool set = false;
};

CTweenTag g_tags[2];

// The figure the tag names, if it is in that scene's list.
CGraph* TaggedFigure(const CTweenTag& tag, const CSceneManager& scene) {
    if (tag.id == 0 || tag.scene != &scene)
        return nullptr;
    return scene.FigureById(tag.id);
}

// A copy of the figure through its own record.
std::unique_ptr<CGraph> CopyFigure(CGraph& figure) {
    const CProgramVersionScope version;
    CMemFile stored;
    {
        CArchive out(&stored, CArchive::store);
        StoreFigureSnapshot(out, figure);
        if (!out.IsOk())
            return nullptr;
    }
    CMemFile file(stored.Detach());
    CArchive in(&file, CArchive::load);
    return LoadFigureSnapshot(in);
}

} // namespace

void SetTweenFigure(CSceneManager& scene, const CGraph* figure, int index) {
    if (index < 0 || index > 1)
        return;
    if (!figure) {
        g_tags[index] = CTweenTag{};
        return;
    }
    const uint32_t id = scene.TakeFigureId(figure);
    g_tags[index] = CTweenTag{&scene, id, true};
    CTweenTag& other = g_tags[1 - index];
    if (id != 0 && other.scene == &scene && other.id == id)
        other = CTweenTag{};
}

bool IsTweenFigure(const CGraph* figure, int index) {
    if (!figure || index < 0 || index > 1)
        return false;
    const CTweenTag& tag = g_tags[index];
    // A scene keeps ids only for figures of its list, so no search of the
    // list is needed (the canvas asks this for every selected figure).
    return tag.id != 0 && tag.scene->FindFigureId(figure) == tag.id;
}

bool HasTweenFigure(int index) {
    return index >= 0 && index <= 1 && g_tags[index].set;
}

bool HasTweenTag() {
    return g_tags[0].set || g_tags[1].set;
}

void ClearTweenTags() {
    g_tags[0] = g_tags[1] = CTweenTag{};
}

void ForgetTweenFigures(const CSceneManager& scene) {
    for (CTweenTag& tag : g_tags) {
        if (tag.scene == &scene) {
            tag.scene = nullptr;
            tag.id = 0;
        }
    }
}

bool CanCreateTween(const CSceneManager& scene) {
    return TaggedFigure(g_tags[0], scene) && TaggedFigure(g_tags[1], scene);
}

TweenResult CreateTweenObjects(CSceneManager& scene, int count) {
    std::vector<CGraph*> tagged;
    for (const CTweenTag& tag : g_tags) {
        if (CGraph* figure = TaggedFigure(tag, scene))
            tagged.push_back(figure);
    }
    if (tagged.size() < 2)
        return TweenResult::NeedTwoFigures;
    if (tagged[0]->GetStartFrame() == tagged[1]->GetStartFrame())
        return TweenResult::SameStartFrame;
    ClearTweenTags();
    const bool firstEarlier = tagged[0]->GetStartFrame() < tagged[1]->GetStartFrame();
    CGraph& early = *tagged[firstEarlier ? 0 : 1];
    CGraph& late = *tagged[firstEarlier ? 1 : 0];
    const int framesBefore = scene.GetFrameCount();
    const int64_t grow =
        int64_t(late.GetStartFrame()) - early.GetStartFrame() + (count > 0 ? count - 1 : 0);
    if (grow > 0)
        scene.EnsureFrameCount(int(std::min<int64_t>(int64_t(scene.GetFrameCount()) + grow,
                                                     std::numeric_limits<int32_t>::max())));
    std::vector<int> added;
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<CGraph> copy = CopyFigure(early);
        if (!copy)
            break;
        const float t = float(k + 1) / float(count + 1);
        const int64_t frame = int64_t(early.GetStartFrame()) + k + 1;
        copy->Tween(early, late, t,
                    int(std::min<int64_t>(frame, std::numeric_limits<int32_t>::max())));
        copy->SetSelected(0);
        scene.AddObject(std::move(copy));
        added.push_back(scene.GetObjectCount() - 1);
    }
    // The copies and the frames made for them are one step to undo.
    CObjectsAddedCmd(scene).Record(added, scene.GetFrameCount() - framesBefore);
    scene.NotifyObservers(nullptr, kHintProject);
    return TweenResult::Created;
}
