// The importers: a GIF animation composited as ImageMagick composites it
// (its -coalesce, which follows the disposal methods), one Painter figure a
// frame; movie frames (a QuickTime one up to its cap), as a new project or
// inserted; a picture whole or cropped; a damaged file leaves the project as
// it was.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "media/media_import.h"
#include "media/media_import_gif.h"
#include "media/movie_frame_source.h"
#include "media_test_files.h"
#include "movie_fixtures.h"
#include "png_file.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};

// Four frames over a 9 x 7 screen: a full first frame; a patch with a
// transparent index, cleared afterwards (disposal 2); a patch restored
// afterwards (disposal 3); a last patch reaching past the screen's edge.
// They are shown for 10, 20, 30 and 4 hundredths of a second.
std::vector<uint8_t> LayeredGif() {
    std::vector<CTestGifFrame> frames;
    frames.push_back(PatternFrame(0, 0, 9, 7, 8));
    CTestGifFrame hole = PatternFrame(2, 1, 4, 3, 5);
    hole.transparent = 1;
    hole.disposal = 2;
    hole.delay = 20;
    frames.push_back(hole);
    CTestGifFrame restored = SolidFrame(1, 3, 3, 3, 6);
    restored.disposal = 3;
    restored.delay = 30;
    frames.push_back(restored);
    frames.push_back(SolidFrame(7, 5, 3, 3, 4));
    frames.back().delay = 4;
    return MakeTestGif(9, 7, kPalette, frames);
}

class MediaImport : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // The Painter figures' pixels, in the scene's order.
    std::vector<std::vector<uint32_t>> FigurePixels() const {
        std::vector<std::vector<uint32_t>> out;
        for (int i = 0; i < scene.GetObjectCount(); ++i) {
            auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(i));
            if (!painter || !painter->GetBlock())
                return {};
            const CArgbImage& block = *painter->GetBlock();
            out.emplace_back(block.Pixels(), block.Pixels() + block.PixelCount());
        }
        return out;
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
};

TEST_F(MediaImport, GifFramesAreImageMagicksCoalescedFrames) {
    if (!CommandSucceeds({"convert", "-version"}))
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string gif = Path("layers.gif");
    WriteFileBytes(gif, LayeredGif());
    CGifAnimation animation;
    std::string error;
    ASSERT_TRUE(ReadGifAnimation(gif, animation, error)) << error;
    // The last frame reaches one pixel past the screen, which grows to hold
    // it; ImageMagick crops it instead, so the judge compares the screen.
    ASSERT_EQ(animation.width, 10);
    ASSERT_EQ(animation.height, 8);
    ASSERT_EQ(animation.frames.size(), 4u);
    const CCommandResult run =
        RunCommand({"convert", gif, "-coalesce", "PNG32:" + Path("frame_%d.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (size_t f = 0; f < animation.frames.size(); ++f) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadRgbaPng(Path("frame_" + std::to_string(f) + ".png"), rgba, width, height));
        ASSERT_EQ(width, 9);
        ASSERT_EQ(height, 7);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* theirs = &rgba[4 * size_t(y * width + x)];
                const uint32_t ours = animation.frames[f][size_t(y * animation.width + x)];
                SCOPED_TRACE("frame " + std::to_string(f) + " at " + std::to_string(x) + "," +
                             std::to_string(y));
                ASSERT_EQ(ours >> 24, theirs[3]);
                if (theirs[3] != 0) {
                    ASSERT_EQ(ours & 0xFFFFFF,
                              uint32_t(theirs[0]) << 16 | uint32_t(theirs[1]) << 8 | theirs[2]);
                }
            }
        }
    }
}

