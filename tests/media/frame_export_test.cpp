// The export drivers over a small render of the built-in sample, judged by
// FFmpeg (ffprobe, and decoding the frames back) and ImageMagick against the
// same frames rendered straight into pictures.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "media/exe_package.h"
#include "media/flic_file.h"
#include "media/frame_export.h"
#include "media/movie_decoder.h"
#include "media/palette_frame.h"
#include "media/swf_writer.h"
#include "media/wave_file.h"
#include "movie_fixtures.h"
#include "sample_project_test.h"
#include "scene/frame_renderer.h"
#include "scene/movie_track.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "sound_fakes.h"
#include "test_support.h"

#include <langinfo.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

bool HaveTool(const char* tool) {
    return CommandSucceeds({tool, "-version"});
}

// "key=value" lines of ffprobe about the first stream of a kind.
std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
    const CCommandResult result =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries,
                    "-of", "default=nw=1", path});
    return result.status == 0 ? result.out : "ffprobe failed: " + result.err;
}

// The frames carry alpha; the formats without it keep the colours.
bool SameColours(const CArgbImage& a, const CArgbImage& b) {
    if (a.PixelCount() != b.PixelCount())
        return false;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        if (((a.Pixels()[i] ^ b.Pixels()[i]) & 0xFFFFFF) != 0)
            return false;
    return true;
}

// Stops after the given number of frames.
class CCancelAfter : public IRenderProgress {
public:
    explicit CCancelAfter(int frames) : m_frames(frames) {}
    void SetProgress(int thousandths) override { reported.push_back(thousandths); }
    bool IsCancelled() override { return --m_frames <= 0; }
    std::vector<int> reported;

private:
    int m_frames;
};

class FrameExport : public CSampleProjectTest {
protected:
    FrameExport() : CSampleProjectTest(kWidth, kHeight) {}

    // A one-second 8 kHz mono wave as the project's sound.
    void AddSound() { AddTone(8000, 1.0); }

    CSilentProgress silent;

