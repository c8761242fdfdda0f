#include "media/frame_export.h"

#include "foundation/gl/premultiplied.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_formats.h"
#include "foundation/io/input_files.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "media/flic_file.h"
#include "media/frame_driver_p.h"
#include "media/gif_animation.h"
#include "media/movie_decoder.h"
#include "media/movie_writer.h"
#include "media/palette_frame.h"
#include "media/stopwatch_p.h"
#include "media/wave_file.h"
#include "scene/frame_renderer.h"
#include "scene/movie_track.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace {

// QuickTime's time scale: frame durations are in 1/600 s.
constexpr int kQuickTimeScale = 600;

} // namespace

bool RefuseProjectInput(const CSceneManager& scene, const std::string& path,
                        CExportResult& result) {
    std::string error = ProjectInputError(scene, path);
    if (error.empty())
        return false;
    result.status = ExportStatus::Failed;
    result.error = std::move(error);
    return true;
}

POINT ExportFrameSize(const CSceneManager& scene, const CExportFrames& frames) {
    return frames.size == POINT{0, 0} ? scene.GetOutputSize() : frames.size;
}

bool ResolveRange(CSceneManager& scene, const CExportFrames& frames, CFrameRange& range,
                  CExportResult& result) {
    if (!scene.GetFrameRenderer()) {
        result.error = "no renderer: the scene has no window or off-screen context";
        return false;
    }
    range.size = ExportFrameSize(scene, frames);
    if (range.size.x < 1 || range.size.y < 1) {
        result.error = "frames of " + std::to_string(range.size.x) + "x" +
                       std::to_string(range.size.y) + " pixels: a frame needs at least one";
        return false;
    }
    const int count = scene.GetFrameCount();
    range.first = frames.first;
    range.end = frames.end < 0 ? count : frames.end;
    if (range.first < 0 || range.end > count) {
        result.error = "frames " + std::to_string(range.first) + " to " +
                       std::to_string(range.end - 1) + ": the project has frames 0 to " +
                       std::to_string(count - 1);
        return false;
    }
    // The end is the first frame left out: a range that ends where it
    // starts, or before, holds no frame and would write nothing.
    if (range.first >= range.end) {
        result.error = "no frames to render: the range starts at frame " +
                       std::to_string(range.first) + " and ends before frame " +
                       std::to_string(range.end);
        return false;
    }
    return true;
}

bool RenderExportFrame(CFrameRenderer& renderer, int frame, CArgbImage& image, POINT drawn) {
    CFrameRequest request = renderer.OutputRequest(frame, drawn.x, drawn.y);
    request.outputPage = drawn;
    request.width = image.Width();
    request.height = image.Height();
    return renderer.Render(request, &image);
}

namespace {

// The loop of RunFrames and RunBandedFrames: draw(i) renders frame i, add(i)
// hands it on. Memory that runs out on the way fails the export with a
// message (and the writer's temporary goes with it), never the program.
template <class TDraw, class TAdd>
void RunFrameLoop(const CFrameRange& range, IRenderProgress& progress, CExportResult& result,
                  TDraw draw, TAdd add) {
    for (int i = range.first; i < range.end; ++i) {
        progress.SetProgress(int(int64_t(i - range.first) * 1000 / range.Count()));
        const std::string frame = "frame " + std::to_string(i);
        const auto start = std::chrono::steady_clock::now();
        bool rendered = false;
        try {
            rendered = draw(i);
        } catch (const std::bad_alloc&) {
            result.error = frame + " could not be rendered: not enough memory";
            result.status = ExportStatus::Failed;
            return;
        }
        if (!rendered) {
            result.error = frame + " could not be rendered";
            result.status = ExportStatus::Failed;
            return;
        }
        result.times.render += SecondsSince(start);
        bool added = false;
        try {
            added = add(i);
        } catch (const std::bad_alloc&) {
            result.error = frame + " of " + std::to_string(range.size.x) + "x" +
                           std::to_string(range.size.y) +
                           " pixels could not be written: not enough memory";
        }
        if (!added) {
            result.status = ExportStatus::Failed;
            return;
        }
        ++result.framesWritten;
        if (progress.IsCancelled()) {
            result.status = ExportStatus::Cancelled;
            return;
        }
    }
    progress.SetProgress(1000);
    result.status = ExportStatus::Done;
}

} // namespace

