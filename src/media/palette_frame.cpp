/*
 * Turns 32-bit frames into palette pictures of 1, 4 or 8 bits a pixel and saves single rendered
 * frames as image files. A reduction has two stages: a median cut quantizer derives the palette
 * from the pixels, then the mapper fills the picture with indices into it. The whole-frame and the
 * banded reduction share the reducer's quantizers, palette and mapper, so calls on one reducer
 * must not overlap. The export renders a frame, then either passes its pixels to the general image
 * writer or reduces them for a GIF or palette BMP.
 */
#include "media/palette_frame.h"

#include "foundation/gl/premultiplied.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_formats.h"
#include "foundation/io/ascii_case.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour_reduction.h"
#include "media/byte_order_p.h"
#include "media/frame_driver_p.h"
#include "media/frame_export.h"
#include "media/gif_animation.h"
#include "media/temp_output.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The returned reference is to the reducer's own frame, which the next call overwrites. Its image
// is null when the input is empty or the mapping fails, so callers must test it.
const CPaletteFrame& CPaletteFrameReducer::Reduce(const CFrameImageParams& params,
                                                  const uint32_t* pixels, int width, int height,
                                                  int colourCount) {
    m_frame.delay = params.defaultFrames;
    m_frame.offset = POINT{0, 0};
    if (!pixels || width < 1 || height < 1) {
        m_frame.image.reset();
        return m_frame;
    }
    RECT area{0, 0, width, height};
    const RECT& crop = params.crop;
    // The crop is cut to the frame: left -10, top 5, right 50, bottom 200 in a 100 x 80 frame
    // becomes 0, 5, 50, 80, a 50 x 75 area. An empty crop, or one wholly outside the frame, leaves
    // the whole frame selected.
    const RECT clipped{std::max(crop.left, 0), std::max(crop.top, 0), std::min(crop.right, width),
                       std::min(crop.bottom, height)};
    const bool cropEmpty = crop.right <= crop.left || crop.bottom <= crop.top;
    if (!cropEmpty && clipped.right > clipped.left && clipped.bottom > clipped.top)
        area = clipped;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // The whole frame is read where it is; a crop is copied out of it.
    const uint32_t* source = pixels;
    // Comparing sizes is enough: an area inside the frame with the frame's size must start at 0,
    // 0.
    if (areaWidth != width || areaHeight != height) {
        m_copy.resize(size_t(areaWidth) * size_t(areaHeight));
        for (int y = 0; y < areaHeight; ++y)
            std::copy_n(pixels + size_t(area.top + y) * size_t(width) + size_t(area.left),
                        areaWidth, m_copy.begin() + ptrdiff_t(size_t(y) * size_t(areaWidth)));
        source = m_copy.data();
    }

    // One quantizer is kept for each colour count and built only on the first request for it.
    CMedianCutQuantizer& quantizer =
        m_quantizers.try_emplace(colourCount, colourCount).first->second;
    quantizer.Build(source, areaWidth, areaHeight);
    const int entries = quantizer.GetPalette(m_palette);
    // The depth follows the requested count, not the entries found: 2 gives 1 bit, 3 to 16 give 4,
    // 17 and up give 8. Frames reduced with the same count thus keep one depth, and the picture
    // can be reused.
    const int bits = colourCount > 16 ? 8 : colourCount < 3 ? 1 : 4;
    // A frame of a single colour may yield fewer than two entries; zero entries fill the palette
    // up to two, the count given to the mapper.
    m_palette.resize(size_t(std::max(entries, 2)), CPaletteEntry{0, 0, 0, 0});
    // The picture of the frame before is used again when it fits.
    CPaletteImage* image = m_frame.image.get();
    if (!image || image->Width() != areaWidth || image->Height() != areaHeight ||
        image->Bits() != bits) {
        m_frame.image = std::make_unique<CPaletteImage>(areaWidth, areaHeight, bits);
        image = m_frame.image.get();
    }
    if (!m_mapper.MapPaletteImage(*image, source, std::max(entries, 2), m_palette.data(), 1.0f))
        m_frame.image.reset();
    // Tells where the reduced area sits in the full frame, since the picture itself starts at its
    // own 0, 0.
    m_frame.offset = POINT{area.left, area.top};
    return m_frame;
}