    // Frames first to last as an AVI (a name ending in ".avi") or a
    // QuickTime movie.
    CExportResult ExportFrames(const std::string& name, int first, int last) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".avi") == 0) {
            CAviSettings settings;
            settings.frames = {first, last};
            return RenderAviMovie(scene, Path(name), settings, silent);
        }
        CQuickTimeSettings settings;
        settings.frames = {first, last};
        return RenderQuickTimeMovie(scene, Path(name), settings, silent);
    }
    CExportResult ExportFirstFrames(const std::string& name) { return ExportFrames(name, 0, 2); }

    // Frames first to last as the package "show" (its player a stand-in
    // file "player"), read back into package.
    ::testing::AssertionResult PackageFrames(int first, int last, CAnimationPackage& package) {
        CExePackageSettings settings;
        settings.playerPath = Path("player");
        settings.frames = {first, last};
        const CExportResult result = RenderExePackage(scene, Path("show"), settings, silent);
        if (result.status != ExportStatus::Done)
            return ::testing::AssertionFailure() << result.error;
        std::vector<CPackageEntry> entries;
        std::string error;
        if (!ReadPackage(Path("show"), entries, error) ||
            !LoadAnimationPackage(entries, package, error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    // "damaged.wav": a 16-bit wave of the header's channels, rate and block
    // size, whatever they are, over 6000 bytes of sound.
    bool WriteDamagedWave(uint16_t channels, uint32_t rate, uint16_t blockAlign) {
        CWaveFormat format;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.blockAlign = blockAlign;
        format.avgBytesPerSec = rate * blockAlign;
        CWaveMmioFile wave;
        const std::vector<uint8_t> data(6000, 1);
        size_t done = 0;
        return wave.Open(Path("damaged.wav"), &format, WaveMode::Write) &&
               wave.Write(data.data(), data.size(), done) && wave.Close();
    }

    // Three seconds at 8 kHz; each sample holds its own number.
    static std::vector<int16_t> CountingSamples() {
        std::vector<int16_t> samples(3 * 8000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(i);
        return samples;
    }
    // samples as the project's sound ("count.wav"), in small frames.
    bool UseCountingWave(const std::vector<int16_t>& samples) {
        if (!WriteMonoWave(Path("count.wav"), 8000, samples))
            return false;
        scene.SetAudioPath(Path("count.wav"));
        scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
        scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
        return true;
    }
};

TEST(ExportNames, PathsAndDurationsFollowTheExportRules) {
    EXPECT_EQ(CompleteExportPath("Movie.MOV", ".mov"), "movie.mov");
    EXPECT_EQ(CompleteExportPath("clip", ".mov"), "clip.mov");
    EXPECT_EQ(CompleteExportPath("a.mo", ".mov"), "a.mo.mov");
    EXPECT_EQ(CompleteExportPath("/Out/Run.flc", ".flc"), "/Out/run.flc");
    EXPECT_EQ(CompleteExportPath("/Out/abcd", ".flc"), "/Out/abcd.flc");
    EXPECT_EQ(QuickTimeFrameTicks(25), 24);
    EXPECT_EQ(QuickTimeFrameTicks(7), 85);
    EXPECT_EQ(QuickTimeFrameTicks(30), 20);
    EXPECT_EQ(SequenceFrameName("/out/shot.jpg", 3), "/out/shot3.jpg");
    EXPECT_EQ(SequenceFrameName("/out/shot.jpg", 12), "/out/shot12.jpg");
}

// The name is lowered letter by letter in ASCII only: under a one-byte
// locale whose case table covers 0x80..0xFF the UTF-8 bytes of a name must
// not be changed into others.
TEST(ExportNames, ANonAsciiNameKeepsItsBytesUnderAOneByteLocale) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    bool found = false;
    for (const char* name :
         {"de_DE.ISO-8859-1", "de_DE", "fr_FR.ISO-8859-1", "fr_FR", "en_US.ISO-8859-1", "en_US"}) {
        if (std::setlocale(LC_CTYPE, name) &&
            std::string(nl_langinfo(CODESET)).find("8859") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        std::setlocale(LC_CTYPE, previous.c_str());
        GTEST_SKIP() << "no ISO-8859 locale is installed";
    }
    const std::string lowered = CompleteExportPath("/Ärger/Größe Ñ.MOV", ".mov");
    const std::string added = CompleteExportPath("/out/Ünï", ".flc");
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(lowered, "/Ärger/größe Ñ.mov");
    EXPECT_EQ(added, "/out/Ünï.flc");
}

TEST_F(FrameExport, QuickTimeMovieHasTheSixHundredthTimeBaseAndTheSound) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    AddSound();
    CQuickTimeSettings settings;
    settings.frames = {0, 3};
    const CExportResult result = RenderQuickTimeMovie(scene, Path("Clip"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    EXPECT_EQ(result.path, Path("clip.mov"));
    // One run: ffprobe's start is slow on a busy machine.
    const CCommandResult probe = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries",
         "stream=codec_name,time_base,nb_frames,sample_rate:packet=stream_index,duration", "-of",
         "compact=nk=0", result.path});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string& out = probe.out;
    EXPECT_NE(out.find("stream|codec_name=h264|time_base=1/600|nb_frames=3"), std::string::npos)
        << out;
    EXPECT_NE(out.find("stream|codec_name=pcm_s16le|sample_rate=8000"), std::string::npos) << out;
    size_t videoPackets = 0;
    for (size_t at = out.find("packet|stream_index=0|"); at != std::string::npos;
         at = out.find("packet|stream_index=0|", at + 1)) {
        EXPECT_EQ(out.compare(at, 34, "packet|stream_index=0|duration=24\n"), 0) << out;
        ++videoPackets;
    }
    EXPECT_EQ(videoPackets, 3u);
}

TEST_F(FrameExport, LosslessQuickTimeKeepsEveryPixel) {
    CQuickTimeSettings settings;
    settings.quality = MovieQuality::Lossless;
    settings.frames = {4, 6};
    const CExportResult result =
        RenderQuickTimeMovie(scene, Path("lossless.mov"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    EXPECT_EQ(result.framesWritten, 2);
    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(result.path)) << movie.GetError();
    EXPECT_EQ(movie.FrameCount(), 2);
    EXPECT_FALSE(movie.HasSound());
    CArgbImage frame;
    // Out of order, so the decoder seeks back.
    for (const int i : {1, 0, 1}) {
        ASSERT_TRUE(movie.GetFrame(i, frame)) << movie.GetError();
        EXPECT_TRUE(frame.ComparePixels(Reference(4 + i))) << "frame " << i;
    }
    EXPECT_FALSE(movie.GetFrame(2, frame));
}

class AviExport : public FrameExport, public testing::WithParamInterface<CAviCodec> {};

TEST_P(AviExport, CarriesTheChosenCodecAndItsFrames) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    const CAviCodec& codec = GetParam();
    CAviSettings settings;
    settings.codec = codec.id;
    settings.frames = {1, 3};
    const std::string path = Path(codec.id + ".avi");
    const CExportResult result = RenderAviMovie(scene, path, settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const std::string expected = codec.encoder == "libx264" ? "h264" : codec.encoder;
    const std::string video = Probe(path, "v:0", "stream=codec_name,nb_frames");
    EXPECT_EQ(video, "codec_name=" + expected + "\nnb_frames=2\n");
    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(path)) << movie.GetError();
    CArgbImage frame;
    ASSERT_TRUE(movie.GetFrame(1, frame)) << movie.GetError();
    ASSERT_EQ(frame.Width(), kWidth);
    const CArgbImage reference = Reference(2), other = Reference(1);
    if (codec.id == "raw" || codec.id == "ffv1") {
        EXPECT_TRUE(SameColours(frame, reference));
    } else {
        // Small frames of sharp text: the lossy codecs stay near 30 dB,
        // and nearer this frame than the one before it.
        EXPECT_GT(Psnr(frame, reference), 27.0);
        EXPECT_GT(Psnr(frame, reference), Psnr(frame, other) + 3);
    }
}

INSTANTIATE_TEST_SUITE_P(InstalledCodecs, AviExport, testing::ValuesIn(AvailableAviCodecs()),
                         [](const testing::TestParamInfo<CAviCodec>& info) {
                             return info.param.id;
                         });

// An output 150 pixels wide makes AVI frames 152 wide: the figures keep the
// output's scale and place, as in every other export, and the two columns
// added on the right show what lies beyond.
TEST_F(FrameExport, WidenedAviFramesKeepTheOutputsScale) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 150;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 112;
    const POINT output = scene.GetOutputSize();
    ASSERT_EQ(output.x, 150);
    CArgbImage reference(RECT{0, 0, output.x, output.y});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(12, reference));
    for (const char* codec : {"raw", "ffv1"}) {
        SCOPED_TRACE(codec);
        CAviSettings settings;
        settings.codec = codec;
        settings.frames = {12, 13};
        const std::string path = Path(std::string(codec) + "150.avi");
        const CExportResult result = RenderAviMovie(scene, path, settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        EXPECT_EQ(Probe(path, "v:0", "stream=width,height"),
                  "width=152\nheight=" + std::to_string(output.y) + "\n");
        CMovieDecoder movie;
        ASSERT_TRUE(movie.Open(path)) << movie.GetError();
        CArgbImage frame;
        ASSERT_TRUE(movie.GetFrame(0, frame)) << movie.GetError();
        ASSERT_EQ(frame.Width(), 152);
        ASSERT_EQ(frame.Height(), output.y);
        // The wider projection may round a channel a step the other way.
        int far = 0;
        for (int y = 0; y < output.y; ++y)
            for (int x = 0; x < output.x; ++x) {
                const uint32_t a = frame.Pixels()[size_t(y) * 152 + size_t(x)];
                const uint32_t b = reference.Pixels()[size_t(y) * size_t(output.x) + size_t(x)];
                for (const int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) {
                        ++far;
                        break;
                    }
            }
        EXPECT_EQ(far, 0) << "of " << output.x * output.y << " pixels";
    }
}

// Frames go to YUV by the BT.601 matrix; players guess BT.709 for a
// picture of HD size that does not say, and shift its colours. The movies
// say which matrix and range they hold.
TEST_F(FrameExport, YuvMoviesNameTheirColourMatrix) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    const std::vector<CAviCodec> codecs = AvailableAviCodecs();
    const auto offered = [&](const char* id) {
        return std::any_of(codecs.begin(), codecs.end(),
                           [&](const CAviCodec& c) { return c.id == id; });
    };
    const struct {
        const char* name;
        MovieQuality quality; // for the QuickTime movies
        const char* codec;    // for the AVI files
        const char* tags;     // BT.601 is bt470bg or smpte170m
    } cases[] = {
        {"normal.mov", MovieQuality::Normal, "", "color_range=tv\ncolor_space=smpte170m\n"},
        {"high.mov", MovieQuality::High, "", "color_range=tv\ncolor_space=smpte170m\n"},
        {"h264.avi", MovieQuality::Normal, "h264", "color_range=tv\ncolor_space=smpte170m\n"},
        {"mjpeg.avi", MovieQuality::Normal, "mjpeg", "color_range=pc\ncolor_space=bt470bg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CExportResult result;
        if (*c.codec) {
            if (!offered(c.codec))
                continue;
            CAviSettings settings;
            settings.codec = c.codec;
            settings.frames = {0, 1};
            result = RenderAviMovie(scene, Path(c.name), settings, silent);
        } else {
            CQuickTimeSettings settings;
            settings.quality = c.quality;
            settings.frames = {0, 1};
            result = RenderQuickTimeMovie(scene, Path(c.name), settings, silent);
        }
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        EXPECT_EQ(Probe(result.path, "v:0", "stream=color_range,color_space"), c.tags);
    }
}

TEST(AviCodecs, TheCommonEncodersAreOffered) {
    // FFmpeg always has its own Motion JPEG, MPEG-4 part 2 and FFV1.
    std::vector<std::string> ids;
    for (const CAviCodec& codec : AvailableAviCodecs())
        ids.push_back(codec.id);
    for (const char* id : {"raw", "mjpeg", "mpeg4", "ffv1"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

// The project's wave goes into the movie byte for byte, whatever its
// sample frame: 24-bit frames of 3 or 6 bytes do not divide the export's
// reading pieces, which once cost a byte per piece and shifted the rest.
// The wave goes in byte for byte, as long as the frames last: a three
// second wave under frames 0 to 49 at 25 a second (two seconds, more than
// two of the export's reading pieces) keeps its first two seconds.
TEST_F(FrameExport, MovieSoundKeepsEveryByteOfTheWaveUnderTheFrames) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const struct {
        uint16_t bits;
        uint16_t channels;
        uint32_t rate;
    } cases[] = {{8, 1, 22050}, {16, 2, 11025}, {24, 1, 22050}, {24, 2, 11025}, {16, 1, 7777}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) +
                     " channels, " + std::to_string(c.rate) + " Hz");
        CWaveFormat format;
        format.channels = c.channels;
        format.bitsPerSample = c.bits;
        format.samplesPerSec = c.rate;
        format.blockAlign = uint16_t(c.channels * c.bits / 8);
        format.avgBytesPerSec = c.rate * format.blockAlign;
        // Three seconds: more than two of the export's reading pieces.
        std::vector<uint8_t> data(size_t(c.rate) * 3 * format.blockAlign);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t((i * 7919) >> 3);
        CWaveMmioFile wave;
        ASSERT_TRUE(wave.Open(Path("sound.wav"), &format, WaveMode::Write));
        size_t done = 0;
        ASSERT_TRUE(wave.Write(data.data(), data.size(), done));
        ASSERT_TRUE(wave.Close());
        scene.SetAudioPath(Path("sound.wav"));

        const size_t kept = size_t(std::llround(2.0 * c.rate)) * format.blockAlign;
        const std::vector<uint8_t> underFrames(data.begin(), data.begin() + ptrdiff_t(kept));
        for (const char* name : {"sound.avi", "sound.mov"}) {
            SCOPED_TRACE(name);
            const CExportResult result = ExportFrames(name, 0, 50);
            ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
            const CCommandResult copy =
                RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-c",
                            "copy", "-f", "data", Path("sound.raw")});
            ASSERT_EQ(copy.status, 0) << copy.err;
            const std::vector<uint8_t> back = ReadFileBytes(Path("sound.raw"));
            ASSERT_EQ(back.size(), underFrames.size());
            EXPECT_TRUE(back == underFrames);
        }
    }
}

