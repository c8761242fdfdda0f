/*
 * Fades or recolours a picture region by region, in the order given by an 8-bit mask of the
 * picture's size. Prepare has to run before Process: it makes the mask and remembers the size, and
 * Process copies the picture when the two do not match. CWipeTransition computes its mask from
 * blocks or a gradient; CColorWipeEffect stretches one from an image file and renders a fill
 * beside it. Each pass turns progress and edge into one code per mask value through
 * BuildWipeTable, so the pixel loops need just a lookup. Prepare compares sizes, so a changed
 * setting that the mask depends on needs DiscardMask.
 */
#include "imagefx/wipe_transitions.h"

#include "figures/decorations/fill_render.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/random_generator.h"
#include "foundation/io/report.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/pixel_rows.h"
#include "imagefx/stable_seed_p.h"
#include "paint/pixel_blend.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr const char* kWipeFolder = "\\Wipe\\";

// Within 0.00001 of the value: the ends of the progress, where the wipes
// copy or clear without the table.
bool Near(float t, float value) {
    return std::fabs(t - value) <= 0.00001f;
}

// The red byte of each pixel: the masks are grey pictures.
void RedBytes(const uint32_t* pixels, size_t count, std::vector<uint8_t>& mask) {
    mask.resize(count);
    for (size_t i = 0; i < count; ++i)
        mask[i] = uint8_t(ArgbRed(pixels[i]));
}

// The sides are tested before the casts, because a negative side would become a huge size_t.
size_t PixelCount(CPixelSize size) {
    if (size.cx <= 0 || size.cy <= 0)
        return 0;
    return size_t(size.cx) * size_t(size.cy);
}

// The old cells of a line of `from` cells that each of `to` new cells
// covers when the line is stretched, and the share of the new cell that
// each of them fills (the shares of a new cell add up to 1).
struct CCoverage {
    std::vector<size_t> first; // to + 1 offsets into cells and shares
    std::vector<int> cells;
    std::vector<float> shares;
};

// Stretching 3 cells to 2 gives a step of 1.5: new cell 0 takes old cell 0 with share 2/3 and cell
// 1 with 1/3, new cell 1 takes cell 1 with 1/3 and cell 2 with 2/3. Both counts must be above
// zero.
CCoverage Coverage(int from, int to) {
    CCoverage c;
    c.first.reserve(size_t(to) + 1);
    const double step = double(from) / double(to);
    for (int j = 0; j < to; ++j) {
        c.first.push_back(c.cells.size());
        // The upper bound of one cell is the same expression as the lower bound of the next, so no
        // gap or overlap arises between them, and the last one ends exactly at from.
        const double lo = double(j) * from / to, hi = double(j + 1) * from / to;
        for (int k = int(lo); k < from && double(k) < hi; ++k) {
            const double covered = std::min(hi, double(k + 1)) - std::max(lo, double(k));
            if (covered > 0.0) {
                c.cells.push_back(k);
                c.shares.push_back(float(covered / step));
            }
        }
    }
    // The closing offset lets the last new cell find its end as the others do, at first[j + 1].
    c.first.push_back(c.cells.size());
    return c;
}

