// The Flash export over a small render of the built-in sample, judged by
// FFmpeg's SWF reader (streams, frame count, sizes, the MP3 sound) and by
// decoding its pictures back against the same frames rendered straight.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "media/byte_order_p.h"
#include "media/mp3_encoder.h"
#include "media/swf_writer.h"
#include "media/wave_file.h"
#include "sample_project_test.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "sound_fakes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 72;

bool HaveFfmpeg() {
    static const bool have =
        CommandSucceeds({"ffprobe", "-version"}) && CommandSucceeds({"ffmpeg", "-version"});
    return have;
}

// The tags of an uncompressed SWF: code -> how many.
struct CSwfFile {
    std::string signature;
    int width = 0;
    int height = 0;
    int rate = 0;
    int frameCount = 0;
    uint32_t length = 0;
    std::map<int, int> tags;
    bool endsWithEnd = false;
};

CSwfFile ReadSwf(const std::vector<uint8_t>& bytes) {
    CSwfFile swf;
    if (bytes.size() < 21)
        return swf;
    swf.signature.assign(bytes.begin(), bytes.begin() + 3);
    swf.length = ReadLe32(bytes.data() + 4);
    // The frame rectangle: 5 bits of field size, then four fields.
    const int bits = bytes[8] >> 3;
    const auto field = [&](int index) {
        int value = 0;
        for (int i = 0; i < bits; ++i) {
            const int bit = 5 + index * bits + i;
            value = value << 1 | ((bytes[8 + size_t(bit / 8)] >> (7 - bit % 8)) & 1);
        }
        return value;
    };
    swf.width = field(1) / 20;
    swf.height = field(3) / 20;
    size_t at = 8 + size_t((5 + 4 * bits + 7) / 8);
    swf.rate = ReadLe16(bytes.data() + at) >> 8;
    swf.frameCount = ReadLe16(bytes.data() + at + 2);
    at += 4;
    while (at + 2 <= bytes.size()) {
        const uint16_t head = ReadLe16(bytes.data() + at);
        size_t length = head & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = ReadLe32(bytes.data() + at);
            at += 4;
        }
        ++swf.tags[head >> 6];
        at += length;
        if (head >> 6 == 0) {
            swf.endsWithEnd = at == bytes.size();
            break;
        }
    }
    return swf;
}

class SwfExport : public CSampleProjectTest {
protected:
    SwfExport() : CSampleProjectTest(kWidth, kHeight) {}

    // A 22050 Hz mono tone of the given length as the project's sound.
    void AddSound(double seconds) { AddTone(22050, seconds); }

    CSilentProgress silent;
};

// At the sample's own size, where JPEG's halved colour detail costs little.
class SwfExportFullSize : public SwfExport {
protected:
    SwfExportFullSize() {
        width = kSampleWidth;
        height = kSampleHeight;
    }
};

TEST_F(SwfExport, FfprobeReadsThePicturesAndTheMp3Sound) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    AddSound(0.1);
    CSwfSettings settings;
    settings.frames = {2, 6};
    const CExportResult result = RenderSwfMovie(scene, Path("clip.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CCommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                    "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels,"
                    "nb_read_frames",
                    "-of", "compact=nk=0", result.path});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_name=mjpeg|codec_type=video|width=96|height=72|r_frame_rate=" +
                             std::to_string(kSampleFrameRate) + "/1|"),
              std::string::npos)
        << probe.out;
    EXPECT_NE(probe.out.find("nb_read_frames=4"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("codec_name=mp3|codec_type=audio|sample_rate=11025|channels=1"),
              std::string::npos)
        << probe.out;
}