// A wave the movie cannot carry as it is (floating-point samples, ADPCM,
// PCM in the extensible layout that 24-bit tools write) goes in as the
// 16-bit PCM that FFmpeg decodes from it, rather than being left out.
TEST_F(FrameExport, WavesOfOtherFormatsGoInDecoded) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const struct {
        const char* codec;
        int channels;
        int rate;
    } cases[] = {{"pcm_f32le", 1, 22050}, {"adpcm_ima_wav", 2, 11025}, {"pcm_s24le", 2, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        const std::string wave = Path(std::string(c.codec) + ".wav");
        const std::string source =
            "sine=frequency=330:duration=2:sample_rate=" + std::to_string(c.rate);
        const CCommandResult made =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac",
                        std::to_string(c.channels), "-c:a", c.codec, wave});
        ASSERT_EQ(made.status, 0) << made.err;
        // What FFmpeg itself decodes from the wave, as 16-bit PCM.
        const CCommandResult expected = RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-i", wave, "-f", "s16le", Path("expected.raw")});
        ASSERT_EQ(expected.status, 0) << expected.err;
        std::vector<uint8_t> samples = ReadFileBytes(Path("expected.raw"));
        ASSERT_GT(samples.size(), size_t(c.rate));
        // The two frames' time of it, 2 / 25 s.
        samples.resize(size_t(std::llround(c.rate * 2 / 25.0)) * size_t(c.channels) * 2);
        scene.SetAudioPath(wave);

        for (const char* name : {"decoded.avi", "decoded.mov"}) {
            SCOPED_TRACE(name);
            const CExportResult result = ExportFirstFrames(name);
            ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
            EXPECT_EQ(Probe(result.path, "a:0", "stream=codec_name,sample_rate,channels"),
                      "codec_name=pcm_s16le\nsample_rate=" + std::to_string(c.rate) +
                          "\nchannels=" + std::to_string(c.channels) + "\n");
            const CCommandResult copy =
                RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-c",
                            "copy", "-f", "data", Path("sound.raw")});
            ASSERT_EQ(copy.status, 0) << copy.err;
            EXPECT_TRUE(ReadFileBytes(Path("sound.raw")) == samples);
        }
    }
}

// A movie's or a wave's name is a file's, whatever it holds: a relative
// name with a colon is not taken for a protocol's address.
TEST_F(FrameExport, ASoundNamedWithAColonIsReadAsAFile) {
    AddTone(8000, 0.5);
    fs::copy_file(Path("sound.wav"), Path("take:2.wav"));
    const fs::path before = fs::current_path();
    fs::current_path(home.Path());
    CWaveFormat format;
    const bool found = MovieSoundFormat("take:2.wav", format);
    std::vector<uint8_t> decoded;
    std::string error;
    const bool read = DecodeMovieSound(
        "take:2.wav",
        [&decoded](const uint8_t* data, size_t bytes) {
            decoded.insert(decoded.end(), data, data + bytes);
            return true;
        },
        error);
    fs::current_path(before);
    ASSERT_TRUE(found);
    EXPECT_EQ(format.samplesPerSec, 8000u);
    EXPECT_TRUE(read) << error;
    EXPECT_EQ(decoded.size(), size_t(8000 / 2) * 2);
}

// A damaged wave header whose parts disagree fails the export with the
// reason instead of writing a sound stream the players cannot decode.
// A wave whose header the movie cannot use as it is (blocks that do not
// match the channels, no rate, 65535 channels) leaves the movie without
// sound, written, with a warning that gives the reason.
TEST_F(FrameExport, DamagedSoundHeadersLeaveTheMovieSilentWithTheReason) {
    const struct {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        uint16_t blockAlign;
    } cases[] = {{"block align 3 for 16-bit mono", 1, 22050, 3},
                 {"block align 2 for 16-bit stereo", 2, 22050, 2},
                 {"rate 0", 1, 0, 2},
                 {"65535 channels", 65535, 8000, 65534}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteDamagedWave(c.channels, c.rate, c.blockAlign));
        scene.SetAudioPath(Path("damaged.wav"));
        CAviSettings settings;
        settings.frames = {0, 2};
        CCapturingReportSink reports;
        const CExportResult result = RenderAviMovie(scene, Path("damaged.avi"), settings, silent);
        EXPECT_EQ(result.status, ExportStatus::Done) << result.error;
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
        EXPECT_NE(reports.entries[0].detail.find(
                      Path("damaged.wav") + ": the sound cannot be used: " +
                      std::to_string(c.channels) + " channels of 16 bits at " +
                      std::to_string(c.rate) + " Hz in blocks of " + std::to_string(c.blockAlign)),
                  std::string::npos)
            << reports.entries[0].detail;
        if (HaveTool("ffprobe")) {
            EXPECT_EQ(Probe(result.path, "a", "stream=codec_name"), "");
        }
    }
}

TEST_F(FrameExport, CancelledExportsLeaveNothingUnderTheTargetName) {
    WriteFileBytes(Path("old.mov"), {1, 2, 3});
    CCancelAfter cancel(2);
    CQuickTimeSettings settings;
    settings.quality = MovieQuality::Lossless;
    const CExportResult movie = RenderQuickTimeMovie(scene, Path("old.mov"), settings, cancel);
    EXPECT_EQ(movie.status, ExportStatus::Cancelled);
    EXPECT_EQ(movie.framesWritten, 2);
    EXPECT_EQ(cancel.reported, (std::vector<int>{0, 10}));
    EXPECT_EQ(ReadFileBytes(Path("old.mov")), (std::vector<uint8_t>{1, 2, 3}));

    CCancelAfter cancelFlc(1);
    EXPECT_EQ(RenderFlcMovie(scene, Path("anim.flc"), {}, cancelFlc).status,
              ExportStatus::Cancelled);
    CCancelAfter cancelAvi(1);
    EXPECT_EQ(RenderAviMovie(scene, Path("anim.avi"), {}, cancelAvi).status,
              ExportStatus::Cancelled);
    // Only the old movie: no temporaries either.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.mov"});
}

// An export named by a symbolic link writes the file the link names: the
// link stays, as for frame files and projects.
// The sound goes in after the frames: a stop asked for while it is copied
// (a 4 s wave of 192 KB a second, a dozen pieces of 64 KiB) is heeded there,
// and the movie is not written.
TEST_F(FrameExport, AStopWhileTheSoundIsCopiedLeavesNoMovie) {
    AddTone(96000, 4.0);
    for (const char* name : {"stop.mov", "stop.avi"}) {
        SCOPED_TRACE(name);
        // Asked after each of the 100 frames, then between the pieces.
        CCancelAfter cancel(100 + 2);
        CExportResult result;
        if (std::string(name) == "stop.avi") {
            result = RenderAviMovie(scene, Path(name), {}, cancel);
        } else {
            result = RenderQuickTimeMovie(scene, Path(name), {}, cancel);
        }
        EXPECT_EQ(result.status, ExportStatus::Cancelled) << result.error;
        EXPECT_EQ(result.framesWritten, 100);
        EXPECT_FALSE(fs::exists(Path(name)));
    }
}

