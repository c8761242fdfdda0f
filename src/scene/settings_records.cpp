#include "scene/settings_records.h"

#include "foundation/geometry/path_colours.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"

#include <bit>

namespace {

constexpr int32_t Word(uint32_t bits) {
    return std::bit_cast<int32_t>(bits);
}

// Archive order of the project words after the canvas size.
constexpr ProjectWord kArchiveWords[] = {
    ProjectWord::FillColor,         ProjectWord::Quality,      ProjectWord::AntiAlias,
    ProjectWord::FrameRate,         ProjectWord::OutputWidth,  ProjectWord::OutputHeight,
    ProjectWord::MovieAudioRemoved, ProjectWord::MovieMirrorX, ProjectWord::MovieMirrorY,
    ProjectWord::MovieRotate90,     ProjectWord::FrameCount,
};

// The first document version whose old setup block holds each word (0:
// every version).
constexpr uint16_t kOldSetupSince[COldSetup::kWordCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 4, 4, 4, 11, 23, 34, 34, 37,
};

bool CheckSide(int32_t value, const char* field, std::string& why) {
    if (value >= 1 && value <= kMaxFrameSide)
        return true;
    why = std::string(field) + " " + std::to_string(value) + " is not in 1.." +
          std::to_string(kMaxFrameSide);
    return false;
}

} // namespace

void SystemSettingsDefaults(CSystemSettings& settings) {
    settings.words = {
        1,   // play in a loop
        1,   // key-frame recording step
        125, // default figure length, frames
        256, // palette colours
        20,  // effect In
        20,  // effect Stay
        20,  // effect Out
        10,  // grid size, pixels
        0,   // selection feather width
        // The two renderer switches have no stored default: a first start
        // shows the grid and draws off-screen output on the canvas context.
        1, 0,
        1, // mouse pointer in screen captures
        Word(kDefaultPathLineColor), Word(kDefaultPathSelectedColor),
        64, // unused, kept
        1,  // timeline shown
        5,  // undo levels
    };
}

void ProjectSettingsDefaults(CProjectSettings& settings) {
    settings.words = {
        256, 256,
        // The output size has no default of its own: a first start takes
        // the canvas size, as a new project does.
        256, 256,
        Word(0xff000000u), // fill colour
        1,                 // middle quality
        0,                 // nearest filtering
        25,                // frames per second
        0, 0, 0, 0,        // background movie flags
        1,                 // frames (a new project takes the default figure length)
    };
}

void OldSetupDefaults(COldSetup& setup) {
    // Word 9 is a real; words 17 and 18 get no value from the old program
    // either.
    const int32_t real100 = std::bit_cast<int32_t>(100.0f);
    const int32_t black = Word(0xff000000u);
    setup.words = {256, 256, black, 1,  0,  1,  5, 1, 256, real100,
                   256, 256, 20,    20, 20, 10, 0, 0, 0,   1};
}

bool LoadSystemSettings(CSystemSettings& settings) {
    if (!LoadDataRecord(kSystemSettingsName, settings.words.data(), CSystemSettings::kBytes))
        return false;
    // Words that size the project and the undo manager: a damaged value
    // would give every new project no frames (a file that no reader takes
    // back) or an undo manager whose record count overflows. They take their
    // defaults.
    CSystemSettings defaults;
    SystemSettingsDefaults(defaults);
    const auto keepWithin = [&](SystemWord word, int32_t lowest, int32_t highest) {
        if (settings[word] < lowest || settings[word] > highest)
            settings[word] = defaults[word];
    };
    keepWithin(SystemWord::DefaultFrames, 1, kMaxFrameCount);
    keepWithin(SystemWord::UndoLevels, 1, kMaxUndoLevels);
    SetPathLineColor(uint32_t(settings[SystemWord::PathLineColor]));
    SetPathSelectedColor(uint32_t(settings[SystemWord::PathSelectedColor]));
    return true;
}

bool SaveSystemSettings(CSystemSettings& settings) {
    settings[SystemWord::PathLineColor] = Word(GetPathLineColor());
    settings[SystemWord::PathSelectedColor] = Word(GetPathSelectedColor());
    return SaveDataFile(kSystemSettingsName, settings.words.data(), CSystemSettings::kBytes);
}