void RunFrames(CSceneManager& scene, const CFrameRange& range, int width, int height,
               IRenderProgress& progress, FrameAlpha alpha,
               const std::function<bool(int, const CArgbImage&)>& add, CExportResult& result) {
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    CArgbImage image;
    try {
        image.Allocate(RECT{0, 0, width, height});
    } catch (const std::bad_alloc&) {
        result.error = "frames of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels could not be rendered: not enough memory";
        result.status = ExportStatus::Failed;
        return;
    }
    RunFrameLoop(
        range, progress, result,
        [&](int i) {
            if (!RenderExportFrame(renderer, i, image, range.size))
                return false;
            if (alpha == FrameAlpha::OverBlack)
                FlattenOverBlack(image.Pixels(), image.PixelCount());
            return true;
        },
        [&](int i) { return add(i, image); });
}

void RunBandedFrames(CSceneManager& scene, const CFrameRange& range, IRenderProgress& progress,
                     FrameAlpha alpha, const std::function<bool(int, CPictureRows&)>& add,
                     CExportResult& result) {
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    const POINT size = range.size;
    RunFrameLoop(
        range, progress, result,
        [&](int i) {
            CFrameRequest request = renderer.OutputRequest(i, size.x, size.y);
            request.outputPage = size;
            return renderer.DrawOutput(request);
        },
        [&](int i) {
            CFrameSurfaceRows rows(renderer, size.x, size.y, alpha == FrameAlpha::OverBlack);
            return add(i, rows);
        });
}

int ProjectFramesPerSecond(const CSceneManager& scene) {
    return std::max(1, int(scene.GetProjectSettings()[ProjectWord::FrameRate]));
}

uint64_t SoundBytesBefore(const CWaveFormat& format, int first, int64_t rateNum, int64_t rateDen) {
    const double seconds = double(first) * double(rateDen) / double(rateNum);
    return uint64_t(std::llround(seconds * format.samplesPerSec)) * format.blockAlign;
}

std::string PcmSoundFault(const CWaveFormat& format) {
    constexpr int kMaxChannels = 64;
    const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                        format.bitsPerSample == 24 || format.bitsPerSample == 32;
    if (format.channels < 1 || format.channels > kMaxChannels || !bitsOk ||
        format.samplesPerSec == 0 ||
        format.blockAlign != uint32_t(format.channels) * format.bitsPerSample / 8)
        return std::to_string(format.channels) + " channels of " +
               std::to_string(format.bitsPerSample) + " bits at " +
               std::to_string(format.samplesPerSec) + " Hz in blocks of " +
               std::to_string(format.blockAlign) + " bytes (1 to " + std::to_string(kMaxChannels) +
               " channels of 8, 16, 24 or 32 bits)";
    return {};
}