TEST_F(FrameExport, AMovieNamedByALinkIsWrittenThroughTheLink) {
    using Export = std::function<CExportResult(const std::string&)>;
    const CExportFrames frames{0, 2};
    const struct {
        const char* name;
        Export run;
        std::string magic;
        size_t offset;
    } cases[] = {
        {"clip.mov",
         [&](const std::string& path) {
             CQuickTimeSettings settings;
             settings.frames = frames;
             return RenderQuickTimeMovie(scene, path, settings, silent);
         },
         "ftyp", 4},
        {"clip.avi",
         [&](const std::string& path) {
             CAviSettings settings;
             settings.frames = frames;
             return RenderAviMovie(scene, path, settings, silent);
         },
         "RIFF", 0},
        {"clip.gif",
         [&](const std::string& path) {
             CGifSettings settings;
             settings.frames = frames;
             return RenderGifAnimation(scene, path, settings, silent);
         },
         "GIF89a", 0},
        {"clip.flc",
         [&](const std::string& path) { return RenderFlcMovie(scene, path, frames, silent); },
         "\x02\x0B", 4},
        {"clip.swf",
         [&](const std::string& path) {
             CSwfSettings settings;
             settings.frames = frames;
             return RenderSwfMovie(scene, path, settings, silent);
         },
         "WS", 1},
    };
    fs::create_directories(Path("real"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Path(std::string("real/") + c.name);
        const std::string link = Path(c.name);
        WriteFileBytes(target, {'o', 'l', 'd'});
        fs::create_symlink(target, link);
        const CExportResult result = c.run(link);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        EXPECT_TRUE(fs::is_symlink(link));
        const std::vector<uint8_t> bytes = ReadFileBytes(target);
        ASSERT_GT(bytes.size(), c.offset + c.magic.size());
        EXPECT_EQ(std::string(bytes.begin() + long(c.offset),
                              bytes.begin() + long(c.offset + c.magic.size())),
                  c.magic);
    }
    // No temporary is left beside the link or the file.
    size_t besideTargets = 0;
    for (const auto& entry : fs::directory_iterator(Path("real")))
        besideTargets += entry.path().extension() != ".htm" ? 1 : 0;
    EXPECT_EQ(besideTargets, std::size(cases));
    for (const auto& entry : fs::directory_iterator(home.Path()))
        EXPECT_TRUE(entry.is_directory() || entry.is_symlink() ||
                    entry.path().extension() == ".htm")
            << entry.path();
}

// A movie written over a file keeps that file's permissions (a private
// file stays private); a new one gets those a plain create gives.
TEST_F(FrameExport, AMovieWrittenOverAFileKeepsItsPermissions) {
    const CExportFrames frames{0, 2};
    const mode_t mask = umask(0);
    umask(mask);
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const int before : {0600, 0640, -1}) {
        SCOPED_TRACE(before);
        const std::string gif = Path("kept.gif"), flc = Path("kept.flc");
        for (const std::string& path : {gif, flc}) {
            fs::remove(path);
            if (before >= 0) {
                WriteFileBytes(path, {'o', 'l', 'd'});
                ASSERT_EQ(::chmod(path.c_str(), mode_t(before)), 0);
            }
        }
        CGifSettings settings;
        settings.frames = frames;
        const CExportResult gifResult = RenderGifAnimation(scene, gif, settings, silent);
        ASSERT_EQ(gifResult.status, ExportStatus::Done) << gifResult.error;
        const CExportResult flcResult = RenderFlcMovie(scene, flc, frames, silent);
        ASSERT_EQ(flcResult.status, ExportStatus::Done) << flcResult.error;
        const int expected = before >= 0 ? before : int(0666 & ~mask);
        EXPECT_EQ(mode(gif), expected);
        EXPECT_EQ(mode(flc), expected);
    }
}

TEST_F(FrameExport, UnwritableTargetFailsWithTheReason) {
    const CExportResult result =
        RenderQuickTimeMovie(scene, Path("missing/clip.mov"), CQuickTimeSettings{}, silent);
    EXPECT_EQ(result.status, ExportStatus::Failed);
    EXPECT_NE(result.error.find("missing/clip.mov: cannot be created"), std::string::npos)
        << result.error;
}

// The end frame is left out: a range ending where it starts, or before,
// is refused with the reason instead of writing nothing.
TEST_F(FrameExport, ARangeWithoutFramesFailsWithTheReason) {
    for (const CExportFrames frames : {CExportFrames{5, 5}, CExportFrames{7, 3}}) {
        SCOPED_TRACE(std::to_string(frames.first) + "-" + std::to_string(frames.end));
        CAviSettings settings;
        settings.frames = frames;
        const CExportResult result = RenderAviMovie(scene, Path("empty.avi"), settings, silent);
        EXPECT_EQ(result.status, ExportStatus::Failed);
        EXPECT_NE(result.error.find("no frames to render"), std::string::npos) << result.error;
        EXPECT_EQ(result.framesWritten, 0);
        EXPECT_FALSE(fs::exists(Path("empty.avi")));
    }
}

