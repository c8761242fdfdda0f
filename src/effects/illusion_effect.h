// "Illusion": a fading tail behind the figure. The picture is drawn many
// times, each copy one pixel further back along the figure's direction of
// motion, the far copies faint and the picture itself on top at the
// figure's opacity.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

// Length: the number of copies (100 entering and leaving, 0 staying).
inline constexpr CFloatKeyTraits kIllusionKey{kIllusionEffectId, EKeyCompare::Tolerant,
                                              EPresetTable::Shrink, 100.0f};
using CIllusionParam = CFormFloatParam<kIllusionKey>;

class CIllusionMesh : public CFamilyMesh {
public:
    // Copies further than this many pixels from the picture lie beyond any
    // frame the program draws; they are counted for the opacities of the
    // others but not built. It also keeps the copies within 16-bit indices.
    static constexpr int kMaxDrawnCopies = 16383;

    // count copies (count + 0.5 truncated, at least 1) of the picture's
    // quad, copy c moved (count - 1 - c) x step along minus (ax, ay)
    // normalised; a direction that cannot be normalised puts every copy on
    // the picture.
    int BuildFrom(float count, float ax, float ay, float step = 1.0f);

    // Every copy with its own opacity: the last (the picture) at the
    // colour's alpha A, copy c at ((c + 1) / K) x (A / 255) x trailAlpha x
    // 0.002 x 255, truncated.
    void Render(uint32_t argb) const override;
    // The opacity of copy c of K at the figure's alpha.
    static int CopyAlpha(int c, int k, int alpha, float trailAlpha);

    float trailAlpha = 25.0f;
    int copyCount = 0;
    // The first copy built (those before it are out of sight).
    int firstCopy = 0;
};

class CIllusionEffect : public CFormFamilyEffect<CIllusionParam, EStepKind::Hold> {
public:
    float trailAlpha = 25.0f; // percent

    CIllusionEffect();
    // A new direction of motion lays the tail again.
    void SetAnchor(const CFPoint& p) override;
    // trailAlpha, then the key (id and length): 12 bytes.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

protected:
    // The opacities depend on the figure's and the tail's.
    int64_t ListContent(uint32_t colour) const override;
};