TEST_F(SwfExportFullSize, FfmpegDecodesThePictureRendered) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    CSwfSettings settings;
    settings.frames = {2, 3};
    const CExportResult result = RenderSwfMovie(scene, Path("clip.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CCommandResult decode =
        RunCommand({"ffmpeg", "-v", "error", "-i", result.path, "-map", "0:v", "-fps_mode",
                    "passthrough", Path("frame%d.png")});
    ASSERT_EQ(decode.status, 0) << decode.err;
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(reader.Open(Path("frame1.png")) && reader.GetInfo(x, y, w, h));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    CArgbImage decoded(RECT{0, 0, w, h});
    ASSERT_TRUE(reader.ReadPixels(decoded.Pixels(), w, h));
    const CArgbImage reference = Reference(2);
    EXPECT_GT(Psnr(decoded, reference), 35.0);
    // And not just any frame of the sample.
    EXPECT_GT(Psnr(decoded, reference), Psnr(decoded, Reference(20)) + 3);
    EXPECT_FALSE(std::filesystem::exists(Path("frame2.png")));
}

TEST_F(SwfExport, HeaderAndTagsDescribeTheMovie) {
    CSwfSettings settings;
    settings.frames = {0, 3};
    const CExportResult result = RenderSwfMovie(scene, Path("plain.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const std::vector<uint8_t> bytes = ReadFileBytes(result.path);
    const CSwfFile swf = ReadSwf(bytes);
    EXPECT_EQ(swf.signature, "FWS");
    EXPECT_EQ(swf.length, bytes.size());
    EXPECT_EQ(swf.width, kWidth);
    EXPECT_EQ(swf.height, kHeight);
    EXPECT_EQ(swf.rate, kSampleFrameRate);
    EXPECT_EQ(swf.frameCount, 3);
    EXPECT_EQ(swf.tags.at(1), 3);  // ShowFrame
    EXPECT_EQ(swf.tags.at(21), 3); // DefineBitsJPEG2
    EXPECT_EQ(swf.tags.at(2), 3);  // DefineShape
    EXPECT_EQ(swf.tags.at(26), 3); // PlaceObject2
    EXPECT_EQ(swf.tags.count(18), 0u);
    EXPECT_TRUE(swf.endsWithEnd);
}

// Two seconds of sound under three frames at 25 a second: the sound ends
// with the frames, so the movie lasts as long as they do (a frame more at
// most, for the last MP3 frame), not two seconds.
TEST_F(SwfExport, ASoundLongerThanTheFramesEndsWithThem) {
    AddSound(2.0);
    CSwfSettings settings;
    settings.frames = {0, 3};
    const CExportResult result = RenderSwfMovie(scene, Path("long.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CSwfFile swf = ReadSwf(ReadFileBytes(result.path));
    EXPECT_EQ(swf.tags.at(21), 3);
    EXPECT_EQ(swf.tags.at(18), 1); // SoundStreamHead
    EXPECT_EQ(swf.frameCount, swf.tags.at(1));
    EXPECT_GE(swf.frameCount, 3);
    EXPECT_LE(swf.frameCount, 4);
    // SoundStreamBlock: the MP3 frames of three frames' time, 1323 samples.
    EXPECT_GE(swf.tags.at(19), 2);
    EXPECT_LE(swf.tags.at(19), 4);
}

// The frames of the third second under four seconds of sound: the sound
// starts with the first frame and ends with the last, so one second of it
// goes in and the movie lasts that long, not two or four seconds.
TEST_F(SwfExport, SoundStartsWithTheFirstFrame) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    AddSound(4.0);
    CSwfSettings settings;
    settings.frames = {2 * kSampleFrameRate, 3 * kSampleFrameRate};
    const CExportResult result = RenderSwfMovie(scene, Path("later.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CSwfFile swf = ReadSwf(ReadFileBytes(result.path));
    EXPECT_GE(swf.frameCount, kSampleFrameRate);
    EXPECT_LE(swf.frameCount, kSampleFrameRate + 1);
    const CCommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", "a:0", "-count_packets",
                    "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", result.path});
    ASSERT_EQ(probe.status, 0) << probe.err;
    // A second of 11025 Hz in MP3 frames of 576 samples, with the encoder's
    // padding.
    const int packets = std::atoi(probe.out.c_str());
    EXPECT_GE(packets, 11025 / 576) << probe.out;
    EXPECT_LE(packets, 11025 / 576 + 4) << probe.out;

    // Frames past the sound's end: a movie without a sound left to play.
    AddSound(1.0);
    const CExportResult after = RenderSwfMovie(scene, Path("after.swf"), settings, silent);
    ASSERT_EQ(after.status, ExportStatus::Done) << after.error;
    EXPECT_EQ(ReadSwf(ReadFileBytes(after.path)).frameCount, kSampleFrameRate);
}

// A sound loud from its first sample: the movie's sound is loud within its
// first MP3 frame (576 samples at 11025 Hz), which decodes without the
// frame before it and so rises. The encoder's info frame, which holds no
// sound, once played first and put the sound another frame late; the
// encoder's lead (1105 samples) then put it two frames late.
TEST_F(SwfExport, SoundStartsWithinTheEncodersDelay) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    // A square wave of 551 Hz for two seconds.
    std::vector<int16_t> samples(11025 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i / 10) % 2 ? 12000 : -12000);
    ASSERT_TRUE(WriteMonoWave(Path("square.wav"), 11025, samples));
    scene.SetAudioPath(Path("square.wav"));
    CSwfSettings settings;
    settings.frames = {0, 50};
    const CExportResult result = RenderSwfMovie(scene, Path("square.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const CCommandResult decode =
        RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-f", "s16le",
                    "-ac", "1", Path("square.raw")});
    ASSERT_EQ(decode.status, 0) << decode.err;
    const std::vector<uint8_t> back = ReadFileBytes(Path("square.raw"));
    size_t firstLoud = 0;
    for (; firstLoud + 1 < back.size() / 2; ++firstLoud)
        if (std::abs(int(int16_t(back[2 * firstLoud] | back[2 * firstLoud + 1] << 8))) > 3000)
            break;
    EXPECT_LT(firstLoud, 576u);
    // The whole two seconds still play.
    EXPECT_GE(back.size() / 2, samples.size());
}

// Clicks in the wave at 0.4 and 1.2 seconds, the times of frames 10 and
// 30: decoded from the movie, each is heard when its frame shows, from
// the project's start or from a later frame on. The MP3 encoder's lead once
// put the sound a tenth of a second after its pictures.
TEST_F(SwfExport, SoundKeepsTimeWithThePictures) {
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    std::vector<int16_t> samples(22050 * 3, 0);
    for (const size_t at : {size_t(22050 * 4 / 10), size_t(22050 * 12 / 10)})
        for (size_t i = 0; i < 200; ++i)
            samples[at + i] = int16_t((i / 10) % 2 ? 20000 : -20000);
    ASSERT_TRUE(WriteMonoWave(Path("clicks.wav"), 22050, samples));
    scene.SetAudioPath(Path("clicks.wav"));
    const struct {
        int first;
        std::vector<int> clickFrames; // counted from the movie's first frame
    } cases[] = {{0, {10, 30}}, {20, {10}}, {7, {3, 23}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from frame " + std::to_string(c.first));
        CSwfSettings settings;
        settings.frames = {c.first, c.first + 40};
        const CExportResult result = RenderSwfMovie(scene, Path("clicks.swf"), settings, silent);
        ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
        const CCommandResult decode =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-i", result.path, "-map", "0:a", "-f",
                        "s16le", "-ac", "1", Path("clicks.raw")});
        ASSERT_EQ(decode.status, 0) << decode.err;
        const std::vector<uint8_t> back = ReadFileBytes(Path("clicks.raw"));
        // Where a loud stretch starts after a quiet one.
        std::vector<int> heard;
        int lastLoud = -100000;
        for (int i = 0; i < int(back.size() / 2); ++i) {
            const int16_t v = int16_t(back[2 * size_t(i)] | back[2 * size_t(i) + 1] << 8);
            if (std::abs(int(v)) < 5000)
                continue;
            if (i - lastLoud > 2000)
                heard.push_back(i);
            lastLoud = i;
        }
        ASSERT_EQ(heard.size(), c.clickFrames.size());
        for (size_t k = 0; k < heard.size(); ++k) {
            const int due = c.clickFrames[k] * kMp3SoundRate / kSampleFrameRate;
            // Within a millisecond.
            EXPECT_NEAR(heard[k], due, 11) << "click " << k;
        }
    }
}

TEST_F(SwfExport, HtmlPageEmbedsTheMovieByNameAtItsSize) {
    std::string error;
    const std::string page = WriteSwfHtmlPage(Path("Clip.swf"), 320, 240, error);
    ASSERT_EQ(page, Path("Clip.htm")) << error;
    const std::vector<uint8_t> bytes = ReadFileBytes(page);
    const std::string html(bytes.begin(), bytes.end());
    EXPECT_EQ(html.rfind("<html>\r\n<body>\r\n", 0), 0u);
    EXPECT_TRUE(html.ends_with("</OBJECT>\r\n</p>\r\n</body>\r\n</html>\r\n")) << html;
    const auto values = [&](const std::string& pattern) {
        std::vector<std::string> found;
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), re);
             it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1]);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(values("WIDTH=\"([^\"]*)\""), (V{"320", "320"}));
    EXPECT_EQ(values("HEIGHT=\"([^\"]*)\""), (V{"240", "240"}));
    EXPECT_EQ(values("[ \n](?:id|src|VALUE)=\"([^\"]*)\""),
              (V{"Clip.swf", "Clip.swf", "Clip.swf"}));
    EXPECT_EQ(values("NAME=\"([^\"]*)\""), (V{"Clip.htm"}));
    EXPECT_EQ(values("classid=\"clsid:([^\"]*)\""), (V{"D27CDB6E-AE6D-11cf-96B8-444553540000"}));
    // Every line ends in CR LF.
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n'),
              std::count(html.begin(), html.end(), '\r'));
}