TEST_F(FrameExport, FlcAnimationReadsBackFrameForFrame) {
    const CExportResult result = RenderFlcMovie(scene, Path("Anim.FLC"), {10, 13}, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    EXPECT_EQ(result.path, Path("anim.flc"));
    CFlicFile flic;
    CFlicHeader header;
    ASSERT_TRUE(flic.Open(result.path, &header, true)) << flic.GetError();
    EXPECT_EQ(header.FrameCount(), 3);
    EXPECT_EQ(header.Width(), kWidth);
    CArgbImage frame(RECT{0, 0, kWidth, kHeight});
    for (const int i : {2, 0, 1}) {
        ASSERT_TRUE(flic.GetFrame(i, frame.Pixels(), kWidth)) << flic.GetError();
        EXPECT_TRUE(frame.ComparePixels(Reference(10 + i))) << "frame " << i;
    }
    // A project of fewer than two frames makes no FLC.
    EXPECT_EQ(RenderFlcMovie(scene, Path("one.flc"), {0, 1}, silent).status, ExportStatus::Failed);
    EXPECT_FALSE(fs::exists(Path("one.flc")));
}

// An export renders its frames at the size its settings give, not the
// project's output size: the frames are those of a project whose output is
// that size, and the project keeps its settings.
TEST_F(FrameExport, AnExportTakesItsFramesSizeFromItsSettings) {
    for (const POINT size : {POINT{2 * kWidth, 2 * kHeight}, POINT{kWidth / 2, kHeight / 2}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        const CProjectSettings before = scene.GetProjectSettings();
        const CExportResult result =
            RenderFlcMovie(scene, Path("sized.flc"), CExportFrames{10, 12, size}, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        EXPECT_TRUE(scene.GetProjectSettings() == before);
        CFlicFile flic;
        CFlicHeader header;
        ASSERT_TRUE(flic.Open(result.path, &header, true)) << flic.GetError();
        ASSERT_EQ(header.Width(), size.x);
        ASSERT_EQ(header.Height(), size.y);
        // The same frames from a project whose output is that size.
        scene.GetProjectSettings()[ProjectWord::OutputWidth] = size.x;
        scene.GetProjectSettings()[ProjectWord::OutputHeight] = size.y;
        ASSERT_EQ(scene.GetOutputSize(), size);
        CArgbImage frame(RECT{0, 0, size.x, size.y});
        CArgbImage expected(RECT{0, 0, size.x, size.y});
        for (const int i : {0, 1}) {
            ASSERT_TRUE(flic.GetFrame(i, frame.Pixels(), size.x)) << flic.GetError();
            ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(10 + i, expected));
            EXPECT_TRUE(frame.ComparePixels(expected)) << "frame " << i;
        }
        scene.GetProjectSettings() = before;
    }
}

TEST_F(FrameExport, NumberedFramesMatchThePngRender) {
    if (!HaveTool("compare"))
        GTEST_SKIP() << "ImageMagick is not installed";
    // The sample's own size, where JPEG's quality is judged.
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = kSampleWidth;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = kSampleHeight;
    CArgbImage reference(RECT{0, 0, kSampleWidth, kSampleHeight});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(7, reference));
    CImageFileReader png;
    ASSERT_TRUE(
        png.Save(Path("ref.png"), 0, 0, kSampleWidth, kSampleHeight, reference.Pixels(), 0));
    for (const char* extension : {".bmp", ".tga", ".jpg"}) {
        SCOPED_TRACE(extension);
        CSequenceSettings settings;
        const std::string base = Path(std::string("shot") + extension);
        settings.frameName = [&](int i) { return SequenceFrameName(base, i); };
        settings.quality = 95;
        settings.frames = {7, 8};
        const CExportResult result = RenderFrameSequence(scene, settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        EXPECT_FALSE(fs::exists(SequenceFrameName(base, 6)));
        const bool jpeg = std::string(extension) == ".jpg";
        // BMP and JPEG have no alpha: the colours are compared.
        const CCommandResult compare =
            RunCommand({"compare", "-alpha", "off", "-metric", jpeg ? "PSNR" : "AE",
                        SequenceFrameName(base, 7), Path("ref.png"), "null:"});
        // compare prints the metric on standard error.
        const double value = std::atof(compare.err.c_str());
        if (jpeg)
            EXPECT_GT(value, 40.0) << compare.err;
        else
            EXPECT_EQ(compare.err, "0") << compare.err;
    }
}

} // namespace

namespace {

TEST_F(FrameExport, AnimatedGifHasTheFramesDelaysAndLoop) {
    if (!HaveTool("identify") || !HaveTool("compare"))
        GTEST_SKIP() << "ImageMagick is not installed";
    CGifSettings settings;
    settings.frames = {20, 23};
    const CExportResult result = RenderGifAnimation(scene, Path("anim.gif"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CCommandResult frames =
        RunCommand({"identify", "-format", "%T %wx%h\n", Path("anim.gif")});
    ASSERT_EQ(frames.status, 0) << frames.err;
    EXPECT_EQ(frames.out, "4 160x120\n4 160x120\n4 160x120\n");
    const CCommandResult verbose = RunCommand({"identify", "-verbose", Path("anim.gif") + "[0]"});
    EXPECT_NE(verbose.out.find("Iterations: 0"), std::string::npos) << "loops for ever";
    CImageFileReader png;
    ASSERT_TRUE(png.Save(Path("ref.png"), 0, 0, kWidth, kHeight, Reference(21).Pixels(), 0));
    const CCommandResult compare = RunCommand({"compare", "-alpha", "off", "-metric", "PSNR",
                                               Path("anim.gif") + "[1]", Path("ref.png"), "null:"});
    // Dithered to 256 colours at a small size.
    EXPECT_GT(std::atof(compare.err.c_str()), 25.0) << compare.err;
}

TEST_F(FrameExport, AnimatedGifDelaysAddUpToTheProjectsLength) {
    if (!HaveTool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    // Frames of small size: only the timing is judged here.
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    const struct {
        int framesPerSecond;
        int first, end;
        int hundredths; // what the frames last in all
    } cases[] = {
        {30, 0, 60, 200}, // two seconds, not 1.8
        {7, 3, 38, 500},  // five seconds, not 4.9, from a later start
        {24, 0, 48, 200},
        {60, 0, 6, 12}, // faster than browsers play: 2 hundredths each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        scene.GetProjectSettings()[ProjectWord::FrameRate] = c.framesPerSecond;
        CGifSettings settings;
        settings.frames = {c.first, c.end};
        const std::string path = Path("timing" + std::to_string(c.framesPerSecond) + ".gif");
        const CExportResult result = RenderGifAnimation(scene, path, settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        const CCommandResult delays = RunCommand({"identify", "-format", "%T\n", path});
        ASSERT_EQ(delays.status, 0) << delays.err;
        int frames = 0, total = 0, shortest = 1 << 30;
        std::istringstream lines(delays.out);
        for (int delay = 0; lines >> delay; ++frames) {
            total += delay;
            shortest = std::min(shortest, delay);
        }
        EXPECT_EQ(frames, c.end - c.first);
        EXPECT_EQ(total, c.hundredths) << delays.out;
        EXPECT_GE(shortest, 2) << delays.out;
    }
}

} // namespace

namespace {

TEST_F(FrameExport, CurrentFrameImagesTakeAPaletteOrTrueColour) {
    if (!HaveTool("compare"))
        GTEST_SKIP() << "ImageMagick is not installed";
    CImageFileReader png;
    ASSERT_TRUE(png.Save(Path("ref.png"), 0, 0, kWidth, kHeight, Reference(30).Pixels(), 0));
    const struct {
        const char* name;
        bool trueColour;
        int colours;
        int bmpBits; // 0: not a bitmap
        double psnr;
    } cases[] = {
        {"palette.bmp", false, 256, 8, 25.0}, {"few.bmp", false, 16, 4, 15.0},
        {"two.bmp", false, 2, 1, 5.0},        {"true.bmp", true, 256, 24, 99.0},
        {"frame.gif", false, 256, 0, 25.0},   {"frame.jpg", false, 256, 0, 25.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.GetSystemSettings()[SystemWord::PaletteColors] = c.colours;
        std::string error;
        ASSERT_TRUE(ExportFrameImage(scene, 30, scene.GetOutputSize(), Path(c.name), c.trueColour,
                                     90, error))
            << error;
        if (c.bmpBits) {
            const std::vector<uint8_t> bytes = ReadFileBytes(Path(c.name));
            ASSERT_GT(bytes.size(), 30u);
            EXPECT_EQ(bytes[28], c.bmpBits);
        }
        const CCommandResult compare = RunCommand({"compare", "-alpha", "off", "-metric", "PSNR",
                                                   Path(c.name), Path("ref.png"), "null:"});
        // "inf" for equal pictures.
        EXPECT_GE(std::atof(compare.err.c_str()), c.psnr) << compare.err;
    }
    std::string error;
    EXPECT_FALSE(
        ExportFrameImage(scene, 30, scene.GetOutputSize(), Path("frame.xyz"), false, 75, error));
    EXPECT_NE(error.find("no image type"), std::string::npos) << error;
}

} // namespace

namespace {

// A movie of the given pace and frames, with a second of 8 kHz stereo sound.
std::string WriteBackgroundMovie(const std::string& path, int timeScale, int frameTicks,
                                 int frames) {
    CVideoEncoding video = LosslessVideo(8, 8, timeScale);
    video.frameTicks = frameTicks;
    CWaveFormat sound;
    sound.channels = 2;
    sound.samplesPerSec = 8000;
    sound.blockAlign = 4;
    sound.avgBytesPerSec = 32000;
    CMovieWriter writer;
    EXPECT_TRUE(writer.Open(path, CMovieContainer{"mov", {}}, video, &sound)) << writer.GetError();
    const std::vector<uint32_t> pixels(64, 0xFF808080u);
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(writer.AddFrame(pixels.data()));
    std::vector<int16_t> samples(2 * 8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i);
    EXPECT_TRUE(
        writer.AddSound(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2));
    EXPECT_TRUE(writer.Finish()) << writer.GetError();
    return path;
}

TEST_F(FrameExport, QuickTimeTakesTheBackgroundMoviesSoundAndPace) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    scene.GetMovieTrack().SetPath(WriteBackgroundMovie(Path("background.mov"), 30, 1, 30));
    CQuickTimeSettings settings;
    settings.quality = MovieQuality::Lossless;
    settings.frames = {0, 2};
    CExportResult result = RenderQuickTimeMovie(scene, Path("with.mov"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    // 600 / 30 frames per second, not the project's 600 / 25; the sound ends
    // with the two frames, 2 / 30 s of 8000 Hz.
    EXPECT_EQ(Probe(result.path, "v:0", "packet=duration"), "duration=20\nduration=20\n");
    EXPECT_EQ(Probe(result.path, "a:0", "stream=codec_name,channels,duration_ts"),
              "codec_name=pcm_s16le\nchannels=2\nduration_ts=533\n");

    // Removed from the project: no sound, the project's pace.
    scene.GetProjectSettings()[ProjectWord::MovieAudioRemoved] = 1;
    result = RenderQuickTimeMovie(scene, Path("without.mov"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    EXPECT_EQ(Probe(result.path, "v:0", "packet=duration"), "duration=24\nduration=24\n");
    EXPECT_EQ(Probe(result.path, "a:0", "stream=codec_name"), "");
}

// A half-transparent fill colour: frame files that keep alpha hold it as it
// is, the others the frame as it shows over black, both from the numbered
// frames export and the current frame's picture.
TEST_F(FrameExport, PicturesWithoutAlphaShowTheFrameOverBlack) {
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    while (scene.GetObjectCount() > 0)
        scene.RemoveObjectAt(0);
    scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0x80FF8040u); // alpha 128
    const std::vector<int> straight{0xFF, 0x80, 0x40, 0x80};
    const std::vector<int> overBlack{0x80, 0x40, 0x20, 0xFF};
    const struct {
        const char* extension;
        std::vector<int> expected;
        int tolerance;
    } cases[] = {{".png", straight, 0},
                 {".tga", straight, 0},
                 {".bmp", overBlack, 0},
                 {".jpg", overBlack, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        CSequenceSettings settings;
        const std::string base = Path(std::string("seq") + c.extension);
        settings.frameName = [&](int i) { return SequenceFrameName(base, i); };
        settings.frames = {1, 2};
        const CExportResult result = RenderFrameSequence(scene, settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        const std::string single = Path(std::string("one") + c.extension);
        std::string error;
        ASSERT_TRUE(ExportFrameImage(scene, 1, scene.GetOutputSize(), single, true, 95, error))
            << error;
        for (const std::string& file : {SequenceFrameName(base, 1), single}) {
            const std::vector<int> pixel = JudgedPixel(file);
            ASSERT_EQ(pixel.size(), 4u) << file;
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(pixel[i], c.expected[i], c.tolerance) << file << " channel " << i;
        }
    }
}

} // namespace

namespace {

// The video packets' start and duration, in the stream's ticks.
std::vector<std::pair<int64_t, int64_t>> VideoPackets(const std::string& path) {
    const CCommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "packet=pts,duration", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.status, 0) << probe.err;
    std::vector<std::pair<int64_t, int64_t>> packets;
    std::istringstream lines(probe.out);
    int64_t pts = 0, duration = 0;
    char comma = 0;
    while (lines >> pts >> comma >> duration)
        packets.emplace_back(pts, duration);
    return packets;
}

// Every frame of a movie with the 1/600 s time base starts within a tick of
// its true time at rateNum / rateDen frames per second, follows the one
// before without a gap, and the last one ends within a tick of the true
// length.
void ExpectFramesKeepTime(const std::string& path, int frames, int64_t rateNum, int64_t rateDen) {
    const auto packets = VideoPackets(path);
    ASSERT_EQ(int(packets.size()), frames);
    // |ticks / 600 - k * den / num| < 1 / 600, in whole numbers.
    const auto withinATick = [&](int64_t ticks, int64_t k) {
        return std::abs(ticks * rateNum - 600 * k * rateDen) < rateNum;
    };
    for (int k = 0; k < frames; ++k) {
        const auto [pts, duration] = packets[size_t(k)];
        EXPECT_TRUE(withinATick(pts, k)) << "frame " << k << " starts at " << pts;
        EXPECT_GE(duration, 1) << "frame " << k;
        if (k + 1 < frames) {
            EXPECT_EQ(pts + duration, packets[size_t(k) + 1].first) << "frame " << k;
        }
    }
    const int64_t end = packets.back().first + packets.back().second;
    EXPECT_TRUE(withinATick(end, frames)) << "ends at " << end;
}

// Rates that do not divide 600 once lost time: every frame lasted
// 600 / rate ticks rounded down, so a 29 frames per second project played
// at 30, and one of 7 at 7.06.
TEST_F(FrameExport, QuickTimeFramesKeepTheProjectsRate) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    // Frames of small size: only the timing is judged here.
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    const struct {
        int framesPerSecond;
        int first, end;
        MovieQuality quality;
    } cases[] = {
        {29, 0, 60, MovieQuality::Normal},   {29, 10, 70, MovieQuality::Lossless},
        {7, 0, 22, MovieQuality::Lossless},  {11, 3, 36, MovieQuality::Lossless},
        {13, 0, 40, MovieQuality::High},     {17, 0, 52, MovieQuality::Lossless},
        {1, 0, 3, MovieQuality::Lossless},   {25, 0, 50, MovieQuality::Lossless},
        {59, 0, 100, MovieQuality::Normal},  {120, 0, 100, MovieQuality::Lossless},
        {599, 0, 100, MovieQuality::Normal}, {600, 0, 100, MovieQuality::Lossless},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.framesPerSecond) + " frames per second, frames " +
                     std::to_string(c.first) + " to " + std::to_string(c.end - 1) + ", quality " +
                     std::to_string(int(c.quality)));
        scene.GetProjectSettings()[ProjectWord::FrameRate] = c.framesPerSecond;
        CQuickTimeSettings settings;
        settings.quality = c.quality;
        settings.frames = {c.first, c.end};
        const CExportResult result =
            RenderQuickTimeMovie(scene, Path("rate.mov"), settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        ExpectFramesKeepTime(result.path, c.end - c.first, c.framesPerSecond, 1);
    }
}

// With the background movie's sound the export keeps the movie's own rate,
// 29.97 frames per second included, and its sound starts with the first
// frame exported.
TEST_F(FrameExport, QuickTimeKeepsTheBackgroundMoviesRateAndPlace) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    const struct {
        int timeScale, frameTicks;
        int first, end;
        int soundSamples; // of the second of sound, what plays under the frames
        int skipped;      // of it, before the first frame
    } cases[] = {
        {30000, 1001, 0, 100, 8000, 0},
        {30, 1, 15, 17, 533, 4000}, // two frames' time, 2 / 30 s
        {24, 1, 6, 30, 6000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeScale) + "/" + std::to_string(c.frameTicks) +
                     " frames per second from frame " + std::to_string(c.first));
        scene.GetMovieTrack().SetPath(
            WriteBackgroundMovie(Path("background.mov"), c.timeScale, c.frameTicks, 30));
        CQuickTimeSettings settings;
        settings.quality = MovieQuality::Lossless;
        settings.frames = {c.first, c.end};
        const CExportResult result =
            RenderQuickTimeMovie(scene, Path("over.mov"), settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        ExpectFramesKeepTime(result.path, c.end - c.first, c.timeScale, c.frameTicks);
        EXPECT_EQ(Probe(result.path, "a:0", "stream=duration_ts"),
                  "duration_ts=" + std::to_string(c.soundSamples) + "\n");
        const CCommandResult copy =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-c",
                        "copy", "-f", "data", Path("movie_sound.raw")});
        ASSERT_EQ(copy.status, 0) << copy.err;
        const std::vector<uint8_t> back = ReadFileBytes(Path("movie_sound.raw"));
        ASSERT_GE(back.size(), 2u);
        // The first sample of the left channel: its number in the movie's
        // sound, two channels to a sample frame.
        EXPECT_EQ(int(int16_t(back[0] | back[1] << 8)), 2 * c.skipped);
    }
}

// A background movie whose sound starts half a second after its first
// picture, or half a second before it: the export's sound plays against the
// pictures as in the movie, not from the first picture on.
TEST_F(FrameExport, BackgroundMovieSoundKeepsItsPlaceAgainstThePictures) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    const struct {
        const char* name;
        bool soundLater;
        int samples;       // of the export's sound, the 30 frames' second at most
        int silentSamples; // at its start
    } cases[] = {{"later.mkv", true, 8000, 4000}, {"earlier.mkv", false, 4000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two seconds of 30 frames per second; a second of 8 kHz sine.
        std::vector<std::string> make = {"ffmpeg", "-v", "error", "-y"};
        for (const bool sound : {false, true}) {
            if (sound == c.soundLater)
                make.insert(make.end(), {"-itsoffset", "0.5"});
            make.insert(make.end(),
                        {"-f", "lavfi", "-i",
                         sound ? "sine=f=440:r=8000:d=1" : "color=gray:s=8x8:r=30:d=2"});
        }
        make.insert(make.end(), {"-c:v", "ffv1", "-c:a", "pcm_s16le", Path(c.name)});
        const CCommandResult made = RunCommand(make);
        ASSERT_EQ(made.status, 0) << made.err;
        scene.GetMovieTrack().SetPath(Path(c.name));
        CQuickTimeSettings settings;
        settings.quality = MovieQuality::Lossless;
        settings.frames = {0, 30};
        const CExportResult result =
            RenderQuickTimeMovie(scene, Path("placed.mov"), settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        const CCommandResult copy =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-f",
                        "s16le", "-ac", "1", Path("placed.raw")});
        ASSERT_EQ(copy.status, 0) << copy.err;
        const std::vector<uint8_t> back = ReadFileBytes(Path("placed.raw"));
        ASSERT_EQ(back.size(), size_t(c.samples) * 2);
        const auto sample = [&](int i) {
            return int16_t(back[size_t(i) * 2] | back[size_t(i) * 2 + 1] << 8);
        };
        int firstSound = 0;
        while (firstSound < c.samples && sample(firstSound) == 0)
            ++firstSound;
        // The sine's first sample is 0 itself; an earlier sound's first
        // half second is left out, so it starts mid-tone.
        EXPECT_GE(firstSound, c.silentSamples);
        EXPECT_LE(firstSound, c.silentSamples + 1);
    }
}

// The project's wave from the time of the first frame exported: the sound
// of a range that starts later once began with the wave's start and ran
// ahead of the pictures.
TEST_F(FrameExport, MovieSoundStartsWithTheFirstFrame) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<int16_t> samples = CountingSamples();
    ASSERT_TRUE(UseCountingWave(samples));
    const struct {
        int framesPerSecond;
        int first;
        int skipped; // samples before the first frame
    } cases[] = {{25, 10, 3200}, {8, 4, 4000}, {25, 0, 0}};
    for (const auto& c : cases) {
        scene.GetProjectSettings()[ProjectWord::FrameRate] = c.framesPerSecond;
        for (const char* name : {"later.avi", "later.mov"}) {
            SCOPED_TRACE(std::string(name) + " from frame " + std::to_string(c.first) + " at " +
                         std::to_string(c.framesPerSecond) + " frames per second");
            const CExportResult result = ExportFrames(name, c.first, c.first + 3);
            ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
            const CCommandResult copy =
                RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-c",
                            "copy", "-f", "data", Path("later.raw")});
            ASSERT_EQ(copy.status, 0) << copy.err;
            const std::vector<uint8_t> back = ReadFileBytes(Path("later.raw"));
            // From the first frame's time to the end of the third frame.
            const int kept = 3 * 8000 / c.framesPerSecond;
            const std::vector<uint8_t> rest(
                reinterpret_cast<const uint8_t*>(samples.data() + c.skipped),
                reinterpret_cast<const uint8_t*>(samples.data() + c.skipped + kept));
            ASSERT_EQ(back.size(), rest.size());
            EXPECT_TRUE(back == rest);
        }
    }
}

// Frames that start after the wave's end, a wave copied as it is or one
// FFmpeg decodes: the movie has no sound stream, where the AVI once had an
// empty one.
TEST_F(FrameExport, FramesAfterTheWavesEndMakeAMovieWithoutSound) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    // A second of sound each.
    AddTone(8000, 1.0);
    const CCommandResult made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=330:duration=1:sample_rate=22050",
                                            "-c:a", "pcm_f32le", Path("float.wav")});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string waves[] = {scene.GetAudioPath(), Path("float.wav")};
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    const struct {
        int first;
        bool sound;
    } cases[] = {{24, true}, {25, false}, {60, false}};
    for (const auto& c : cases) {
        for (const auto& [wave, name] :
             {std::pair(waves[0], "after.avi"), std::pair(waves[0], "after.mov"),
              std::pair(waves[1], "after.avi")}) {
            SCOPED_TRACE(wave + " in " + name + " from frame " + std::to_string(c.first));
            scene.SetAudioPath(wave);
            const CExportResult result = ExportFrames(name, c.first, c.first + 2);
            ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
            const std::string streams = Probe(result.path, "a", "stream=codec_type");
            EXPECT_EQ(streams.find("codec_type=audio") != std::string::npos, c.sound) << streams;
        }
    }
}