// Each frame becomes one figure shown for the frame's delay at the
// project's rate: 10, 20, 30 and 4 hundredths at 25 frames per second end
// at 0.1, 0.3, 0.6 and 0.64 s, frames 2.5 (rounded up), 7.5, 15 and 16.
TEST_F(MediaImport, GifBecomesAProjectOfOneFigureAFrameShownForItsDelay) {
    const std::string gif = Path("layers.gif");
    WriteFileBytes(gif, LayeredGif());
    CGifAnimation animation;
    std::string error;
    ASSERT_TRUE(ReadGifAnimation(gif, animation, error)) << error;
    EXPECT_EQ(animation.delays, (std::vector<int>{10, 20, 30, 4}));
    ASSERT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], 25);
    ASSERT_TRUE(OpenProjectOrMedia(scene, gif, RECT{0, 0, 0, 0}));
    EXPECT_EQ(scene.GetFrameCount(), 16);
    EXPECT_EQ(scene.GetCanvasSize().x, 10);
    EXPECT_EQ(scene.GetCanvasSize().y, 8);
    ASSERT_EQ(scene.GetObjectCount(), 4);
    const std::pair<int, int> spans[] = {{0, 3}, {3, 8}, {8, 15}, {15, 16}};
    for (int j = 0; j < 4; ++j) {
        const CGraph& figure = *scene.GetObjectAt(j);
        EXPECT_EQ(figure.GetStartFrame(), spans[j].first) << j;
        EXPECT_EQ(figure.GetEndFrame(), spans[j].second) << j;
    }
    EXPECT_EQ(FigurePixels(), animation.frames);
    EXPECT_FALSE(scene.IsModified());
    // Index 1 was the second frame's transparent one.
    EXPECT_EQ(uint32_t(scene.GetProjectSettings()[ProjectWord::FillColor]), 0xFFFF0000u);
}

// Delays (hundredths of a second) to project frames at a rate: each frame
// starts at its time in the file rounded to a project frame, lasts one at
// least, and delays under 2 play as 10, as browsers play them.
TEST(GifTiming, FramesStartAtTheirTimeInTheFile) {
    struct Case {
        std::vector<int> delays;
        int rate;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {{10, 20, 30}, 25, {0, 3, 8, 15}},
        {{10, 20, 30}, 10, {0, 1, 3, 6}},
        {{10, 20, 30}, 30, {0, 3, 9, 18}},
        // What the GIF export writes at 25 and 30 frames per second comes
        // back one frame each.
        {{4, 4, 4, 4}, 25, {0, 1, 2, 3, 4}},
        {{3, 4, 3, 3, 4, 3}, 30, {0, 1, 2, 3, 4, 5, 6}},
        // Too short for the rate: one frame each, the later ones catching up.
        {{2, 2, 2, 50}, 10, {0, 1, 2, 3, 6}},
        {{0, 1, 0}, 25, {0, 3, 5, 8}},
        // A damaged rate counts as one frame per second.
        {{100, 100}, 0, {0, 1, 2}},
        {{}, 25, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GifFrameStarts(c.delays, c.rate), c.starts) << "rate " << c.rate;
}

// A file that fails anywhere leaves the project as it was, with the
// program's message and the reason.
TEST_F(MediaImport, DamagedFilesLeaveTheProjectAlone) {
    std::vector<uint8_t> cut = LayeredGif();
    cut.resize(cut.size() - 20);
    WriteFileBytes(Path("cut.gif"), cut);
    WriteFileBytes(Path("cut.flc"), {1, 2, 3, 4});
    WriteFileBytes(Path("cut.png"), {0x89, 'P', 'N', 'G'});
    scene.ResetProject();
    scene.SetCanvasSize(POINT{33, 21});
    const int figures = scene.GetObjectCount();
    const int frames = scene.GetFrameCount();
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"cut.gif", "Open File Error!"},
                 {"cut.flc", "Open File Error!"},
                 {"cut.png", "could not read!"},
                 {"missing.avi", "Open File Error!"}};
    for (const auto& c : cases) {
        CCapturingReportSink sink;
        EXPECT_FALSE(OpenProjectOrMedia(scene, Path(c.name), RECT{0, 0, 0, 0})) << c.name;
        ASSERT_EQ(sink.entries.size(), 1u) << c.name;
        EXPECT_NE(sink.entries[0].text.find(c.message), std::string::npos) << c.name;
        EXPECT_NE(sink.entries[0].detail.find(c.name), std::string::npos)
            << c.name << ": " << sink.entries[0].detail;
        EXPECT_EQ(scene.GetObjectCount(), figures) << c.name;
        EXPECT_EQ(scene.GetFrameCount(), frames) << c.name;
        EXPECT_EQ(scene.GetCanvasSize().x, 33) << c.name;
    }
}

