// The table of the output formats the program writes: numbered frame files
// (png, bmp, tga, jpg) and the one-file movies (mov, avi, flc, gif, swf and
// the exe package), with what each takes and how it is written. The
// command-line renderer checks its options, prints its help and writes its
// output by the rows; the export commands take their save dialogs and
// options from the same rows.
#pragma once

#include "media/frame_export.h"

#include <span>
#include <string>
#include <string_view>

class CSceneManager;

// What a format's quality option takes.
enum class EQualityChoice {
    None,
    // A JPEG quality from kMinPercentQuality to kMaxPercentQuality.
    Percent,
    // One of kMovieQualityNames.
    MovieQuality,
};

inline constexpr int kMinPercentQuality = 1;
inline constexpr int kMaxPercentQuality = 100;
inline constexpr int kDefaultPercentQuality = 75;
// The MovieQuality choices in their order.
inline constexpr std::string_view kMovieQualityNames[] = {"Normal", "High", "Lossless"};

// How a movie's picture size follows the frames' (some encoders pad it).
enum class EMovieSizeRule { AsRendered, QuickTime, Avi };

// What a format does with the project's sound file. The writers leave out a
// sound they cannot use without a word, so the renderer checks beforehand
// what the format needs of it and tells the user.
enum class EMovieSoundRule {
    // The format holds no sound.
    None,
    // The file is taken as it is found (made into MP3, or carried inside a
    // package): one that is not there is told.
    FileMustExist,
    // The wave is opened and, when not PCM, decoded: one that does not open
    // or decode is told.
    WaveMustDecode,
};

// What a movie is written with; each format reads the fields it takes.
struct CMovieOptions {
    CExportFrames frames;
    MovieQuality movieQuality = MovieQuality::Normal;
    // JPEG quality of the swf's pictures.
    int percentQuality = kDefaultPercentQuality;
    // The avi's encoder (CAviCodec::id); empty for the default.
    std::string codec;
    // Palette colours of each gif frame, 2 to 256.
    int gifColours = 256;
    // The swf's MP3 bit rate in kbps.
    int swfBitrate = 40;
};

using MovieRenderer = CExportResult (*)(CSceneManager& scene, const std::string& path,
                                        const CMovieOptions& options, IRenderProgress& progress);

struct CMovieFormat {
    // The --format word and the extension of the file name.
    std::string_view name;
    // One file of every frame; false for numbered frame files.
    bool oneFile;
    EQualityChoice quality;
    // Whether an encoder is chosen (AvailableAviCodecs).
    bool codec;
    EMovieSizeRule size;
    EMovieSoundRule sound;
    // False when the file's name need not end in the extension (a package
    // is a program).
    bool nameHasExtension;
    // The written name is the chosen one in lower case with the extension
    // made sure of (CompleteExportPath).
    bool completesName;
    // The export command's save dialog: its title, its filter and the data
    // block that remembers its folder; empty for a format without one.
    std::string_view saveTitle;
    std::string_view saveFilter;
    std::string_view folderBlock;
    // The filter of the output file in the Export Animation dialog, whose
    // files are named in capitals; empty for a format the dialog does not
    // offer.
    std::string_view animationFilter;
    // Writes the movie; null for frame files.
    MovieRenderer render;
};

std::span<const CMovieFormat> MovieFormats();
// The row of the name (exact, lower case), or null.
const CMovieFormat* FindMovieFormat(std::string_view name);
// The format's row, which must be in the table.
const CMovieFormat& MovieFormat(std::string_view name);

// What the choice takes, as the help and the messages say it: "1 to 100",
// "normal, high or lossless"; empty for None.
std::string QualityChoiceText(EQualityChoice choice);
// A MovieQuality by its lower-case name; false for another text.
bool ParseMovieQuality(std::string_view text, MovieQuality& quality);
// A whole number in the percent range; false for another text.
bool ParsePercentQuality(std::string_view text, int& quality);

// The picture size the format's file holds for frames of width x height.
void MoviePictureSize(const CMovieFormat& format, const CMovieOptions& options, int& width,
                      int& height);
