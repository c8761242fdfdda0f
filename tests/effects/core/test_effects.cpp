/*
 * Implements the test keys and effects and the guard that restores the global registries. Each key
 * casts another key to its own type first, so a key of a foreign type changes nothing in copying
 * or blending and compares as unequal. The image effect derives its output size from the size
 * passed to Prepare(), which therefore has to be called before GetOutputSize().
 */
#include "test_effects.h"

#include "foundation/io/archive.h"

// The initialisers copy both registries before the body may empty them, so the destructor can
// restore them in either mode.
CScopedRegistries::CScopedRegistries(EStart start)
    : m_form(GetFormEffectRegistry()), m_image(GetImageEffectRegistry()) {
    if (start == kEmpty) {
        GetFormEffectRegistry() = CEffectRegistry(EEffectKind::Form);
        GetImageEffectRegistry() = CEffectRegistry(EEffectKind::Image);
    }
}

// Also runs when a failed ASSERT returns from the test early.
CScopedRegistries::~CScopedRegistries() {
    GetFormEffectRegistry() = m_form;
    GetImageEffectRegistry() = m_image;
}

std::unique_ptr<CEffectParam> CTestFormKey::CreateNew() const {
    return std::make_unique<CTestFormKey>();
}

void CTestFormKey::CopyFrom(const CEffectParam& other) {
    if (const auto* o = dynamic_cast<const CTestFormKey*>(&other)) {
        a = o->a;
        b = o->b;
    }
}

int CTestFormKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CTestFormKey*>(&other);
    return o && o->a == a && o->b == b;
}

// Linear from x at t = 0 to y at t = 1: 10 and 100 at 0.5 give 55. Each field reads only its own
// counterpart, so x or y may be this object.
void CTestFormKey::Interpolate(const CEffectParam& x, const CEffectParam& y, float t) {
    const auto* p = dynamic_cast<const CTestFormKey*>(&x);
    const auto* q = dynamic_cast<const CTestFormKey*>(&y);
    if (!p || !q)
        return;
    a = p->a + (q->a - p->a) * t;
    b = p->b + (q->b - p->b) * t;
}

void CTestFormKey::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << a << b;
    else
        ar >> a >> b;
}

// A kind other than these three leaves both floats unchanged.
void CTestFormKey::SetPreset(int kind) {
    if (kind == kPresetEnter) {
        a = 0;
        b = 0;
    } else if (kind == kPresetLeave) {
        a = 10;
        b = 20;
    } else if (kind == kPresetFull) {
        a = 100;
        b = 200;
    }
}

std::unique_ptr<CEffectParam> CTestImageKey::CreateNew() const {
    return std::make_unique<CTestImageKey>();
}

void CTestImageKey::CopyFrom(const CEffectParam& other) {
    if (const auto* o = dynamic_cast<const CTestImageKey*>(&other))
        level = o->level;
}

int CTestImageKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CTestImageKey*>(&other);
    return o && o->level == level;
}

void CTestImageKey::Interpolate(const CEffectParam& x, const CEffectParam& y, float t) {
    const auto* p = dynamic_cast<const CTestImageKey*>(&x);
    const auto* q = dynamic_cast<const CTestImageKey*>(&y);
    // The cast drops the fraction: from 7 to 10 at 0.5 gives 8.5, stored as 8.
    if (p && q)
        level = int32_t(float(p->level) + float(q->level - p->level) * t);
}

void CTestImageKey::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << level;
    else
        ar >> level;
}

void CTestFormEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << own;
    else
        ar >> own;
    key.Serialize(ar);
}

std::unique_ptr<CFormMesh> CTestFormEffect::CreateRenderer() {
    ++renderers;
    return CreateQuadMesh();
}

int CTestImageEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)pixels;
    (void)flag;
    m_source = size;
    calls.push_back("Prepare");
    return 1;
}

// Without grow the answer is (0, 0), not the source size. A 10 x 10 source with grow (4, 0) gives
// 14 x 10.
CPixelSize CTestImageEffect::GetOutputSize() const {
    if (grow.cx == 0 && grow.cy == 0)
        return {0, 0};
    return {m_source.cx + grow.cx, m_source.cy + grow.cy};
}

void CTestImageEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                               CPixelSize destinationSize) {
    calls.push_back("Process");
    // Destination pixels beyond the source become 0. The XOR flips the colour bytes and keeps the
    // top one: 0xFF102030 becomes 0xFFEFDFCF.
    for (int y = 0; y < destinationSize.cy; ++y)
        for (int x = 0; x < destinationSize.cx; ++x) {
            uint32_t& d = destination[size_t(y) * destinationSize.cx + x];
            d = 0;
            if (x < sourceSize.cx && y < sourceSize.cy)
                d = source[size_t(y) * sourceSize.cx + x] ^ 0x00FFFFFFu;
        }
}

void RegisterTestEffects() {
    RegisterFormEffect<CTestFormEffect, CTestFormKey>();
    RegisterImageEffect<CTestImageEffect, CTestImageKey>();
}
