/*
 * Ties each output format's name to its fixed traits and, for one-file movies, to the function
 * that writes it. A caller looks up a row by name, parses the quality text as the row's quality
 * kind asks, fills a CMovieOptions and calls the row's render pointer. The Render functions share
 * one signature so that they fit the table, and each copies just the options its writer takes into
 * that writer's own settings. The table is constant, so lookups share no changing state and need
 * no set-up call.
 */
#include "media/movie_formats.h"

#include "foundation/io/ascii_case.h"
#include "media/exe_package.h"
#include "media/swf_writer.h"

#include <cassert>
#include <charconv>
#include <system_error>

namespace {

// Takes the named movieQuality; percentQuality, codec and the other format-specific options have
// no effect on a mov.
CExportResult RenderMov(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    CQuickTimeSettings settings;
    settings.quality = options.movieQuality;
    settings.frames = options.frames;
    return RenderQuickTimeMovie(scene, path, settings, progress);
}

// Shared by RenderAvi and MoviePictureSize, so the size worked out beforehand rests on the same
// codec choice as the movie written.
CAviSettings AviSettings(const CMovieOptions& options) {
    CAviSettings settings;
    // An empty codec leaves the default that CAviSettings sets for itself, rather than overwriting
    // it with an empty id.
    if (!options.codec.empty())
        settings.codec = options.codec;
    settings.frames = options.frames;
    return settings;
}

CExportResult RenderAvi(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    return RenderAviMovie(scene, path, AviSettings(options), progress);
}

CExportResult RenderFlc(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    return RenderFlcMovie(scene, path, options.frames, progress);
}

CExportResult RenderGif(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    CGifSettings settings;
    settings.colours = options.gifColours;
    settings.frames = options.frames;
    return RenderGifAnimation(scene, path, settings, progress);
}

CExportResult RenderSwf(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    CSwfSettings settings;
    // The swf takes the percent number here, not movieQuality, in line with EQ::Percent in its
    // table row.
    settings.quality = options.percentQuality;
    settings.bitrate = options.swfBitrate;
    settings.frames = options.frames;
    return RenderSwfMovie(scene, path, settings, progress);
}

// The package of the frames alone: the player found beside the program,
// the window of the animation's own size.
CExportResult RenderExe(CSceneManager& scene, const std::string& path, const CMovieOptions& options,
                        IRenderProgress& progress) {
    CExePackageSettings settings;
    settings.playerPath = FindPlayerProgram();
    settings.attrib.dimensionMode = 0;
    settings.frames = options.frames;
    return RenderExePackage(scene, path, settings, progress);
}

using EQ = EQualityChoice;
using ES = EMovieSizeRule;
using EA = EMovieSoundRule;

// name, one file, quality, codec, size, sound, name has extension,
// completes name, save title, save filter, folder block, animation filter,
// render.
constexpr CMovieFormat kMovieFormats[] = {
    {"png", false, EQ::None, false, ES::AsRendered, EA::None, true, false, "", "", "", "", nullptr},
    {"bmp", false, EQ::None, false, ES::AsRendered, EA::None, true, false, "", "", "",
     "Files(*.BMP) (*.BMP *.bmp)", nullptr},
    {"tga", false, EQ::None, false, ES::AsRendered, EA::None, true, false, "", "", "",
     "Files(*.TGA) (*.TGA *.tga)", nullptr},
    {"jpg", false, EQ::Percent, false, ES::AsRendered, EA::None, true, false, "", "", "",
     "Files(*.JPG) (*.JPG *.jpg)", nullptr},
    {"mov", true, EQ::MovieQuality, false, ES::QuickTime, EA::WaveMustDecode, true, true,
     "Save as QuickTime movie(mov)", "Files(*.mov) (*.mov *.MOV)", "MOVIFilePath", "", RenderMov},
    {"avi", true, EQ::None, true, ES::Avi, EA::WaveMustDecode, true, false, "", "", "",
     "Files(*.AVI) (*.AVI *.avi)", RenderAvi},
    {"flc", true, EQ::None, false, ES::AsRendered, EA::None, true, true,
     "Save as Autodesk Animation(flc)", "Files(*.flc) (*.flc *.FLC)", "FLCIFilePath", "",
     RenderFlc},
    {"gif", true, EQ::None, false, ES::AsRendered, EA::None, true, false,
     "Save as GIF animation(gif)", "Files(*.gif) (*.gif *.GIF)", "GIFFilePath", "", RenderGif},
    {"swf", true, EQ::Percent, false, ES::AsRendered, EA::FileMustExist, true, false,
     "Save as Flash(swf) animation", "Files(*.swf) (*.swf *.SWF)", "SWFFilePath", "", RenderSwf},
    {"exe", true, EQ::None, false, ES::AsRendered, EA::FileMustExist, false, false, "", "", "", "",
     RenderExe},
};

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const CMovieFormat> MovieFormats() {
    return kMovieFormats;
}

// Compares exactly: "avi" finds its row, "AVI" gives null. The pointer leads into the static table
// and must not be freed.
const CMovieFormat* FindMovieFormat(std::string_view name) {
    for (const CMovieFormat& format : kMovieFormats)
        if (format.name == name)
            return &format;
    return nullptr;
}

const CMovieFormat& MovieFormat(std::string_view name) {
    const CMovieFormat* format = FindMovieFormat(name);
    assert(format && "a format of the table");
    // With asserts compiled out, an unknown name yields the first row, png, whose render is null.
    return format ? *format : kMovieFormats[0];
}

// Builds the text from the same constants the two parsers check against, so the words shown are
// the words accepted.
std::string QualityChoiceText(EQualityChoice choice) {
    switch (choice) {
    case EQualityChoice::None:
        return {};
    case EQualityChoice::Percent:
        return std::to_string(kMinPercentQuality) + " to " + std::to_string(kMaxPercentQuality);
    case EQualityChoice::MovieQuality:
        return AsciiLower(std::string(kMovieQualityNames[0])) + ", " +
               AsciiLower(std::string(kMovieQualityNames[1])) + " or " +
               AsciiLower(std::string(kMovieQualityNames[2]));
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Leaves quality untouched when no name matches. Capitals are refused: "high" matches, "High" does
// not.
bool ParseMovieQuality(std::string_view text, MovieQuality& quality) {
    for (size_t i = 0; i < std::size(kMovieQualityNames); ++i) {
        if (text == AsciiLower(std::string(kMovieQualityNames[i]))) {
            // The index becomes the enum value, so kMovieQualityNames must keep the order of
            // MovieQuality: "lossless" is found at i = 2 and gives MovieQuality(2).
            quality = MovieQuality(int(i));
            return true;
        }
    }
    return false;
}

// Use quality only after true: a refused text may already have changed it, as "101" stores 101
// before the range check fails.
bool ParsePercentQuality(std::string_view text, int& quality) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), quality);
    // The end test refuses trailing characters: "75%" parses as 75 but stops at the percent sign.
    // An empty text or a leading space or plus fails in from_chars itself.
    return ec == std::errc() && end == text.data() + text.size() && quality >= kMinPercentQuality &&
           quality <= kMaxPercentQuality;
}

// Width and height go in as the frames' size and come out as the file's; an AsRendered format
// leaves them as they were.
void MoviePictureSize(const CMovieFormat& format, const CMovieOptions& options, int& width,
                      int& height) {
    switch (format.size) {
    case EMovieSizeRule::AsRendered:
        return;
    case EMovieSizeRule::QuickTime: {
        CQuickTimeSettings settings;
        settings.quality = options.movieQuality;
        QuickTimePictureSize(settings, width, height);
        return;
    }
    case EMovieSizeRule::Avi:
        AviPictureSize(AviSettings(options), width, height);
        return;
    }
}