// The animated GIF reader's fuzz corpus: good files decode into whole
// frames, hand-made damaged ones fail with the reason.
TEST_F(MediaImport, GifAnimationFuzzCorpusReplays) {
    int good = 0;
    for (const auto& [name, bytes] : ReadFuzzCorpus("gif_animation")) {
        CGifAnimation animation;
        std::string error;
        const bool ok = DecodeGifAnimation(bytes.data(), bytes.size(), animation, error);
        // Decoded whole and played as a movie, every frame drawn.
        FuzzGifAnimation(bytes.data(), bytes.size());
        if (name.rfind("good-", 0) == 0) {
            ASSERT_TRUE(ok) << name << ": " << error;
            EXPECT_FALSE(animation.frames.empty()) << name;
            EXPECT_EQ(animation.delays.size(), animation.frames.size()) << name;
            for (const std::vector<uint32_t>& frame : animation.frames)
                EXPECT_EQ(frame.size(), size_t(animation.width) * size_t(animation.height)) << name;
            ++good;
        } else if (name.rfind("hand-", 0) == 0) {
            EXPECT_FALSE(ok) << name;
            EXPECT_EQ(error.rfind("GIF", 0), 0u) << name << ": " << error;
            EXPECT_TRUE(animation.frames.empty()) << name;
        }
    }
    EXPECT_GE(good, 1);
}

// A FLIC file, which is not a QuickTime, AVI or Flash movie, gives the
// project every frame, past the 200 those give.
TEST_F(MediaImport, EveryFrameOfAFlicMakesTheProject) {
    const int count = kMaxImportedMovieFrames + 5;
    ASSERT_TRUE(WriteTestFlic(Path("long.flc"), 3, 2, count));
    CCapturingReportSink reports;
    ASSERT_TRUE(ImportMovieFrames(scene, Path("long.flc"), false));
    EXPECT_TRUE(reports.entries.empty());
    EXPECT_EQ(scene.GetFrameCount(), count);
    ASSERT_EQ(scene.GetObjectCount(), count);
    EXPECT_EQ(scene.GetCanvasSize().x, 3);
    const auto pixels = FigurePixels();
    for (int f : {0, 1, kMaxImportedMovieFrames, count - 1}) {
        EXPECT_EQ(scene.GetObjectAt(f)->GetStartFrame(), f);
        for (size_t i = 0; i < 6; ++i)
            ASSERT_EQ(pixels[size_t(f)][i], FlicTestPixel(f, i)) << "frame " << f;
    }
}

// A QuickTime movie gives its first 200 frames, and a warning that gives
// its own count: the project does not hold the whole movie.
TEST_F(MediaImport, AQuickTimeMovieGivesItsFirst200FramesAndSaysSo) {
    const int count = kMaxImportedMovieFrames + 5;
    {
        CMovieWriter writer;
        ASSERT_TRUE(writer.Open(Path("long.mov"), CMovieContainer{"mov", {}},
                                LosslessVideo(4, 2, 25), nullptr))
            << writer.GetError();
        std::vector<uint32_t> pixels(8);
        for (int f = 0; f < count; ++f) {
            std::fill(pixels.begin(), pixels.end(), 0xFF000000u | uint32_t(f));
            ASSERT_TRUE(writer.AddFrame(pixels.data())) << writer.GetError();
        }
        ASSERT_TRUE(writer.Finish()) << writer.GetError();
    }
    CCapturingReportSink reports;
    ASSERT_TRUE(ImportMovieFrames(scene, Path("long.mov"), false));
    EXPECT_EQ(scene.GetFrameCount(), kMaxImportedMovieFrames);
    ASSERT_EQ(scene.GetObjectCount(), kMaxImportedMovieFrames);
    EXPECT_EQ(FigurePixels()[kMaxImportedMovieFrames - 1][0],
              0xFF000000u | uint32_t(kMaxImportedMovieFrames - 1));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
    EXPECT_NE(reports.entries[0].detail.find(Path("long.mov") + ": the movie has 205 frames; its "
                                                                "first 200 are taken"),
              std::string::npos)
        << reports.entries[0].detail;
}