// Reduces a picture without holding it whole: one pass over the rows gathers the colours, then the
// mapper gets the same rows again, so the source must be able to deliver them twice. False can
// come after some bands were already emitted; the receiver must then discard them.
bool CPaletteFrameReducer::ReduceInBands(
    CPictureRows& rows, int width, int height, int colourCount,
    const std::function<bool(const CPaletteImage& band, int count)>& emit) {
    if (width < 1 || height < 1)
        return false;
    CMedianCutQuantizer& quantizer =
        m_quantizers.try_emplace(colourCount, colourCount).first->second;
    // Widened before multiplying, as the pixel count of a tall picture can exceed an int.
    quantizer.Begin(int64_t(width) * height);
    const int bandRows = std::max(1, std::min(rows.BandRows(), height));
    for (int top = 0; top < height; top += bandRows) {
        const int count = std::min(bandRows, height - top);
        const uint32_t* band = rows.Rows(top, count);
        if (!band)
            return false;
        quantizer.Add(band, size_t(width) * size_t(count));
    }
    quantizer.Finish();
    const int entries = quantizer.GetPalette(m_palette);
    const int bits = colourCount > 16 ? 8 : colourCount < 3 ? 1 : 4;
    m_palette.resize(size_t(std::max(entries, 2)), CPaletteEntry{0, 0, 0, 0});
    // One picture serves all bands, so emit must use or copy it before returning.
    CPaletteImage picture(width, bandRows, bits);
    if (!m_mapper.BeginBands(picture, std::max(entries, 2), m_palette.data(), rows, width, height,
                             1.0f))
        return false;
    // The last band may be short: 100 rows in bands of 32 give counts 32, 32, 32 and 4. The
    // picture stays 32 rows high, so only the first count rows belong to the band.
    for (int band = 0; band * bandRows < height; ++band)
        if (!m_mapper.MapBand(picture, rows, band) ||
            !emit(picture, std::min(bandRows, height - band * bandRows)))
            return false;
    return true;
}

CPaletteFrame CreatePaletteFrameImage(const CFrameImageParams& params, const uint32_t* pixels,
                                      int width, int height, int colourCount) {
    // The reducer lives only for this call, so the frame is taken out of it rather than returned
    // by reference.
    CPaletteFrameReducer reducer;
    reducer.Reduce(params, pixels, width, height, colourCount);
    return reducer.TakeFrame();
}

void EncodePaletteBmp(const CPaletteImage& image, std::vector<uint8_t>& out) {
    const int bits = image.Bits(), colours = image.ColourCount();
    // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2 words, 8
    // bytes.
    const size_t rowBytes = (size_t(image.Width()) * size_t(bits) + 31) / 32 * 4;
    const uint32_t paletteBytes = uint32_t(colours) * 4;
    // File header, info header, then palette: with 16 colours the pixels start at 14 + 40 + 64 =
    // 118.
    const uint32_t dataOffset = 14 + 40 + paletteBytes;
    const size_t dataBytes = rowBytes * size_t(image.Height());
    CByteWriter bmp;
    bmp.Bytes("BM", 2);
    bmp.U32(uint32_t(dataOffset + dataBytes));
    bmp.U32(0);
    bmp.U32(dataOffset);
    bmp.U32(40);
    bmp.U32(uint32_t(image.Width()));
    bmp.U32(uint32_t(image.Height())); // positive: rows bottom up
    bmp.U16(1);
    bmp.U16(uint16_t(bits));
    bmp.U32(0); // BI_RGB
    bmp.U32(uint32_t(dataBytes));
    bmp.U32(2835); // 72 dots per inch
    bmp.U32(2835);
    bmp.U32(uint32_t(colours));
    bmp.U32(0);
    std::vector<CPaletteEntry> palette = image.Palette();
    // The palette must have exactly the count the header and the data offset were computed from.
    palette.resize(size_t(colours), CPaletteEntry{0, 0, 0, 0});
    for (const CPaletteEntry& entry : palette) {
        bmp.U8(entry.blue);
        bmp.U8(entry.green);
        bmp.U8(entry.red);
        bmp.U8(0);
    }
    std::vector<uint8_t> row(rowBytes);
    const int perByte = 8 / bits;
    for (int y = image.Height() - 1; y >= 0; --y) {
        // Pixels are ORed in, so the last row's bits must be cleared first; this also zeroes the
        // padding.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < image.Width(); ++x) {
            // The leftmost pixel in the highest bits.
            const int shift = 8 - bits * (x % perByte + 1);
            row[size_t(x / perByte)] |= uint8_t(image.PixelIndex(x, y) << shift);
        }
        bmp.Bytes(row.data(), row.size());
    }
    out = std::move(bmp.data);
}