namespace {

// How the project's wave file goes into a movie.
enum class ProjectSound {
    None,    // no wave file, or one that does not open or decode
    AsIs,    // PCM: its samples are copied
    Decoded, // another format (float, ADPCM, the extensible layout):
             // FFmpeg decodes it to 16-bit PCM
};

void ReportUnusableSound(const std::string& path, const std::string& why) {
    ReportMessage("Open File " + path + " Error", ReportKind::Warning,
                  path + ": the sound cannot be used: " + why +
                      "; the movie is written without it");
}

ProjectSound OpenProjectSound(CSceneManager& scene, CWaveMmioFile& wave,
                              CWaveFormat& decodedFormat) {
    const std::string& path = scene.GetAudioPath();
    if (path.empty() || !wave.Open(path, nullptr, WaveMode::Read))
        return ProjectSound::None;
    if (wave.GetFormat().formatTag == CWaveFormat::kPcm) {
        if (const std::string fault = PcmSoundFault(wave.GetFormat()); !fault.empty()) {
            ReportUnusableSound(path, fault);
            return ProjectSound::None;
        }
        if (wave.GetSize() < wave.GetFormat().blockAlign) {
            ReportUnusableSound(path, "it holds no whole sample");
            return ProjectSound::None;
        }
        return ProjectSound::AsIs;
    }
    return MovieSoundFormat(path, decodedFormat) ? ProjectSound::Decoded : ProjectSound::None;
}

// Hands the sound to the writer from a given byte on, and no more of it
// than the frames last: a movie of frames that start later in the project
// starts its sound as much later, and its sound ends with its last frame.
class CSoundFrom {
public:
    CSoundFrom(CMovieWriter& writer, uint64_t skipBytes, uint64_t keepBytes)
        : m_writer(writer), m_skip(skipBytes), m_keep(keepBytes) {}
    // False when the writer failed.
    bool Add(const uint8_t* data, size_t bytes) {
        const size_t dropped = size_t(std::min<uint64_t>(m_skip, bytes));
        m_skip -= dropped;
        const size_t kept = size_t(std::min<uint64_t>(m_keep, bytes - dropped));
        m_keep -= kept;
        return kept == 0 || m_writer.AddSound(data + dropped, kept);
    }
    // Every byte the frames last has been handed over.
    bool Full() const { return m_keep == 0; }

private:
    CMovieWriter& m_writer;
    uint64_t m_skip;
    uint64_t m_keep;
};

// Whether the sound FFmpeg decodes from path holds more than skipBytes
// bytes; decoded that far, no further. A sound that decodes to nothing,
// or fails before that byte, cannot be used: told with the reason.
bool DecodedSoundReaches(const std::string& path, uint64_t skipBytes) {
    uint64_t decoded = 0;
    std::string error;
    const bool whole = DecodeMovieSound(
        path,
        [&](const uint8_t*, size_t bytes) {
            decoded += bytes;
            return decoded <= skipBytes;
        },
        error);
    if (decoded > skipBytes)
        return true;
    if (!whole || decoded == 0)
        ReportUnusableSound(path, whole ? std::string("it decodes to no sample") : error);
    return false;
}

// Copies the wave's samples into sink until the frames' sound is whole;
// stopped between pieces of 64 KiB when progress is cancelled.
bool CopySound(CWaveMmioFile& wave, CSoundFrom& sink, IRenderProgress& progress) {
    std::vector<uint8_t> buffer(size_t(1) << 16);
    size_t done = 0;
    while (!sink.Full() && !progress.IsCancelled() &&
           wave.Read(buffer.data(), buffer.size(), done) && done > 0)
        if (!sink.Add(buffer.data(), done))
            return false;
    return true;
}

int RoundUp(int value, int step) {
    return (value + step - 1) / step * step;
}

// Encoders fed 4:2:0 pictures need even sides.
bool NeedsEvenSides(const std::string& pixelFormat) {
    return pixelFormat.find("420") != std::string::npos;
}

const char* QuickTimePixelFormat(MovieQuality quality) {
    // QuickTime Animation keeps every pixel and the alpha.
    return quality == MovieQuality::Lossless ? "argb" : "yuv420p";
}

const char* AviPixelFormat(const std::string& codec) {
    if (codec == "raw")
        return "bgr24";
    if (codec == "mjpeg")
        return "yuvj420p";
    if (codec == "mpeg4" || codec == "h264")
        return "yuv420p";
    return "bgr0";
}

void EncodedPictureSize(const std::string& pixelFormat, int& width, int& height) {
    if (NeedsEvenSides(pixelFormat)) {
        width = RoundUp(width, 2);
        height = RoundUp(height, 2);
    }
}

// The background movie whose sound a QuickTime export takes: the track's
// movie when it has sound and the project has not removed it.
bool BackgroundMovieSound(CSceneManager& scene, CWaveFormat& format) {
    const std::string& movie = scene.GetMovieTrack().GetPath();
    return !movie.empty() && scene.GetProjectSettings()[ProjectWord::MovieAudioRemoved] == 0 &&
           MovieSoundFormat(movie, format);
}

enum class MovieSound { ProjectWave, ProjectWaveOrBackgroundMovie };

CExportResult WriteMovie(CSceneManager& scene, const std::string& path,
                         const CMovieContainer& container, CVideoEncoding video,
                         const CExportFrames& frames, MovieSound soundSource,
                         IRenderProgress& progress) {
    CExportResult result;
    result.path = path;
    CFrameRange range;
    if (!ResolveRange(scene, frames, range, result) || RefuseProjectInput(scene, path, result))
        return result;
    EncodedPictureSize(video.pixelFormat, video.width, video.height);
    CWaveMmioFile wave;
    CWaveFormat decodedFormat;
    const ProjectSound projectSound = OpenProjectSound(scene, wave, decodedFormat);
    const bool sound = projectSound == ProjectSound::AsIs;
    // The file whose sound FFmpeg decodes into the movie: the project's wave
    // in a format the movie does not take as it is, or the background movie.
    std::string decodedPath;
    if (projectSound == ProjectSound::Decoded)
        decodedPath = scene.GetAudioPath();
    else if (!sound && soundSource == MovieSound::ProjectWaveOrBackgroundMovie &&
             BackgroundMovieSound(scene, decodedFormat))
        decodedPath = scene.GetMovieTrack().GetPath();
    const CWaveFormat* format = sound                 ? &wave.GetFormat()
                                : decodedPath.empty() ? nullptr
                                                      : &decodedFormat;
    // The sound starts with the first frame: the project's wave at the
    // project's rate, the background movie's at the pace its frames keep.
    const bool movieSound = !decodedPath.empty() && projectSound != ProjectSound::Decoded;
    const int64_t rateNum = !movieSound         ? ProjectFramesPerSecond(scene)
                            : video.rateNum > 0 ? video.rateNum
                                                : video.timeScale;
    const int64_t rateDen = !movieSound ? 1 : video.rateNum > 0 ? video.rateDen : video.frameTicks;
    // Frames after the wave's end have no sound: the movie gets no sound
    // stream rather than an empty one. A wave FFmpeg decodes is measured by
    // decoding it, as far as the first frame: the bytes a second its header
    // gives are not its rate for every coding (FFmpeg's own IMA ADPCM
    // waves say four times theirs).
    const CWaveFormat& stored = wave.GetFormat();
    if (sound && SoundBytesBefore(stored, range.first, rateNum, rateDen) >=
                     wave.GetSize() / stored.blockAlign * stored.blockAlign)
        format = nullptr;
    if (projectSound == ProjectSound::Decoded &&
        !DecodedSoundReaches(decodedPath,
                             SoundBytesBefore(decodedFormat, range.first, rateNum, rateDen))) {
        format = nullptr;
        decodedPath.clear();
    }
    CMovieWriter writer;
    if (!writer.Open(path, container, video, format)) {
        result.error = writer.GetError();
        return result;
    }
    const uint64_t soundSkip =
        format ? SoundBytesBefore(*format, range.first, rateNum, rateDen) : 0;
    const uint64_t soundEnd = format ? SoundBytesBefore(*format, range.end, rateNum, rateDen) : 0;
    CSoundFrom soundSink(writer, soundSkip, soundEnd - std::min(soundEnd, soundSkip));
    // QuickTime Animation's ARGB is the one picture format of ours with alpha.
    const FrameAlpha alpha = video.pixelFormat == "argb" ? FrameAlpha::Kept : FrameAlpha::OverBlack;
    RunFrames(
        scene, range, video.width, video.height, progress, alpha,
        [&](int, const CArgbImage& image) {
            if (writer.AddFrame(image.Pixels()))
                return true;
            result.error = writer.GetError();
            return false;
        },
        result);
    if (result.status != ExportStatus::Done)
        return result; // the writer's temporary goes with it
    if (format && sound && !CopySound(wave, soundSink, progress)) {
        result.status = ExportStatus::Failed;
        result.error = writer.GetError();
        return result;
    }
    // Decoding stops once the frames' sound is whole, or at a stop.
    if (!decodedPath.empty() &&
        !DecodeMovieSound(
            decodedPath,
            [&](const uint8_t* data, size_t bytes) {
                return soundSink.Add(data, bytes) && !soundSink.Full() && !progress.IsCancelled();
            },
            result.error) &&
        !soundSink.Full() && !progress.IsCancelled()) {
        result.status = ExportStatus::Failed;
        if (!writer.GetError().empty())
            result.error = writer.GetError();
        return result;
    }
    if (progress.IsCancelled()) {
        result.status = ExportStatus::Cancelled;
        return result; // the writer's temporary goes with it
    }
    // A picture first read while the frames rendered counts too.
    if (RefuseProjectInput(scene, path, result))
        return result; // the writer's temporary goes with it
    if (!writer.Finish()) {
        result.status = ExportStatus::Failed;
        result.error = writer.GetError();
        return result;
    }
    const CMovieWriteTimes times = writer.Times();
    result.times.convert = times.convert;
    result.times.encode = times.encode;
    result.times.write = times.write;
    return result;
}

} // namespace