// An FLC of count frames of width x height, each cleared by one black
// chunk: a few bytes a frame.
std::vector<uint8_t> BlackFlc(int width, int height, int count) {
    std::vector<uint8_t> flc(128, 0);
    auto put = [&flc](size_t at, uint32_t v, int size) {
        for (int b = 0; b < size; ++b)
            flc[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    put(4, 0xAF12, 2);
    put(6, uint32_t(count), 2);
    put(8, uint32_t(width), 2);
    put(10, uint32_t(height), 2);
    put(12, 8, 2);
    put(14, 3, 2);
    put(16, 66, 4);
    put(80, 128, 4);
    const uint8_t frame[] = {22, 0, 0, 0, 0xFA, 0xF1, 1, 0, 0, 0,  0,
                             0,  0, 0, 0, 0,    6,    0, 0, 0, 13, 0};
    for (int i = 0; i < count; ++i)
        flc.insert(flc.end(), std::begin(frame), std::end(frame));
    put(0, uint32_t(flc.size()), 4);
    return flc;
}

// A movie's frames taken into a project are held to the animation budget:
// of 1024 frames of 8192 x 4096 (22 KB of file), the first 4 (2^27 pixels)
// are taken with a warning naming the bound and the file's own count, and
// no more is held.
TEST_F(MediaImport, MovieFramesBeyondTheAnimationBudgetAreLeftOut) {
    WriteFileBytes(Path("big.flc"), BlackFlc(8192, 4096, 1024));
    CCapturingReportSink reports;
    const long before = PeakKilobytes();
    ASSERT_TRUE(ImportMovieFrames(scene, Path("big.flc"), false));
    const long frameKilobytes = 8192L * 4096 * 4 / 1024;
    EXPECT_LT(PeakKilobytes() - before, 5 * frameKilobytes + 64 * 1024);
    EXPECT_EQ(scene.GetObjectCount(), 4);
    EXPECT_EQ(scene.GetFrameCount(), 4);
    ASSERT_FALSE(reports.entries.empty());
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
    const std::string& detail = reports.entries[0].detail;
    EXPECT_NE(detail.find("frame count 1024 times the size 8192x4096 is more than the 134217728 "
                          "pixels its frames may have in all; its first 4 frames are taken"),
              std::string::npos)
        << detail;
}

TEST_F(MediaImport, InsertedFramesStartAtTheCurrentFrame) {
    ASSERT_TRUE(WriteTestFlic(Path("short.flc"), 4, 4, 3));
    scene.ResetProject();
    scene.GetProjectSettings()[ProjectWord::FrameCount] = 5;
    scene.SetCurrentFrame(4, false);
    const int before = scene.GetObjectCount();
    ASSERT_TRUE(ImportMovieFrames(scene, Path("short.flc"), true));
    ASSERT_EQ(scene.GetObjectCount(), before + 3);
    EXPECT_EQ(scene.GetFrameCount(), 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene.GetObjectAt(before + i)->GetStartFrame(), 4 + i);
    EXPECT_TRUE(scene.IsModified());
}

// The crop is clipped to the picture; a crop wholly outside fails.
TEST_F(MediaImport, PictureIsCroppedToThePartInsideIt) {
    CArgbImage picture(RECT{0, 0, 10, 8});
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        picture.Pixels()[i] = 0xFF000000u | uint32_t(i);
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(Path("pic.png"), 0, 0, 10, 8, picture.Pixels(), 0), 1);
    ASSERT_TRUE(ImportImageFile(scene, Path("pic.png"), false, RECT{6, 5, 50, 50}));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(scene.GetCanvasSize().x, 4);
    EXPECT_EQ(scene.GetCanvasSize().y, 3);
    const auto pixels = FigurePixels();
    ASSERT_EQ(pixels[0].size(), 12u);
    EXPECT_EQ(pixels[0][0], 0xFF000000u | 56u);  // (6, 5)
    EXPECT_EQ(pixels[0][11], 0xFF000000u | 79u); // (9, 7)
    EXPECT_TRUE(scene.GetObjectAt(0)->IsSelected());

    CCapturingReportSink sink;
    EXPECT_FALSE(ImportImageFile(scene, Path("pic.png"), false, RECT{20, 20, 30, 30}));
    EXPECT_EQ(scene.GetObjectCount(), 1);
}

// A picture longer than a canvas may be opens as a project that saves and
// opens again: the canvas stops at the longest side a project holds, the
// picture stays whole.
TEST_F(MediaImport, APictureLongerThanACanvasMakesAProjectThatOpensAgain) {
    const struct {
        int width, height;
        POINT canvas;
    } cases[] = {
        {kMaxFrameSide + 616, 3, POINT{kMaxFrameSide, 3}},
        {2, kMaxFrameSide + 1, POINT{2, kMaxFrameSide}},
        {kMaxFrameSide, 2, POINT{kMaxFrameSide, 2}},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height), 0xFF336699u);
        CImageFileReader writer;
        ASSERT_EQ(writer.Save(Path("long.png"), 0, 0, c.width, c.height, pixels.data(), 0), 1);
        ASSERT_TRUE(ImportImageFile(scene, Path("long.png"), false, RECT{0, 0, 0, 0}));
        EXPECT_EQ(scene.GetCanvasSize(), c.canvas) << c.width << " x " << c.height;
        EXPECT_EQ(FigurePixels(), std::vector<std::vector<uint32_t>>{pixels});
        ASSERT_TRUE(scene.SaveFile(Path("long.QRV")));
        CSceneManager other(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
        CCapturingReportSink reports;
        ASSERT_TRUE(other.OpenFile(Path("long.QRV"), RECT{0, 0, 0, 0}))
            << c.width << " x " << c.height << ": "
            << (reports.entries.empty() ? std::string() : reports.entries[0].detail);
        EXPECT_EQ(other.GetCanvasSize(), c.canvas);
        ASSERT_EQ(other.GetObjectCount(), 1);
        const auto* painter = dynamic_cast<CPainterObject*>(other.GetObjectAt(0));
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(painter->GetBlock()->Pixels(),
                                        painter->GetBlock()->Pixels() +
                                            painter->GetBlock()->PixelCount()),
                  pixels);
    }
}

