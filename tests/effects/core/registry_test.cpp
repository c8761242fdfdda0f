/*
 * Checks the effect registries: which ids, names and families the built-in registration yields,
 * how ids map to menu commands and back, and how an effect or key is made from an id. Tests that
 * touch the global registries first put a CScopedRegistries on the stack, so that what they
 * register is undone at the end; the others fill local CEffectRegistry objects. Entries() flattens
 * a registry into rows that compare with a literal table, and Entry() builds a minimal
 * registration.
 */
#include "builtins/builtin_effects.h"
#include "effects/core/effect_param_dlg.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "foundation/io/archive.h"
#include "test_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of an expected table: the part of a registry entry that can be written as a literal,
// without its creator functions.
struct CRegistered {
    int id;
    std::string name;
    EEffectFamily family;
};

constexpr EEffectFamily k2D = EEffectFamily::Form2D;
constexpr EEffectFamily k3D = EEffectFamily::Form3D;
constexpr EEffectFamily kSfx = EEffectFamily::Special;
constexpr EEffectFamily kImg = EEffectFamily::Image;

// Keeps the order of List(), so comparing the result with a table checks the sorting as well as
// the contents.
std::vector<CRegistered> Entries(const CEffectRegistry& registry) {
    std::vector<CRegistered> out;
    for (const CEffectRegistry::CEntry& e : registry.List())
        out.push_back({e.id, e.info->name, e.info->family});
    return out;
}

// Sets no creators and no page, so such an entry serves tests of ids, names, families and pages,
// but not of making an effect.
CEffectRegInfo Entry(const std::string& name, EEffectFamily family) {
    CEffectRegInfo info;
    info.name = name;
    info.family = family;
    return info;
}

// The vector comparison inside EXPECT_EQ finds this operator through the namespace of its element
// type, so it has to stay in the same namespace as CRegistered.
bool operator==(const CRegistered& a, const CRegistered& b) {
    return a.id == b.id && a.name == b.name && a.family == b.family;
}

TEST(EffectRegistry, BuiltinTables) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    // The rows stand in ascending id order with the placeholder -1 first. A new built-in effect
    // needs its row at its sorted place: an id 40 would go between 36 and 200.
    const std::vector<CRegistered> form = {{-1, "No Form FX", k2D},
                                           {0, "Free form", k2D},
                                           {1, "Grid Form", k2D},
                                           {2, "Morpher", k2D},
                                           {3, "Water wobble", k2D},
                                           {4, "Lens Form", k2D},
                                           {5, "Flag", k3D},
                                           {6, "Circle water wave", k3D},
                                           {7, "Water wave", k2D},
                                           {10, "Rotate 3D", k3D},
                                           {15, "Page Curl", k3D},
                                           {20, "Fly", k2D},
                                           {22, "Spray Light", kSfx},
                                           {30, "Scroll With Rotate 3D", k3D},
                                           {35, "Particle", kSfx},
                                           {36, "Skew", k2D},
                                           {200, "Twist", k3D},
                                           {203, "Explode", k3D},
                                           {204, "Twirl", k2D},
                                           {302, "Cylinder", k3D},
                                           {303, "Sphere", k3D},
                                           {1000, "Illusion", k2D},
                                           {1001, "Tile", k3D},
                                           {1005, "Feature Form", k2D},
                                           {1200, "Sphere Wave", k2D},
                                           {1201, "Scale Len", k2D},
                                           {3007, "Circle Form", k2D},
                                           {3008, "BlockScale Form", k2D},
                                           {3009, "Librate Form", k2D},
                                           {3010, "Rotate Circle", k2D},
                                           {5000, "Rotate Blur", kSfx},
                                           {5001, "Zoom Blur", kSfx},
                                           {10000, "Tile Transition", k3D},
                                           {10001, "Fire", kSfx},
                                           {20000, "PathForm", k2D}};
    const std::vector<CRegistered> image = {
        {-1, "No Image FX", kImg},  {100, "Light", kImg},           {101, "Wipe", kImg},
        {102, "Blur", kImg},        {103, "Color Change", kImg},    {200, "Gray", kImg},
        {201, "Emboss", kImg},      {202, "Bright Contrast", kImg}, {203, "Noise", kImg},
        {205, "Flare", kImg},       {300, "Mosaic", kImg},          {3000, "Crack", kImg},
        {3001, "Color Wipe", kImg}, {3002, "Dissolve", kImg},       {3003, "Ripple", kImg}};
    EXPECT_EQ(Entries(GetFormEffectRegistry()), form);
    EXPECT_EQ(Entries(GetImageEffectRegistry()), image);
    // Registering again replaces each entry by an equal one.
    RegisterBuiltinEffects();
    // If the second pass appended entries instead, the row counts would double and both
    // comparisons would fail.
    EXPECT_EQ(Entries(GetFormEffectRegistry()), form);
    EXPECT_EQ(Entries(GetImageEffectRegistry()), image);
}

