#include "builtins/builtins.h"
#include "effect_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* KindName(EEffectKind kind) {
    return kind == EEffectKind::Form ? "form" : "image";
}

// The table and the registries name the same effects: every registered
// effect has a row of its kind whose name and family it carries, every row
// is registered, and no two effects share a name (the menus and the effect
// panel find an effect by it) or an id within their kind.
TEST(EffectTable, EveryRegisteredEffectHasItsRow) {
    RegisterBuiltins();
    std::set<std::string> names;
    size_t registered = 0;
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        for (const CEffectRegistry::CEntry& entry : GetEffectRegistry(kind).List()) {
            ++registered;
            const CEffectRow* row = FindEffectRow(kind, entry.id);
            ASSERT_NE(row, nullptr) << KindName(kind) << " effect " << entry.id;
            EXPECT_EQ(entry.info->name, row->name) << entry.id;
            EXPECT_EQ(entry.info->family, row->family) << entry.id;
            EXPECT_EQ(entry.info->family == EEffectFamily::Image, kind == EEffectKind::Image)
                << entry.id;
            EXPECT_TRUE(names.insert(entry.info->name).second) << "twice: " << entry.info->name;
        }
    }
    std::set<std::pair<EEffectKind, int32_t>> ids;
    for (const CEffectRow& row : EffectTable()) {
        EXPECT_TRUE(ids.insert({row.kind, row.id}).second) << KindName(row.kind) << " " << row.id;
        EXPECT_NE(GetEffectRegistry(row.kind).Find(row.id), nullptr)
            << "not registered: " << row.name;
    }
    EXPECT_EQ(registered, EffectTable().size());
}

// The project read back from bytes: one figure, nothing left over.
void LoadProject(const std::vector<uint8_t>& bytes, CSceneManager& into) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(into.SerializeProject(ar, error)) << error;
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(into.GetObjectCount(), 1);
}

// A star carrying each row's effect, stored: the project loads back with
// the figure's effect of the same kind, id and name, and from then on
// stores byte for byte (a Grid Form stored before its figure was drawn
// fits its grid to the picture once, on the first load).
TEST(EffectTable, EveryRowRoundTripsThroughAStoredProject) {
    RegisterBuiltins();
    for (const CEffectRow& row : EffectTable()) {
        SCOPED_TRACE(std::string(KindName(row.kind)) + " effect " + std::string(row.name));
        CSceneManager scene(SceneSettingsFiles::Ignore);
        const bool form = row.kind == EEffectKind::Form;
        AddEffectStar(scene, CreateFormEffect(form ? row.id : kNoEffectId), CFPoint(56, 56));
        if (!form) {
            const CEffectTiming timing{10, 20, 10};
            scene.GetObjectAt(0)->SetImageEffect(CreateImageEffect(row.id), &timing);
        }
        CSceneManager loaded(SceneSettingsFiles::Ignore);
        ASSERT_NO_FATAL_FAILURE(LoadProject(SavedProject(scene), loaded));
        CGraph& figure = *loaded.GetObjectAt(0);
        if (form) {
            EXPECT_EQ(figure.GetFormEffect()->GetId(), row.id);
            EXPECT_EQ(figure.GetFormEffect()->GetName(), row.name);
        } else {
            EXPECT_EQ(figure.GetImageEffect()->GetId(), row.id);
            EXPECT_EQ(figure.GetImageEffect()->GetName(), row.name);
        }
        const std::vector<uint8_t> stored = SavedProject(loaded);
        CSceneManager again(SceneSettingsFiles::Ignore);
        ASSERT_NO_FATAL_FAILURE(LoadProject(stored, again));
        EXPECT_EQ(SavedProject(again), stored);
    }
}

} // namespace
