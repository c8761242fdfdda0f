// The transitions that break the picture up as their progress rises:
// "Dissolve" scatters every opaque pixel along a direction, "Crack" cuts
// the picture into random rectangles and moves them apart. Both draw their
// random numbers from generators of their own seeded from the picture size
// and the settings, so a frame shows the same pixels however it is reached.
#pragma once

#include "foundation/io/random_generator.h"
#include "imagefx/image_fx_effect.h"

#include <cstdint>
#include <vector>

inline constexpr CSingleValueRule kCrackRule{kCrackEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};
inline constexpr CSingleValueRule kDissolveRule{
    kDissolveEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};

// Progress in percent.
class CCrackParam final : public CSingleValueParamT<CCrackParam, kCrackRule> {};
// Degree in percent.
class CDissolveParam final : public CSingleValueParamT<CDissolveParam, kDissolveRule> {};

// Stream: the key alone; the Direction is not stored.
class CDissolveEffect final : public CImageFxEffectT<CDissolveParam> {
public:
    int32_t direction = 0; // degrees

    CDissolveEffect() : CImageFxEffectT(kDissolveEffectId) {}
    // Each opaque pixel takes the colour of a pixel up to (cx, cy) away
    // along the direction, where |(cx, cy)| is Degree percent of the
    // picture's diagonal; the picture's outermost pixels count as
    // transparent once anything moves. The source is left as it is. Every
    // pixel draws the same random numbers at every Degree, so the scatter
    // grows smoothly.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // The largest displacement along each axis for a picture.
    CPixelSize Reach(CPixelSize size) const;

private:
    CRandomGenerator m_random;
};

// Stream: Radius, Crack Degree, then the key (id, Progress).
class CCrackEffect final : public CImageFxEffectT<CCrackParam> {
public:
    // The largest move of a piece, and the margin around the picture.
    // Stored values are held to 0..400; 0 moves nothing.
    int32_t radius = 60;
    // Depth of the splitting, held to 0..32.
    int32_t crackDegree = 25;

    struct CPiece {
        RECT place;  // output pixels
        RECT target; // where Progress 100 puts it
    };

    CCrackEffect() : CImageFxEffectT(kCrackEffectId) {}
    // Radius counts pixels, and the pieces are cut down to pixels.
    bool MeasuresInPicturePixels() const override { return true; }
    void Serialize(CArchive& ar) override;
    // Cuts the picture into pieces when the size changed, a setting did
    // (DiscardPieces), or the picture's transparent black pixels are not the
    // ones the pieces were cut over (a movie's next frame).
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    // The picture grown by Radius on every side, plus one pixel.
    CPixelSize GetOutputSize() const override;
    // Each piece moved toward its target by Radius x Progress, over a
    // transparent output; later pieces cover earlier ones.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    void DiscardPieces() { m_rebuild = true; }
    // Newest first, the order in which they are drawn.
    const std::vector<CPiece>& Pieces() const { return m_pieces; }
    int Radius() const;

private:
    void BuildPieces(const uint32_t* pixels, CPixelSize size);
    bool SameEmptyPixels(const uint32_t* pixels) const;
    void Split(const RECT& r, int depth, bool rows, const uint32_t* pixels, CPixelSize size);

    bool m_rebuild = true;
    CPixelSize m_cachedSize{0, 0};
    std::vector<CPiece> m_pieces;
    // Which pixels of the picture the pieces were cut over were transparent
    // black: pieces over nothing else are left out.
    std::vector<bool> m_emptyPixels;
    CRandomGenerator m_random;
};
