#include "figures/decorations/fill_render.h"

#include "figures/decorations/adron_part.h"
#include "figures/decorations/relief.h"
#include "foundation/fill/fill_style.h"
#include "foundation/fill/gradient_renderer.h"
#include "foundation/gl/gl_context.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/gl/premultiplied.h"
#include "foundation/imagefile/image_cache.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "foundation/raster/image_tiling.h"
#include "foundation/raster/spline_resize.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// A picture larger than this many pixels is not read: a damaged header
// must not make us allocate gigabytes.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// An outline-following gradient starts from opaque black, so that its
// alpha is the mask's.
constexpr uint32_t kContourGradientBase = 0xFF000000u;

bool IsContourKind(int shapeKind) {
    return shapeKind >= 3 && shapeKind <= 6;
}

CGradientPart ContourPart(const CGradientFill& gradient) {
    CGradientPart part;
    part.profile = gradient.shapeKind - 3;
    part.gradient = gradient;
    return part;
}

void FlipRows(uint32_t* pixels, int width, int height) {
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width),
                         pixels + size_t(height - 1 - y) * size_t(width));
}

void MirrorColumns(uint32_t* pixels, int width, int height) {
    for (int y = 0; y < height; ++y)
        std::reverse(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width));
}

void AdjustColours(uint32_t* pixels, int width, int height, const CTexturePlacement& placement) {
    const float params[4] = {placement.brightness * 0.01f, placement.hue * 0.01f,
                             placement.saturation * 0.01f, placement.contrast * 0.01f};
    CPixelArea area{pixels, width, height, width};
    AdjustImageHsv(area, area, RECT{0, 0, width, height}, params);
}

// The input span one output pixel of OpenGL's picture scaler averages: a
// box centred on (i + 0.5) x in / out, an output pixel wide when shrinking,
// an input pixel wide when magnifying.
void ScalerBox(int i, int in, int out, double& low, double& high) {
    const double step = double(in) / double(out);
    const double centre = step * (double(i) + 0.5);
    const double half = in > out ? step * 0.5 : 0.5;
    low = centre - half;
    high = centre + half;
}