std::string CompleteExportPath(const std::string& path, const std::string& extension) {
    // Only the file name: folders of another case are other folders here.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string lower = path;
    // ASCII letters only: the C library's tolower under a one-byte locale
    // would turn the UTF-8 bytes of a name into other bytes.
    std::transform(lower.begin() + ptrdiff_t(nameStart), lower.end(),
                   lower.begin() + ptrdiff_t(nameStart),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (lower.size() - nameStart < 5 || lower.compare(lower.size() - 4, 4, extension) != 0)
        lower += extension;
    return lower;
}

std::string ProjectInputError(const CSceneManager& scene, const std::string& path) {
    std::string input = FindProjectInputFile(path);
    for (const std::string& own : {scene.GetAudioPath(), scene.GetMovieTrack().GetPath()})
        if (input.empty() && IsSameFile(path, own))
            input = own;
    return input.empty() ? std::string() : ProjectInputRefusal(path, input);
}

int QuickTimeFrameTicks(int framesPerSecond) {
    return framesPerSecond > 0 ? kQuickTimeScale / framesPerSecond : kQuickTimeScale;
}

std::string SequenceFrameName(const std::string& path, int frame) {
    const size_t cut = path.size() >= 4 ? path.size() - 4 : 0;
    return path.substr(0, cut) + std::to_string(frame) + path.substr(cut);
}

std::vector<CAviCodec> AvailableAviCodecs() {
    static const CAviCodec kCodecs[] = {
        {"raw", "Full frames (uncompressed)", "rawvideo"},
        {"mjpeg", "Motion JPEG", "mjpeg"},
        {"mpeg4", "MPEG-4 part 2", "mpeg4"},
        {"h264", "H.264", "libx264"},
        {"ffv1", "FFV1 (lossless)", "ffv1"},
    };
    std::vector<CAviCodec> available;
    for (const CAviCodec& codec : kCodecs)
        if (MovieEncoderAvailable("avi", codec.encoder))
            available.push_back(codec);
    return available;
}

void QuickTimePictureSize(const CQuickTimeSettings& settings, int& width, int& height) {
    EncodedPictureSize(QuickTimePixelFormat(settings.quality), width, height);
}

void AviPictureSize(const CAviSettings& settings, int& width, int& height) {
    // AVI frames are whole 32-bit words wide.
    width = RoundUp(width, 4);
    EncodedPictureSize(AviPixelFormat(settings.codec), width, height);
}

CExportResult RenderQuickTimeMovie(CSceneManager& scene, const std::string& path,
                                   const CQuickTimeSettings& settings, IRenderProgress& progress) {
    const POINT size = ExportFrameSize(scene, settings.frames);
    CVideoEncoding video;
    video.width = size.x;
    video.height = size.y;
    video.timeScale = kQuickTimeScale;
    // Rates that do not divide the time scale get frames of whole ticks
    // that add up to the true time: at 7 frames per second, 85 or 86.
    video.rateNum = ProjectFramesPerSecond(scene);
    video.frameTicks = QuickTimeFrameTicks(video.rateNum);
    // A background movie with sound keeps its own pace, so that its sound
    // stays with its pictures.
    CWaveFormat movieSound;
    if (BackgroundMovieSound(scene, movieSound)) {
        CMovieDecoder movie;
        int num = 0, den = 0;
        if (movie.Open(scene.GetMovieTrack().GetPath()) && movie.FrameRate(num, den)) {
            // Faster than the time scale holds: a tick a frame.
            const bool holds = int64_t(kQuickTimeScale) * den >= num;
            video.rateNum = holds ? num : kQuickTimeScale;
            video.rateDen = holds ? den : 1;
        }
    }
    switch (settings.quality) {
    case MovieQuality::Normal:
    case MovieQuality::High:
        video.encoder = "libx264";
        video.pixelFormat = QuickTimePixelFormat(settings.quality);
        // No B-frames: with reordered frames the track starts at a negative
        // decode time and readers no longer see each frame's own duration.
        video.options = {{"crf", settings.quality == MovieQuality::High ? "18" : "23"},
                         {"preset", "medium"},
                         {"bf", "0"}};
        break;
    case MovieQuality::Lossless:
        video.encoder = "qtrle";
        video.pixelFormat = QuickTimePixelFormat(settings.quality);
        break;
    }
    const std::string ticks = std::to_string(kQuickTimeScale);
    const CMovieContainer container{"mov",
                                    {{"video_track_timescale", ticks}, {"movie_timescale", ticks}}};
    return WriteMovie(scene, CompleteExportPath(path, ".mov"), container, video, settings.frames,
                      MovieSound::ProjectWaveOrBackgroundMovie, progress);
}

CExportResult RenderAviMovie(CSceneManager& scene, const std::string& path,
                             const CAviSettings& settings, IRenderProgress& progress) {
    CExportResult result;
    result.path = path;
    const std::vector<CAviCodec> codecs = AvailableAviCodecs();
    const auto codec = std::find_if(codecs.begin(), codecs.end(),
                                    [&](const CAviCodec& c) { return c.id == settings.codec; });
    if (codec == codecs.end()) {
        result.error = "AVI codec \"" + settings.codec + "\" is not available";
        return result;
    }
    const POINT size = ExportFrameSize(scene, settings.frames);
    CVideoEncoding video;
    video.encoder = codec->encoder;
    video.width = size.x;
    video.height = size.y;
    AviPictureSize(settings, video.width, video.height);
    video.timeScale =
        settings.framesPerSecond > 0 ? settings.framesPerSecond : ProjectFramesPerSecond(scene);
    video.frameTicks = 1;
    video.pixelFormat = AviPixelFormat(codec->id);
    if (codec->id == "mjpeg" || codec->id == "mpeg4")
        video.qscale = 2;
    else if (codec->id == "h264")
        // No B-frames: AVI keeps no presentation times, so readers would
        // show each frame as late as the encoder held it back.
        video.options = {{"crf", "18"}, {"preset", "medium"}, {"bf", "0"}};
    return WriteMovie(scene, path, CMovieContainer{"avi", {}}, video, settings.frames,
                      MovieSound::ProjectWave, progress);
}

CExportResult RenderFlcMovie(CSceneManager& scene, const std::string& path,
                             const CExportFrames& frames, IRenderProgress& progress) {
    CExportResult result;
    result.path = CompleteExportPath(path, ".flc");
    CFrameRange range;
    if (!ResolveRange(scene, frames, range, result) ||
        RefuseProjectInput(scene, result.path, result))
        return result;
    const POINT size = range.size;
    if (size.x > 0xFFFF || size.y > 0xFFFF || range.Count() > 0x7FFF) {
        result.error = result.path + ": FLC holds at most 65535x65535 pixels and 32767 frames";
        return result;
    }
    CFlicHeader header;
    header.SetFrameCount(range.Count());
    header.SetSize(size.x, size.y);
    CFlicFile flic;
    if (!flic.Create(result.path, header)) {
        result.error = flic.GetError();
        return result;
    }
    // The program's FLIC keeps every pixel's 32 bits.
    RunFrames(
        scene, range, size.x, size.y, progress, FrameAlpha::Kept,
        [&](int i, const CArgbImage& image) {
            if (flic.AddFrame(i - range.first, image.Pixels(), image.Width()))
                return true;
            result.error = flic.GetError();
            return false;
        },
        result);
    if (result.status != ExportStatus::Done || RefuseProjectInput(scene, result.path, result))
        return result; // closing an unfinished file removes it
    if (!flic.Close()) {
        result.status = ExportStatus::Failed;
        result.error = flic.GetError();
    }
    return result;
}

CExportResult RenderFrameSequence(CSceneManager& scene, const CSequenceSettings& settings,
                                  IRenderProgress& progress) {
    CExportResult result;
    CFrameRange range;
    if (!ResolveRange(scene, settings.frames, range, result))
        return result;
    // Before any frame is written, as far as the files read so far tell.
    for (int i = range.first; i < range.end; ++i)
        if (RefuseProjectInput(scene, settings.frameName(i), result))
            return result;
    const POINT size = range.size;
    const CImageFormat* format = ImageFormatOfPath(settings.frameName(range.first));
    const FrameAlpha alpha =
        format && format->writesAlpha ? FrameAlpha::Kept : FrameAlpha::OverBlack;
    RunFrames(
        scene, range, size.x, size.y, progress, alpha,
        [&](int i, const CArgbImage& image) {
            CImageFileReader writer;
            writer.SetQuality(std::clamp(settings.quality, 1, 100));
            const std::string name = settings.frameName(i);
            result.error = ProjectInputError(scene, name);
            if (!result.error.empty())
                return false;
            if (writer.Save(name, 0, 0, image.Width(), image.Height(), image.Pixels(), 0))
                return true;
            result.error = writer.GetError().empty() ? name + ": no image type of that name"
                                                     : writer.GetError();
            return false;
        },
        result);
    return result;
}

CExportResult RenderGifAnimation(CSceneManager& scene, const std::string& path,
                                 const CGifSettings& settings, IRenderProgress& progress) {
    CExportResult result;
    result.path = path;
    CFrameRange range;
    if (!ResolveRange(scene, settings.frames, range, result) ||
        RefuseProjectInput(scene, path, result))
        return result;
    const POINT size = range.size;
    CGifAnimationWriter gif;
    if (!gif.Open(path, size.x, size.y, settings.loop)) {
        result.error = gif.GetError();
        return result;
    }
    const int framesPerSecond = ProjectFramesPerSecond(scene);
    const int colours = std::clamp(settings.colours, 2, 256);
    const CFrameImageParams params; // the whole frame
    CPaletteFrameReducer reducer;   // its buffers serve every frame
    if (int64_t(size.x) * size.y >= kBandedFramePixels) {
        // Reduced and written band by band from the surface the frame was
        // drawn on: the same file, without a second copy of the frame.
        RunBandedFrames(
            scene, range, progress, FrameAlpha::OverBlack,
            [&](int i, CPictureRows& rows) {
                const auto start = std::chrono::steady_clock::now();
                const int delay = GifFrameDelay(framesPerSecond, i - range.first);
                bool begun = false;
                const bool reduced = reducer.ReduceInBands(
                    rows, size.x, size.y, colours, [&](const CPaletteImage& band, int count) {
                        if (!begun && !gif.BeginFrame(band, 0, 0, size.x, size.y, delay))
                            return false;
                        begun = true;
                        return gif.AddRows(band, count);
                    });
                result.times.convert += SecondsSince(start);
                if (reduced)
                    return true;
                result.error =
                    !gif.GetError().empty() ? gif.GetError()
                    : !rows.Error().empty()
                        ? "frame " + std::to_string(i) + ": " + rows.Error()
                        : "frame " + std::to_string(i) + " could not be reduced to a palette";
                return false;
            },
            result);
    } else {
        RunFrames(
            scene, range, size.x, size.y, progress, FrameAlpha::OverBlack,
            [&](int i, const CArgbImage& image) {
                auto start = std::chrono::steady_clock::now();
                const CPaletteFrame& frame =
                    reducer.Reduce(params, image.Pixels(), size.x, size.y, colours);
                result.times.convert += SecondsSince(start);
                start = std::chrono::steady_clock::now();
                const int delay = GifFrameDelay(framesPerSecond, i - range.first);
                const bool added = frame.image && gif.AddFrame(*frame.image, 0, 0, delay);
                result.times.encode += SecondsSince(start);
                if (added)
                    return true;
                result.error = gif.GetError();
                return false;
            },
            result);
    }
    if (result.status == ExportStatus::Done && RefuseProjectInput(scene, path, result))
        return result; // the writer's temporary goes with it
    if (result.status == ExportStatus::Done && !gif.Close()) {
        result.status = ExportStatus::Failed;
        result.error = gif.GetError();
    }
    return result;
}
