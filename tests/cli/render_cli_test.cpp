// Runs quorvane-render as a user would and judges what it writes.
#include "address_space.h"
#include "builtins/builtins.h"
#include "command_runner.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/data_files.h"
#include "foundation/io/string_array.h"
#include "foundation/raster/argb_image.h"
#include "grey_control.h"
#include "media/movie_formats.h"
#include "quorvane/version.h"
#include "record_bytes.h"
#include "scene/project_file.h"
#include "scene/scene_manager.h"
#include "simctl/sim_standard_kinds.h"
#include "test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool HaveIdentify() {
    static const bool have = CommandSucceeds({"identify", "-version"});
    return have;
}

class RenderCli : public ::testing::Test {
protected:
    // quorvane-render run in the temporary home.
    CCommandResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> command{QUORVANE_RENDER_BIN};
        command.insert(command.end(), args.begin(), args.end());
        return RunCommand(command, home.Path());
    }

    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // The files of a folder, sorted.
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A project file holding no figures, or one figure record of the type
    // whose body is one int32; its sound file is audioPath.
    std::string WriteProject(int32_t width, int32_t height, int32_t frames, uint32_t fill,
                             const std::string& figureType = "",
                             const std::string& audioPath = "") {
        // Output at half the canvas size.
        return WriteProjectOnCanvas(POINT{2 * width, 2 * height}, width, height, frames, fill,
                                    figureType, audioPath);
    }
    std::string WriteProjectOnCanvas(POINT canvas, int32_t width, int32_t height, int32_t frames,
                                     uint32_t fill, const std::string& figureType = "",
                                     const std::string& audioPath = "") {
        CProjectRecord record;
        record.audioPath = audioPath;
        ProjectSettingsDefaults(record.settings);
        record.settings[ProjectWord::CanvasWidth] = canvas.x;
        record.settings[ProjectWord::CanvasHeight] = canvas.y;
        record.settings[ProjectWord::OutputWidth] = width;
        record.settings[ProjectWord::OutputHeight] = height;
        record.settings[ProjectWord::FrameCount] = frames;
        record.settings[ProjectWord::FillColor] = int32_t(fill);
        class COneFigure : public IFigureRecords {
        public:
            explicit COneFigure(std::string type) : m_type(std::move(type)) {}
            int32_t GetFigureCount() const override { return m_type.empty() ? 0 : 1; }
            std::string GetFigureTypeName(int32_t) const override { return m_type; }
            void StoreFigure(CArchive& ar, int32_t) override { ar << int32_t(0); }
            bool LoadFigure(CArchive&, const std::string&) override { return false; }

        private:
            std::string m_type;
        } figures(figureType);
        const std::string path = Path("project.QRV");
        std::string detail;
        EXPECT_TRUE(SaveProjectFile(path, record, figures, detail)) << detail;
        return path;
    }

    // ImageMagick must read the file as a PNG of the size.
    void ExpectPng(const std::string& path, int width, int height) {
        if (!HaveIdentify())
            return;
        const CCommandResult identify = RunCommand({"identify", "-format", "%m %w %h", path});
        ASSERT_EQ(identify.status, 0) << identify.err;
        EXPECT_EQ(identify.out, "PNG " + std::to_string(width) + " " + std::to_string(height))
            << path;
    }

    // The frame's pixels through our own reader.
    CArgbImage ReadPng(const std::string& path) {
        CImageFileReader reader;
        CArgbImage pixels;
        if (reader.Open(path) != 1) {
            ADD_FAILURE() << path << ": " << reader.GetError();
            return pixels;
        }
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(reader.GetInfo(x, y, w, h), 1);
        pixels.Allocate(RECT{0, 0, w, h});
        EXPECT_EQ(reader.ReadPixels(pixels.Pixels(), w, h), 1);
        reader.Close();
        return pixels;
    }

    // A frame of a project without figures: the fill colour everywhere.
    void ExpectFilledPng(const std::string& path, int width, int height, uint32_t fill) {
        ExpectPng(path, width, height);
        const CArgbImage pixels = ReadPng(path);
        ASSERT_EQ(pixels.Width(), width);
        ASSERT_EQ(pixels.Height(), height);
        EXPECT_TRUE(std::all_of(pixels.Pixels(), pixels.Pixels() + pixels.PixelCount(),
                                [fill](uint32_t p) { return p == fill; }))
            << path;
    }

    CTempHome home;
};

} // namespace

TEST_F(RenderCli, UsageErrorsExitWith2AndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "-o OUT is required"},
        {{"--stats"}, "-o OUT is required"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "f_%04d.png", "--frames"}, "--frames needs a value"},
        {{"-o", "out.png"}, "no frame-number field"},
        {{"-o", "f_%04d_%d.png"}, "more than one frame-number field"},
        {{"-o", "f_%x.png"}, "a '%' must start a frame-number field"},
        {{"-o", "f_%4d.png"}, "a '%' must start a frame-number field"},
        {{"-o", "f_%04.png"}, "a '%' must start a frame-number field"},
        {{"-o", "run_%d/frame.png"}, "must be in the file name"},
        {{"-o", "f_%04d.png", "--frames", "5-2"}, "the first frame is after the last"},
        {{"-o", "f_%04d.png", "--frames", "3"}, "expected A-B"},
        {{"-o", "f_%04d.png", "--frames", "-1-2"}, "expected A-B"},
        {{"-o", "f_%04d.png", "--frames", "1-99999999999"}, "expected A-B"},
        {{"-o", "f_%04d.png", "--frames", "0-100"}, "the project has frames 0 to 99 only"},
        {{"-o", "f_%04d.png", "--size", "0x10"}, "each side must be 1 to 16384"},
        {{"-o", "f_%04d.png", "--size", "20000x10"}, "each side must be 1 to 16384"},
        {{"-o", "f_%04d.png", "--size", "640"}, "expected WxH"},
        {{"-o", "f_%04d.png", "--size", "64x"}, "expected WxH"},
        {{"-o", "f_%04d.mkv"}, "format \"mkv\" is not supported"},
        // A movie of a format we do not write: not taken for a frame pattern.
        {{"-o", "x.mp4"}, "format \"mp4\" is not supported"},
        {{"-o", "out/x.webm"}, "format \"webm\" is not supported"},
        {{"-o", "f_%04d.png", "--format", "webm"}, "format \"webm\" is not supported"},
        {{"-o", "f_%04d.jpg", "--format", "png"}, "must end in .png"},
        {{"-o", "f_%04d"}, "no extension"},
        {{"-o", "f_%04d.png", "--bogus"}, "unknown option --bogus"},
        {{"a.QRV", "b.QRV", "-o", "f_%04d.png"}, "more than one project: a.QRV and b.QRV"},
        // An unset variable in a script must not render the sample.
        {{"", "-o", "f_%04d.png"}, "the project name is empty"},
    };
    for (const Case& c : cases) {
        const CCommandResult run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: quorvane-render"), std::string::npos) << run.err;
        // One program name: every message line starts with it.
        EXPECT_EQ(run.err.rfind("quorvane-render: ", 0), 0u) << run.err;
    }
    EXPECT_EQ(Files(home.Path()), std::vector<std::string>{}) << "nothing may be written";
}

TEST_F(RenderCli, HelpAndVersionGoToStandardOutput) {
    const CCommandResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: quorvane-render"), std::string::npos);
    const CCommandResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Printed from the compiled-in version record, which must carry the
    // product version the build was configured with.
    EXPECT_EQ(version.out, std::string("quorvane-render ") + kQuorvaneVersion + "\n");
}