// OpenGL's scaler takes a box reaching past the picture's edge from the
// opposite side, so the outer pixels of a magnified picture mix in the far
// edge. Those pixels are averaged again here with the edge pixels held.
void HoldScaledEdges(const uint32_t* pixels, int width, int height, CArgbImage& image) {
    const int w = image.Width(), h = image.Height();
    for (int y = 0; y < h; ++y) {
        double top = 0, bottom = 0;
        ScalerBox(y, height, h, top, bottom);
        const bool edgeRow = top < 0 || bottom > height;
        for (int x = 0; x < w; ++x) {
            double left = 0, right = 0;
            ScalerBox(x, width, w, left, right);
            if (!edgeRow && left >= 0 && right <= width)
                continue;
            double sum[4] = {0, 0, 0, 0}, total = 0;
            for (int ky = int(std::floor(top)); ky < int(std::ceil(bottom)); ++ky) {
                const double wy = std::min(bottom, ky + 1.0) - std::max(top, double(ky));
                const uint32_t* row =
                    pixels + size_t(std::clamp(ky, 0, height - 1)) * size_t(width);
                for (int kx = int(std::floor(left)); kx < int(std::ceil(right)); ++kx) {
                    const double weight =
                        wy * (std::min(right, kx + 1.0) - std::max(left, double(kx)));
                    const uint32_t p = row[std::clamp(kx, 0, width - 1)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += weight * double((p >> (8 * c)) & 0xFFu);
                    total += weight;
                }
            }
            if (!(total > 0))
                continue;
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= uint32_t(std::clamp(std::lround(sum[c] / total), 0L, 255L)) << (8 * c);
            image.Row(y)[x] = out;
        }
    }
}

// The picture scaled to the image's size: by splines, or as OpenGL's
// scaler does it. gluScaleImage needs a current context for its pixel
// store modes, and sizes within its int arithmetic; otherwise the nearest
// pixel is taken.
void ScaleStraightPicture(const uint32_t* pixels, int width, int height, CArgbImage& image,
                          int spline) {
    const int w = image.Width(), h = image.Height();
    if (spline) {
        ResizeImageSpline(pixels, image.Pixels(), width, height, w, h);
        return;
    }
    const bool fitsGlu =
        int64_t(width) * height <= kMaxGluScalePixels && int64_t(w) * h <= kMaxGluScalePixels;
    if (CGLContext::GetCurrent() && fitsGlu) {
        // Packed rows both ways while GLU reads and writes.
        GLint pack[4], unpack[4];
        const GLenum packNames[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                     GL_PACK_SKIP_PIXELS};
        const GLenum unpackNames[4] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                                       GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
        for (int i = 0; i < 4; ++i) {
            glGetIntegerv(packNames[i], &pack[i]);
            glGetIntegerv(unpackNames[i], &unpack[i]);
            glPixelStorei(packNames[i], i == 0 ? 4 : 0);
            glPixelStorei(unpackNames[i], i == 0 ? 4 : 0);
        }
        const GLint ok = gluScaleImage(GL_BGRA, width, height, GL_UNSIGNED_BYTE, pixels, w, h,
                                       GL_UNSIGNED_BYTE, image.Pixels());
        for (int i = 0; i < 4; ++i) {
            glPixelStorei(packNames[i], pack[i]);
            glPixelStorei(unpackNames[i], unpack[i]);
        }
        if (ok == 0) {
            HoldScaledEdges(pixels, width, height, image);
            return;
        }
    }
    ScaleNearest(pixels, width, height, image.Pixels(), w, h);
}

// The same with the colour weighted by the alpha while the scalers mix
// neighbouring pixels: a clear pixel then gives none of its colour to the
// blend, so the edges of a picture with transparent parts keep their
// colour instead of turning towards the clear pixels' (mostly black).
void ScalePicture(const uint32_t* pixels, int width, int height, CArgbImage& image, int spline) {
    const size_t count = size_t(width) * size_t(height);
    const bool opaque =
        std::all_of(pixels, pixels + count, [](uint32_t p) { return (p >> 24) == 0xFF; });
    if (opaque) {
        ScaleStraightPicture(pixels, width, height, image, spline);
        return;
    }
    std::vector<uint32_t> weighted(count);
    PremultiplyPixels(pixels, weighted.data(), count);
    ScaleStraightPicture(weighted.data(), width, height, image, spline);
    UnpremultiplyPixels(image.Pixels(), image.Pixels(), image.PixelCount());
}

// The picture scaled to target (in image's coordinates) with the rest of
// the image left clear; an empty target is the whole image.
void ScalePictureInto(const uint32_t* pixels, int width, int height, const RECT& target,
                      CArgbImage& image, int spline) {
    if (RectWidth(target) <= 0 || RectHeight(target) <= 0 || target == image.rect) {
        ScalePicture(pixels, width, height, image, spline);
        return;
    }
    image.Fill(0);
    if (int64_t(RectWidth(target)) * RectHeight(target) > kMaxPicturePixels)
        return;
    CArgbImage scaled(target);
    if (!scaled.HasPixels())
        return;
    ScalePicture(pixels, width, height, scaled, spline);
    const RECT& r = image.rect;
    const int left = std::max(target.left, r.left), right = std::min(target.right, r.right);
    for (int y = std::max(target.top, r.top); y < std::min(target.bottom, r.bottom); ++y) {
        if (left >= right)
            break;
        std::copy_n(scaled.Row(y - target.top) + (left - target.left), right - left,
                    image.Row(y - r.top) + (left - r.left));
    }
}

// The canvas-size picture's column (or row) under each of count image
// columns (rows): the one under the pixel's centre, kept within the
// canvas-size picture.
std::vector<int> CanvasCells(int count, float origin, float scale, int canvasLength) {
    std::vector<int> cells(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double cell = std::floor((double(i) + 0.5 - double(origin)) / double(scale));
        cells[size_t(i)] = int(std::clamp(cell, 0.0, double(canvasLength - 1)));
    }
    return cells;
}

// True when the image is rasterised at another size than the canvas-size
// picture the layout places over it.
bool LaysOutOnCanvasPicture(const CTextureLayout& layout) {
    return layout.scale != 1.0f && layout.scale > 0.0f && std::isfinite(layout.scale) &&
           std::isfinite(layout.originX) && std::isfinite(layout.originY) && layout.width > 0 &&
           layout.height > 0;
}

// The most canvas-size picture pixels a smaller image is averaged from. A
// thumbnail of a figure as large as the largest canvas would otherwise
// build and average a picture of a gigabyte or more.
constexpr int64_t kMaxAveragedPixels = int64_t(1) << 24;

// True when the image is rasterised smaller than the canvas-size picture
// and that picture is small enough to be built and averaged.
bool AveragesCanvasPicture(const CTextureLayout& layout) {
    return LaysOutOnCanvasPicture(layout) && layout.scale < 1.0f &&
           int64_t(layout.width) * layout.height <= kMaxAveragedPixels;
}

// The canvas-size picture the layout places over an image rasterised at
// another size, at the image's scale and in the image's coordinates; false
// without such a picture.
bool CanvasPictureOn(const CArgbImage& image, const CTextureLayout& layout, RECT& out) {
    if (!LaysOutOnCanvasPicture(layout))
        return false;
    const double width = std::round(double(layout.width) * double(layout.scale));
    const double height = std::round(double(layout.height) * double(layout.scale));
    const double left = double(image.rect.left) + std::round(double(layout.originX));
    const double top = double(image.rect.top) + std::round(double(layout.originY));
    constexpr double kLimit = 1e9;
    if (!(width >= 1 && height >= 1 && width * height <= double(kMaxPicturePixels) &&
          std::fabs(left) + width < kLimit && std::fabs(top) + height < kLimit))
        return false;
    out = RECT{int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
    return true;
}

// For each image column (row): runs of {source index, weight}.
using CSpans = std::vector<std::vector<std::pair<int, double>>>;

// The share of each canvas column (or row) under each of count image
// columns (rows): runs of {canvas index, weight} per image pixel.
CSpans CanvasSpans(int count, float origin, float scale, int canvasLength) {
    CSpans spans(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double low = std::max((double(i) - double(origin)) / double(scale), 0.0);
        const double high =
            std::min((double(i) + 1.0 - double(origin)) / double(scale), double(canvasLength));
        for (double c = std::floor(low); c < high; c += 1.0) {
            const double weight = std::min(high, c + 1.0) - std::max(low, c);
            if (weight > 0)
                spans[size_t(i)].push_back({int(c), weight});
        }
    }
    return spans;
}

// Each image pixel as the mean of the premultiplied source pixels its
// column and row runs cover, weighted by the runs' shares, then taken back
// to straight colour. Pixels no run covers become clear.
void AverageSpans(const uint32_t* weighted, size_t stride, const CSpans& columns,
                  const CSpans& rows, CArgbImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        uint32_t* out = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            double sum[4] = {0, 0, 0, 0}, total = 0;
            for (const auto& [sy, wy] : rows[size_t(y)]) {
                const uint32_t* row = weighted + size_t(sy) * stride;
                for (const auto& [sx, wx] : columns[size_t(x)]) {
                    const uint32_t p = row[sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += wy * wx * double((p >> (8 * c)) & 0xFFu);
                    total += wy * wx;
                }
            }
            uint32_t pixel = 0;
            if (total > 0)
                for (int c = 0; c < 4; ++c)
                    pixel |= uint32_t(std::clamp(std::lround(sum[c] / total), 0L, 255L)) << (8 * c);
            out[x] = pixel;
        }
        UnpremultiplyPixels(out, out, size_t(image.Width()));
    }
}

// The image's pixels as the averages of the canvas-size picture over the
// canvas area under each of them (colours weighted by their alpha); image
// pixels beyond the canvas-size picture become clear. The canvas picture
// may be given at fewer pixels than the layout's width and height.
void ReduceCanvasPicture(const CArgbImage& canvas, const CTextureLayout& layout,
                         CArgbImage& image) {
    std::vector<uint32_t> weighted(canvas.PixelCount());
    PremultiplyPixels(canvas.Pixels(), weighted.data(), weighted.size());
    const float scaleX = float(double(layout.scale) * layout.width / canvas.Width());
    const float scaleY = float(double(layout.scale) * layout.height / canvas.Height());
    const auto columns = CanvasSpans(image.Width(), layout.originX, scaleX, canvas.Width());
    const auto rows = CanvasSpans(image.Height(), layout.originY, scaleY, canvas.Height());
    AverageSpans(weighted.data(), size_t(canvas.Width()), columns, rows, image);
}

// The picture stretched over the canvas-size picture the layout places on
// the image (canvasTarget, from CanvasPictureOn). A smaller image averages
// the canvas-size picture, so that the picture keeps its place to the
// canvas pixel, also in the image's pixels the canvas picture only partly
// covers; a very large one is averaged from fewer pixels over the same
// rectangle.
void StretchOverCanvasPicture(const uint32_t* pixels, int width, int height,
                              const CTextureLayout& layout, const RECT& canvasTarget,
                              CArgbImage& image, int spline) {
    if (LaysOutOnCanvasPicture(layout) && layout.scale < 1.0f) {
        int canvasWidth = layout.width, canvasHeight = layout.height;
        const double count = double(canvasWidth) * double(canvasHeight);
        if (count > double(kMaxAveragedPixels)) {
            const double share = std::sqrt(double(kMaxAveragedPixels) / count);
            canvasWidth = std::max(1, int(double(canvasWidth) * share));
            canvasHeight = std::max(1, int(double(canvasHeight) * share));
        }
        CArgbImage canvas(RECT{0, 0, canvasWidth, canvasHeight});
        if (canvas.HasPixels()) {
            ScalePicture(pixels, width, height, canvas, spline);
            ReduceCanvasPicture(canvas, layout, image);
            return;
        }
    }
    ScalePictureInto(pixels, width, height, canvasTarget, image, spline);
}

// The tiles' canvas-size picture (mode 1 to 6) averaged into the image as
// ReduceCanvasPicture averages it, without building that picture: the
// canvas columns under an image column that show the same tile column are
// taken together, so each image pixel reads at most a tile's pixels
// however many canvas pixels lie under it. False for another mode.
bool ReduceTiles(int mode, const uint32_t* pixels, int width, int height,
                 const CTextureLayout& layout, CArgbImage& image) {
    const std::vector<int> tileColumns = TileColumnMap(mode, layout.width, width);
    const std::vector<int> tileRows = TileRowMap(mode, layout.height, height);
    if (tileColumns.empty() || tileRows.empty())
        return false;
    // Runs of {tile index, weight} under each image column (row), one per
    // tile index.
    const auto toTiles = [](const CSpans& spans, const std::vector<int>& map) {
        CSpans tiles(spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            auto& run = tiles[i];
            for (const auto& [cell, weight] : spans[i])
                run.push_back({map[size_t(cell)], weight});
            std::sort(run.begin(), run.end());
            size_t kept = 0;
            for (size_t k = 0; k < run.size(); ++k) {
                if (kept > 0 && run[kept - 1].first == run[k].first)
                    run[kept - 1].second += run[k].second;
                else
                    run[kept++] = run[k];
            }
            run.resize(kept);
        }
        return tiles;
    };
    const auto columns = toTiles(
        CanvasSpans(image.Width(), layout.originX, layout.scale, layout.width), tileColumns);
    const auto rows =
        toTiles(CanvasSpans(image.Height(), layout.originY, layout.scale, layout.height), tileRows);
    std::vector<uint32_t> weighted(size_t(width) * size_t(height));
    PremultiplyPixels(pixels, weighted.data(), weighted.size());
    AverageSpans(weighted.data(), size_t(width), columns, rows, image);
    return true;
}

// Kind 2. False when the picture could not be read (the image is left as
// it was and no texture is laid over it). A tiled picture on an image
// rasterised at another size shows the tiles of the canvas-size picture.
bool RenderImageFill(const CImageFill& part, CArgbImage& image, int spline,
                     const CTextureLayout& layout) {
    const std::string path = ResolveImagePath(part.path);
    std::error_code error;
    const bool exists = !path.empty() && std::filesystem::is_regular_file(path, error);
    // Type 0 is a movie file, not a picture.
    if (!exists || ImageTypeFromExtension(path) <= 0) {
        if (path.empty())
            NoteMissingPicture(part.path);
        image.Fill(0);
        return true;
    }
    // Held once: every step below works on this picture in place.
    CArgbImage picture;
    if (!ReadPictureFile(path, picture, true))
        return false;
    if (!image.HasPixels() || image.Width() == 0 || image.Height() == 0)
        return true;
    const int width = picture.Width(), height = picture.Height();
    uint32_t* pixels = picture.Pixels();

    const CTexturePlacement& placement = part.placement;
    // A picture stretched over the whole fill on an image rasterised at
    // another size is stretched over the canvas-size picture on it.
    RECT canvasTarget{0, 0, 0, 0};
    const bool onCanvasPicture = (RectWidth(part.target) <= 0 || RectHeight(part.target) <= 0) &&
                                 CanvasPictureOn(image, layout, canvasTarget);
    const RECT& crop = part.crop;
    if (RectWidth(crop) >= 1 && RectHeight(crop) >= 1) {
        CArgbImage cut;
        cut.CropFrom(picture, crop);
        if (!cut.HasPixels()) {
            // A crop outside the picture leaves nothing to show.
            image.Fill(0);
            return true;
        }
        if (onCanvasPicture)
            StretchOverCanvasPicture(cut.Pixels(), cut.Width(), cut.Height(), layout, canvasTarget,
                                     image, spline);
        else
            ScalePictureInto(cut.Pixels(), cut.Width(), cut.Height(), part.target, image, spline);
        return true;
    }
    if (placement.fillStyle != 0) {
        if (placement.flip)
            FlipRows(pixels, width, height);
        if (placement.mirror)
            MirrorColumns(pixels, width, height);
        AdjustColours(pixels, width, height, placement);
        if (LaysOutOnCanvasPicture(layout) && layout.scale < 1.0f &&
            ReduceTiles(placement.fillStyle, pixels, width, height, layout, image))
            return true;
        if (AveragesCanvasPicture(layout)) {
            // A smaller image averages the canvas-size tiles.
            CArgbImage canvas(RECT{0, 0, layout.width, layout.height});
            if (canvas.HasPixels()) {
                TileImage(placement.fillStyle, pixels, width, height, canvas);
                ReduceCanvasPicture(canvas, layout, image);
                return true;
            }
        }
        if (LaysOutOnCanvasPicture(layout)) {
            TileImageSampled(
                placement.fillStyle, pixels, width, height, layout.width, layout.height,
                CanvasCells(image.Width(), layout.originX, layout.scale, layout.width),
                CanvasCells(image.Height(), layout.originY, layout.scale, layout.height), image);
            return true;
        }
        TileImage(placement.fillStyle, pixels, width, height, image);
        return true;
    }
    if (onCanvasPicture) {
        // Reversed and adjusted first, so that the canvas-size picture's
        // part of the image, which need not be its middle, is the canvas's.
        if (placement.flip)
            FlipRows(pixels, width, height);
        if (placement.mirror)
            MirrorColumns(pixels, width, height);
        AdjustColours(pixels, width, height, placement);
        StretchOverCanvasPicture(pixels, width, height, layout, canvasTarget, image, spline);
        return true;
    }
    ScalePictureInto(pixels, width, height, part.target, image, spline);
    if (placement.flip)
        FlipRows(image.Pixels(), image.Width(), image.Height());
    if (placement.mirror)
        MirrorColumns(image.Pixels(), image.Width(), image.Height());
    AdjustColours(image.Pixels(), image.Width(), image.Height(), placement);
    return true;
}

// Where a gradient is built and read: a width x height rectangle, and for
// each column and row of the image the rectangle's column and row it shows.
// Without a layout that is the image itself; on an image rasterised at
// another size it is the canvas-size picture the layout places, enlarged
// to the image's scale on a larger image (so that the colours stay smooth),
// and read at the canvas pixels under the image's pixels on a smaller one.
struct CGradientGrid {
    int width = 0;
    int height = 0;
    std::vector<int> columns;
    std::vector<int> rows;
    // For a figure's picture: where the rectangle's centre lies in the
    // grid's pixel coordinates (see GradientGrid).
    bool centred = false;
    float centreX = 0.0f;
    float centreY = 0.0f;
};

//
// A figure's picture (pictureCentre) is rasterised with its pixel x
// sampled at the outline's coordinate x (the half-pixel placement,
// CPictureRaster::AtScale): its bounds rectangle of w pixels spans
// coordinates 0 to w, so its centre is w / 2, which need not be a whole
// pixel. On a picture rasterised at scale s the canvas-size picture's
// centre c (in its own coordinates) lies at (c + 0.5) s - 0.5 in the
// picture's, moved by the layout's origin.
CGradientGrid GradientGrid(int width, int height, const CTextureLayout& layout,
                           bool pictureCentre) {
    CGradientGrid grid{width, height, {}, {}};
    grid.centred = pictureCentre;
    grid.centreX = float(width) * 0.5f;
    grid.centreY = float(height) * 0.5f;
    if (LaysOutOnCanvasPicture(layout) && layout.scale < 1.0f) {
        grid.width = layout.width;
        grid.height = layout.height;
        grid.centreX = float(layout.width) * 0.5f;
        grid.centreY = float(layout.height) * 0.5f;
        grid.columns = CanvasCells(width, layout.originX, layout.scale, layout.width);
        grid.rows = CanvasCells(height, layout.originY, layout.scale, layout.height);
        return grid;
    }
    const double scaledWidth = std::round(double(layout.width) * double(layout.scale));
    const double scaledHeight = std::round(double(layout.height) * double(layout.scale));
    const bool enlarged = LaysOutOnCanvasPicture(layout) && scaledWidth >= 1 && scaledHeight >= 1 &&
                          scaledWidth * scaledHeight <= double(kMaxPicturePixels);
    const int left = enlarged ? int(std::lround(layout.originX)) : 0;
    const int top = enlarged ? int(std::lround(layout.originY)) : 0;
    if (enlarged) {
        grid.width = int(scaledWidth);
        grid.height = int(scaledHeight);
    }
    if (LaysOutOnCanvasPicture(layout)) {
        const float s = layout.scale;
        grid.centreX =
            (float(layout.width) * 0.5f + 0.5f) * s - 0.5f + layout.originX - float(left);
        grid.centreY =
            (float(layout.height) * 0.5f + 0.5f) * s - 0.5f + layout.originY - float(top);
    }
    grid.columns.resize(size_t(width));
    grid.rows.resize(size_t(height));
    for (int x = 0; x < width; ++x)
        grid.columns[size_t(x)] = std::clamp(x - left, 0, grid.width - 1);
    for (int y = 0; y < height; ++y)
        grid.rows[size_t(y)] = std::clamp(y - top, 0, grid.height - 1);
    return grid;
}

// Every pixel of the renderer's kind, row by row, read from the grid. The
// final classes let the per-pixel sample be inlined.
template <class Renderer>
void SampleWith(const CGradientFill& gradient, const CGradientGrid& grid, uint32_t* out) {
    Renderer renderer;
    if (grid.centred)
        renderer.SetCentre(grid.centreX, grid.centreY);
    if (!renderer.Build(gradient, grid.width, grid.height)) {
        std::fill_n(out, grid.columns.size() * grid.rows.size(), 0u);
        return;
    }
    for (const int y : grid.rows)
        for (const int x : grid.columns)
            *out++ = renderer.Sample(x, y);
}

// The linear, radial or angular gradient into the grid's pixels.
void SampleGradient(const CGradientFill& gradient, const CGradientGrid& grid, uint32_t* out) {
    switch (gradient.shapeKind) {
    case 1:
        SampleWith<CRadialGradientRenderer>(gradient, grid, out);
        return;
    case 2:
        SampleWith<CAngularGradientRenderer>(gradient, grid, out);
        return;
    default:
        // Kinds outside 0 to 6 come only from damaged data: drawn linear.
        SampleWith<CLinearGradientRenderer>(gradient, grid, out);
        return;
    }
}

void RenderGradientKind(const CFillStyle& fill, CArgbImage& image, const CByteMask* mask,
                        const CByteMask* light, const CTextureLayout& layout, bool pictureCentre) {
    CGradientFill gradient;
    fill.GetGradient(gradient);
    const int width = image.Width(), height = image.Height();
    if (!IsContourKind(gradient.shapeKind)) {
        SampleGradient(gradient, GradientGrid(width, height, layout, pictureCentre),
                       image.Pixels());
        return;
    }
    CByteMask full;
    if (!mask || mask->width != width || mask->height != height || !mask->HasData()) {
        full.Allocate(width, height, 255);
        mask = &full;
    }
    const CGradientPart part = ContourPart(gradient);
    image.Fill(kContourGradientBase);
    if (light && light->width == width && light->height == height && light->HasData())
        RenderHeightGradient(part, image, *mask, *light);
    else
        RenderContourGradient(part, image, *mask);
}

} // namespace