// The registry lists an id and a name for each effect, and the effect reports its own. Were they
// to differ, the list would offer one effect and create another.
TEST(EffectRegistry, RegisteredNamesMatchTheEffects) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    for (const CEffectRegistry::CEntry& e : GetFormEffectRegistry().List()) {
        const std::unique_ptr<CFormEffect> effect = e.info->createFormEffect();
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->GetName(), e.info->name);
        // A key can be made from the registry without an effect, so it must report the same id as
        // the key that the effect itself holds.
        EXPECT_EQ(e.info->createKey()->GetId(), effect->GetParamKey()->GetId());
    }
    for (const CEffectRegistry::CEntry& e : GetImageEffectRegistry().List()) {
        const std::unique_ptr<CImageEffect> effect = e.info->createImageEffect();
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->GetName(), e.info->name);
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
        form.Register(id, Entry("f" + std::to_string(id), k2D));
    CEffectRegistry image(EEffectKind::Image);
    for (int id : imageIds)
        image.Register(id, Entry("i" + std::to_string(id), kImg));
    form.SetFirstCommandId(kFormEffectFirstCommand);
    image.SetFirstCommandId(kImageEffectFirstCommand);

    const std::vector<CEffectRegistry::CEntry> list = form.List();
    ASSERT_EQ(list.size(), 35u);
    EXPECT_EQ(list.front().id, -1);
    EXPECT_EQ(list.back().id, 20000);
    EXPECT_EQ(image.List().back().id, 3003);

    // Holds the registry by reference, so a row must not outlive the registry it names.
    struct Case {
        const CEffectRegistry& registry;
        int id;
        int command;
    };
    // A command is the registry's first command id plus the entry's place in id order, counted
    // from 0. In the form list -1, 0 to 7, 10, 15, 20, 22, 30 and 35 come before 36; that is 15
    // entries, hence 31000 + 15 = 31015. The last of the 35 entries, 20000, gets 31034.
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
    // An id without an entry gives -1 as its command. That is the same number as the placeholder's
    // id, whose own command is 31000.
    EXPECT_EQ(form.CommandIdOf(9), -1);
    // The valid form commands run from 31000 to 31034. The numbers just outside either end must
    // give null, not the nearest entry.
    EXPECT_EQ(form.FindByCommand(30999), nullptr);
    EXPECT_EQ(form.FindByCommand(31035), nullptr);
}

TEST(EffectRegistry, MenuPopupsFollowTheFamily) {
    CEffectRegistry form(EEffectKind::Form);
    form.Register(36, Entry("Skew", k2D));
    form.Register(5, Entry("Flag", k3D));
    form.Register(22, Entry("Spray Light", kSfx));
    form.SetFirstCommandId(kFormEffectFirstCommand);
    CEffectRegistry image(EEffectKind::Image);
    image.Register(102, Entry("Blur", kImg));
    image.SetFirstCommandId(kImageEffectFirstCommand);

    // Registered as 36, 5, 22, the effects come back in id order 5, 22, 36 and take the commands
    // 31000, 31001 and 31002. The popup title is derived from the family of each item, so the
    // order of families here is only a result of the ids.
    const std::vector<CEffectMenuItem> formMenu = BuildEffectMenu(form);
    ASSERT_EQ(formMenu.size(), 3u);
    EXPECT_EQ(EffectFamilyMenuTitle(formMenu[0].family), "3D Form Effect");
    EXPECT_EQ(formMenu[0].name, "Flag");
    EXPECT_EQ(formMenu[0].command, 31000);
    EXPECT_EQ(EffectFamilyMenuTitle(formMenu[1].family), "Special Effect");
    EXPECT_EQ(formMenu[1].command, 31001);
    EXPECT_EQ(EffectFamilyMenuTitle(formMenu[2].family), "2D Form Effect");
    EXPECT_EQ(formMenu[2].id, 36);
    const std::vector<CEffectMenuItem> imageMenu = BuildEffectMenu(image);
    ASSERT_EQ(imageMenu.size(), 1u);
    EXPECT_EQ(EffectFamilyMenuTitle(imageMenu[0].family), "Image Effect");
    EXPECT_EQ(imageMenu[0].command, 32000);
}

