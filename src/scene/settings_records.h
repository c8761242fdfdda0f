// The two settings blocks of the scene: the system settings "System_Set"
// (the installation's, 17 int32 words) and the project settings
// "Project_Set" (the project's, 13 int32 words). Both are kept raw in data
// files named after them; the project block also travels inside every
// project file in an archive form of its own. The old setup block is only
// read, from project files older than document version 39.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CArchive;

enum class SystemWord : uint8_t {
    PlayLoop = 0,
    // Frames the current frame advances after a change recorded as keys.
    KeyStep = 1,
    // Length of a new figure in frames; also the frame count of a new project.
    DefaultFrames = 2,
    PaletteColors = 3,
    // The effect In, Stay and Out times, frames.
    EffectIn = 4,
    EffectStay = 5,
    EffectOut = 6,
    GridSize = 7,
    FeatherWidth = 8,
    ShowGrid = 9,
    IndependentDevice = 10,
    CaptureMouse = 11,
    // Copies of the process-wide path colours (path_colours.h), 0xAARRGGBB.
    PathLineColor = 12,
    PathSelectedColor = 13,
    // Stored and kept; nothing reads it.
    Reserved14 = 14,
    // Check mark of "Toggle Frame Editor And Timeline".
    ShowTimeline = 15,
    // The undo manager keeps twice as many records.
    UndoLevels = 16,
};

enum class ProjectWord : uint8_t {
    CanvasWidth = 0,
    CanvasHeight = 1,
    // Size of exported frames.
    OutputWidth = 2,
    OutputHeight = 3,
    // 0xAARRGGBB: canvas background and fill of output frames.
    FillColor = 4,
    // 0 low, 1 middle, 2 high.
    Quality = 5,
    // Texture filtering: 1 linear, 0 nearest.
    AntiAlias = 6,
    FrameRate = 7,
    // Background movie mirrored horizontally, vertically, turned by 90 degrees.
    MovieMirrorX = 8,
    MovieMirrorY = 9,
    MovieRotate90 = 10,
    // While 0 and a movie with a sound track is open, the movie fixes the
    // frame count.
    MovieAudioRemoved = 11,
    FrameCount = 12,
};

template <class Word, size_t Count> struct CSettingsBlock {
    static constexpr size_t kWordCount = Count;
    static constexpr size_t kBytes = Count * sizeof(int32_t);

    std::array<int32_t, Count> words{};

    int32_t& operator[](Word w) { return words[size_t(w)]; }
    int32_t operator[](Word w) const { return words[size_t(w)]; }
    bool operator==(const CSettingsBlock&) const = default;
};

using CSystemSettings = CSettingsBlock<SystemWord, 17>;
using CProjectSettings = CSettingsBlock<ProjectWord, 13>;
static_assert(sizeof(CSystemSettings) == 68);
static_assert(sizeof(CProjectSettings) == 52);

// The setup block of project files before version 39: 20 words, of which
// the reader takes canvas width and height (0, 1), fill colour (2), quality
// (3) and anti-alias (4). Word 9 holds a 32-bit real.
struct COldSetup {
    static constexpr size_t kWordCount = 20;
    std::array<int32_t, kWordCount> words{};
};

// Data file names of the two blocks.
inline constexpr const char* kSystemSettingsName = "System_Set";
inline constexpr const char* kProjectSettingsName = "Project_Set";

// Project streams hold the settings block from document version 39 on (the
// old setup block before), and its output size from version 41 on.
constexpr uint16_t kProjectSettingsSince = 39;
constexpr uint16_t kOutputSizeSince = 41;

// Largest canvas or output side a project may ask for, in pixels: what
// OpenGL can draw into off screen.
constexpr int32_t kMaxFrameSide = 16384;
// Largest frame count a project may ask for: eleven hours at 25 frames per
// second, where titles run for seconds or minutes. Above it a render that
// was not given a range would in effect never end.
constexpr int32_t kMaxFrameCount = 1000000;
// Fastest frame rate a project may ask for, in frames per second: QuickTime
// movies count their frame durations in 1/600 s, so a faster frame would
// last no time at all there.
constexpr int32_t kMaxFrameRate = 600;
// Most undo levels a settings file may ask for: the undo manager keeps
// twice as many records, a count that must stay an int. (The setup dialog
// offers 1 to 32; more are only memory.)
constexpr int32_t kMaxUndoLevels = 65536;
// Longest path a project names (its sound file, its background movie):
// Linux's PATH_MAX.
constexpr size_t kMaxStoredPathBytes = 4096;

void SystemSettingsDefaults(CSystemSettings& settings);
void ProjectSettingsDefaults(CProjectSettings& settings);
void OldSetupDefaults(COldSetup& setup);

// Reads the "System_Set" data file over the block when it holds exactly 68
// bytes and sets the process-wide path colours from it; any other file
// leaves the block and the colours alone. True when the block was taken.
// A default figure length outside 1..kMaxFrameCount or undo levels outside
// 1..kMaxUndoLevels take their defaults.
bool LoadSystemSettings(CSystemSettings& settings);
// Copies the process-wide path colours into the block, then writes it.
bool SaveSystemSettings(CSystemSettings& settings);
// Reads the "Project_Set" data file over the block when it holds exactly 52
// bytes describing a usable project (CheckProjectSettings); else the block
// keeps its values.
bool LoadProjectSettings(CProjectSettings& settings);
bool SaveProjectSettings(const CProjectSettings& settings);

// False, with the field and its value in why, when the block describes a
// project that cannot be rendered: a canvas or output side outside
// 1..kMaxFrameSide, an output frame higher than kMaxFrameSide, a frame count
// outside 1..kMaxFrameCount, or a frame rate outside 1..kMaxFrameRate.
bool CheckProjectSettings(const CProjectSettings& settings, std::string& why);
// The height of the output frames: the canvas height at the output scale
// (output width / canvas width), whole pixels cut off; the canvas height
// when the canvas has no width.
int64_t ProjectOutputHeight(const CProjectSettings& settings);

// The archive form inside project streams: canvas width and height as 8 raw
// bytes, then words 4, 5, 6, 7, 2, 3, 11, 8, 9, 10, 12 as int32. Storing
// always writes all 52 bytes; loading documents older than version 41 reads
// 44 (no output size) and leaves words 2 and 3 as they were.
void SerializeProjectSettings(CArchive& ar, CProjectSettings& settings);

// Reads the old setup block of a document of version GetDocumentVersion()
// (below 39): 40 to 80 bytes, later words only from the versions that added
// them. Words not in the stream keep their values.
void ReadOldSetup(CArchive& ar, COldSetup& setup);
// Takes the five words the project settings keep from an old setup block.
void ApplyOldSetup(const COldSetup& setup, CProjectSettings& settings);