// The mask picture stretched over the figure as OpenGL's image scaler
// does it: each new pixel is the mean of the old pixels under it, each
// weighted by the part of it that they cover. A region of one level keeps
// that level, so with a hard front it goes at one progress value.
void StretchByArea(const uint8_t* in, int width, int height, uint8_t* out, int newWidth,
                   int newHeight) {
    // The weight of an old pixel is its share across times its share down, so two passes over
    // single lines give the same mean as one pass over whole rectangles.
    const CCoverage across = Coverage(width, newWidth), down = Coverage(height, newHeight);
    // Rows first, into newWidth x height values.
    std::vector<float> rows(size_t(newWidth) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = in + size_t(y) * size_t(width);
        float* target = rows.data() + size_t(y) * size_t(newWidth);
        for (int j = 0; j < newWidth; ++j) {
            float sum = 0.0f;
            for (size_t n = across.first[size_t(j)]; n < across.first[size_t(j) + 1]; ++n)
                sum += across.shares[n] * float(line[across.cells[n]]);
            target[j] = sum;
        }
    }
    std::vector<float> sum(static_cast<size_t>(newWidth));
    for (int i = 0; i < newHeight; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t n = down.first[size_t(i)]; n < down.first[size_t(i) + 1]; ++n) {
            const float* line = rows.data() + size_t(down.cells[n]) * size_t(newWidth);
            const float share = down.shares[n];
            for (int j = 0; j < newWidth; ++j)
                sum[size_t(j)] += share * line[j];
        }
        uint8_t* target = out + size_t(i) * size_t(newWidth);
        for (int j = 0; j < newWidth; ++j)
            target[j] = uint8_t(std::clamp(int(sum[size_t(j)] + 0.5f), 0, 255));
    }
}

} // namespace

// A front moves up through the mask values: those below e are gone, those from f up are untouched,
// and the band between them ramps. With progress 0.5 and softness 0.2, c is 51, d is 153, f is 153
// and e is 102, so mask value 127 gets 25 * 255 / 51 = 125.
CWipeTable BuildWipeTable(float progress, float softness, bool reverse) {
    const float t = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
    const float s = softness > 0.0f ? std::min(softness, 1.0f) : 0.0f;
    const int c = std::min(int(s * 255.0f + 0.5f), 255);
    // The front travels 255 levels plus the width of the band, so that at full progress the whole
    // band has passed and e reaches 255. Value 255 itself still counts as untouched there.
    const int d = int(float(c + 255) * t);
    const int f = std::min(d, 255);
    const int e = std::max(d - c, 0);
    // Without softness the band is empty and f equals e; the 1 keeps the divisor from being zero.
    const int divisor = f == e ? 1 : f - e;
    CWipeTable table{};
    for (int k = 0; k < 256; ++k) {
        const int v = reverse ? 255 - k : k;
        if (v >= f)
            table[size_t(k)] = kWipeUntouched;
        else if (v < e)
            table[size_t(k)] = kWipeWiped;
        else
            table[size_t(k)] = int(float(v - e) * 255.0f / float(divisor) + 0.5f);
    }
    return table;
}

void CWipeTransition::Serialize(CArchive& ar) {
    // The stream order differs from the order of the members in the class; both branches must keep
    // it, or stored projects load wrong values.
    if (ar.IsStoring())
        ar << type << blockSize << direction << frequency << edge;
    else
        ar >> type >> blockSize >> direction >> frequency >> edge;
    key.Serialize(ar);
    if (ar.IsLoading())
        DiscardMask();
}

int CWipeTransition::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)pixels;
    (void)flag;
    if (!m_mask.empty() && size == m_cachedSize)
        return 1;
    // Process compares this size with its source, so it is set together with the mask it belongs
    // to.
    m_cachedSize = size;
    m_mask.clear();
    if (PixelCount(size) == 0)
        return 1;
    if (type == kWipeRandom)
        BuildBlockMask(size);
    else
        BuildGradientMask(size);
    return 1;
}

