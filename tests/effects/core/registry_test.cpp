#include "builtins/builtin_effects.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "foundation/io/archive.h"
#include "test_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CRegistered {
    int id;
    std::string name;
    int flag;
};

std::vector<CRegistered> Entries(const CEffectRegistry& registry) {
    std::vector<CRegistered> out;
    for (const CEffectRegistry::CEntry& e : registry.List())
        out.push_back({e.id, e.info->name, e.info->flag});
    return out;
}

bool operator==(const CRegistered& a, const CRegistered& b) {
    return a.id == b.id && a.name == b.name && a.flag == b.flag;
}

TEST(EffectRegistry, BuiltinTables) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    const std::vector<CRegistered> form = {{-1, "No Form FX", 1},
                                           {1, "Grid Form", 1},
                                           {5, "Flag", 2},
                                           {10, "Rotate 3D", 2},
                                           {15, "Page Curl", 2},
                                           {20, "Fly", 1},
                                           {22, "Spray Light", 3},
                                           {30, "Scroll With Rotate 3D", 2},
                                           {35, "Particle", 3},
                                           {36, "Skew", 1},
                                           {200, "Twist", 2},
                                           {203, "Explode", 2},
                                           {204, "Twirl", 1},
                                           {302, "Cylinder", 2},
                                           {303, "Sphere", 2},
                                           {1001, "Tile", 2},
                                           {1200, "Sphere Wave", 1},
                                           {1201, "Scale Len", 1},
                                           {3007, "Circle Form", 1},
                                           {3008, "BlockScale Form", 1},
                                           {3009, "Librate Form", 1},
                                           {3010, "Rotate Circle", 1},
                                           {5000, "Rotate Blur", 3},
                                           {5001, "Zoom Blur", 3},
                                           {10000, "Tile Transition", 2},
                                           {10001, "Fire", 3}};
    const std::vector<CRegistered> image = {
        {-1, "No Image FX", 0},  {100, "Light", 0},           {101, "Wipe", 0},
        {102, "Blur", 0},        {103, "Color Change", 0},    {200, "Gray", 0},
        {201, "Emboss", 0},      {202, "Bright Contrast", 0}, {203, "Noise", 0},
        {205, "Flare", 0},       {300, "Mosaic", 0},          {3000, "Crack", 0},
        {3001, "Color Wipe", 0}, {3002, "Dissolve", 0},       {3003, "Ripple", 0}};
    EXPECT_EQ(Entries(GetFormEffectRegistry()), form);
    EXPECT_EQ(Entries(GetImageEffectRegistry()), image);
    // Registering again replaces each entry by an equal one.
    RegisterBuiltinEffects();
    EXPECT_EQ(Entries(GetFormEffectRegistry()), form);
    EXPECT_EQ(Entries(GetImageEffectRegistry()), image);
}

TEST(EffectRegistry, RegisteredNamesMatchTheEffects) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    for (const CEffectRegistry::CEntry& e : GetFormEffectRegistry().List()) {
        const std::unique_ptr<CFormEffect> effect = e.info->createFormEffect();
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->GetName(), e.info->name);
        EXPECT_EQ(effect->GetCategory(), e.info->flag);
        EXPECT_EQ(e.info->createKey()->GetId(), effect->GetParamKey()->GetId());
    }
    for (const CEffectRegistry::CEntry& e : GetImageEffectRegistry().List()) {
        const std::unique_ptr<CImageEffect> effect = e.info->createImageEffect();
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->GetName(), e.info->name);
        EXPECT_EQ(effect->GetCategory(), 0);
        EXPECT_EQ(e.info->createKey()->GetId(), effect->GetParamKey()->GetId());
    }
}

// A registry filled with the ids of the program's full effect lists, in a
// scrambled order: the menu order and command ids follow the ids alone.
TEST(EffectRegistry, MenuOrderAndCommandIds) {
    const int formIds[] = {20000, 5, -1,   1201, 3010, 0,    2,    10001, 36,   4,    3,    1000,
                           6,     7, 10,   15,   20,   22,   30,   35,    200,  203,  204,  302,
                           303,   1, 1001, 1005, 1200, 3007, 3008, 3009,  5000, 5001, 10000};
    const int imageIds[] = {3003, 100, -1,  101, 102,  103,  200, 201,
                            202,  203, 205, 300, 3000, 3001, 3002};
    CEffectRegistry form(EEffectKind::Form);
    for (int id : formIds)
        form.Register(id, CEffectRegInfo{nullptr, nullptr, nullptr, "f" + std::to_string(id), 1});
    CEffectRegistry image(EEffectKind::Image);
    for (int id : imageIds)
        image.Register(id, CEffectRegInfo{nullptr, nullptr, nullptr, "i" + std::to_string(id), 0});
    form.SetFirstCommandId(kFormEffectFirstCommand);
    image.SetFirstCommandId(kImageEffectFirstCommand);

    const std::vector<CEffectRegistry::CEntry> list = form.List();
    ASSERT_EQ(list.size(), 35u);
    EXPECT_EQ(list.front().id, -1);
    EXPECT_EQ(list.back().id, 20000);
    EXPECT_EQ(image.List().back().id, 3003);

    struct Case {
        const CEffectRegistry& registry;
        int id;
        int command;
    };
    const Case cases[] = {
        {form, -1, 31000},  {form, 36, 31015},   {form, 20000, 31034},
        {image, -1, 32000}, {image, 102, 32003}, {image, 3003, 32014},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.registry.CommandIdOf(c.id), c.command) << c.id;
        int found = 0;
        ASSERT_TRUE(c.registry.FindByCommand(c.command, &found)) << c.command;
        EXPECT_EQ(found, c.id);
    }
    EXPECT_EQ(form.CommandIdOf(9), -1);
    EXPECT_EQ(form.FindByCommand(30999), nullptr);
    EXPECT_EQ(form.FindByCommand(31035), nullptr);
}