// The name and size are checked before the costly rendering, and no output is opened until the
// frame is rendered and the project input check passes. False always comes with a reason in error.
bool ExportFrameImage(CSceneManager& scene, int frame, POINT size, const std::string& path,
                      bool trueColour, int quality, std::string& error) {
    const size_t dot = path.rfind('.');
    const std::string extension = AsciiLower(dot == std::string::npos ? "" : path.substr(dot));
    if (path.empty() || ImageTypeFromExtension(path) < 0) {
        error = path + ": no image type of that name";
        return false;
    }
    if (size.x < 1 || size.y < 1) {
        error = "a frame of " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                " pixels: a frame needs at least one";
        return false;
    }
    CFrameRenderer* renderer = scene.GetFrameRenderer();
    CArgbImage image(RECT{0, 0, size.x, size.y});
    if (!renderer || !RenderExportFrame(*renderer, frame, image, size)) {
        error = "frame " + std::to_string(frame) + " could not be rendered";
        return false;
    }
    error = ProjectInputError(scene, path);
    if (!error.empty())
        return false;
    // A picture without alpha holds the frame as it shows over black.
    const CImageFormat* format = ImageFormatOfPath(path);
    if (!format || !format->writesAlpha)
        FlattenOverBlack(image.Pixels(), image.PixelCount());
    // GIF takes the palette route whatever trueColour says; BMP does so only without it. Quality
    // matters only on the other route.
    const bool palette = extension == ".gif" || (extension == ".bmp" && !trueColour);
    if (!palette) {
        CImageFileReader writer;
        writer.SetQuality(std::clamp(quality, 1, 100));
        if (writer.Save(path, 0, 0, size.x, size.y, image.Pixels(), 0))
            return true;
        error = writer.GetError();
        return false;
    }
    const int colours =
        std::clamp(int(scene.GetSystemSettings()[SystemWord::PaletteColors]), 2, 256);
    const CPaletteFrame reduced =
        CreatePaletteFrameImage(renderer->params, image.Pixels(), size.x, size.y, colours);
    if (!reduced.image) {
        error = path + ": the frame could not be reduced to a palette";
        return false;
    }
    if (extension == ".gif") {
        CGifAnimationWriter gif;
        // The size comes from the reduced picture, as the renderer's crop can make it smaller than
        // the requested one. The first failing step stops the chain.
        if (gif.Open(path, reduced.image->Width(), reduced.image->Height(), false) &&
            gif.AddFrame(*reduced.image, 0, 0, 0) && gif.Close())
            return true;
        error = gif.GetError();
        return false;
    }
    std::vector<uint8_t> bytes;
    EncodePaletteBmp(*reduced.image, bytes);
    CTemporaryOutput output;
    if (!output.Create(path, error))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.File()) != bytes.size()) {
        error = path + ": write failed";
        return false;
    }
    // Reached only once every byte was accepted; the earlier returns leave the output uncommitted.
    return output.Commit(error);
}
