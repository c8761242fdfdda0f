#include "media/exe_package.h"

#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/input_files.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/pixel_budget.h"
#include "media/frame_driver_p.h"
#include "media/movie_decoder.h"
#include "media/palette_frame.h"
#include "media/temp_output.h"
#include "media/wave_file.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

bool MakeBackgroundBlock(const std::string& path, int width, int height,
                         std::vector<uint8_t>& block, uint32_t& transparent, std::string& error) {
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h) || w < 1 || h < 1) {
        error = path + " could not be read!";
        return false;
    }
    CArgbImage pixels(RECT{0, 0, w, h});
    if (!reader.ReadPixels(pixels.Pixels(), w, h)) {
        error = path + " could not be loaded!";
        return false;
    }
    CArgbImage scaled(RECT{0, 0, width > 0 ? width : w, height > 0 ? height : h});
    for (int sy = 0; sy < scaled.Height(); ++sy)
        for (int sx = 0; sx < scaled.Width(); ++sx)
            scaled.Pixels()[size_t(sy) * size_t(scaled.Width()) + size_t(sx)] =
                pixels.Pixels()[size_t(sy * h / scaled.Height()) * size_t(w) +
                                size_t(sx * w / scaled.Width())];
    const CPaletteFrame reduced = CreatePaletteFrameImage(CFrameImageParams{}, scaled.Pixels(),
                                                          scaled.Width(), scaled.Height(), 256);
    if (!reduced.image) {
        error = path + " could not be loaded!";
        return false;
    }
    const std::vector<CPaletteEntry>& palette = reduced.image->Palette();
    size_t white = 0;
    int best = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int distance =
            (255 - palette[i].red) + (255 - palette[i].green) + (255 - palette[i].blue);
        if (distance < best) {
            best = distance;
            white = i;
        }
    }
    const CPaletteEntry& entry = palette[white];
    transparent =
        0xFF000000u | uint32_t(entry.blue) << 16 | uint32_t(entry.green) << 8 | uint32_t(entry.red);
    WritePictureBlock(*reduced.image, 0, block);
    return true;
}

bool WriteExePackage(const std::string& playerPath, const std::string& exePath,
                     const std::string& soundPath, const std::string& backgroundPath,
                     CExeAnimAttrib attrib, const std::vector<uint8_t>& animation,
                     std::string& error) {
    if (exePath.empty()) {
        error = "Please enter executable file!";
        return false;
    }
    // The package is made of these: it must not take their place.
    for (const std::string& input : {playerPath, soundPath, backgroundPath})
        if (IsSameFile(exePath, input)) {
            error = ProjectInputRefusal(exePath, input);
            return false;
        }
    std::vector<uint8_t> player, sound, background;
    if (!ReadImageFile(playerPath, player, error)) {
        error = "the player program: " + error;
        return false;
    }
    attrib.hasBackground = 0;
    if (!backgroundPath.empty()) {
        const bool custom = attrib.dimensionMode == 1;
        // An unreadable picture leaves the package without one.
        std::string why;
        if (MakeBackgroundBlock(backgroundPath, custom ? attrib.width : 0,
                                custom ? attrib.height : 0, background, attrib.transparentColour,
                                why))
            attrib.hasBackground = 1;
        else
            ReportMessage(why, ReportKind::Warning);
    }
    attrib.hasSound = 0;
    if (!soundPath.empty()) {
        if (!ReadImageFile(soundPath, sound, error))
            return false;
        attrib.hasSound = 1;
        const std::string tail =
            AsciiLower(soundPath.substr(soundPath.size() >= 3 ? soundPath.size() - 3 : 0));
        attrib.soundIsWave = tail == "wav" ? 1 : 0;
    }
    std::vector<CPackageEntry> entries;
    entries.push_back({"IMAGE_DATA", "IDR_IMAGE_DATA1", animation});
    if (attrib.hasBackground)
        entries.push_back({"IMAGE_DATA", "IDR_IMAGE_DATA2", std::move(background)});
    if (attrib.hasSound)
        entries.push_back({"WAVE", "IDR_WAVE", std::move(sound)});
    entries.push_back({"IMAGE_DATA", "IDR_ANIM_ATTRIB", attrib.Encode()});
    const std::vector<uint8_t> data = EncodePackageData(entries, player.size());
    CTemporaryOutput output;
    if (!output.Create(exePath, error))
        return false;
    for (const std::vector<uint8_t>* part : {&std::as_const(player), &data})
        if (std::fwrite(part->data(), 1, part->size(), output.File()) != part->size()) {
            error = exePath + ": write failed: " + std::strerror(errno);
            return false;
        }
    if (!output.Commit(error))
        return false;
    const mode_t mask = umask(0);
    umask(mask);
    chmod(exePath.c_str(), 0777 & ~mask);
    return true;
}

