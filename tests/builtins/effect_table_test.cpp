#include "builtins/builtins.h"
#include "effect_projects.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/kinds/star_object.h"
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

// One star per row carrying that row's effect: the stored project loads
// back with every figure's effect of the same kind, id and name, and stores
// again to the same bytes.
TEST(EffectTable, EveryRowRoundTripsThroughAStoredProject) {
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    const CEffectTiming timing{10, 20, 10};
    for (const CEffectRow& row : EffectTable()) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 16;
        star->SetSpan(0, 40);
        if (row.kind == EEffectKind::Form)
            star->SetFormEffect(CreateFormEffect(row.id), &timing);
        else
            star->SetImageEffect(CreateImageEffect(row.id), &timing);
        scene.AddObject(std::move(star));
    }
    const std::vector<uint8_t> stored = SavedProject(scene);

    CSceneManager loaded(SceneSettingsFiles::Ignore);
    CMemFile in(stored.data(), stored.size());
    CArchive ar(&in, CArchive::load);
    std::string error;
    ASSERT_TRUE(loaded.SerializeProject(ar, error)) << error;
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(size_t(loaded.GetObjectCount()), EffectTable().size());
    for (int i = 0; i < loaded.GetObjectCount(); ++i) {
        const CEffectRow& row = EffectTable()[size_t(i)];
        CGraph& figure = *loaded.GetObjectAt(i);
        if (row.kind == EEffectKind::Form) {
            EXPECT_EQ(figure.GetFormEffect()->GetId(), row.id) << row.name;
            EXPECT_EQ(figure.GetFormEffect()->GetName(), row.name);
        } else {
            EXPECT_EQ(figure.GetImageEffect()->GetId(), row.id) << row.name;
            EXPECT_EQ(figure.GetImageEffect()->GetName(), row.name);
        }
    }
    EXPECT_EQ(SavedProject(loaded), stored);
}

} // namespace
