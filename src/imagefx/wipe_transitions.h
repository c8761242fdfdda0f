// The mask wipes: "Wipe" and "Color Wipe" take the picture away region by
// region in the order of an 8-bit mask, the darkest mask values first. A
// table of 256 entries, built from the progress and the width of the soft
// edge, says for each mask value whether its pixels stay, go or blend.
// "Wipe" computes its mask (random grey blocks or a grey gradient);
// "Color Wipe" stretches a picture file over the figure and can put a fill
// colour in place of what it wipes.
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/raster/argb_image.h"
#include "imagefx/image_fx_effect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a mask value does at a progress: kWipeUntouched keeps the pixel,
// kWipeWiped takes it away, 0..255 blends it with that weight.
inline constexpr int32_t kWipeUntouched = 512;
inline constexpr int32_t kWipeWiped = 256;
using CWipeTable = std::array<int32_t, 256>;

// The table for progress t and softness s (fractions; held to 0..1, NaN as
// 0). reverse: the brightest mask values go first.
CWipeTable BuildWipeTable(float progress, float softness, bool reverse);

inline constexpr CSingleValueRule kWipeRule{kWipeEffectId, 50.0f, 100.0f, 0.0f, 100.0f, 0.0f};
inline constexpr CSingleValueRule kColorWipeRule{
    kColorWipeEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};

// Degree in percent. Its stream is the value alone, without the id.
class CWipeParam final : public CSingleValueParamT<CWipeParam, kWipeRule> {
public:
    static auto Fields() { return std::tuple{ValueField()}; }
};
// Degree in percent; stream: id, Degree.
class CColorWipeParam final : public CSingleValueParamT<CColorWipeParam, kColorWipeRule> {};

// The mask kinds of "Wipe", in the order of its page's Type list.
enum EWipeType : int32_t {
    kWipeRandom = 0,
    kWipeLine = 1,
    kWipeCircle = 2,
    kWipeArc = 3,
    kWipeClock = 4,
    kWipeReverseClock = 5,
};

// Stream: Type, Block Size, Direction, Frequency, Edge, then the key.
class CWipeTransition final : public CImageFxEffectT<CWipeParam> {
public:
    int32_t type = kWipeRandom;
    int32_t edge = 0; // percent
    float direction = 45.0f;
    int32_t frequency = 1;
    int32_t blockSize = 1;

    CWipeTransition() : CImageFxEffectT(kWipeEffectId) {}
    // Random blocks are Block Size pixels wide; the gradients span the
    // picture.
    bool MeasuresInPicturePixels() const override { return type == kWipeRandom; }
    void Serialize(CArchive& ar) override;
    // Builds the mask when there is none or the size changed.
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    // Each pixel keeps its colour; its alpha follows the table at its mask
    // value.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // A page changed a setting the mask depends on: the next pass builds it
    // again.
    void DiscardMask() { m_mask.clear(); }
    const std::vector<uint8_t>& Mask() const { return m_mask; }

private:
    void BuildBlockMask(CPixelSize size);
    void BuildGradientMask(CPixelSize size);

    std::vector<uint8_t> m_mask;
    CPixelSize m_cachedSize{0, 0};
};

// Stream: mask path, Edge, Reverse, Replace Color, the fill, then the key.
class CColorWipeEffect final : public CImageFxEffectT<CColorWipeParam> {
public:
    std::string maskPath;
    float edge = 20.0f; // percent
    int32_t reverse = 1;
    int32_t replaceColor = 0;
    CFillStyle colour;

    // The mask path starts as "Wipe5.png" in the program's Wipe folder.
    CColorWipeEffect();
    // A stored path is looked for by name in the Wipe folder when it is not
    // where it was.
    void Serialize(CArchive& ar) override;
    // Reads the mask file and stretches it over the picture when the size
    // changed or the mask was discarded: 0 when the file is missing or
    // cannot be read (a file that exists but does not decode is reported).
    // A mask of another size is dropped first, so it is never applied to a
    // picture it was not made for.
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    // Without a mask the picture is copied. At full progress the picture
    // is gone: transparent black, or the colour with the picture's alpha.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // Also forgets a failed read, so the file is tried again.
    void DiscardMask() {
        m_mask.clear();
        m_failedPath.clear();
    }
    const std::vector<uint8_t>& Mask() const { return m_mask; }

private:
    std::vector<uint8_t> m_mask;
    // The file that could not be read at this size: not read (and not
    // reported) again on every frame.
    std::string m_failedPath;
    CArgbImage m_colourImage;
    CPixelSize m_cachedSize{0, 0};
};