void CWipeTransition::BuildBlockMask(CPixelSize size) {
    // Settings from a stored project are held to the page's ranges.
    const int block = std::clamp(blockSize, 1, 64);
    // The border is the room that the blur spreads into on each side of a block. A block of 20
    // with edge 50 gets a border of 5, a tile of 30 and a blur argument of 2.
    const int border = std::min(block * std::clamp(edge, 0, 100) / 200, block / 2);
    const int tile = block + 2 * border;
    m_mask.assign(PixelCount(size), 0);
    // The blocks are the same on every run for the same picture size and
    // settings.
    CRandomGenerator random(StableSeed({size.cx, size.cy, block, border}));
    std::vector<uint8_t> bytes(size_t(tile) * size_t(tile));
    for (int top = 0; top < size.cy; top += tile) {
        for (int left = 0; left < size.cx; left += tile) {
            // The blur has spread the last block into the border, and the fill below covers the
            // block alone, so the whole tile is cleared first.
            std::fill(bytes.begin(), bytes.end(), uint8_t(0));
            // One number is drawn per tile, row by row; another loop order would give the tiles
            // other greys for the same seed. The grey is held to 1..254, because BuildWipeTable
            // leaves 255 untouched even at full progress, while 0 is the value of the border.
            int g = int(float(random.Next()) * 0.00778222f);
            if (g == 0)
                g = 1;
            else if (g >= 255)
                g = 254;
            for (int y = border; y < border + block; ++y)
                std::fill_n(bytes.begin() + y * tile + border, block, uint8_t(g));
            if (border / 2 > 0)
                GaussianBlurMask(bytes.data(), CByteSize{tile, tile}, border / 2);
            // Tiles at the right and bottom are cut to what still lies inside the picture.
            const int rows = std::min(tile, size.cy - top);
            const int columns = std::min(tile, size.cx - left);
            for (int y = 0; y < rows; ++y)
                std::copy_n(bytes.begin() + y * tile, columns,
                            m_mask.begin() + ptrdiff_t(top + y) * size.cx + left);
        }
    }
}

void CWipeTransition::BuildGradientMask(CPixelSize size) {
    CGradientFill gradient;
    // The greys run from 1 to 254, not to 255, so that full progress wipes the brightest pixels
    // too. The colour channels hold equal bytes, which lets RedBytes read the grey from one of
    // them.
    gradient.colours[0] = 0x01010101;
    gradient.colours[1] = 0xFEFEFEFE;
    gradient.colours[2] = 0x01010101;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 0.5f;
    gradient.positions[2] = 1.0f;
    gradient.stopCount = 2;
    const int repeat = std::clamp(frequency, 1, 32);
    switch (type) {
    case kWipeArc:
        gradient.positions[0] = 0.2f;
        gradient.positions[1] = 0.8f;
        break;
    case kWipeClock:
        gradient.colours[0] = 0xFEFEFEFE;
        gradient.colours[1] = 0x01010101;
        gradient.positions[1] = 1.0f;
        break;
    case kWipeReverseClock:
        gradient.positions[1] = 1.0f;
        break;
    default: // line and circle
        // Repeated gradients go dark, bright, dark, so each repeat ends on the grey it began with.
        // A single one runs straight from dark to bright over the full range.
        if (repeat > 1)
            gradient.stopCount = 3;
        else
            gradient.positions[1] = 1.0f;
        break;
    }
    gradient.midPoints[0] = 0.5f;
    gradient.midPoints[1] = 0.5f;
    gradient.repeatCount = repeat;
    gradient.angle = direction;
    gradient.repeatMode = 1;
    gradient.shapeKind = type == kWipeLine ? 0 : type == kWipeCircle ? 1 : 2;
    // When no picture comes back the mask stays empty: Process then copies its source, and the
    // next Prepare tries again.
    const std::unique_ptr<uint32_t[]> block = RenderGradientFill(size.cx, size.cy, gradient);
    if (block)
        RedBytes(block.get(), PixelCount(size), m_mask);
}

void CWipeTransition::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                              CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    // A mask that could not be built for this size wipes nothing.
    if (m_mask.size() != count || !(sourceSize == m_cachedSize)) {
        CopyDwords(destination, source, count);
        return;
    }
    const CWipeTable table = BuildWipeTable(key.value * 0.01f, float(edge) * 0.01f, false);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        const int32_t code = table[m_mask[i]];
        uint32_t alpha = ArgbAlpha(p);
        if (code == kWipeWiped)
            alpha = 0;
        else if (code != kWipeUntouched)
            alpha = uint32_t(code) * alpha >> 8;
        destination[i] = (p & 0x00FFFFFFu) | alpha << 24;
    }
}

CColorWipeEffect::CColorWipeEffect()
    : CImageFxEffectT(kColorWipeEffectId), maskPath(GetExeDir() + "/Wipe/Wipe5.png") {}

void CColorWipeEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << maskPath << edge << reverse << replaceColor;
    } else {
        ar >> maskPath >> edge >> reverse >> replaceColor;
        // A mask not found where it was keeps its stored path, so that the
        // project saved again still names it.
        if (std::string found = ResolveResourcePath(maskPath, kWipeFolder); !found.empty())
            maskPath = std::move(found);
        // The fill picture is rendered in Prepare along with the mask, so dropping the mask also
        // gets the loaded colour rendered.
        DiscardMask();
    }
    colour.Serialize(ar);
    key.Serialize(ar);
}

int CColorWipeEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)pixels;
    (void)flag;
    if (size == m_cachedSize && (maskPath.empty() || !m_mask.empty()))
        return 1;
    // Only a file that failed to open or decode is remembered here. A missing file is looked for
    // on each call, so it is picked up once it appears.
    if (size == m_cachedSize && maskPath == m_failedPath)
        return 0;
    m_cachedSize = size;
    m_mask.clear();
    m_failedPath.clear();
    const size_t count = PixelCount(size);
    std::error_code error;
    if (count == 0 || maskPath.empty())
        return 0;
    if (!std::filesystem::is_regular_file(maskPath, error)) {
        NoteMissingPicture(maskPath);
        return 0;
    }
    if (ImageTypeFromExtension(maskPath) == -1)
        return 0;
    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    if (!reader.Open(maskPath) || !reader.GetInfo(x, y, width, height) || width <= 0 ||
        height <= 0) {
        ReportMessage(maskPath + " could not read!", ReportKind::Warning, reader.GetError());
        m_failedPath = maskPath;
        return 0;
    }
    std::vector<uint32_t> picture(size_t(width) * size_t(height));
    if (!reader.ReadPixels(picture.data(), width, height)) {
        ReportMessage(maskPath + " could not load!", ReportKind::Warning, reader.GetError());
        m_failedPath = maskPath;
        return 0;
    }
    reader.Close();
    std::vector<uint8_t> red;
    RedBytes(picture.data(), picture.size(), red);
    // The mask is filled after the last failure exit, so a mask that is not empty is a complete
    // one for m_cachedSize.
    m_mask.resize(count);
    StretchByArea(red.data(), width, height, m_mask.data(), size.cx, size.cy);
    m_colourImage.Allocate(RECT{0, 0, size.cx, size.cy});
    RenderFillToImage(colour, m_colourImage);
    return 1;
}

void CColorWipeEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                               CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    const float t = key.value * 0.01f;
    const bool replace = replaceColor != 0;
    if (Near(t, 0.0f) || m_mask.size() != count || !(sourceSize == m_cachedSize)) {
        CopyDwords(destination, source, count);
        return;
    }
    const uint32_t* fill = m_colourImage.Pixels();
    // Full progress bypasses the table, since a mask file may hold 255, or 0 when reversed, and
    // the table would leave those pixels untouched.
    if (Near(t, 1.0f)) {
        for (size_t i = 0; i < count; ++i)
            destination[i] = replace ? (fill[i] & 0x00FFFFFFu) | (source[i] & 0xFF000000u) : 0u;
        return;
    }
    const CWipeTable table = BuildWipeTable(t, edge * 0.01f, reverse != 0);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        const int32_t code = table[m_mask[i]];
        if (code == kWipeUntouched) {
            destination[i] = p;
            continue;
        }
        if (!replace) {
            const uint32_t alpha = code == kWipeWiped ? 0u : ArgbAlpha(p) * uint32_t(code) >> 8;
            destination[i] = (p & 0x00FFFFFFu) | alpha << 24;
            continue;
        }
        uint32_t out = fill[i];
        // Codes in the band run from 0 to 254 and are halved to 0..127 for the blend. The source
        // alpha is put back afterwards, so replacing changes colour alone.
        if (code != kWipeWiped)
            BlendPixelsMmx(fill[i], p, out, code >> 1);
        destination[i] = (out & 0x00FFFFFFu) | (p & 0xFF000000u);
    }
}