// The dynamic loader names every library it loads when LD_DEBUG asks it to:
// FFmpeg's are loaded by the runs that write or read a movie, and only by
// them, so that the others start without its codecs' libraries.
TEST_F(RenderCli, FfmpegIsLoadedOnlyByRunsThatWriteAMovie) {
    struct Case {
        std::vector<std::string> args;
        bool loadsFfmpeg;
    };
    const Case cases[] = {
        {{"--version"}, false},
        {{"--help"}, false},
        {{"-o", "f%d.png", "--frames", "0-0", "--size", "96x72"}, false},
        {{"-o", "movie.avi", "--frames", "0-1", "--size", "96x72"}, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("LD_DEBUG", "libs", 1), 0);
        const CCommandResult run = Run(c.args);
        unsetenv("LD_DEBUG");
        // The program's own messages come last, after the loader's.
        ASSERT_EQ(run.status, 0) << c.args[0] << ": ..."
                                 << run.err.substr(run.err.size() -
                                                   std::min<size_t>(run.err.size(), 1000));
        // The loader's own trace, so that a run that loads nothing at all
        // cannot pass for one that leaves FFmpeg out.
        ASSERT_NE(run.err.find("find library=libc.so"), std::string::npos) << c.args[0];
        for (const char* library : {"libavcodec.so", "libavformat.so", "libswscale.so"})
            EXPECT_EQ(run.err.find(std::string("find library=") + library) != std::string::npos,
                      c.loadsFfmpeg)
                << c.args[0] << " " << library;
    }
}