bool ReadPictureFile(const std::string& path, CArgbImage& picture, bool report) {
    constexpr int64_t kMaxCachedPicturePixels = int64_t(1) << 22;
    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, width, height) || width <= 0 || height <= 0 ||
        int64_t(width) * height > kMaxPicturePixels) {
        if (report)
            ReportMessage(path + " could not read!", ReportKind::Warning, reader.GetError());
        return false;
    }
    picture.Allocate(RECT{0, 0, width, height});
    // Pixels a decoder leaves alone (a run-length bitmap's skipped ones)
    // stay transparent black.
    picture.Fill(0);
    if (!reader.ReadPixels(picture.Pixels(), width, height)) {
        if (report)
            ReportMessage(path + " could not load!", ReportKind::Warning, reader.GetError());
        return false;
    }
    reader.Close();
    CImageCache& cache = GetImageCache();
    if (cache.Find(path) < 0 && int64_t(width) * height <= kMaxCachedPicturePixels)
        cache.Store(path, picture.Pixels(), width, height);
    return true;
}

namespace {

void RenderFillOf(const CFillStyle& fill, CArgbImage& image, bool spline, const CByteMask* mask,
                  const CByteMask* light, const CTextureLayout& layout, bool pictureCentre) {
    if (!image.HasPixels())
        return;
    switch (fill.kind) {
    case 0:
        image.Fill(fill.colour);
        break;
    case 1:
        RenderGradientKind(fill, image, mask, light, layout, pictureCentre);
        break;
    case 2:
        if (const CImageFill* part = fill.ImagePart(); part && part->partKind == 1) {
            if (!RenderImageFill(*part, image, spline, layout))
                return;
        }
        break;
    default:
        break;
    }
    if (fill.texture.texture)
        fill.texture.texture->Apply(image, layout);
}

} // namespace