CExportResult RenderAnimationBlock(CSceneManager& scene, const CExportFrames& frames,
                                   IRenderProgress& progress, std::vector<uint8_t>& block) {
    CExportResult result;
    CFrameRange range;
    if (!ResolveRange(scene, frames, range, result))
        return result;
    if (range.Count() < 1) {
        result.error = "a package needs at least one frame";
        return result;
    }
    const POINT size = range.size;
    // The player holds every frame decoded: a package it would refuse is
    // not rendered.
    if (std::string excess = FramesBudgetExcess(range.Count(), size.x, size.y, kPackagePixelBudget);
        !excess.empty()) {
        result.error = "a package cannot hold these frames: " + excess +
                       "; export fewer frames or a smaller size";
        return result;
    }
    std::vector<std::unique_ptr<CPaletteImage>> pictures;
    RunFrames(
        scene, range, size.x, size.y, progress, FrameAlpha::OverBlack,
        [&](int i, const CArgbImage& image) {
            CPaletteFrame frame =
                CreatePaletteFrameImage(CFrameImageParams{}, image.Pixels(), size.x, size.y, 256);
            if (!frame.image) {
                result.error = "frame " + std::to_string(i) + " could not be reduced to a palette";
                return false;
            }
            pictures.push_back(std::move(frame.image));
            return true;
        },
        result);
    if (result.status != ExportStatus::Done)
        return result;
    std::vector<const CPaletteImage*> frameList;
    for (const auto& picture : pictures)
        frameList.push_back(picture.get());
    block = MakeAnimationBlock(frameList, ProjectFramesPerSecond(scene));
    return result;
}

namespace {

// Waves whose blocks are single sample frames: they can be cut at any
// sample.
bool CutsAtAnySample(const CWaveFormat& format) {
    constexpr uint16_t kFloat = 3, kExtensible = 0xFFFE;
    return (format.formatTag == CWaveFormat::kPcm || format.formatTag == kFloat ||
            format.formatTag == kExtensible) &&
           format.blockAlign > 0 && format.samplesPerSec > 0;
}

// What became of the sound of a package's frames.
enum class SoundCut {
    Made,       // the wave of the frames' time
    EndsBefore, // the sound ends before the first frame: the frames have none
    Unusable,   // the sound cannot be read or decoded, or holds no sample
    Stopped,    // progress was cancelled on the way
};

// Writes the sound at wavePath from the time of frame first to the time of
// frame end (at framesPerSecond) into a new wave of the temporary folder,
// whose path goes to path: a wave that can be cut at any sample as it is,
// another sound as the 16-bit PCM FFmpeg decodes from it. Unusable with the
// reason in why. The caller removes the wave.
SoundCut WaveBetweenFrames(const std::string& wavePath, int first, int end, int framesPerSecond,
                           IRenderProgress& progress, std::string& path, std::string& why) {
    path.clear();
    CWaveMmioFile in;
    const bool asIs = in.Open(wavePath, nullptr, WaveMode::Read) && CutsAtAnySample(in.GetFormat());
    CWaveFormat format = in.GetFormat();
    if (asIs && format.formatTag == CWaveFormat::kPcm) {
        // The player plays what a movie holds.
        why = PcmSoundFault(format);
        if (!why.empty())
            return SoundCut::Unusable;
    }
    if (!asIs && !MovieSoundFormat(wavePath, format)) {
        why = "it cannot be decoded";
        return SoundCut::Unusable;
    }
    const std::string scratch = MakeScratchFile(".wav", why);
    if (scratch.empty())
        return SoundCut::Unusable;
    uint64_t skip = SoundBytesBefore(format, first, framesPerSecond, 1);
    uint64_t left = SoundBytesBefore(format, end, framesPerSecond, 1);
    left -= std::min(left, skip);
    // Whole sample frames of the sound, and those kept for the frames.
    uint64_t samples = 0, kept = 0;
    CWaveMmioFile out;
    bool ok = out.Open(scratch, &format, WaveMode::Write);
    bool stopped = false;
    // Whole blocks only: a damaged file's last part block is left out. False
    // once the frames' sound is whole, or at a stop.
    const auto keep = [&](const uint8_t* data, size_t bytes) {
        samples += bytes / format.blockAlign;
        const size_t dropped = size_t(std::min<uint64_t>(skip, bytes));
        skip -= dropped;
        size_t whole = (bytes - dropped) / format.blockAlign * format.blockAlign;
        whole = size_t(std::min<uint64_t>(whole, left));
        left -= whole;
        size_t written = 0;
        ok = ok && out.Write(data + dropped, whole, written) && written == whole;
        kept += whole;
        stopped = progress.IsCancelled();
        return ok && left > 0 && !stopped;
    };
    std::string decodeError;
    bool decoded = true;
    if (asIs) {
        std::vector<uint8_t> buffer(size_t(1 << 16) / format.blockAlign * format.blockAlign +
                                    format.blockAlign);
        size_t done = 0;
        while (in.Read(buffer.data(), buffer.size(), done) && done > 0 && keep(buffer.data(), done))
            ;
    } else if (ok) {
        decoded = DecodeMovieSound(wavePath, keep, decodeError) || left == 0 || stopped;
    }
    if (!ok)
        why = out.GetError();
    ok = ok && out.Close();
    if (ok && !out.GetError().empty())
        why = out.GetError();
    SoundCut cut = SoundCut::Made;
    if (stopped) {
        cut = SoundCut::Stopped;
    } else if (!ok) {
        cut = SoundCut::Unusable;
    } else if (!decoded) {
        why = decodeError;
        cut = SoundCut::Unusable;
    } else if (samples == 0) {
        // Not a sound that ends before the frames: one with nothing in it.
        why = asIs ? "it holds no whole sample" : "it decodes to no sample";
        cut = SoundCut::Unusable;
    } else if (kept == 0) {
        cut = SoundCut::EndsBefore;
    }
    if (cut == SoundCut::Made)
        path = scratch;
    else
        std::remove(scratch.c_str());
    return cut;
}

} // namespace