TEST(EffectRegistry, MenuPopupsFollowTheCategory) {
    CEffectRegistry form(EEffectKind::Form);
    form.Register(36, CEffectRegInfo{nullptr, nullptr, nullptr, "Skew", 1});
    form.Register(5, CEffectRegInfo{nullptr, nullptr, nullptr, "Flag", 2});
    form.Register(22, CEffectRegInfo{nullptr, nullptr, nullptr, "Spray Light", 3});
    form.SetFirstCommandId(kFormEffectFirstCommand);
    CEffectRegistry image(EEffectKind::Image);
    image.Register(102, CEffectRegInfo{nullptr, nullptr, nullptr, "Blur", 0});
    image.SetFirstCommandId(kImageEffectFirstCommand);

    const std::vector<CEffectMenuItem> formMenu = BuildEffectMenu(form);
    ASSERT_EQ(formMenu.size(), 3u);
    EXPECT_EQ(formMenu[0].popup, "3D Form Effect");
    EXPECT_EQ(formMenu[0].name, "Flag");
    EXPECT_EQ(formMenu[0].command, 31000);
    EXPECT_EQ(formMenu[1].popup, "Special Effect");
    EXPECT_EQ(formMenu[1].command, 31001);
    EXPECT_EQ(formMenu[2].popup, "2D Form Effect");
    EXPECT_EQ(formMenu[2].id, 36);
    const std::vector<CEffectMenuItem> imageMenu = BuildEffectMenu(image);
    ASSERT_EQ(imageMenu.size(), 1u);
    EXPECT_EQ(imageMenu[0].popup, "Image Effect");
    EXPECT_EQ(imageMenu[0].command, 32000);
}

TEST(EffectRegistry, LaterRegistrationReplacesEarlier) {
    CEffectRegistry registry(EEffectKind::Form);
    registry.Register(4, CEffectRegInfo{nullptr, nullptr, nullptr, "first", 1});
    registry.Register(4, CEffectRegInfo{nullptr, nullptr, nullptr, "second", 2});
    ASSERT_EQ(registry.List().size(), 1u);
    EXPECT_EQ(registry.Find(4)->name, "second");
    EXPECT_EQ(registry.Find(4)->flag, 2);
    EXPECT_EQ(registry.Find(5), nullptr);
}

TEST(EffectRegistry, UnknownIdsFallBackToThePlaceholders) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    const std::unique_ptr<CFormEffect> form = CreateFormEffect(9);
    EXPECT_EQ(form->GetId(), -1);
    EXPECT_EQ(form->GetName(), "No Form FX");
    const std::unique_ptr<CImageEffect> image = CreateImageEffect(9);
    EXPECT_EQ(image->GetId(), -1);
    EXPECT_EQ(image->GetName(), "No Image FX");
}

TEST(EffectRegistry, CreationNeverGivesNullEvenBeforeRegistration) {
    CScopedRegistries scope(CScopedRegistries::kEmpty);
    EXPECT_EQ(CreateFormEffect(-1)->GetName(), "No Form FX");
    EXPECT_EQ(CreateImageEffect(3)->GetName(), "No Image FX");
}

TEST(EffectRegistry, CreatorThatGivesNothingFallsBack) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    CEffectRegInfo info;
    info.createFormEffect = []() -> std::unique_ptr<CFormEffect> { return nullptr; };
    info.name = "broken";
    GetFormEffectRegistry().Register(77, info);
    EXPECT_EQ(CreateFormEffect(77)->GetId(), -1);
}

// Ids 200 and 203 (and -1) name different effects in the two registries;
// keys are made by the registry of their track's kind.
TEST(EffectRegistry, SharedIdsMakeTheKeyOfTheTracksKind) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    RegisterTestEffects();
    const std::unique_ptr<CEffectParam> formKey = CreateEffectParam(200, EEffectKind::Form);
    const std::unique_ptr<CEffectParam> imageKey = CreateEffectParam(200, EEffectKind::Image);
    ASSERT_TRUE(formKey);
    ASSERT_TRUE(imageKey);
    EXPECT_TRUE(dynamic_cast<CTestFormKey*>(formKey.get()));
    EXPECT_TRUE(dynamic_cast<CTestImageKey*>(imageKey.get()));
    EXPECT_EQ(CreateEffectParam(201, EEffectKind::Form), nullptr);
    EXPECT_TRUE(dynamic_cast<CNoEffectParam*>(CreateEffectParam(-1, EEffectKind::Form).get()));
}

} // namespace
