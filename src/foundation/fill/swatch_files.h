// The files of the colour-and-texture panel: the swatch lists of its three
// pages ("Color.dat", "VaryColor.dat", "ImageTexture.dat") and the panel's
// own record ("Material.dat"). All are archive streams with no header,
// written under the program's document version:
//
//   swatch list   int32 count, then count fill records (CFillStyle::Serialize)
//   material      the fill, the panel's gradient (CGradientFill::Serialize),
//                 the fill's colour again (int32), the image path (string)
//
// Both live in the user's data folder, so they are read as outside input:
// every count is checked against the bytes present before anything is
// allocated, and a file that does not end where its records do is refused.
#pragma once

#include "foundation/fill/fill_style.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern const char* const kColourSwatchFile;
extern const char* const kGradientSwatchFile;
extern const char* const kImageSwatchFile;
extern const char* const kMaterialFile;

// The smallest fill record: kind, colour, three part flags (int32 each) and
// the one-byte length of an empty texture name.
constexpr size_t kMinFillRecordBytes = 5 * 4 + 1;

std::vector<uint8_t> StoreSwatchList(const std::vector<CFillStyle>& swatches);
// swatches becomes the list; on failure it is left as it was and error
// names the field and the value found.
bool ReadSwatchList(const uint8_t* data, size_t size, std::vector<CFillStyle>& swatches,
                    std::string& error);

struct CMaterialRecord {
    CFillStyle fill;
    CGradientFill gradient;
    std::string imagePath;
};
std::vector<uint8_t> StoreMaterialRecord(const CMaterialRecord& record);
bool ReadMaterialRecord(const uint8_t* data, size_t size, CMaterialRecord& record,
                        std::string& error);

// Reads a whole file of the data folder; false with an empty error when it
// does not exist, with the reason when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Writes through a temporary file renamed into place, so that a failed
// write leaves the previous file whole.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The colour page's palette on a first start: 16 greys from white to black,
// then rows of the hues 0, 60, ..., 360 degrees at falling value and
// saturation (142 opaque colours, white first).
std::vector<CFillStyle> DefaultColourSwatches();

// The thumbnail cell of a swatch list of that client size with n columns:
// the 15 pixels of the scroll bar do not hold swatches.
struct CSwatchCell {
    int width;
    int height;
};
CSwatchCell SwatchCellSize(int clientWidth, int clientHeight, int columns);

// The fuzz entry of the two readers: what was read must store again.
void FuzzSwatchFiles(const uint8_t* data, size_t size);