// A picture opened as a new project leaves nothing to undo; one inserted
// into the project is a step that takes it out again.
TEST_F(MediaImport, OnlyAnInsertedPictureCanBeUndone) {
    CArgbImage picture(RECT{0, 0, 6, 4});
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(Path("pic.png"), 0, 0, 6, 4, picture.Pixels(), 0), 1);
    for (const bool append : {false, true}) {
        scene.ResetProject();
        scene.GetUndoManager().ClearAll();
        scene.SetModified(0);
        const int before = append ? scene.GetObjectCount() : 0;
        ASSERT_TRUE(ImportImageFile(scene, Path("pic.png"), append, RECT{0, 0, 0, 0})) << append;
        ASSERT_EQ(scene.GetObjectCount(), before + 1) << append;
        EXPECT_EQ(scene.IsModified(), append) << append;
        EXPECT_EQ(scene.GetUndoManager().CanUndo(), append) << append;
        if (append) {
            EXPECT_EQ(scene.GetUndoManager().Undo(), 1);
            EXPECT_EQ(scene.GetObjectCount(), before);
        }
    }
}

// A picture inserted into a short project lives from the current frame on
// as long as a new figure does, and leaves the project's length as it was.
TEST_F(MediaImport, AnInsertedPictureLivesAsLongAsANewFigure) {
    CArgbImage picture(RECT{0, 0, 6, 4});
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(Path("pic.png"), 0, 0, 6, 4, picture.Pixels(), 0), 1);
    for (const int current : {0, 2}) {
        SCOPED_TRACE(current);
        scene.ResetProject();
        scene.GetProjectSettings()[ProjectWord::FrameCount] = 3;
        scene.SetCurrentFrame(current, false);
        ASSERT_TRUE(ImportImageFile(scene, Path("pic.png"), true, RECT{0, 0, 0, 0}));
        const CGraph* added = scene.GetObjectAt(scene.GetObjectCount() - 1);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetStartFrame(), current);
        EXPECT_EQ(added->GetEndFrame(), current + scene.GetDefaultFigureLength());
        EXPECT_GT(scene.GetDefaultFigureLength(), 1);
        EXPECT_EQ(scene.GetFrameCount(), 3);
    }
}

TEST_F(MediaImport, OpenRoutesByTheEndingInAnyCase) {
    const struct {
        const char* path;
        OpenRoute route;
    } cases[] = {{"a.QRV", OpenRoute::Project},      {"a.gif", OpenRoute::GifAnimation},
                 {"A.GIF", OpenRoute::GifAnimation}, {"a.mov", OpenRoute::MovieFrames},
                 {"a.Avi", OpenRoute::MovieFrames},  {"a.swf", OpenRoute::MovieFrames},
                 {"a.flc", OpenRoute::MovieFrames},  {"a.psd", OpenRoute::Image},
                 {"a.png", OpenRoute::Image},        {"dir.gif/a", OpenRoute::Image}};
    for (const auto& c : cases)
        EXPECT_EQ(RouteOpenFile(c.path), c.route) << c.path;
}