bool LoadProjectSettings(CProjectSettings& settings) {
    CProjectSettings loaded = settings;
    if (!LoadDataRecord(kProjectSettingsName, loaded.words.data(), CProjectSettings::kBytes))
        return false;
    std::string why;
    if (!CheckProjectSettings(loaded, why))
        return false;
    settings = loaded;
    return true;
}

bool SaveProjectSettings(const CProjectSettings& settings) {
    return SaveDataFile(kProjectSettingsName, settings.words.data(), CProjectSettings::kBytes);
}

bool CheckProjectSettings(const CProjectSettings& settings, std::string& why) {
    if (!CheckSide(settings[ProjectWord::CanvasWidth], "canvas width", why) ||
        !CheckSide(settings[ProjectWord::CanvasHeight], "canvas height", why) ||
        !CheckSide(settings[ProjectWord::OutputWidth], "output width", why) ||
        !CheckSide(settings[ProjectWord::OutputHeight], "output height", why))
        return false;
    // The frames are as high as the canvas at the output width's scale: a
    // narrow canvas shown wide would make frames no memory holds.
    if (const int64_t height = ProjectOutputHeight(settings); height > kMaxFrameSide) {
        why = "output frames " + std::to_string(settings[ProjectWord::OutputWidth]) + "x" +
              std::to_string(height) + " (the canvas at the output scale) are higher than " +
              std::to_string(kMaxFrameSide);
        return false;
    }
    const int32_t frames = settings[ProjectWord::FrameCount];
    if (frames < 1 || frames > kMaxFrameCount) {
        why = "frame count " + std::to_string(frames) + " is not in 1.." +
              std::to_string(kMaxFrameCount);
        return false;
    }
    const int32_t rate = settings[ProjectWord::FrameRate];
    if (rate < 1 || rate > kMaxFrameRate) {
        why =
            "frame rate " + std::to_string(rate) + " is not in 1.." + std::to_string(kMaxFrameRate);
        return false;
    }
    return true;
}

int64_t ProjectOutputHeight(const CProjectSettings& settings) {
    const int64_t canvasWidth = settings[ProjectWord::CanvasWidth];
    const int64_t canvasHeight = settings[ProjectWord::CanvasHeight];
    if (canvasWidth <= 0)
        return canvasHeight;
    // In whole numbers: the canvas times the scale in floats falls short
    // for many sizes (800 at 106 / 800 gives 105.99...).
    return canvasHeight * settings[ProjectWord::OutputWidth] / canvasWidth;
}

void SerializeProjectSettings(CArchive& ar, CProjectSettings& settings) {
    if (ar.IsStoring()) {
        ar << settings[ProjectWord::CanvasWidth] << settings[ProjectWord::CanvasHeight];
        for (ProjectWord w : kArchiveWords)
            ar << settings[w];
        return;
    }
    const bool hasOutputSize = GetDocumentVersion() >= kOutputSizeSince;
    ar >> settings[ProjectWord::CanvasWidth] >> settings[ProjectWord::CanvasHeight];
    for (ProjectWord w : kArchiveWords) {
        const bool isOutputSize = w == ProjectWord::OutputWidth || w == ProjectWord::OutputHeight;
        if (isOutputSize && !hasOutputSize)
            continue;
        ar >> settings[w];
    }
}

void ReadOldSetup(CArchive& ar, COldSetup& setup) {
    const uint16_t version = GetDocumentVersion();
    for (size_t i = 0; i < COldSetup::kWordCount; ++i) {
        if (version >= kOldSetupSince[i])
            ar >> setup.words[i];
    }
    // Setups older than words 10 and 11 take them from words 0 and 1.
    const bool hasWords10And11 = version >= kOldSetupSince[10];
    if (!hasWords10And11) {
        setup.words[10] = setup.words[0];
        setup.words[11] = setup.words[1];
    }
}

void ApplyOldSetup(const COldSetup& setup, CProjectSettings& settings) {
    settings[ProjectWord::CanvasWidth] = setup.words[0];
    settings[ProjectWord::CanvasHeight] = setup.words[1];
    settings[ProjectWord::FillColor] = setup.words[2];
    settings[ProjectWord::Quality] = setup.words[3];
    settings[ProjectWord::AntiAlias] = setup.words[4];
}