void RenderFill(const CFillStyle& fill, CArgbImage& image, bool spline, const CByteMask* mask,
                const CByteMask* light, const CTextureLayout& layout) {
    RenderFillOf(fill, image, spline, mask, light, layout, false);
}

void RenderPictureFill(const CFillStyle& fill, CArgbImage& image, const CByteMask* mask,
                       const CByteMask* light, const CTextureLayout& layout) {
    RenderFillOf(fill, image, false, mask, light, layout, true);
}

bool RenderFillToImage(const CFillStyle& fill, CArgbImage& image) {
    RenderFill(fill, image, false, nullptr, nullptr);
    return true;
}

std::unique_ptr<uint32_t[]> RenderGradientFill(int width, int height,
                                               const CGradientFill& gradient) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPicturePixels)
        return nullptr;
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[count]);
    if (!block)
        return nullptr;
    if (IsContourKind(gradient.shapeKind)) {
        CArgbImage image(RECT{0, 0, width, height});
        image.Fill(kContourGradientBase);
        CByteMask full;
        full.Allocate(width, height, 255);
        RenderContourGradient(ContourPart(gradient), image, full);
        std::copy_n(image.Pixels(), count, block.get());
        return block;
    }
    SampleGradient(gradient, GradientGrid(width, height, CTextureLayout{}, false), block.get());
    return block;
}