// The page names the movie whatever its name holds: a browser's parser
// (Python's) finds the file's own name in the attributes and, decoded, in
// the URLs.
TEST_F(SwfExport, HtmlPageNamesAMovieWithAnyCharacters) {
    if (!CommandSucceeds({"python3", "-c", "import html.parser"}))
        GTEST_SKIP() << "python3 is not installed";
    const char* script = R"(import sys, html.parser, urllib.parse
class P(html.parser.HTMLParser):
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'object': print('id', a['id'])
        if tag == 'param' and a['name'] == 'movie':
            print('value', urllib.parse.unquote(a['value']))
        if tag == 'embed':
            print('src', urllib.parse.unquote(a['src']))
            print('name', a['name'])
P().feed(open(sys.argv[1], encoding='utf-8').read())
)";
    for (const std::string stem :
         {"Clip", "my clip", "a\"b&<c>'", "50%#1?x", "\xC3\xBC-\xE2\x82\xAC", "-lead"}) {
        SCOPED_TRACE(stem);
        std::string error;
        const std::string page = WriteSwfHtmlPage(Path(stem + ".swf"), 32, 24, error);
        ASSERT_EQ(page, Path(stem + ".htm")) << error;
        const CCommandResult parsed = RunCommand({"python3", "-c", script, page});
        ASSERT_EQ(parsed.status, 0) << parsed.err;
        const std::string movie = stem + ".swf";
        EXPECT_EQ(parsed.out, "id " + movie + "\nvalue " + movie + "\nsrc " + movie + "\nname " +
                                  stem + ".htm\n");
    }
}

