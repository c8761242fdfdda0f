// The two effect registries: the rows of the effect table
// (effects/core/effect_table.h) that the program can make, each with the
// functions that create the effect, its parameter key and its parameter
// page. They feed the figure loader, the effect key tracks, the effect
// panel's list, the Effect menu and the effect pages. Both are filled at
// start-up by RegisterBuiltinEffects (builtin_effects.h), before the first
// figure is made; the window layer then attaches the pages.
#pragma once

#include "effects/core/effect_param.h"
#include "effects/core/effect_table.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CEffectParamDlg;
class CFormEffect;
class CImageEffect;

// Builds an effect's parameter page as a child of parent (the window
// layer's widget).
using EffectPageCreator = std::function<CEffectParamDlg*(void* parent)>;

struct CEffectRegInfo {
    // Exactly one of the two effect creators is set, after the registry.
    std::unique_ptr<CFormEffect> (*createFormEffect)() = nullptr;
    std::unique_ptr<CImageEffect> (*createImageEffect)() = nullptr;
    std::unique_ptr<CEffectParam> (*createKey)() = nullptr;
    std::string name;
    // Chooses the popup of the Effect menu.
    EEffectFamily family = EEffectFamily::Form2D;
    // Empty until the window layer attaches the effect's page, and in a
    // program without windows.
    EffectPageCreator createPage;
};

class CEffectRegistry {
public:
    explicit CEffectRegistry(EEffectKind kind) : m_kind(kind) {}

    EEffectKind Kind() const { return m_kind; }
    // A later registration under the same id replaces the earlier one; a
    // page already attached stays when the new entry brings none.
    void Register(int id, CEffectRegInfo info);
    // Attaches the page of a registered effect; false when id is not.
    bool AttachPage(int id, EffectPageCreator page);
    // The entry of id, or null.
    const CEffectRegInfo* Find(int id) const;

    struct CEntry {
        int id;
        const CEffectRegInfo* info;
    };
    // Every entry in ascending id order: the order of the effect panel's
    // list and of the Effect menu.
    std::vector<CEntry> List() const;
    // Position of the id in that order, -1 when not registered.
    int IndexOf(int id) const;

    // The command of the first effect of the menu: 31000 for form effects
    // and 32000 for image effects once the main frame built its menus.
    void SetFirstCommandId(int32_t command) { m_firstCommandId = command; }
    int32_t GetFirstCommandId() const { return m_firstCommandId; }
    // The menu command of an effect, -1 when it is not registered.
    int CommandIdOf(int id) const;
    // The effect of a menu command, or null when the command names none.
    const CEffectRegInfo* FindByCommand(int command, int* id = nullptr) const;

private:
    EEffectKind m_kind;
    std::map<int, CEffectRegInfo> m_entries;
    int32_t m_firstCommandId = 0;
};

constexpr int32_t kFormEffectFirstCommand = 31000;
constexpr int32_t kImageEffectFirstCommand = 32000;

CEffectRegistry& GetFormEffectRegistry();
CEffectRegistry& GetImageEffectRegistry();
CEffectRegistry& GetEffectRegistry(EEffectKind kind);

// The registry entry of an effect of the kind with the id: the name and the
// family of its table row; an id without a row (an effect made by a test)
// takes the given name and the first family of its kind.
CEffectRegInfo EffectEntryOf(EEffectKind kind, int id, const std::string& name);

// Registers an effect class under the id a temporary instance gives.
template <class TEffect, class TKey> void RegisterFormEffect() {
    const TEffect sample;
    CEffectRegInfo info = EffectEntryOf(EEffectKind::Form, sample.GetId(), sample.GetName());
    info.createFormEffect = []() -> std::unique_ptr<CFormEffect> {
        return std::make_unique<TEffect>();
    };
    info.createKey = []() -> std::unique_ptr<CEffectParam> { return std::make_unique<TKey>(); };
    GetFormEffectRegistry().Register(sample.GetId(), std::move(info));
}

template <class TEffect, class TKey> void RegisterImageEffect() {
    const TEffect sample;
    CEffectRegInfo info = EffectEntryOf(EEffectKind::Image, sample.GetId(), sample.GetName());
    info.createImageEffect = []() -> std::unique_ptr<CImageEffect> {
        return std::make_unique<TEffect>();
    };
    info.createKey = []() -> std::unique_ptr<CEffectParam> { return std::make_unique<TKey>(); };
    GetImageEffectRegistry().Register(sample.GetId(), std::move(info));
}

// Attaches the page of the kind's effect id; false when the effect is not
// registered. CreateEffectDialog (effect_param_dlg.h) builds it.
bool AttachEffectPage(EEffectKind kind, int id, EffectPageCreator page);

// Creates the effect of id; the effect registered under -1 ("No Form FX",
// "No Image FX") when the id is not registered or its creator gives none.
// Never null.
std::unique_ptr<CFormEffect> CreateFormEffect(int id);
std::unique_ptr<CImageEffect> CreateImageEffect(int id);

// The same for an effect whose state follows in a stream: an id that is not
// registered cannot be read past (an effect's stream carries no length), so
// the archive is failed with a message naming the id; the placeholder is
// still returned so that the figure keeps an effect.
std::unique_ptr<CFormEffect> CreateFormEffectForLoad(int id, CArchive& ar);
std::unique_ptr<CImageEffect> CreateImageEffectForLoad(int id, CArchive& ar);

// A new key of the effect id, from the registry of the track's kind; null
// when that registry does not know the id.
std::unique_ptr<CEffectParam> CreateEffectParam(int id, EEffectKind kind);

// The key's record in an effect track: the id of its class (int32), then
// its own stream.
void StoreEffectParam(CArchive& ar, CEffectParam& key);
// Reads such a record for a track of the kind; an id that the kind's
// registry does not know fails the archive and gives null.
std::unique_ptr<CEffectParam> LoadEffectParam(CArchive& ar, EEffectKind kind);

// One item of the Effect menu.
struct CEffectMenuItem {
    int command;
    int id;
    std::string name;
    EEffectFamily family;
};
// The registry's effects in menu order with their commands and families.
std::vector<CEffectMenuItem> BuildEffectMenu(const CEffectRegistry& registry);
