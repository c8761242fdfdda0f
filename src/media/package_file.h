// The self-running animation package's data: a copy of the player program
// quorvane-player with the animation, an optional background picture, an
// optional sound and the animation attributes appended as named entries,
// and a trailer at the very end through which the player finds them in its
// own file.
//
// Package layout (all numbers little-endian):
//   the player program's bytes, unchanged
//   entries, each: u16 type length, type, u16 name length, name,
//                  u32 data size, data
//   trailer, 32 bytes: "QVPACKAG", u64 offset of the first entry, u64 bytes
//                  of the entries, u32 entry count, u32 CRC-32 of the
//                  entries' bytes
//
// Entries (type / name):
//   "IMAGE_DATA" / "IDR_IMAGE_DATA1"  the animation block
//   "IMAGE_DATA" / "IDR_IMAGE_DATA2"  the background picture (optional)
//   "WAVE"       / "IDR_WAVE"         the sound file's bytes (optional)
//   "IMAGE_DATA" / "IDR_ANIM_ATTRIB"  the CExeAnimAttrib record
//
// A picture block: i32 width, i32 height, i32 1, then a palette image blob:
//   11-byte header: u32 raw size R, u32 packed size P, 3 zero bytes;
//   P bytes: the raw block compressed with zlib;
//   raw block: i32 colour count C (1 to 256), i32 frame delay, C palette
//   entries (blue, green, red, 255), then the rows of 8-bit palette indices,
//   bottom row first, each padded to a multiple of 4 bytes.
//
// The animation block: "QVAN", u32 version 1, i32 width, i32 height,
// i32 frame count N (1 or more), i32 frames per second (1 to 1000), then N
// picture blocks, one per frame, each width x height.
#pragma once

#include "foundation/raster/argb_image.h"
#include "foundation/raster/palette_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where the window starts and ends on the screen.
inline constexpr const char* kPackagePositionNames[] = {
    "Random",    "Left",         "Right",      "Top",           "Bottom",
    "Left top ", "Left bottom ", "Right top ", "Right bottom ", "Center"};
inline constexpr int kPackagePositionCount = 10;

// The animation attributes: L + 127 bytes for a message of L bytes.
struct CExeAnimAttrib {
    std::string fontFace = "Arial"; // up to 63 bytes
    int16_t halfFontHeight = 24;
    int16_t fontHeight = 48;
    int32_t italic = 0;
    int32_t bold = 1;
    int32_t hasBackground = 1;
    int32_t hasSound = 0;
    int32_t soundIsWave = 1;
    int32_t startPosition = 5;
    int32_t endPosition = 9;
    int32_t dimensionMode = 1; // 0 the animation's size, 1 width x height
    int32_t width = 256;       // 48 to 1000
    int32_t height = 256;
    int32_t loopMode = 1; // 0 for ever, 1 loopCount times
    int32_t loopCount = 1;
    uint32_t textColour = 255;      // COLORREF: red in the low byte
    uint32_t transparentColour = 0; // COLORREF with the top byte 255
    std::string message;            // up to 65535 bytes

    std::vector<uint8_t> Encode() const;
    // False with the reason in error when the bytes are not a record.
    bool Decode(const uint8_t* data, size_t size, std::string& error);
};

struct CPackagePicture {
    std::unique_ptr<CPaletteImage> image;
    int delay = 0;
};

// A picture block of the palette picture (see the layout above).
void WritePictureBlock(const CPaletteImage& image, int delay, std::vector<uint8_t>& out);
// Reads the picture block at data[offset]; offset moves past it. False with
// the reason in error when the block is damaged.
bool ReadPictureBlock(const uint8_t* data, size_t size, size_t& offset, CPackagePicture& picture,
                      std::string& error);

// The animation block of frames, each width x height; a rate beyond the
// block's 1 to 1000 is held to it.
std::vector<uint8_t> MakeAnimationBlock(const std::vector<const CPaletteImage*>& frames,
                                        int framesPerSecond);

struct CPackageEntry {
    std::string type;
    std::string name;
    std::vector<uint8_t> data;
};

// The entries appended to a file's bytes (the whole file in memory); false
// with the reason in error when there is no package or it is damaged.
bool ParsePackage(const uint8_t* file, size_t size, std::vector<CPackageEntry>& entries,
                  std::string& error);
// The same, reading only the trailer and the entries of the file at path.
bool ReadPackage(const std::string& path, std::vector<CPackageEntry>& entries, std::string& error);

// What the player shows.
struct CAnimationPackage {
    CExeAnimAttrib attrib;
    int width = 0;
    int height = 0;
    int framesPerSecond = 1;
    std::vector<CPackagePicture> frames;
    CPackagePicture background; // image null without one
    std::vector<uint8_t> sound;
};

// The package window's playback without the window: which frame shows,
// how many loops are done and when the timer wakes next. Frame 0 shows at
// the start; each wake shows the next frame. Frame k of the run (loops
// counted on) is due k x 1000 / fps ms after the start; a late wake shows
// the next frame and the ones due follow at once, so none is skipped.
class CPackagePlayback {
public:
    // loopMode 0 plays for ever, 1 loopCount times.
    CPackagePlayback(int frames, int framesPerSecond, int loopMode, int loopCount);

    // One wake of the timer: the next frame. False when the loops are done.
    bool Step();
    int Frame() const { return m_frame; }
    int LoopsDone() const { return m_loopsDone; }
    // Milliseconds from elapsedMs until the next wake.
    int64_t WaitMs(int64_t elapsedMs) const;

private:
    int m_frames;
    int m_framesPerSecond;
    int m_loopMode;
    int m_loopCount;
    int m_frame = 0;
    int m_loopsDone = 0;
    int64_t m_shown = 1; // frames of the run shown or ended, frame 0 at the start
};

// The entries checked and decoded; false with the reason in error.
bool LoadAnimationPackage(const std::vector<CPackageEntry>& entries, CAnimationPackage& package,
                          std::string& error);

// The window's size: the attributes' width and height in the custom
// dimension mode, else the background picture's (the animation's without
// one).
void PackageWindowSize(const CAnimationPackage& package, int& width, int& height);
// Frame number (0 to frames - 1) as the window shows it, before its
// message is written over it: the background picture with its transparent
// colour left out (transparent black), stretched to the window, and the
// animation over it, stretched to the window with linear filtering in the
// custom dimension mode, else centred at its own size. Transparent where
// neither covers.
CArgbImage ComposePackagePicture(const CAnimationPackage& package, int frame);

// The entries followed by the trailer, for a package whose player program
// is playerSize bytes long.
std::vector<uint8_t> EncodePackageData(const std::vector<CPackageEntry>& entries,
                                       uint64_t playerSize);

// The fuzz entry of the package reader: parses the bytes as a package file,
// decodes what it holds and composes the frames FuzzFramesToDraw names as
// the window shows them.
void FuzzPackage(const uint8_t* data, size_t size);
