/*
 * Keeps the effects of each kind in a map sorted by id and makes effects, keys, pages and menu
 * items from its entries. Position in that sorted map is what ties an id to its menu command. The
 * create functions look an id up and call the entry's creator; effects fall back to a placeholder,
 * while keys come back null. The load variants also fail the archive on an unknown id, because the
 * reader could not find where the next record starts.
 */
#include "effects/core/effect_registry.h"

#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "foundation/io/archive.h"

#include <iterator>

void CEffectRegistry::Register(int id, CEffectRegInfo info) {
    CEffectRegInfo& entry = m_entries[id];
    // The page has to be taken out of the old entry before the assignment below overwrites it. For
    // a new id, operator[] has just made an empty entry, so nothing is carried over.
    if (!info.createPage)
        info.createPage = std::move(entry.createPage);
    entry = std::move(info);
}

bool CEffectRegistry::AttachPage(int id, EffectPageCreator page) {
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    it->second.createPage = std::move(page);
    return true;
}

const CEffectRegInfo* CEffectRegistry::Find(int id) const {
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::vector<CEffectRegistry::CEntry> CEffectRegistry::List() const {
    std::vector<CEntry> list;
    list.reserve(m_entries.size());
    // The pointers lead into the map's own nodes, which stay in place when other ids are added.
    // Registering the same id again changes the entry behind the pointer.
    for (const auto& [id, info] : m_entries)
        list.push_back(CEntry{id, &info});
    return list;
}

int CEffectRegistry::IndexOf(int id) const {
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return -1;
    return int(std::distance(m_entries.begin(), it));
}

int CEffectRegistry::CommandIdOf(int id) const {
    const int index = IndexOf(id);
    // With first command 31000 and ids -1, 4 and 9 registered, id 4 has index 1 and command 31001.
    // Registering a lower id later shifts the commands of the ids above it.
    return index < 0 ? -1 : m_firstCommandId + index;
}

const CEffectRegInfo* CEffectRegistry::FindByCommand(int command, int* id) const {
    // The subtraction is done in 64 bits so that an extreme command value cannot overflow before
    // the range check.
    const int64_t index = int64_t(command) - m_firstCommandId;
    if (index < 0 || index >= int64_t(m_entries.size()))
        return nullptr;
    const auto it = std::next(m_entries.begin(), index);
    if (id)
        *id = it->first;
    return &it->second;
}

CEffectRegistry& GetFormEffectRegistry() {
    // Built on the first call, so registration can run at any point of start-up without depending
    // on the order of global objects.
    static CEffectRegistry registry(EEffectKind::Form);
    return registry;
}

CEffectRegistry& GetImageEffectRegistry() {
    static CEffectRegistry registry(EEffectKind::Image);
    return registry;
}

CEffectRegistry& GetEffectRegistry(EEffectKind kind) {
    return kind == EEffectKind::Form ? GetFormEffectRegistry() : GetImageEffectRegistry();
}

// Fills only name and family; the creators stay null until the caller sets them.
CEffectRegInfo EffectEntryOf(EEffectKind kind, int id, const std::string& name) {
    CEffectRegInfo info;
    if (const CEffectRow* row = FindEffectRow(kind, id)) {
        info.name = row->name;
        info.family = row->family;
    } else {
        info.name = name;
        info.family = kind == EEffectKind::Form ? EEffectFamily::Form2D : EEffectFamily::Image;
    }
    return info;
}

bool AttachEffectPage(EEffectKind kind, int id, EffectPageCreator page) {
    return GetEffectRegistry(kind).AttachPage(id, std::move(page));
}

namespace {

const char* KindName(EEffectKind kind) {
    return kind == EEffectKind::Form ? "form" : "image";
}

std::unique_ptr<CFormEffect> CreateRegisteredFormEffect(int id) {
    const CEffectRegInfo* info = GetFormEffectRegistry().Find(id);
    if (!info || !info->createFormEffect)
        return nullptr;
    return info->createFormEffect();
}

std::unique_ptr<CImageEffect> CreateRegisteredImageEffect(int id) {
    const CEffectRegInfo* info = GetImageEffectRegistry().Find(id);
    if (!info || !info->createImageEffect)
        return nullptr;
    return info->createImageEffect();
}

} // namespace

std::unique_ptr<CFormEffect> CreateFormEffect(int id) {
    if (auto effect = CreateRegisteredFormEffect(id))
        return effect;
    // Second try: the effect registered under kNoEffectId, which also covers an entry whose
    // creator is null or returns null.
    if (auto effect = CreateRegisteredFormEffect(kNoEffectId))
        return effect;
    // Before registration: the figure still needs an effect.
    return std::make_unique<CNoFormEffect>();
}

std::unique_ptr<CImageEffect> CreateImageEffect(int id) {
    if (auto effect = CreateRegisteredImageEffect(id))
        return effect;
    if (auto effect = CreateRegisteredImageEffect(kNoEffectId))
        return effect;
    return std::make_unique<CNoImageEffect>();
}

namespace {

void FailUnknownEffect(CArchive& ar, int id, EEffectKind kind, const char* what) {
    ar.Fail(std::string(what) + ": effect id " + std::to_string(id) + " is not a registered " +
            KindName(kind) + " effect, so its data cannot be read");
}

} // namespace

std::unique_ptr<CFormEffect> CreateFormEffectForLoad(int id, CArchive& ar) {
    // The archive is failed first, then creation goes on as usual and yields the placeholder.
    // Callers must check the archive, as the returned pointer does not show the failure.
    if (!GetFormEffectRegistry().Find(id))
        FailUnknownEffect(ar, id, EEffectKind::Form, "form effect");
    return CreateFormEffect(id);
}

std::unique_ptr<CImageEffect> CreateImageEffectForLoad(int id, CArchive& ar) {
    if (!GetImageEffectRegistry().Find(id))
        FailUnknownEffect(ar, id, EEffectKind::Image, "image effect");
    return CreateImageEffect(id);
}

std::unique_ptr<CEffectParam> CreateEffectParam(int id, EEffectKind kind) {
    const CEffectRegInfo* info = GetEffectRegistry(kind).Find(id);
    if (!info || !info->createKey)
        return nullptr;
    return info->createKey();
}

void StoreEffectParam(CArchive& ar, CEffectParam& key) {
    // The id picks the class that reads the record back. A key that reads an
    // id of its own from its stream keeps even a stray one for its own
    // stream; the record names its class by the id a fresh key of it has.
    ar << int32_t(key.CreateNew()->GetId());
    key.Serialize(ar);
}

std::unique_ptr<CEffectParam> LoadEffectParam(CArchive& ar, EEffectKind kind) {
    int32_t id = 0;
    ar >> id;
    // Without this check a failed read would go on to look up, and perhaps report, an id that
    // never came from the stream.
    if (ar.IsBad())
        return nullptr;
    std::unique_ptr<CEffectParam> key = CreateEffectParam(id, kind);
    if (!key) {
        FailUnknownEffect(ar, id, kind, "effect key");
        return nullptr;
    }
    key->Serialize(ar);
    // A record cut short leaves a half-filled key, which is dropped here rather than handed to the
    // track.
    if (ar.IsBad())
        return nullptr;
    return key;
}

std::vector<CEffectMenuItem> BuildEffectMenu(const CEffectRegistry& registry) {
    std::vector<CEffectMenuItem> items;
    int command = registry.GetFirstCommandId();
    // Counting up along List gives each item the same number as CommandIdOf, so FindByCommand
    // leads back to its id. The first command must be set before the menu is built, and the menu
    // built again if registrations change.
    for (const CEffectRegistry::CEntry& entry : registry.List())
        items.push_back(CEffectMenuItem{command++, entry.id, entry.info->name, entry.info->family});
    return items;
}
