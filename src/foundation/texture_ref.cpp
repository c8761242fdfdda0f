/*
 * Maps texture names to factories and lets a reference own the effect made for its name. Default
 * construction, assignment and loading all go through Create on one shared registry, so name and
 * texture change together; a name the registry cannot make leaves texture null.
 */
#include "texture_ref.h"

#include "archive.h"

void CTextureRegistry::Register(const std::string& name, Factory factory) {
    m_entries.push_back({name, factory});
}

std::unique_ptr<CTextureEffect> CTextureRegistry::Create(const std::string& name) const {
    // The first entry with the name wins, so registering a name again does not replace its
    // factory.
    for (const CEntry& entry : m_entries)
        if (entry.name == name)
            return entry.factory ? entry.factory() : nullptr;
    return nullptr;
}

CTextureRegistry& GetTextureRegistry() {
    static CTextureRegistry registry;
    return registry;
}

CTextureRef::CTextureRef() : texture(GetTextureRegistry().Create(name)) {}

CTextureRef& CTextureRef::operator=(const CTextureRef& other) {
    if (&other == this)
        return *this;
    name = other.name;
    texture.reset();
    texture = GetTextureRegistry().Create(name);
    if (texture && other.texture)
        texture->CopyFrom(*other.texture);
    return *this;
}

bool CTextureRef::IsEqual(const CTextureRef& other) const {
    if (name != other.name)
        return false;
    if (!texture || !other.texture)
        return !texture && !other.texture;
    return texture->IsEqual(*other.texture);
}

void CTextureRef::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << name;
        if (texture)
            texture->Serialize(ar);
        return;
    }
    std::string readName;
    ar >> readName;
    if (ar.IsBad())
        return;
    // Made into a local first: a bad archive or an unknown name leaves the reference as it was.
    // The parameters come last, because the effect itself reads them.
    std::unique_ptr<CTextureEffect> made = GetTextureRegistry().Create(readName);
    if (!made && readName != kNoTexture) {
        ar.Fail("fill texture: no texture \"" + readName +
                "\" is known, so its parameters cannot be read");
        return;
    }
    name = readName;
    texture = std::move(made);
    if (texture)
        texture->Serialize(ar);
}
