// Frames reduced to a palette: the current-frame export's BMP and GIF
// pictures and every frame of the animated GIF.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/colour_reduction.h"
#include "foundation/raster/palette_image.h"
#include "scene/frame_renderer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSceneManager;

struct CPaletteFrame {
    std::unique_ptr<CPaletteImage> image;
    // Where the picture stands in the frame: the crop's top left corner.
    POINT offset{0, 0};
    // The params' frame delay.
    int delay = 0;
};

// The params' crop area of the width x height frame (the whole frame when
// the crop is empty or lies outside it), reduced by median cut to
// colourCount colours and mapped with full Floyd-Steinberg dithering: 8 bits
// per pixel above 16 colours, 1 bit below 3, else 4 bits. image is null for
// an empty frame.
CPaletteFrame CreatePaletteFrameImage(const CFrameImageParams& params, const uint32_t* pixels,
                                      int width, int height, int colourCount);

// CreatePaletteFrameImage for frame after frame: the copy of the crop area,
// the quantizer's lists, the mapper's rows and the palette picture with its
// nearest-colour cache are kept from one frame to the next, so frames of
// one size allocate nothing after the first. The frame returned is valid
// until the next call; each call gives the bytes CreatePaletteFrameImage
// gives.
class CPaletteFrameReducer {
public:
    const CPaletteFrame& Reduce(const CFrameImageParams& params, const uint32_t* pixels, int width,
                                int height, int colourCount);
    CPaletteFrame TakeFrame() { return std::move(m_frame); }
    // The whole frame (no crop) of width x height, too large to hold twice,
    // reduced band by band from rows asked of rows as they are needed: the
    // palette and indices Reduce gives for it whole. emit takes each band's
    // palette picture, the top band first, and the rows of it the band
    // fills. False when the rows could not be had or emit failed.
    bool ReduceInBands(CPictureRows& rows, int width, int height, int colourCount,
                       const std::function<bool(const CPaletteImage& band, int count)>& emit);

private:
    CPaletteFrame m_frame;
    std::vector<uint32_t> m_copy;
    // One quantizer per colour count (the count is fixed when it is made).
    std::map<int, CMedianCutQuantizer> m_quantizers;
    std::vector<CPaletteEntry> m_palette;
    CPaletteMapper m_mapper;
};

// A Windows bitmap of the palette picture: 1, 4 or 8 bits per pixel as the
// picture's depth, its palette, rows bottom up padded to 4 bytes.
void EncodePaletteBmp(const CPaletteImage& image, std::vector<uint8_t>& out);

// The current-frame export: the frame rendered at size (pixels) and
// written by the path's extension: ".bmp" as a palette bitmap of the
// system's colour count unless trueColour (then 24 bits), ".gif" as a
// one-frame palette GIF, any other image type (".jpg" with the quality,
// ".tga", ".png") in 32 bits. False with the reason in error.
bool ExportFrameImage(CSceneManager& scene, int frame, POINT size, const std::string& path,
                      bool trueColour, int quality, std::string& error);