TEST_F(RenderCli, TheRangeIsWrittenAsNumberedPngsOfTheAskedSize) {
    fs::create_directories(Path("out"));
    const CCommandResult run =
        Run({"-o", Path("out/frame_%04d.png"), "--frames", "3-5", "--size", "32x24"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Files(Path("out")),
              (std::vector<std::string>{"frame_0003.png", "frame_0004.png", "frame_0005.png"}));
    for (const std::string& name : Files(Path("out")))
        ExpectPng(Path("out/" + name), 32, 24);
}

TEST_F(RenderCli, TheBuiltInSampleRendersEveryFrameAtItsOwnSize) {
    const CCommandResult all = Run({"-o", "f%d.png", "--size", "8x6"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(Files(home.Path()).size(), 100u);
    EXPECT_TRUE(fs::exists(Path("f0.png")));
    EXPECT_TRUE(fs::exists(Path("f99.png")));

    fs::create_directories(Path("one"));
    const CCommandResult one = Run({"-o", "one/100%%_%02d.PNG", "--frames", "70-70"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(Files(Path("one")), std::vector<std::string>{"100%_70.PNG"});
    ExpectPng(Path("one/100%_70.PNG"), 640, 480);
    const CArgbImage frame = ReadPng(Path("one/100%_70.PNG"));
    ASSERT_EQ(frame.Width(), 640);
    // The sample's dark blue canvas in the corner, its gold star turning
    // about (530, 170), its ellipse fading low in the middle (bluer than the
    // canvas still), and by now its warm-coloured title at the top.
    EXPECT_EQ(frame.Row(2)[2], 0xff101830u);
    const uint32_t star = frame.Row(170)[530];
    EXPECT_GT((star >> 16) & 0xFF, 0xC0u) << std::hex << star;
    EXPECT_LT(star & 0xFF, 0x80u) << std::hex << star;
    const uint32_t ellipse = frame.Row(380)[320];
    EXPECT_GT(ellipse & 0xFF, 0x60u) << std::hex << ellipse;
    EXPECT_GT((ellipse & 0xFF) - ((ellipse >> 16) & 0xFF), 0x30u) << std::hex << ellipse;
    auto warmPixels = [](const CArgbImage& image, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const uint32_t p = image.Row(y)[x];
                count += ((p >> 16) & 0xFF) > 0xC0 && (p & 0xFF) < 0x80 && x < 440;
            }
        }
        return count;
    };
    EXPECT_GT(warmPixels(frame, 20, 100), 2000);
    const CCommandResult first = Run({"-o", "one/first_%d.png", "--frames", "0-0"});
    ASSERT_EQ(first.status, 0) << first.err;
    const CArgbImage start = ReadPng(Path("one/first_0.png"));
    ASSERT_EQ(start.Width(), 640);
    EXPECT_EQ(warmPixels(start, 20, 100), 0);
    EXPECT_GT(warmPixels(start, 400, 480), 2000);
}

// Frames rendered alone are the frames of a full render, byte for byte:
// what lets a render farm split a project by ranges.
TEST_F(RenderCli, AFrameRangeRenderedAloneEqualsTheSameFramesOfAFullRender) {
    fs::create_directories(Path("full"));
    fs::create_directories(Path("part"));
    const CCommandResult full = Run({"-o", "full/f_%03d.png", "--size", "160x120"});
    ASSERT_EQ(full.status, 0) << full.err;
    for (const char* range : {"41-43", "0-0", "99-99"}) {
        for (const auto& entry : fs::directory_iterator(Path("part")))
            fs::remove(entry.path());
        const CCommandResult part =
            Run({"-o", "part/f_%03d.png", "--size", "160x120", "--frames", range});
        ASSERT_EQ(part.status, 0) << part.err;
        for (const std::string& name : Files(Path("part")))
            EXPECT_EQ(ReadFileBytes(Path("part/" + name)), ReadFileBytes(Path("full/" + name)))
                << range << ": " << name;
    }
    // The frames do change: the star turns and the ellipse fades.
    EXPECT_NE(ReadFileBytes(Path("full/f_041.png")), ReadFileBytes(Path("full/f_042.png")));
}

TEST_F(RenderCli, TheStoredSampleFileRendersLikeTheBuiltInSample) {
    const std::string sample =
        std::string(QUORVANE_TEST_SOURCE_DIR) + "/../../data/Sample/Sample.QRV";
    const CCommandResult builtIn =
        Run({"-o", "b_%d.png", "--frames", "30-31", "--size", "160x120"});
    ASSERT_EQ(builtIn.status, 0) << builtIn.err;
    const CCommandResult stored =
        Run({sample, "-o", "s_%d.png", "--frames", "30-31", "--size", "160x120"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    for (const char* frame : {"30", "31"}) {
        EXPECT_EQ(ReadFileBytes(Path(std::string("s_") + frame + ".png")),
                  ReadFileBytes(Path(std::string("b_") + frame + ".png")))
            << frame;
    }
}

TEST_F(RenderCli, StatsReportTheFramesTheSpeedAndTheStages) {
    const CCommandResult run =
        Run({"-o", "s_%d.png", "--frames", "0-1", "--size", "16x8", "--stats"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("frames 0-1: 2 frames of 16x8 in "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" ms per frame"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" frames per second"), std::string::npos) << run.out;
    for (const char* stage : {"rasterise ", "effects ", "upload ", "draw ", "read-back "})
        EXPECT_NE(run.out.find(stage), std::string::npos) << stage << " in " << run.out;
}

// A movie renders and encodes each frame in turn: --stats reports them
// together rather than saying nothing.
TEST_F(RenderCli, StatsReportMovieOutputsToo) {
    for (const char* name : {"s.gif", "s.avi"}) {
        const CCommandResult run =
            Run({"-o", name, "--frames", "2-4", "--size", "16x12", "--stats"});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_NE(run.out.find("frames 2-4: 3 frames of 16x12 in "), std::string::npos)
            << name << ": " << run.out;
        EXPECT_NE(run.out.find("rendering and encoding "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" frames per second"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("rasterise "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("GL driver: drawing on "), std::string::npos) << run.out;
    }
}

// Movies take the project's proportions, and some encoders pad the
// pictures: a size the movie would not hold is refused rather than written
// at another size. A size it holds is the movie's.
TEST_F(RenderCli, AMovieSizeItWouldNotHoldIsRefused) {
    const std::string project = WriteProject(64, 48, 4, 0xFF336699); // canvas 128x96
    const bool probe = CommandSucceeds({"ffprobe", "-version"});
    const struct {
        std::vector<std::string> args;
        const char* size;
        int status;
    } cases[] = {
        {{"-o", "a.gif"}, "17x13", 2},
        {{"-o", "b.gif"}, "32x24", 0},
        {{"-o", "c.flc"}, "20x20", 2},
        {{"-o", "d.swf"}, "40x31", 2},
        {{"-o", "e.swf"}, "40x30", 0},
        // 4:2:0 pictures need even sides; QuickTime Animation does not.
        {{"-o", "f.mov"}, "100x75", 2},
        {{"-o", "g.mov", "--quality", "lossless"}, "100x75", 0},
        {{"-o", "h.mov"}, "32x24", 0},
        // AVI frames are whole 32-bit words wide.
        {{"-o", "i.avi"}, "100x75", 2},
        {{"-o", "j.avi", "--codec", "raw"}, "100x75", 0},
        {{"-o", "k.avi", "--codec", "raw"}, "34x25", 2},
        {{"-o", "l.avi", "--codec", "ffv1"}, "36x27", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{project, "--size", c.size};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string name = c.args[1];
        const CCommandResult run = Run(args);
        EXPECT_EQ(run.status, c.status) << name << " " << c.size << ": " << run.err;
        EXPECT_EQ(fs::exists(Path(name)), c.status == 0) << name;
        if (c.status != 0) {
            EXPECT_NE(run.err.find(std::string("--size ") + c.size + ": a "), std::string::npos)
                << run.err;
        } else if (probe) {
            std::string size = c.size;
            std::replace(size.begin(), size.end(), 'x', ',');
            const CCommandResult stream =
                RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of",
                            "csv=p=0", Path(name)});
            EXPECT_EQ(stream.out.substr(0, size.size() + 1), size + "\n") << name;
        }
    }
}

// The GL driver draws on as many threads as asked (one per core by
// default), --stats says so, and the frames are the same bytes whatever the
// count: a render farm may pin its processes freely.
TEST_F(RenderCli, FramesDoNotDependOnTheDriverThreads) {
    struct Case {
        std::vector<std::string> threads;
        std::string folder;
    };
    const Case cases[] = {{{}, "all"}, {{"--threads", "1"}, "one"}, {{"--threads", "3"}, "three"}};
    for (const Case& c : cases) {
        fs::create_directories(Path(c.folder));
        std::vector<std::string> args{
            "-o", c.folder + "/f_%02d.png", "--frames", "41-42", "--size", "160x120", "--stats"};
        args.insert(args.end(), c.threads.begin(), c.threads.end());
        const CCommandResult run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (!c.threads.empty()) {
            const std::string said = "GL driver: drawing on " + c.threads[1] + " thread";
            EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
        }
        const size_t at = run.out.find("GL driver: drawing on ");
        ASSERT_NE(at, std::string::npos) << run.out;
        int drawing = 0, started = 0;
        const char* line = run.out.c_str() + at;
        ASSERT_EQ(std::sscanf(line, "GL driver: drawing on %d", &drawing), 1) << run.out;
        const char* comma = std::strchr(line, ',');
        ASSERT_NE(comma, nullptr) << run.out;
        ASSERT_EQ(std::sscanf(comma, ", %d", &started), 1) << run.out;
        // Past one, every context draws on threads of its own.
        if (drawing > 1) {
            EXPECT_GE(started, drawing) << run.out;
        }
    }
    for (const char* name : {"f_41.png", "f_42.png"}) {
        const std::vector<uint8_t> all = ReadFileBytes(Path(std::string("all/") + name));
        EXPECT_FALSE(all.empty()) << name;
        EXPECT_EQ(ReadFileBytes(Path(std::string("one/") + name)), all) << name;
        EXPECT_EQ(ReadFileBytes(Path(std::string("three/") + name)), all) << name;
    }

    for (const char* wrong : {"0", "33", "two", "-2"}) {
        const CCommandResult run = Run({"-o", "f_%d.png", "--threads", wrong});
        EXPECT_EQ(run.status, 2) << wrong;
        EXPECT_NE(run.err.find("expected 1 to 32 threads"), std::string::npos) << run.err;
    }
}

TEST_F(RenderCli, AProjectGivesTheOutputSizeTheFillAndTheFrameCount) {
    const std::string project = WriteProject(40, 30, 3, 0xff336699u);
    fs::create_directories(Path("frames"));
    const CCommandResult run = Run({project, "-o", "frames/p_%03d.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Files(Path("frames")),
              (std::vector<std::string>{"p_000.png", "p_001.png", "p_002.png"}));
    ExpectFilledPng(Path("frames/p_002.png"), 40, 30, 0xff336699u);

    const CCommandResult past = Run({project, "-o", "frames/p_%03d.png", "--frames", "2-3"});
    EXPECT_EQ(past.status, 2);
    EXPECT_NE(past.err.find("the project has frames 0 to 2 only"), std::string::npos) << past.err;
}

// An output smaller than the canvas is as wide as the project asks, also
// where the canvas times the scale does not come out whole in floats, and
// a movie of that size is taken with --size as well.
TEST_F(RenderCli, TheOutputIsAsWideAsTheProjectAsksAtAnyScale) {
    const std::string project = WriteProjectOnCanvas(POINT{800, 600}, 106, 79, 2, 0xff336699u);
    ASSERT_EQ(Run({project, "-o", "p_%d.png"}).status, 0);
    ExpectFilledPng(Path("p_1.png"), 106, 79, 0xff336699u);
    if (!CommandSucceeds({"ffprobe", "-version"}))
        return;
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--size", "106x79"}}) {
        for (const char* name : {"a.gif", "b.swf", "c.mov"}) {
            std::vector<std::string> args{project, "-o", name};
            args.insert(args.end(), extra.begin(), extra.end());
            const bool even = std::string(name) == "c.mov";
            const CCommandResult run = Run(args);
            if (even && !extra.empty()) {
                // 4:2:0 pictures need even sides.
                EXPECT_EQ(run.status, 2) << name;
                EXPECT_NE(run.err.find("would be 106x80"), std::string::npos) << run.err;
                continue;
            }
            ASSERT_EQ(run.status, 0) << name << ": " << run.err;
            const CCommandResult stream =
                RunCommand({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=width,height,nb_read_frames", "-of", "csv=p=0", Path(name)});
            EXPECT_EQ(stream.out.substr(0, stream.out.find('\n')), even ? "106,80,2" : "106,79,2")
                << name;
        }
    }
}

TEST_F(RenderCli, ProjectsThatCannotBeReadFailWithTheSystemsMessage) {
    const CCommandResult missing = Run({"missing.QRV", "-o", "f_%d.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Open File error!"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("missing.QRV"), std::string::npos) << missing.err;

    WriteFileBytes(Path("damaged.QRV"), {1, 0, 0, 0, 0, 0, 0x3E, 0});
    const CCommandResult damaged = Run({"damaged.QRV", "-o", "f_%d.png"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("Load File Error!"), std::string::npos) << damaged.err;

    const std::string unknown = WriteProject(40, 30, 3, 0xff000000u, "Bogus");
    const CCommandResult figure = Run({unknown, "-o", "f_%d.png"});
    EXPECT_EQ(figure.status, 1);
    EXPECT_NE(figure.err.find("Load File Error!"), std::string::npos) << figure.err;
    EXPECT_NE(figure.err.find("unknown figure type \"Bogus\""), std::string::npos) << figure.err;

    const std::string cut = WriteProject(40, 30, 3, 0xff000000u, "Curver");
    const CCommandResult cutRun = Run({cut, "-o", "f_%d.png"});
    EXPECT_EQ(cutRun.status, 1);
    EXPECT_NE(cutRun.err.find("Load File Error!"), std::string::npos) << cutRun.err;
    EXPECT_NE(cutRun.err.find("figure 0 (Curver)"), std::string::npos) << cutRun.err;
    EXPECT_FALSE(fs::exists(Path("f_0.png")));
}

// A valid project whose figure's picture would need more memory than there
// is: the figure is left out for its picture budget, the frame renders
// within the memory limit, and the exit status tells the frame incomplete.
// (The address sanitizer reserves far more address space than the limit
// leaves, so the run needs a build without it.)
#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
TEST_F(RenderCli, AFigureTooLargeForTheMemoryIsLeftOutWithinTheLimit) {
    RegisterBuiltins();
    const std::string path = Path("huge.QRV");
    {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        auto star = std::make_unique<CStarObject>();
        star->radius = 60000; // a picture of about 120000 pixels a side
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        star->decorations->decorations.push_back(std::make_unique<CFaceAdron>());
        star->SetSpan(0, 10);
        scene.AddObject(std::move(star));
        ASSERT_TRUE(scene.SaveFile(path));
    }
    // At most 2,000,000 KiB of address space.
    const CCommandResult run = RunCommand({"prlimit", "--as=2048000000", QUORVANE_RENDER_BIN,
                                           "huge.QRV", "-o", "f_%d.png", "--frames", "0-0"},
                                          home.Path());
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("The figure star is not drawn"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("exceeds the budget"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(Path("f_0.png")));
}
#endif

// A movie encoder that cannot allocate its pictures (x264 for 8192 x 6144
// within 800 MB of address space) fails the export saying which encoder,
// for what size, and that memory ran out, not only FFmpeg's "Generic error
// in an external library"; nothing is left behind.
#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
TEST_F(RenderCli, AMovieEncoderShortOfMemorySaysSo) {
    const CCommandResult run =
        RunCommand({"prlimit", "--as=800000000", QUORVANE_RENDER_BIN, "-o", "big.mov", "--size",
                    "8192x6144", "--frames", "0-0", "--threads", "1"},
                   home.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("big.mov: the \"libx264\" encoder could not start on pictures of "
                           "8192x6144 yuv420p: not enough memory"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Generic error"), std::string::npos) << run.err;
    for (const std::string& name : Files(home.Path()))
        EXPECT_NE(name.rfind("big.mov", 0), 0u) << name;
}
#endif

TEST_F(RenderCli, AnUnwritableOutputFailsWithThePath) {
    const CCommandResult run =
        Run({"-o", "no/such/folder/f_%d.png", "--frames", "0-0", "--size", "4x4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no/such/folder/f_0.png"), std::string::npos) << run.err;
}

namespace {

// The largest resident size of any child process waited for so far, KiB.
long ChildrenPeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

// One changed number in a project can move an outline node a million
// pixels away; the figure is left out at little cost, and the exit status
// says so.
TEST_F(RenderCli, AFigureFarOutsideThePageCostsLittleAndExitsIncomplete) {
    RegisterBuiltins();
    const std::string path = Path("far.QRV");
    {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        CBezierPath outline;
        outline.AddNode(20, 20);
        outline.AddNode(465, 20);
        outline.AddNode(465, 120);
        outline.AddNode(-839680, 120);
        outline.SetClosed(1);
        auto figure = std::make_unique<CCurverObject>(outline, 1);
        figure->SetSpan(0, 10);
        scene.AddObject(std::move(figure));
        ASSERT_TRUE(scene.SaveFile(path));
    }
    // Children of this process rendered before; the far figure may not
    // raise their peak past 1 GiB.
    const long before = ChildrenPeakKilobytes();
    const CCommandResult run = Run({"far.QRV", "-o", "f_%d.png", "--frames", "0-0"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("The figure Curver is not drawn"), std::string::npos) << run.err;
    // Its picture would be 839,700 x 100 pixels, 320 MiB.
    EXPECT_LE(ChildrenPeakKilobytes(), std::max(before, 1024L * 1024));
    ExpectFilledPng(Path("f_0.png"), 256, 256, 0xff000000u);
}

namespace {

// The peak resident size, KiB, of quorvane-render run with args in folder
// (its own, not that of the other children); -1 unless it exited with
// status.
long RenderPeakKilobytes(const std::vector<std::string>& args, const std::string& folder,
                         int status = 0) {
    std::vector<std::string> command{QUORVANE_RENDER_BIN};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int ended = 0;
    rusage usage{};
    if (wait4(child, &ended, 0, &usage) != child || !WIFEXITED(ended) ||
        WEXITSTATUS(ended) != status)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

// A frame is drawn off screen and read back into the buffer that goes to
// the file writer, which writes it row by row: beyond what the program
// needs for a small frame, a 4096 x 4096 frame costs its own bytes about
// twice (the surface it is drawn on and the picture read back), not the
// six times that a shown canvas, a copy for the writer and a whole encoded
// file in memory would take.
TEST_F(RenderCli, ALargeFrameCostsLittleMoreThanItsBytesTwice) {
    const int side = 4096;
    WriteProjectOnCanvas(POINT{side, side}, side, side, 1, 0xff336699u);
    const long small =
        RenderPeakKilobytes({"project.QRV", "-o", "s_%d.png", "--size", "64x64"}, home.Path());
    ASSERT_GT(small, 0);
    const long frameKilobytes = long(side) * side * 4 / 1024;
    for (const char* extension : {"png", "tga", "bmp"}) {
        const std::string name = std::string("f_0.") + extension;
        const long large = RenderPeakKilobytes(
            {"project.QRV", "-o", std::string("f_%d.") + extension}, home.Path());
        ASSERT_GT(large, 0) << extension;
        EXPECT_LE(large - small, frameKilobytes * 5 / 2)
            << name << ": small frame " << small << " KiB, large frame " << large << " KiB";
        if (std::string(extension) == "png")
            ExpectPng(Path(name), side, side);
        const CArgbImage pixels = ReadPng(Path(name));
        ASSERT_EQ(pixels.Width(), side) << name;
        ASSERT_EQ(pixels.Height(), side) << name;
        EXPECT_TRUE(std::all_of(pixels.Pixels(), pixels.Pixels() + pixels.PixelCount(),
                                [](uint32_t p) { return p == 0xff336699u; }))
            << name;
        fs::remove(Path(name));
    }
}

// A frame of more pixels than are read back whole (just past 8192 x 4096)
// is written band by band from the surface it is drawn on: beyond what a
// small frame costs, it costs about its own bytes once, not twice, in a
// lossless, a lossy and a palette format (whose palette is chosen and mapped
// band by band too). ImageMagick reads each file at its size.
TEST_F(RenderCli, AFrameTooLargeToHoldTwiceCostsItsBytesOnce) {
    const int width = 8200, height = 4100;
    WriteProjectOnCanvas(POINT{width, height}, width, height, 1, 0xff336699u);
    const long small =
        RenderPeakKilobytes({"project.QRV", "-o", "s_%d.png", "--size", "64x32"}, home.Path());
    ASSERT_GT(small, 0);
    const long frameKilobytes = long(width) * height * 4 / 1024;
    const struct {
        const char* output;
        const char* written;
        const char* format;
    } cases[] = {
        {"f_%d.png", "f_0.png", "PNG"}, {"f_%d.jpg", "f_0.jpg", "JPEG"}, {"f.gif", "f.gif", "GIF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const long large = RenderPeakKilobytes({"project.QRV", "-o", c.output}, home.Path());
        ASSERT_GT(large, 0);
        // The frame's bytes, the band read back and the encoders' tables.
        EXPECT_LE(large - small, frameKilobytes + 64 * 1024)
            << "small frame " << small << " KiB, large frame " << large << " KiB";
        if (HaveIdentify()) {
            const CCommandResult identify =
                RunCommand({"identify", "-format", "%m %w %h ", Path(c.written)});
            ASSERT_EQ(identify.status, 0) << identify.err;
            EXPECT_EQ(identify.out, std::string(c.format) + " " + std::to_string(width) + " " +
                                        std::to_string(height) + " ");
        }
        fs::remove(Path(c.written));
    }
}

// A Simulate Control's picture that no image effect or mask changes is
// held packed while it is not going up as a texture: four controls of 2000
// x 2000 pixels cost their textures and, while one goes up, its picture and
// the upload's premultiplied copy, about six times a picture's bytes (nine
// allowed); with the picture and a copy of it kept beside each texture they
// cost thirteen times (ten of 4000 x 4000 took 2 GB).
// The sanitizers' allocators decide the peak: measured without them.
#if !QUORVANE_ADDRESS_SANITIZER && !QUORVANE_THREAD_SANITIZER
TEST_F(RenderCli, ControlsCostTheirTexturesAndOneUploadAtATime) {
    RegisterBuiltins();
    const int side = 2000;
    long peaks[2] = {0, 0};
    for (const int count : {0, 4}) {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        for (int i = 0; i < count; ++i) {
            auto figure = std::make_unique<CSimControlObject>();
            auto item = std::make_unique<CSimButtonItem>();
            item->rect = RECT{i * 10, i * 10, i * 10, i * 10};
            figure->SetItem(std::move(item));
            CGreyControl control(side);
            figure->CaptureWindow(control);
            figure->SetSpan(0, 10);
            scene.AddObject(std::move(figure));
        }
        ASSERT_TRUE(scene.SaveFile(Path("controls.QRV")));
        peaks[count ? 1 : 0] = RenderPeakKilobytes(
            {"controls.QRV", "-o", "f_%d.png", "--frames", "0-0", "--size", "64x64"}, home.Path());
        ASSERT_GT(peaks[count ? 1 : 0], 0) << count;
    }
    const long pictureKilobytes = long(side) * side * 4 / 1024;
    EXPECT_LE(peaks[1] - peaks[0], pictureKilobytes * 9)
        << "no control: " << peaks[0] << " KiB, four: " << peaks[1] << " KiB";
}
#endif

// The pictures a project's figures store are held to one budget together,
// checked from their stored sizes: a project whose second Painter declares
// a block of 16384 x 16384 after one of 8 x 8 is refused naming that figure,
// before anything of it is unpacked, and the run ends with status 1 instead
// of running out of memory.
TEST_F(RenderCli, AProjectPastThePictureBudgetIsRefusedBeforeItsPicturesAreMade) {
    RegisterBuiltins();
    {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        const std::vector<uint32_t> pixels(64, 0xff336699u);
        for (int i = 0; i < 2; ++i) {
            auto painter = std::make_unique<CPainterObject>();
            ASSERT_TRUE(painter->SetPixels(pixels.data(), 8, 8));
            scene.AddObject(std::move(painter));
        }
        ASSERT_TRUE(scene.SaveFile(Path("pictures.QRV")));
    }
    std::vector<uint8_t> bytes = ReadFileBytes(Path("pictures.QRV"));
    // The second block rectangle (-4, -4, 4, 4), found with its packed flag.
    ASSERT_TRUE(OverwriteSecondInt32Run(bytes, {-4, -4, 4, 4, 1}, {-8192, -8192, 8192, 8192}));
    WriteFileBytes(Path("pictures.QRV"), bytes);

    const std::vector<std::string> args{"pictures.QRV", "-o", "f_%d.png", "--frames", "0-0"};
    const CCommandResult run = Run(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Load File Error!"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("figure 1 (Painter): Painter figure: block of 16384 x 16384 pixels "
                           "would bring the pictures read to 268435520 pixels, more than the "
                           "268435456 they may hold together"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(Path("f_0.png")));
#if !QUORVANE_ADDRESS_SANITIZER && !QUORVANE_THREAD_SANITIZER
    const long peak = RenderPeakKilobytes(args, home.Path(), 1);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, 64 * 1024);
#endif
}

// Writing renames a finished temporary file into place: over a FIFO or a
// device (a user's /dev/null) that would put a plain file in its stead.
TEST_F(RenderCli, AnOutputThatIsNotARegularFileIsLeftAlone) {
    const struct {
        const char* output;
        const char* target;
    } cases[] = {{"p.gif", "p.gif"}, {"q.avi", "q.avi"}, {"r_%d.png", "r_0.png"}};
    for (const auto& c : cases) {
        ASSERT_EQ(mkfifo(Path(c.target).c_str(), 0644), 0) << c.target;
        const CCommandResult run = Run({"-o", c.output, "--frames", "0-0", "--size", "8x6"});
        EXPECT_EQ(run.status, 1) << c.output << ": " << run.err;
        EXPECT_NE(run.err.find(c.target), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_fifo(Path(c.target))) << c.target;
    }
}

TEST_F(RenderCli, APathThatIsNotARegularFileIsRefusedAtOnce) {
    fs::create_directories(Path("folder.QRV"));
    ASSERT_EQ(mkfifo(Path("pipe.QRV").c_str(), 0600), 0);
    for (const char* name : {"folder.QRV", "pipe.QRV"}) {
        const CCommandResult run = Run({name, "-o", "f_%d.png"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find(std::string(name) + ": not a regular file"), std::string::npos)
            << run.err;
    }
    EXPECT_FALSE(fs::exists(Path("f_0.png")));
}

// No output may replace a file the project reads: the project file (under
// any name: a link, another spelling), the GIF it was opened from, or a
// picture it shows. The file stays as it was and nothing is written.
TEST_F(RenderCli, OutputsOverTheFilesTheProjectReadsAreRefused) {
    RegisterBuiltins();
    const std::string project = WriteProject(8, 6, 3, 0xff102030u);
    fs::create_symlink(project, Path("link.gif"));
    fs::create_directories(Path("sub"));
    // A picture named as frame 0 of the output, shown by a star's fill.
    CArgbImage red(RECT{0, 0, 8, 8});
    red.Fill(0xffff0000u);
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(Path("pic0.png"), 0, 0, 8, 8, red.Pixels(), 0), 1);
    fs::create_symlink(Path("pic0.png"), Path("pic.gif"));
    {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        auto star = std::make_unique<CStarObject>();
        star->radius = 100;
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        star->decorations->fill.kind = 2;
        star->decorations->fill.SetImageFile(Path("pic0.png"));
        star->SetSpan(0, 10);
        scene.AddObject(std::move(star));
        ASSERT_TRUE(scene.SaveFile(Path("star.QRV")));
    }
    ASSERT_EQ(Run({"-o", "clip.gif", "--frames", "0-1", "--size", "8x6"}).status, 0);
    const struct {
        std::vector<std::string> args;
        const char* kept;
    } cases[] = {
        {{"project.QRV", "-o", "link.gif"}, "project.QRV"},
        {{"project.QRV", "-o", "sub/../link.gif"}, "project.QRV"},
        {{"project.QRV", "-o", "project.QRV", "--format", "exe"}, "project.QRV"},
        {{"clip.gif", "-o", "clip.gif"}, "clip.gif"},
        {{"star.QRV", "-o", "pic%d.png", "--frames", "0-1"}, "pic0.png"},
        {{"star.QRV", "-o", "pic.gif"}, "pic0.png"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const std::vector<std::string> before = Files(home.Path());
        const std::vector<uint8_t> kept = ReadFileBytes(Path(c.kept));
        const CCommandResult run = Run(c.args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("the project reads"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(Path(c.kept)), kept);
        EXPECT_EQ(Files(home.Path()), before);
    }
}

// A package needs the player program: without it the export says so
// before any frame is rendered (the star's picture, read while a frame
// renders, is never asked for) and writes nothing.
TEST_F(RenderCli, APackageWithoutItsPlayerIsRefusedBeforeRendering) {
    RegisterBuiltins();
    {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        auto star = std::make_unique<CStarObject>();
        star->radius = 20;
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        star->decorations->fill.kind = 2;
        star->decorations->fill.SetImageFile(Path("away.png"));
        star->SetSpan(0, 10);
        scene.AddObject(std::move(star));
        ASSERT_TRUE(scene.SaveFile(Path("star.QRV")));
    }
    const std::vector<std::string> before = Files(home.Path());
    setenv("QUORVANE_PLAYER", Path("no-player").c_str(), 1);
    const CCommandResult run = Run({"star.QRV", "-o", "show", "--format", "exe"});
    unsetenv("QUORVANE_PLAYER");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("quorvane-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("the player program " + Path("no-player")), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("away.png"), std::string::npos) << "a frame was rendered: " << run.err;
    EXPECT_EQ(Files(home.Path()), before);
}

// An image fill's picture is looked for at its stored path, then beside the
// project, never in the picture folders of the user's settings; a picture
// that cannot be read exits with 3 after writing the frames.
TEST_F(RenderCli, AMissingPictureIsLookedForBesideTheProjectOnly) {
    RegisterBuiltins();
    fs::create_directories(Path("project"));
    fs::create_directories(Path("listed"));
    CArgbImage red(RECT{0, 0, 8, 8});
    red.Fill(0xffff0000u);
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(Path("listed/red.png"), 0, 0, 8, 8, red.Pixels(), 0), 1);
    // The user's settings list the folder that holds the picture.
    CStringArray folders;
    folders.items = {Path("listed")};
    ASSERT_TRUE(SaveDataObject("IAMGE_PATH", folders));
    WriteFileBytes(Path("project/damaged.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});

    const auto project = [&](const std::string& name, const std::string& picture) {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        auto star = std::make_unique<CStarObject>();
        star->radius = 100;
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        star->decorations->fill.kind = 2;
        star->decorations->fill.SetImageFile(picture);
        star->SetSpan(0, 10);
        scene.AddObject(std::move(star));
        EXPECT_TRUE(scene.SaveFile(Path("project/" + name)));
        return "project/" + name;
    };
    struct Case {
        std::string project;
        int status;
        bool red; // the frame shows the picture
    };
    const Case cases[] = {
        {project("listed.QRV", "/elsewhere/red.png"), 3, false},
        {project("damaged.QRV", Path("project/damaged.png")), 3, false},
    };
    for (const Case& c : cases) {
        // Frame files and a movie alike.
        for (const char* output : {"f_%d.png", "f.gif"}) {
            const CCommandResult run = Run({c.project, "-o", output, "--frames", "0-1"});
            EXPECT_EQ(run.status, c.status) << c.project << " " << output << ": " << run.err;
            EXPECT_NE(run.err.find("(a picture, a figure or its sound) is missing"),
                      std::string::npos)
                << output << ": " << run.err;
        }
    }
    // Beside the project, it is found.
    fs::copy_file(Path("listed/red.png"), Path("project/red.png"));
    const std::string beside = project("beside.QRV", "/elsewhere/red.png");
    const CCommandResult run = Run({beside, "-o", "f_%d.png", "--frames", "0-0"});
    EXPECT_EQ(run.status, 0) << run.err;
    const CArgbImage frame = ReadPng(Path("f_0.png"));
    EXPECT_TRUE(std::any_of(frame.Pixels(), frame.Pixels() + frame.PixelCount(),
                            [](uint32_t p) { return p == 0xffff0000u; }));
    // Named from its own folder, by its file name alone, just the same.
    const CCommandResult inside =
        RunCommand({QUORVANE_RENDER_BIN, "beside.QRV", "-o", Path("g_%d.png"), "--frames", "0-0"},
                   Path("project"));
    EXPECT_EQ(inside.status, 0) << inside.err;
    // Looking for pictures made no folder in the program's folder.
    for (const char* folder : {"Image", "Mask", "Material"})
        EXPECT_FALSE(fs::exists(Path(folder))) << folder;
}

// A movie written without the project's sound, because the wave cannot be
// used, is not what the project plays: exit 3, with the sound's reason
// before the summary.
TEST_F(RenderCli, AMovieWithoutTheSoundItCannotUseExitsIncomplete) {
    RegisterBuiltins();
    WriteFileBytes(Path("damaged.wav"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    const auto project = [&](const std::string& name, const std::string& sound) {
        CSceneManager scene(SceneSettingsFiles::Ignore);
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        star->SetSpan(0, 10);
        scene.AddObject(std::move(star));
        scene.SetAudioPath(sound);
        EXPECT_TRUE(scene.SaveFile(Path(name)));
        return name;
    };
    const CCommandResult silent =
        Run({Path(project("silent.QRV", "")), "-o", Path("silent.swf"), "--frames", "0-1"});
    EXPECT_EQ(silent.status, 0) << silent.err;
    const CCommandResult damaged = Run({Path(project("damaged.QRV", Path("damaged.wav"))), "-o",
                                        Path("d.swf"), "--frames", "0-1"});
    EXPECT_EQ(damaged.status, 3) << damaged.err;
    EXPECT_TRUE(fs::exists(Path("d.swf")));
    EXPECT_NE(damaged.err.find("its sound) is missing"), std::string::npos) << damaged.err;
}

// A project whose fill colour is half transparent: the outputs that keep
// alpha hold the colour and its alpha as they are; every other output shows
// the frame as it looks over black (the colour weighted by its alpha), not
// the colour at full strength with its alpha thrown away. ImageMagick and
// FFmpeg are the judges.
TEST_F(RenderCli, OutputsWithoutAlphaShowTheFrameOverBlack) {
    if (!HaveIdentify() || !CommandSucceeds({"ffmpeg", "-version"}))
        GTEST_SKIP() << "needs ImageMagick and FFmpeg";
    constexpr uint32_t kFill = 0x80FF8040u; // alpha 128
    const std::string project = WriteProject(16, 12, 2, kFill);
    const std::vector<int> straight{0xFF, 0x80, 0x40, 0x80};
    // Each channel x 128 / 255, rounded.
    const std::vector<int> overBlack{0x80, 0x40, 0x20, 0xFF};
    struct Case {
        std::vector<std::string> args;
        std::string output; // the file to judge
        bool movie;
        std::vector<int> expected;
        int tolerance;
    };
    const Case cases[] = {
        {{"-o", "f_%d.png"}, "f_0.png", false, straight, 0},
        {{"-o", "f_%d.tga"}, "f_0.tga", false, straight, 0},
        {{"-o", "f_%d.bmp"}, "f_0.bmp", false, overBlack, 0},
        {{"-o", "f_%d.jpg"}, "f_0.jpg", false, overBlack, 3},
        {{"-o", "a.gif"}, "a.gif", false, overBlack, 0},
        {{"-o", "a.avi", "--codec", "raw"}, "a.avi", true, overBlack, 0},
        {{"-o", "a.mov"}, "a.mov", true, overBlack, 4},
        {{"-o", "b.mov", "--quality", "lossless"}, "b.mov", true, straight, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{project};
        for (const std::string& a : c.args)
            args.push_back(a == c.args[1] ? Path(a) : a);
        const CCommandResult run = Run(args);
        ASSERT_EQ(run.status, 0) << c.output << ": " << run.err;
        std::string judged = Path(c.output);
        if (c.movie) {
            judged = Path(c.output + ".png");
            const CCommandResult decode = RunCommand(
                {"ffmpeg", "-v", "error", "-y", "-i", Path(c.output), "-frames:v", "1", judged});
            ASSERT_EQ(decode.status, 0) << c.output << ": " << decode.err;
        }
        const std::vector<int> pixel = JudgedPixel(judged);
        ASSERT_EQ(pixel.size(), 4u) << c.output;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], c.tolerance)
                << c.output << " channel " << i << " (red, green, blue, alpha)";
    }
}

// A QuickTime or AVI movie is written without the project's wave when that
// cannot be read, as the SWF is: exit 3, naming the wave.
TEST_F(RenderCli, EveryMovieWithoutTheProjectsSoundExitsIncomplete) {
    RegisterBuiltins();
    WriteFileBytes(Path("damaged.wav"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    CSceneManager scene(SceneSettingsFiles::Ignore);
    auto star = std::make_unique<CStarObject>();
    star->radius = 40;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    star->SetSpan(0, 10);
    scene.AddObject(std::move(star));
    scene.SetAudioPath(Path("damaged.wav"));
    ASSERT_TRUE(scene.SaveFile(Path("damaged.QRV")));
    for (const char* format : {"swf", "avi", "mov"}) {
        const std::string output = Path(std::string("damaged.") + format);
        const CCommandResult run = Run({Path("damaged.QRV"), "-o", output, "--frames", "0-1"});
        EXPECT_EQ(run.status, 3) << format << ": " << run.err;
        EXPECT_TRUE(fs::exists(output)) << output;
        EXPECT_NE(run.err.find(Path("damaged.wav")), std::string::npos)
            << format << ": " << run.err;
    }
}

// A project whose sound file is away still names it: the outputs that carry
// sound are written without it and end incomplete, naming the file; frame
// files, which hold no sound, are complete. The opening tells it either way.
TEST_F(RenderCli, AProjectWhoseSoundIsAwayEndsIncompleteForOutputsWithSound) {
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    auto star = std::make_unique<CStarObject>();
    star->radius = 40;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    star->SetSpan(0, 10);
    scene.AddObject(std::move(star));
    scene.SetAudioPath(Path("away.wav"));
    ASSERT_TRUE(scene.SaveFile(Path("away.QRV")));
    const struct {
        std::vector<std::string> args;
        const char* output;
        int status;
    } cases[] = {
        {{"-o", "a.swf"}, "a.swf", 3},
        {{"-o", "a.avi"}, "a.avi", 3},
        {{"-o", "a.mov"}, "a.mov", 3},
        {{"-o", "f_%d.png"}, "f_0.png", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{Path("away.QRV"), "--frames", "0-0"};
        for (const std::string& a : c.args)
            args.push_back(a == c.args[1] ? Path(a) : a);
        const CCommandResult run = Run(args);
        EXPECT_EQ(run.status, c.status) << c.output << ": " << run.err;
        EXPECT_TRUE(fs::exists(Path(c.output))) << c.output;
        EXPECT_NE(run.err.find(Path("away.wav")), std::string::npos) << c.output << ": " << run.err;
    }
}

// Each format checks the project's sound as its row says, since the writers
// leave a sound they cannot use out without a word: a format without sound
// renders complete whatever the file is; one that takes the file as found
// tells of a file that is not there; one that decodes the wave tells of a
// wave that does not open or decode. What is told ends the run incomplete.
TEST_F(RenderCli, EachFormatChecksTheProjectsSoundAsItsRowSays) {
    WriteFileBytes(Path("damaged.wav"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    const struct {
        const char* name;
        bool away;
    } sounds[] = {{"away", true}, {"damaged", false}};
    for (const auto& sound : sounds) {
        const std::string wave = Path(sound.name + std::string(".wav"));
        const std::string project = WriteProject(16, 12, 2, 0xFF336699, "", wave);
        for (const CMovieFormat& format : MovieFormats()) {
            const std::string name(format.name);
            SCOPED_TRACE(name + ", sound " + sound.name);
            const std::string stem = Path(std::string(sound.name) + "_" + name);
            std::vector<std::string> args{project, "--format", name, "-o"};
            args.push_back(!format.oneFile           ? stem + "_%d." + name
                           : format.nameHasExtension ? stem + "." + name
                                                     : stem);
            const CCommandResult run = Run(args);
            const bool told = run.err.find("Open File " + wave + " Error") != std::string::npos;
            switch (format.sound) {
            case EMovieSoundRule::None:
                EXPECT_FALSE(told) << run.err;
                EXPECT_EQ(run.status, 0) << run.err;
                break;
            case EMovieSoundRule::FileMustExist:
                // A file that is there is the writer's to judge.
                EXPECT_EQ(run.err.find(wave + ": no such file; the " + name + " has no sound") !=
                              std::string::npos,
                          sound.away)
                    << run.err;
                if (sound.away && (name != "exe" || QUORVANE_HAS_PLAYER)) {
                    EXPECT_EQ(run.status, 3) << run.err;
                }
                break;
            case EMovieSoundRule::WaveMustDecode:
                EXPECT_TRUE(told) << run.err;
                EXPECT_EQ(run.status, 3) << run.err;
                break;
            }
        }
    }
}

namespace {

// quorvane-render started in folder on project, writing output, its error
// output going to errPath; it takes SIGINT and SIGTERM as a shell's
// foreground job gets them.
pid_t StartRender(const std::string& project, const std::string& folder, const char* output,
                  const std::string& errPath) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    if (err < 0 || null < 0 || chdir(folder.c_str()) != 0)
        _exit(125);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execl(QUORVANE_RENDER_BIN, QUORVANE_RENDER_BIN, project.c_str(), "-o", output,
          static_cast<char*>(nullptr));
    _exit(126);
}

// Whether the process has a file of the folder open: a movie or a frame
// file being written, which has no name there until it is whole.
bool WritesInto(pid_t pid, const std::string& folder) {
    const std::string inside = fs::canonical(folder).string() + "/";
    std::error_code error;
    for (auto fd = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && fd != fs::directory_iterator(); fd.increment(error)) {
        std::error_code unread;
        const std::string target = fs::read_symlink(fd->path(), unread).string();
        if (!unread && target.rfind(inside, 0) == 0)
            return true;
    }
    return false;
}

// Waits until the render is under way (a file other than output is in the
// folder, or one is being written there): true. False when it never began,
// or when it ended first, its status then in status and ended set.
bool WaitUntilBegun(pid_t pid, const std::string& folder, const std::string& output, int& status,
                    bool& ended) {
    const auto begun = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string() != output)
                return true;
        return WritesInto(pid, folder);
    };
    ended = false;
    for (int i = 0; i < 6000; ++i) {
        if (begun())
            return true;
        ended = waitpid(pid, &status, WNOHANG) != 0;
        if (ended)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// A render killed while it writes, which can clean nothing up, leaves no
// temporary behind: the file being written has no name until it is whole.
// A movie's older file stays as it was; the frame files there are whole.
TEST_F(RenderCli, ARenderKilledWhileItWritesLeavesNoTemporary) {
    // Enough frames that the render is still going when the signal comes.
    const std::string project = WriteProject(32, 24, 30000, 0xFF336699);
    for (const char* output : {"out.gif", "out.mov", "out.avi", "f_%05d.png"}) {
        SCOPED_TRACE(output);
        const std::string folder = Path("killed");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const bool movie = std::string(output).find('%') == std::string::npos;
        const std::vector<uint8_t> old{'o', 'l', 'd'};
        if (movie)
            WriteFileBytes(folder + "/" + output, old);
        const pid_t pid = StartRender(project, folder, output, Path("err.txt"));
        ASSERT_GE(pid, 0);
        int status = 0;
        bool ended = false;
        const bool begun = WaitUntilBegun(pid, folder, output, status, ended);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(begun) << "not under way, or ended before the signal: " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const std::vector<std::string> files = Files(folder);
        if (movie) {
            EXPECT_EQ(files, std::vector<std::string>{output});
            EXPECT_EQ(ReadFileBytes(folder + "/" + output), old);
            continue;
        }
        for (size_t i = 0; i < files.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f_%05zu.png", i);
            ASSERT_EQ(files[i], name);
            ExpectFilledPng(folder + "/" + files[i], 32, 24, 0xFF336699);
        }
    }
}

// A render stopped by SIGINT or SIGTERM keeps the frame files written so far,
// each whole, removes the movie it was writing (a file of the same name that
// was there stays as it was), says so and ends by the signal.
TEST_F(RenderCli, ARenderStoppedByASignalLeavesWholeFilesOnlyAndSaysSo) {
    // Enough frames that the render is still going when the signal comes.
    const std::string project = WriteProject(32, 24, 30000, 0xFF336699);
    const struct {
        const char* output;
        int signal;
        const char* name;
    } cases[] = {{"f_%05d.png", SIGINT, "SIGINT"}, {"f_%05d.png", SIGTERM, "SIGTERM"},
                 {"out.mov", SIGINT, "SIGINT"},    {"out.gif", SIGTERM, "SIGTERM"},
                 {"out.flc", SIGINT, "SIGINT"},    {"out.swf", SIGTERM, "SIGTERM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.name);
        const std::string folder = Path("out");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const bool movie = std::string(c.output).find('%') == std::string::npos;
        const std::vector<uint8_t> old{'o', 'l', 'd'};
        if (movie)
            WriteFileBytes(folder + "/" + c.output, old);
        const std::string errPath = Path("err.txt");
        const pid_t pid = StartRender(project, folder, c.output, errPath);
        ASSERT_GE(pid, 0);
        // The signal comes once the render is under way: a frame file is
        // there, or the movie is being written.
        int status = 0;
        bool ended = false;
        const bool begun = WaitUntilBegun(pid, folder, c.output, status, ended);
        std::stringstream err;
        const auto readErr = [&] {
            std::ifstream errFile(errPath);
            err << errFile.rdbuf();
        };
        if (!begun) {
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            readErr();
            FAIL() << "not under way, or ended before the signal: " << err.str();
        }
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        readErr();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status) << err.str();
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_NE(err.str().find(std::string("stopped by ") + c.name), std::string::npos)
            << err.str();
        const std::vector<std::string> files = Files(folder);
        if (movie) {
            // A movie's page is written with the finished movie only.
            EXPECT_EQ(files, std::vector<std::string>{c.output});
            EXPECT_EQ(ReadFileBytes(folder + "/" + c.output), old);
            EXPECT_NE(err.str().find(std::string(c.output) + " was not written"), std::string::npos)
                << err.str();
            continue;
        }
        ASSERT_FALSE(files.empty());
        for (size_t i = 0; i < files.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f_%05zu.png", i);
            if (files[i] != name) {
                ADD_FAILURE() << "found " << files[i] << " where " << name << " belongs";
                break;
            }
        }
        ExpectFilledPng(folder + "/" + files.back(), 32, 24, 0xFF336699);
        const std::string written = "frames 0 to " + std::to_string(files.size() - 1) +
                                    " were written, " + std::to_string(files.size()) +
                                    " to 29999 were not";
        EXPECT_NE(err.str().find(written), std::string::npos) << err.str();
    }
}

namespace {

// A wave file of the given format fields whose data chunk holds bytes.
std::vector<uint8_t> WaveBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                               uint16_t bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> wave;
    const auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            wave.push_back(uint8_t(four[i]));
    };
    const auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.push_back(uint8_t(v >> (8 * i)));
    };
    text("RIFF");
    le(uint32_t(4 + 8 + 16 + 8 + data.size()), 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(tag, 2);
    le(channels, 2);
    le(rate, 4);
    le(rate * blockAlign, 4);
    le(blockAlign, 2);
    le(bits, 2);
    text("data");
    le(uint32_t(data.size()), 4);
    wave.insert(wave.end(), data.begin(), data.end());
    return wave;
}

} // namespace

// Sounds an output cannot use (65535 channels; MP3 frames that are not MP3
// inside a wave; an MP3 file of noise) leave the QuickTime and AVI movies,
// the SWF and the package without sound, with the warning naming the sound
// and exit status 3, never silently with 0.
TEST_F(RenderCli, OutputsWithoutASoundTheyCannotUseExitIncomplete) {
    const std::vector<uint8_t> noise(4096, 0x5A);
    std::vector<uint8_t> random(4096);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t((i * 2654435761u) >> 13);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } sounds[] = {
        {"channels.wav", WaveBytes(1, 65535, 8000, 65534, 8, noise)},
        {"mp3.wav", WaveBytes(0x55, 1, 8000, 1, 0, noise)},
        {"noise.mp3", random},
    };
    std::vector<std::vector<std::string>> outputs{
        {"-o", "s.mov"}, {"-o", "s.avi"}, {"-o", "s.swf"}};
    if (QUORVANE_HAS_PLAYER)
        outputs.push_back({"--format", "exe", "-o", "s"});
    for (const auto& sound : sounds) {
        WriteFileBytes(Path(sound.name), sound.bytes);
        const std::string project = WriteProject(16, 12, 10, 0xFF336699, "", Path(sound.name));
        for (const std::vector<std::string>& output : outputs) {
            const std::string written = Path(output.back());
            SCOPED_TRACE(std::string(sound.name) + " in " + output.back());
            fs::remove(written);
            std::vector<std::string> args{project};
            args.insert(args.end(), output.begin(), output.end() - 1);
            args.push_back(written);
            const CCommandResult run = Run(args);
            EXPECT_EQ(run.status, 3) << run.err;
            EXPECT_TRUE(fs::exists(written));
            EXPECT_NE(run.err.find(Path(sound.name)), std::string::npos) << run.err;
        }
    }
}

// A project written by a newer version of the program, or with bytes after
// its end, loads and renders, with a warning that says which and exit
// status 3: what the program did not read may be missing from the frames.
TEST_F(RenderCli, ANewerOrLongerProjectFileRendersWithAWarning) {
    const std::vector<uint8_t> project = ReadFileBytes(WriteProject(8, 6, 1, 0xFF336699));
    std::vector<uint8_t> newer = project;
    // The header's product version: its high word is the document version.
    newer[6] = 0xFF;
    newer[7] = 0xFF;
    std::vector<uint8_t> longer = project;
    longer.insert(longer.end(), 16, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* warning;
        int status;
    } cases[] = {
        {"same.QRV", project, nullptr, 0},
        {"newer.QRV", newer, "written by a newer version of the program (file version 65535", 3},
        {"longer.QRV", longer, "16 bytes follow the end of the project", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path(c.name), c.bytes);
        const CCommandResult run = Run({Path(c.name), "-o", Path("f_%d.png")});
        EXPECT_EQ(run.status, c.status) << run.err;
        ExpectFilledPng(Path("f_0.png"), 8, 6, 0xFF336699);
        if (c.warning) {
            EXPECT_NE(run.err.find(Path(c.name) + ": " + c.warning), std::string::npos) << run.err;
        }
    }
}
