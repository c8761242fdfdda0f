// A procedural texture for tests: two parameters, registered under a name
// no real texture uses.
#pragma once

#include "foundation/fill/texture_ref.h"
#include "foundation/io/archive.h"

#include <memory>

class COffsetTexture : public CTextureEffect {
public:
    static constexpr const char* kName = "Test Offset";

    float offset = 4.0f;
    int32_t shape = 1;

    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << offset << shape;
        else
            ar >> offset >> shape;
    }
    void CopyFrom(const CTextureEffect& other) override {
        const auto& o = static_cast<const COffsetTexture&>(other);
        offset = o.offset;
        shape = o.shape;
    }
    bool IsEqual(const CTextureEffect& other) const override {
        const auto* o = dynamic_cast<const COffsetTexture*>(&other);
        return o && o->offset == offset && o->shape == shape;
    }
    void ApplyLaidOut(CArgbImage&, const CTextureLayout&) const override {}

    // Registers the texture once per test program.
    static void Register() {
        static const bool registered = [] {
            GetTextureRegistry().Register(kName, []() -> std::unique_ptr<CTextureEffect> {
                return std::make_unique<COffsetTexture>();
            });
            return true;
        }();
        (void)registered;
    }

    // A reference to this texture with the given offset.
    static void SetInto(CTextureRef& ref, float offset) {
        Register();
        ref.name = kName;
        auto texture = std::make_unique<COffsetTexture>();
        texture->offset = offset;
        ref.texture = std::move(texture);
    }
};