// A cancel among the frames leaves neither the movie nor its page.
TEST_F(SwfExport, ACancelLeavesNeitherMovieNorPage) {
    class CCancel : public IRenderProgress {
    public:
        void SetProgress(int) override {}
        bool IsCancelled() override { return true; }
    } cancel;
    CSwfSettings settings;
    settings.frames = {0, 4};
    const CExportResult result = RenderSwfMovie(scene, Path("stop.swf"), settings, cancel);
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(Path("stop.htm")));
    EXPECT_FALSE(std::filesystem::exists(Path("stop.swf")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.Path()),
                            std::filesystem::directory_iterator()),
              std::count_if(std::filesystem::directory_iterator(home.Path()),
                            std::filesystem::directory_iterator(),
                            [](const auto& e) { return e.path().extension() != ".swf"; }));
}

TEST_F(SwfExport, UnreadableSoundLeavesTheMovieSilentWithAWarning) {
    WriteFileBytes(Path("broken.wav"), {'R', 'I', 'F', 'F', 1, 0, 0, 0});
    scene.SetAudioPath(Path("broken.wav"));
    CCapturingReportSink reports;
    CSwfSettings settings;
    settings.frames = {0, 2};
    const CExportResult result = RenderSwfMovie(scene, Path("quiet.swf"), settings, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
    EXPECT_NE(reports.entries[0].text.find("Open File " + Path("broken.wav") + " Error"),
              std::string::npos)
        << reports.entries[0].text;
    EXPECT_EQ(ReadSwf(ReadFileBytes(result.path)).tags.count(18), 0u);
}

TEST(Mp3Frames, FindsTheFramesAfterATagAndStopsAtTheEnd) {
    // Two MPEG-2.5 layer III frames of 40 kbps at 11025 Hz, mono:
    // 72 x 40000 / 11025 = 261 bytes each, after a 10-byte ID3v2 tag of 5.
    std::vector<uint8_t> data = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> frame(261, 0);
        frame[0] = 0xFF;
        frame[1] = 0xE3;     // MPEG-2.5, layer III, no CRC
        frame[2] = 0x5 << 4; // 40 kbps, 11025 Hz
        frame[3] = 0xC0;     // mono
        data.insert(data.end(), frame.begin(), frame.end());
    }
    data.insert(data.end(), {'T', 'A', 'G'});
    std::vector<CMp3Frame> frames;
    std::string error;
    ASSERT_TRUE(ParseMp3Frames(data.data(), data.size(), frames, error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].offset, 15u);
    EXPECT_EQ(frames[1].offset, 15u + 261u);
    EXPECT_EQ(frames[0].sampleRate, 11025);
    EXPECT_EQ(frames[0].samples, 576);
    EXPECT_EQ(frames[0].channels, 1);
    // Cut into the second frame: only the first is whole.
    ASSERT_TRUE(ParseMp3Frames(data.data(), 15 + 261 + 100, frames, error));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FALSE(ParseMp3Frames(data.data(), 15, frames, error));
}

} // namespace