// Frames of a GIF played as a movie, read forward, backward and in a
// shuffled order (twice, so each order also starts over from where the
// last left off), with no screens kept, two kept and the default, equal
// the frames decoded whole. Damaged files fail at open as they fail whole.
TEST_F(MediaImport, GifMovieFramesEqualTheWholeAnimationInAnyOrder) {
    std::vector<CTestGifFrame> mixed;
    for (int j = 0; j < 13; ++j) {
        CTestGifFrame frame = PatternFrame(j % 5, (j * 3) % 4, 4 + j % 3, 3 + j % 2, 8);
        frame.disposal = j % 4;
        frame.transparent = j % 3 == 0 ? -1 : j % 8;
        mixed.push_back(frame);
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"layered", LayeredGif()}, {"mixed", MakeTestGif(8, 6, kPalette, mixed)}};
    for (auto& entry : ReadFuzzCorpus("gif_animation"))
        files.emplace_back(entry.name, entry.bytes);
    int good = 0;
    for (const auto& [name, bytes] : files) {
        CGifAnimation whole;
        std::string wholeError;
        const bool decoded = DecodeGifAnimation(bytes.data(), bytes.size(), whole, wholeError);
        const int64_t screen = int64_t(whole.width) * whole.height * 4;
        for (const int64_t kept : {int64_t(0), 2 * screen, kGifMovieKeptBytes}) {
            CGifMovie movie;
            std::string error;
            const bool opened = movie.Open(bytes, error, kept);
            // Frames too many to decode whole still play one at a time.
            if (!decoded && wholeError.find("its frames may have in all") != std::string::npos) {
                EXPECT_TRUE(opened) << name << ": " << error;
                continue;
            }
            ASSERT_EQ(opened, decoded) << name << ": " << error;
            if (!decoded) {
                EXPECT_EQ(error.rfind("GIF", 0), 0u) << name << ": " << error;
                continue;
            }
            ++good;
            ASSERT_EQ(movie.Width(), whole.width) << name;
            ASSERT_EQ(movie.Height(), whole.height) << name;
            const int count = int(whole.frames.size());
            ASSERT_EQ(movie.FrameCount(), count) << name;
            std::vector<int> forward(static_cast<size_t>(count));
            for (int j = 0; j < count; ++j)
                forward[size_t(j)] = j;
            std::vector<int> backward(forward.rbegin(), forward.rend());
            std::vector<int> shuffled = forward;
            std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
            for (const std::vector<int>* order : {&forward, &backward, &shuffled})
                for (int pass = 0; pass < 2; ++pass)
                    for (int j : *order) {
                        std::vector<uint32_t> pixels(whole.frames[size_t(j)].size(), 7u);
                        ASSERT_TRUE(movie.Frame(j, pixels.data(), error)) << name << ": " << error;
                        ASSERT_EQ(pixels, whole.frames[size_t(j)])
                            << name << " frame " << j << " kept " << kept;
                        EXPECT_EQ(movie.Delay(j), whole.delays[size_t(j)]) << name;
                    }
            std::vector<uint32_t> pixels(whole.frames[0].size());
            EXPECT_FALSE(movie.Frame(count, pixels.data(), error)) << name;
            EXPECT_FALSE(movie.Frame(-1, pixels.data(), error)) << name;
        }
    }
    EXPECT_GE(good, 6);
}

// A file of a few hundred bytes whose frames take 1 GiB decoded whole: a
// 2048 x 2048 screen and 64 one-pixel pictures. Played as a movie it holds
// the file, the screen the next frame draws on and the screens it keeps.
TEST_F(MediaImport, GifMovieOfAHugeScreenHoldsAFewScreensNotEveryFrame) {
    constexpr int kSide = 2048, kFrames = 64;
    std::vector<CTestGifFrame> dots;
    for (int j = 0; j < kFrames; ++j)
        dots.push_back(SolidFrame(j, 0, 1, 1, uint8_t(1 + j % 7)));
    const std::vector<uint8_t> bytes = MakeTestGif(kSide, kSide, kPalette, dots);
    ASSERT_LT(bytes.size(), 4096u);
    CGifMovie movie;
    std::string error;
    ASSERT_TRUE(movie.Open(bytes, error)) << error;
    ASSERT_EQ(movie.FrameCount(), kFrames);
    const size_t screen = size_t(kSide) * kSide * 4;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int j : {kFrames - 1, 0, kFrames / 2, kFrames - 1}) {
        ASSERT_TRUE(movie.Frame(j, pixels.data(), error)) << error;
        // Every picture up to this frame stays; the rest of the screen is clear.
        for (int x = 0; x < kFrames + 1; ++x)
            ASSERT_EQ(pixels[size_t(x)], x <= j ? 0xFF000000u | kPalette[size_t(1 + x % 7)] : 0u)
                << "frame " << j << " x " << x;
        ASSERT_EQ(pixels[size_t(kSide) * (kSide - 1)], 0u);
        EXPECT_LE(movie.HeldBytes(), bytes.size() + size_t(kGifMovieKeptBytes) + screen + 65536)
            << "after frame " << j;
    }
}

} // namespace
