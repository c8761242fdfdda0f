// Pictures, encoders of the formats we only read, and the outside judge
// (ImageMagick) for the image file tests.
#pragma once

#include "foundation/raster/argb_image.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture whose every pixel differs from its neighbours in every channel,
// alpha included when withAlpha (else 255), so stride, order and channel
// faults show.
CArgbImage MakePicture(int width, int height, bool withAlpha);
// The same layout drawn from a palette of at most 64 opaque colours.
CArgbImage MakePalettePicture(int width, int height);
// Smooth gradients, which lossy codecs keep close.
CArgbImage MakeSmoothPicture(int width, int height);
// Black and white only.
CArgbImage MakeTwoColourPicture(int width, int height);
// Every alpha set to 255.
CArgbImage Opaque(const CArgbImage& picture);
// Pixels as a vector, for comparisons that print well.
std::vector<uint32_t> PixelsOf(const CArgbImage& picture);
// Largest difference of any channel of any pixel.
int MaxChannelDifference(const uint32_t* a, const uint32_t* b, size_t count);
double MeanChannelDifference(const uint32_t* a, const uint32_t* b, size_t count);

// Encoders of the formats the program reads but does not write. palette
// formats take a picture of at most 256 colours.
// Where a GIF's picture sits: on a logical screen of width x height
// (negative: the picture's size) at left, top; the screen's background is
// palette index background.
struct GifPlacement {
    int width = -1;
    int height = -1;
    int left = 0;
    int top = 0;
    int background = 0;
};
std::vector<uint8_t> EncodeGifForTest(const CArgbImage& picture, int transparentIndex = -1,
                                      bool interlaced = false, const GifPlacement& placement = {});
std::vector<uint8_t> EncodeTiffForTest(const CArgbImage& picture);
// 8-bit palette, uncompressed, with its 16-bit colour map.
std::vector<uint8_t> EncodePaletteTiffForTest(const CArgbImage& picture);
// 24-bit (three planes), run-length coded.
std::vector<uint8_t> EncodePcx24ForTest(const CArgbImage& picture);
// 8-bit with the 256-colour palette at the end.
std::vector<uint8_t> EncodePcx8ForTest(const CArgbImage& picture);
// A one-entry icon of a 32-bit bitmap with its mask.
std::vector<uint8_t> EncodeIcoForTest(const CArgbImage& picture);
// A one-entry icon holding a PNG.
std::vector<uint8_t> EncodePngIcoForTest(const CArgbImage& picture);
std::vector<uint8_t> EncodeWbmpForTest(const CArgbImage& picture);
std::vector<uint8_t> EncodePngForTest(const CArgbImage& picture);
// A 16 x 16 JPEG whose frame header is made to say width x height (and,
// when progressive, to be a progressive frame): its scan codes no more than
// the 16 x 16 pixels.
std::vector<uint8_t> JpegDeclaringForTest(int width, int height, bool progressive = false);

// A fresh temporary folder, removed with its contents at the end.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Sets the file's modification time to seconds + nanoseconds since the epoch.
void SetModificationTime(const std::string& path, int64_t seconds, long nanoseconds = 0);

// ImageMagick. HaveImageMagick is false when identify, compare or convert
// cannot be run.
bool HaveImageMagick();
// Writes the picture as a PAM file (RGB_ALPHA), which ImageMagick reads.
void WritePam(const std::string& path, const CArgbImage& picture);