// FFmpeg's IMA ADPCM waves give four times their real bytes a second, so
// a second of sound in 4096 bytes claims to end after a quarter second:
// frames from later on once made a movie without the sound they have.
TEST_F(FrameExport, ADecodedWaveIsMeasuredByItsSoundNotItsHeader) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const CCommandResult made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=330:duration=1:sample_rate=8000",
                                            "-c:a", "adpcm_ima_wav", Path("ima.wav")});
    ASSERT_EQ(made.status, 0) << made.err;
    scene.SetAudioPath(Path("ima.wav"));
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 16;
    scene.GetProjectSettings()[ProjectWord::OutputHeight] = 12;
    // Four blocks of 2041 samples: 1.02 seconds, frames 0 to 25 at 25 a
    // second.
    const struct {
        int first;
        bool sound;
    } cases[] = {{0, true}, {12, true}, {25, true}, {26, false}, {60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from frame " + std::to_string(c.first));
        CAviSettings settings;
        settings.frames = {c.first, c.first + 2};
        const CExportResult result = RenderAviMovie(scene, Path("ima.avi"), settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        const CCommandResult probe =
            RunCommand({"ffprobe", "-v", "error", "-select_streams", "a", "-count_packets",
                        "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", result.path});
        ASSERT_EQ(probe.status, 0) << probe.err;
        // A sound stream holds sound; none is there without it.
        EXPECT_EQ(std::atoi(probe.out.c_str()) > 0, c.sound) << probe.out;
        EXPECT_EQ(probe.out.empty(), !c.sound) << probe.out;
    }
}

// A package of frames that start later in the project carries the
// project's wave from the time of its first frame, as the movies do: it
// once carried the whole wave, which then ran ahead of the pictures. Frames
// after the wave's end make a silent package.
// The player holds every frame of a package decoded: frames beyond the
// animation budget together (100 frames of 2048 x 1536, 2^28 pixels and
// more) are refused before the first renders, and so is one frame beyond
// the picture budget; just inside, the package is written.
TEST_F(FrameExport, APackageThePlayerWouldRefuseIsNotRendered) {
    WriteFileBytes(Path("player"), {'\x7F', 'E', 'L', 'F'});
    const struct {
        CExportFrames frames;
        const char* refusal; // null: written
    } cases[] = {
        {{0, 100, {2048, 1536}}, "frame count 100 times the size 2048x1536"},
        {{0, 1, {8192, 4097}}, "frame count 1 times the size 8192x4097"},
        {{0, 2, {64, 48}}, nullptr},
    };
    for (const auto& c : cases) {
        CExePackageSettings settings;
        settings.playerPath = Path("player");
        settings.frames = c.frames;
        CCancelAfter progress(1000);
        const CExportResult result = RenderExePackage(scene, Path("big"), settings, progress);
        if (!c.refusal) {
            EXPECT_EQ(result.status, ExportStatus::Done) << result.error;
            continue;
        }
        EXPECT_EQ(result.status, ExportStatus::Failed);
        EXPECT_NE(result.error.find(c.refusal), std::string::npos) << result.error;
        EXPECT_TRUE(progress.reported.empty()) << "a frame was rendered";
        EXPECT_FALSE(fs::exists(Path("big")));
    }
}

TEST_F(FrameExport, PackageSoundStartsWithTheFirstFrame) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<int16_t> samples = CountingSamples();
    ASSERT_TRUE(UseCountingWave(samples));
    WriteFileBytes(Path("player"), {'\x7F', 'E', 'L', 'F'});
    const struct {
        int framesPerSecond;
        int first;
        int skipped; // samples before the first frame; -1: none left
    } cases[] = {{25, 10, 3200}, {8, 4, 4000}, {25, 0, 0}, {25, 80, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from frame " + std::to_string(c.first) + " at " +
                     std::to_string(c.framesPerSecond) + " frames per second");
        scene.GetProjectSettings()[ProjectWord::FrameRate] = c.framesPerSecond;
        CAnimationPackage package;
        ASSERT_TRUE(PackageFrames(c.first, c.first + 2, package));
        if (c.skipped < 0) {
            EXPECT_EQ(package.attrib.hasSound, 0);
            continue;
        }
        ASSERT_EQ(package.attrib.hasSound, 1);
        EXPECT_EQ(package.attrib.soundIsWave, 1);
        WriteFileBytes(Path("packaged.wav"), package.sound);
        const CCommandResult copy =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-i", Path("packaged.wav"), "-map", "0:a",
                        "-c", "copy", "-f", "data", Path("packaged.raw")});
        ASSERT_EQ(copy.status, 0) << copy.err;
        const std::vector<uint8_t> back = ReadFileBytes(Path("packaged.raw"));
        // The two frames' time of sound, and no more.
        const int kept = 2 * 8000 / c.framesPerSecond;
        const std::vector<uint8_t> rest(
            reinterpret_cast<const uint8_t*>(samples.data() + c.skipped),
            reinterpret_cast<const uint8_t*>(samples.data() + c.skipped + kept));
        ASSERT_EQ(back.size(), rest.size());
        EXPECT_TRUE(back == rest);
    }

    // A sound that cannot be cut at any sample as it is (ADPCM, MP3) goes in
    // as the PCM FFmpeg decodes from it, from the first frame's time on.
    scene.GetProjectSettings()[ProjectWord::FrameRate] = 25;
    for (const char* name : {"adpcm.wav", "sound.mp3"}) {
        SCOPED_TRACE(name);
        const CCommandResult made = RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=330:duration=2:sample_rate=8000", "-c:a",
             std::string(name) == "adpcm.wav" ? "adpcm_ima_wav" : "libmp3lame", Path(name)});
        ASSERT_EQ(made.status, 0) << made.err;
        const CCommandResult expected = RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-i", Path(name), "-f", "s16le", Path("whole.raw")});
        ASSERT_EQ(expected.status, 0) << expected.err;
        const std::vector<uint8_t> whole = ReadFileBytes(Path("whole.raw"));
        scene.SetAudioPath(Path(name));
        CAnimationPackage package;
        ASSERT_TRUE(PackageFrames(10, 12, package));
        ASSERT_EQ(package.attrib.hasSound, 1);
        EXPECT_EQ(package.attrib.soundIsWave, 1);
        WriteFileBytes(Path("packaged.wav"), package.sound);
        const CCommandResult copy =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-i", Path("packaged.wav"), "-map", "0:a",
                        "-c", "copy", "-f", "data", Path("packaged.raw")});
        ASSERT_EQ(copy.status, 0) << copy.err;
        // Frame 10 at 25 frames per second: 3200 samples in; frames 10 and
        // 11 last 640 samples.
        ASSERT_GT(whole.size(), size_t(3840 * 2));
        const std::vector<uint8_t> rest(whole.begin() + 3200 * 2, whole.begin() + 3840 * 2);
        EXPECT_TRUE(ReadFileBytes(Path("packaged.raw")) == rest);
    }
}