namespace {

// Cancels from its countdown's end on, counting how often it was asked.
class CStopAfterAsks : public IRenderProgress {
public:
    explicit CStopAfterAsks(int asks) : m_asks(asks) {}
    void SetProgress(int) override {}
    bool IsCancelled() override { return ++asked > m_asks; }
    int asked = 0;

private:
    int m_asks;
};

// A stop asked for while the sound is made into MP3 (before any frame) is
// heeded there, between pieces of the sound, and a stopped export leaves
// neither the movie nor its page; a finished one writes both.
TEST_F(SwfExport, AStopDuringTheSoundLeavesNeitherMovieNorPage) {
    AddSound(4.0);
    CSwfSettings settings;
    settings.frames = {0, 100};
    CStopAfterAsks stop(3);
    const CExportResult stopped = RenderSwfMovie(scene, Path("stop.swf"), settings, stop);
    EXPECT_EQ(stopped.status, ExportStatus::Cancelled) << stopped.error;
    EXPECT_EQ(stopped.framesWritten, 0);
    // The sound is 172 pieces of a kilobyte: the encoding ended at once.
    EXPECT_LT(stop.asked, 8);
    EXPECT_FALSE(std::filesystem::exists(Path("stop.swf")));
    EXPECT_FALSE(std::filesystem::exists(Path("stop.htm")));

    settings.frames = {0, 2};
    const CExportResult done = RenderSwfMovie(scene, Path("done.swf"), settings, silent);
    ASSERT_EQ(done.status, ExportStatus::Done) << done.error;
    EXPECT_TRUE(std::filesystem::exists(Path("done.swf")));
    EXPECT_TRUE(std::filesystem::exists(Path("done.htm")));
}

} // namespace