TEST(EffectRegistry, LaterRegistrationReplacesEarlier) {
    CEffectRegistry registry(EEffectKind::Form);
    registry.Register(4, Entry("first", k2D));
    registry.Register(4, Entry("second", k3D));
    // Registering under a taken id leaves one entry with the new name and family; a second entry
    // under id 4 would make the lookup by id ambiguous.
    ASSERT_EQ(registry.List().size(), 1u);
    EXPECT_EQ(registry.Find(4)->name, "second");
    EXPECT_EQ(registry.Find(4)->family, k3D);
    EXPECT_EQ(registry.Find(5), nullptr);
}

// A page goes only to a registered effect, and registering the effect again
// (RegisterBuiltins run twice) keeps it unless the new entry brings one.
TEST(EffectRegistry, PagesAttachToRegisteredEffects) {
    CEffectRegistry registry(EEffectKind::Form);
    CEffectParamDlg first;
    CEffectParamDlg second;
    // Nothing is registered under 4 yet, so the page is refused and the call returns false. An
    // effect has to be registered before its page is attached.
    EXPECT_FALSE(registry.AttachPage(4, [&first](void*) { return &first; }));
    registry.Register(4, Entry("effect", k2D));
    ASSERT_TRUE(registry.AttachPage(4, [&first](void*) { return &first; }));
    registry.Register(4, Entry("again", k2D));
    ASSERT_TRUE(registry.Find(4)->createPage);
    // The creators return the addresses of the two local dialogs, so the address alone tells which
    // creator the entry holds.
    EXPECT_EQ(registry.Find(4)->createPage(nullptr), &first);
    CEffectRegInfo withPage = Entry("own page", k2D);
    withPage.createPage = [&second](void*) { return &second; };
    registry.Register(4, withPage);
    EXPECT_EQ(registry.Find(4)->createPage(nullptr), &second);
}

TEST(EffectRegistry, UnknownIdsFallBackToThePlaceholders) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    // Neither built-in table has an id 9, so both calls give the effect of id -1 instead of null.
    const std::unique_ptr<CFormEffect> form = CreateFormEffect(9);
    EXPECT_EQ(form->GetId(), -1);
    EXPECT_EQ(form->GetName(), "No Form FX");
    const std::unique_ptr<CImageEffect> image = CreateImageEffect(9);
    EXPECT_EQ(image->GetId(), -1);
    EXPECT_EQ(image->GetName(), "No Image FX");
}

TEST(EffectRegistry, CreationNeverGivesNullEvenBeforeRegistration) {
    // With both registries emptied, even -1 has no entry. The placeholder therefore has to come
    // from the create functions themselves, not from a lookup.
    CScopedRegistries scope(CScopedRegistries::kEmpty);
    EXPECT_EQ(CreateFormEffect(-1)->GetName(), "No Form FX");
    EXPECT_EQ(CreateImageEffect(3)->GetName(), "No Image FX");
}

TEST(EffectRegistry, CreatorThatGivesNothingFallsBack) {
    CScopedRegistries scope;
    RegisterBuiltinEffects();
    CEffectRegInfo info;
    // The id is found here, but its creator returns null. The fallback must therefore look at the
    // creator's result and not just at whether an entry exists.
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
    // Has to follow RegisterBuiltinEffects(): the later registration wins, so in the other order
    // the built-in Twist and Gray would take id 200 back.
    RegisterTestEffects();
    const std::unique_ptr<CEffectParam> formKey = CreateEffectParam(200, EEffectKind::Form);
    const std::unique_ptr<CEffectParam> imageKey = CreateEffectParam(200, EEffectKind::Image);
    ASSERT_TRUE(formKey);
    ASSERT_TRUE(imageKey);
    // Both test keys return 200 from GetId(), so only the concrete type shows which registry made
    // them.
    EXPECT_TRUE(dynamic_cast<CTestFormKey*>(formKey.get()));
    EXPECT_TRUE(dynamic_cast<CTestImageKey*>(imageKey.get()));
    // 201 is an image effect (Emboss) and has no form entry. An unknown id gives a null key,
    // unlike the create functions for effects, which fall back to a placeholder.
    EXPECT_EQ(CreateEffectParam(201, EEffectKind::Form), nullptr);
    // -1 is a registered id, so it gives a real key object and not null.
    EXPECT_TRUE(dynamic_cast<CNoEffectParam*>(CreateEffectParam(-1, EEffectKind::Form).get()));
}

} // namespace
