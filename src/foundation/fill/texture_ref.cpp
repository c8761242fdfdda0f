/*
 * Creates texture effects by name and lets a CTextureRef copy, compare and serialize the effect it
 * owns. The registry is asked first; the names in kKinds fall back to CStoredTexture, which
 * carries the parameters without interpreting them. A stream holds the name followed directly by
 * the parameters, so the name decides which object reads the rest. Drawing goes through Apply,
 * which replaces an unusable layout before ApplyLaidOut sees it.
 */
#include "foundation/fill/texture_ref.h"

#include "foundation/io/archive.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The parameter words of a texture kind whose class is not registered:
// read and written as they are, so that fills carrying the texture load and
// save exactly; applying it leaves the picture unchanged.
class CStoredTexture : public CTextureEffect {
public:
    explicit CStoredTexture(size_t words) : m_words(words, 0) {}
    // The word count is fixed at construction and is not in the stream. A Marble takes exactly 5
    // words, 20 bytes; any other count would shift everything read after it.
    void Serialize(CArchive& ar) override {
        for (uint32_t& word : m_words) {
            if (ar.IsStoring())
                ar << word;
            else
                ar >> word;
        }
    }
    // Parameters of another class or another length are ignored, and this object keeps its own.
    void CopyFrom(const CTextureEffect& other) override {
        if (const auto* stored = dynamic_cast<const CStoredTexture*>(&other))
            if (stored->m_words.size() == m_words.size())
                m_words = stored->m_words;
    }
    bool IsEqual(const CTextureEffect& other) const override {
        const auto* stored = dynamic_cast<const CStoredTexture*>(&other);
        return stored && stored->m_words == m_words;
    }
    void ApplyLaidOut(CArgbImage&, const CTextureLayout&) const override {}

private:
    std::vector<uint32_t> m_words;
};

// "NoEffect": no parameters; the picture stays as it is.
class CNoEffectTexture : public CTextureEffect {
public:
    void Serialize(CArchive&) override {}
    void CopyFrom(const CTextureEffect&) override {}
    bool IsEqual(const CTextureEffect& other) const override {
        return dynamic_cast<const CNoEffectTexture*>(&other) != nullptr;
    }
    void ApplyLaidOut(CArgbImage&, const CTextureLayout&) const override {}
};

// Parameter words of the program's texture kinds (4 bytes each, no header).
int StoredParameterWords(const std::string& name) {
    struct CKind {
        const char* name;
        int words;
    };
    // The names are compared letter for letter with those in documents, so respelling one would
    // make stored fills with that texture unreadable.
    static const CKind kKinds[] = {{"Cellular", 7}, {"Marble", 5}, {"Metal", 3},
                                   {"Scaratch", 6}, {"Stone", 7},  {"Wood", 8}};
    for (const CKind& kind : kKinds)
        if (name == kind.name)
            return kind.words;
    return -1;
}

} // namespace

CTextureRegistry::CTextureRegistry() {
    Register(CTextureRef::kNoTexture, []() -> std::unique_ptr<CTextureEffect> {
        return std::make_unique<CNoEffectTexture>();
    });
}

// Names are not checked for duplicates: Create and IndexOf find the first entry, and a later one
// can be reached only by its index.
void CTextureRegistry::Register(const std::string& name, Factory factory) {
    m_entries.push_back({name, factory});
}

// A registered class takes precedence over the stored form of the same name. An entry with a null
// factory yields null and does not fall back to stored words.
std::unique_ptr<CTextureEffect> CTextureRegistry::Create(const std::string& name) const {
    for (const CEntry& entry : m_entries)
        if (entry.name == name)
            return entry.factory ? entry.factory() : nullptr;
    const int words = StoredParameterWords(name);
    if (words >= 0)
        return std::make_unique<CStoredTexture>(size_t(words));
    return nullptr;
}

int CTextureRegistry::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return int(i);
    return -1;
}

// Covers registered entries only; a kind known just by its word count has no index.
std::unique_ptr<CTextureEffect> CTextureRegistry::CreateAt(int index) const {
    if (index < 0 || index >= Count() || !m_entries[size_t(index)].factory)
        return nullptr;
    return m_entries[size_t(index)].factory();
}

std::string CTextureRegistry::GetName(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return m_entries[size_t(index)].name;
}

CTextureRegistry& GetTextureRegistry() {
    // Built on the first call, so a CTextureRef constructed during static initialisation already
    // finds a working registry.
    static CTextureRegistry registry;
    return registry;
}

void CTextureEffect::Apply(CArgbImage& image, const CTextureLayout& layout) const {
    // A layout that is not a number or not above 0 counts as the canvas
    // picture's own.
    const bool usable = layout.scale > 0.0f && layout.scale < 1e6f &&
                        std::isfinite(layout.originX) && std::isfinite(layout.originY) &&
                        layout.width >= 0 && layout.height >= 0;
    ApplyLaidOut(image, usable ? layout : CTextureLayout{});
}

CTextureRef::CTextureRef() : texture(GetTextureRegistry().Create(name)) {}

CTextureRef& CTextureRef::operator=(const CTextureRef& other) {
    // Without this test, self-assignment would destroy the parameters at the reset below before
    // they could be copied.
    if (&other == this)
        return *this;
    name = other.name;
    texture.reset();
    // The concrete class is known only through its name, so a copy is a fresh object from the
    // registry that then takes over the parameters.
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
    std::unique_ptr<CTextureEffect> made = GetTextureRegistry().Create(readName);
    // The parameters have no length in front of them, so an unknown texture cannot be skipped and
    // the whole load has to fail. Up to this point name and texture still hold their old values.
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