CExportResult RenderExePackage(CSceneManager& scene, const std::string& path,
                               const CExePackageSettings& settings, IRenderProgress& progress) {
    // The project's sound when none is chosen; one that is not there (the
    // opening told so) leaves the package silent rather than unwritten.
    std::string sound = settings.soundPath;
    bool projectSound = false;
    if (std::error_code error;
        sound.empty() && std::filesystem::is_regular_file(scene.GetAudioPath(), error)) {
        sound = scene.GetAudioPath();
        projectSound = true;
    }
    CExportResult result;
    result.path = path;
    if (RefuseProjectInput(scene, path, result))
        return result;
    // The player is the package's first part: without it every frame
    // would be rendered for nothing, so it is looked for first.
    if (std::error_code error; !std::filesystem::is_regular_file(settings.playerPath, error)) {
        result.error = "the player program " + settings.playerPath +
                       " is not there: build quorvane-player (it is built with quorvane-render) "
                       "or name it in QUORVANE_PLAYER";
        return result;
    }
    std::vector<uint8_t> animation;
    result = RenderAnimationBlock(scene, settings.frames, progress, animation);
    result.path = path;
    // A picture first read while the frames rendered counts too.
    if (result.status != ExportStatus::Done || RefuseProjectInput(scene, path, result))
        return result;
    // The project's wave from the time of the first frame to that of the
    // last one's end: the sound of frames that start later in the project
    // starts as much later, and ends with the frames, as in the movies.
    std::string cut;
    if (projectSound) {
        std::string why;
        CFrameRange range;
        ResolveRange(scene, settings.frames, range, result);
        switch (WaveBetweenFrames(sound, range.first, range.end, ProjectFramesPerSecond(scene),
                                  progress, cut, why)) {
        case SoundCut::Made:
            sound = cut;
            break;
        case SoundCut::Stopped:
            result.status = ExportStatus::Cancelled;
            return result;
        case SoundCut::EndsBefore:
            sound.clear();
            break;
        case SoundCut::Unusable:
            ReportMessage("Open File " + sound + " Error", ReportKind::Warning,
                          sound + ": the sound cannot be used: " + why +
                              "; the package is written without it");
            sound.clear();
            break;
        }
    }
    if (!WriteExePackage(settings.playerPath, path, sound, settings.backgroundPath, settings.attrib,
                         animation, result.error))
        result.status = ExportStatus::Failed;
    if (!cut.empty())
        std::remove(cut.c_str());
    return result;
}

std::string FindPlayerProgram() {
    if (const char* path = std::getenv("QUORVANE_PLAYER"); path && *path)
        return path;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "quorvane-player";
    for (const char* place : {"quorvane-player", "../player/quorvane-player"}) {
        const std::filesystem::path candidate = self.parent_path() / place;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    return (self.parent_path() / "quorvane-player").string();
}