// A sound the package cannot use (a wave header no player takes, MP3 bytes
// that decode to nothing) leaves the package silent with a warning naming
// the file and the reason, as the movies do; a sound that only ends before
// the frames leaves it silent without a word.
TEST_F(FrameExport, AnUnusableSoundLeavesThePackageSilentWithAWarning) {
    WriteFileBytes(Path("player"), {'\x7F', 'E', 'L', 'F'});
    ASSERT_TRUE(WriteDamagedWave(1, 22050, 3)); // 16-bit mono takes 2
    // MPEG frames (layer III, 128 kbit/s, 44.1 kHz) FFmpeg opens as MP3,
    // each of nothing but ones after its header: every one fails to decode.
    std::vector<uint8_t> garbage;
    for (int frame = 0; frame < 20; ++frame) {
        garbage.insert(garbage.end(), {0xFF, 0xFB, 0x90, 0x64});
        garbage.insert(garbage.end(), 413, 0xFF);
    }
    WriteFileBytes(Path("garbage.mp3"), garbage);
    AddTone(8000, 1.0); // a second: frames 25 on come after it
    const struct {
        std::string sound;
        int first;
        bool told;
    } cases[] = {{Path("damaged.wav"), 0, true},
                 {Path("garbage.mp3"), 0, true},
                 {scene.GetAudioPath(), 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        scene.SetAudioPath(c.sound);
        CCapturingReportSink reports;
        CAnimationPackage package;
        ASSERT_TRUE(PackageFrames(c.first, c.first + 2, package));
        EXPECT_EQ(package.attrib.hasSound, 0);
        EXPECT_TRUE(package.sound.empty());
        if (!c.told) {
            EXPECT_TRUE(reports.entries.empty());
            continue;
        }
        EXPECT_EQ(reports.entries.size(), 1u);
        if (reports.entries.empty())
            continue;
        EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
        EXPECT_NE(reports.entries[0].detail.find(c.sound + ": the sound cannot be used: "),
                  std::string::npos)
            << reports.entries[0].detail;
        EXPECT_NE(reports.entries[0].detail.find("the package is written without it"),
                  std::string::npos)
            << reports.entries[0].detail;
    }
}

// AVI keeps no presentation times: H.264 with B-frames made readers show
// every frame two frames late, behind its sound.
TEST_P(AviExport, FramesShowAtTheirOwnTimes) {
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    CAviSettings settings;
    settings.codec = GetParam().id;
    settings.frames = {0, 12};
    const std::string path = Path(GetParam().id + "_times.avi");
    const CExportResult result = RenderAviMovie(scene, path, settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CCommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "frame=best_effort_timestamp", "-of", "csv=p=0", path});
    ASSERT_EQ(probe.status, 0) << probe.err;
    // One line a frame; H.264 frames may add an empty line of side data.
    std::vector<int> times;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            times.push_back(std::atoi(line.c_str()));
    std::vector<int> expected(12);
    for (int i = 0; i < 12; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(times, expected) << probe.out;
}

} // namespace
