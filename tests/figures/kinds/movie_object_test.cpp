// The Movie figure through a stand-in player: the span and the project grow
// with the video; each frame shows its video frame; playback streams and
// never waits; a video that cannot be opened, or a frame that cannot be
// decoded, shows the placeholder.
#include "figure_test_support.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/movie_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Frame i is filled with the colour 0xFF000000 | i; with pattern set, each
// pixel holds its own place instead: 0xFF000000 | x << 12 | y.
class CFakeVideo : public IMovieFrames {
public:
    // The count must be above zero, because GetFrame takes a remainder by it.
    CFakeVideo(int count, int width, int height)
        : m_count(count), m_frame(RECT{0, 0, width, height}) {}
    int Width() const override { return m_frame.Width(); }
    int Height() const override { return m_frame.Height(); }
    int FrameCount() const override { return m_count; }
    // Every call refills and returns the same buffer, so a result holds its pixels only until the
    // next call and must not be used after the player is gone. The failure check looks at the
    // index as given, before it is wrapped.
    const CArgbImage* GetFrame(int index) override {
        if (index >= undecodableFrom)
            return nullptr;
        // The double remainder brings negative indices into range too: with 300 frames, 1000
        // becomes 100 and -1 becomes 299.
        m_frame.Fill(0xFF000000u | uint32_t(((index % m_count) + m_count) % m_count));
        if (pattern)
            for (int y = 0; y < Height(); ++y)
                for (int x = 0; x < Width(); ++x)
                    m_frame.Row(y)[x] = PixelAt(x, y);
        return &m_frame;
    }
    void Start(int first) override { log += "start " + std::to_string(first) + ";"; }
    const CArgbImage* TakeNextFrame() override {
        // Returning null at once is how a stream says that no frame is ready yet; the caller is
        // not held up.
        if (!ready)
            return nullptr;
        // With the default 300 frames this is frame 100, far from the frames the playback test
        // asks for, so a streamed picture can be told from one fetched by index.
        return GetFrame(1000);
    }
    void Stop() override { log += "stop;"; }

    static uint32_t PixelAt(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }

    // The players are created by OpenFake during the figure's work and the tests hold no pointer
    // to them, so the log and the switches are static and shared by all players. SetUp resets
    // them.
    static inline std::string log;
    static inline bool ready = false;
    static inline bool pattern = false;
    // Frames from this index on fail to decode.
    static inline int undecodableFrom = INT32_MAX;

private:
    int m_count;
    CArgbImage m_frame;
};

// OpenFake reads these when a video is opened, so a test has to set them before that; a later
// change does not reach a player already made.
int g_videoFrames = 300;
int g_videoWidth = 4;
int g_videoHeight = 2;

std::unique_ptr<IMovieFrames> OpenFake(const std::string& path, std::string& error) {
    // Any path containing "missing" fails to open. The error text carries the path, which the
    // tests look for in the report's detail.
    if (path.find("missing") != std::string::npos) {
        error = path + ": no such file";
        return nullptr;
    }
    return std::make_unique<CFakeVideo>(g_videoFrames, g_videoWidth, g_videoHeight);
}

class MovieFigure : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterNoEffectPlaceholders();
        scene.movieOpener = &OpenFake;
        // Statics and globals outlive a test, so everything a test may change is put back here;
        // otherwise results would depend on the order the tests run in.
        CFakeVideo::log.clear();
        CFakeVideo::ready = false;
        CFakeVideo::pattern = false;
        CFakeVideo::undecodableFrom = INT32_MAX;
        g_videoFrames = 300;
        g_videoWidth = 4;
        g_videoHeight = 2;
    }
    // A 20 x 10 rectangle figure living from start.
    std::unique_ptr<CMovieObject> MakeMovie(const std::string& path, int start) {
        auto movie = std::make_unique<CMovieObject>();
        CBezierPath rectangle;
        const RECT rect{0, 0, 20, 10};
        rectangle.CreateShape(0, &rect, 0.0f);
        rectangle.SetClosed(1);
        movie->SetOutlinePath(rectangle);
        // The span starts at a single frame so that its growth to the video's length can be seen.
        movie->SetSpan(start, start + 1);
        movie->SetMoviePath(path);
        return movie;
    }

    static uint32_t Centre(const CMovieObject& movie) {
        // These are buffer coordinates, not the outline's space, so the rect's origin plays no
        // part. The picture must exist.
        const CArgbImage& picture = *movie.picture;
        return picture.Row(picture.Height() / 2)[picture.Width() / 2];
    }

    CTestScene scene;
};

TEST_F(MovieFigure, SpanAndProjectGrowWithTheVideo) {
    // The project grows to the figure's end but no further than 256, and never shrinks: an end of
    // 310 grows 100 to 256, 50 leaves 100 alone, 120 gives 120, and 400 leaves a project that
    // already has 300 as it is.
    const struct {
        int start;
        int frames;
        int project;
        int grownTo;
    } cases[] = {{10, 300, 100, 256}, {0, 50, 100, 100}, {0, 120, 100, 120}, {0, 400, 300, 300}};
    for (const auto& c : cases) {
        g_videoFrames = c.frames;
        scene.frameCount = c.project;
        auto movie = MakeMovie("clip.avi", c.start);
        EXPECT_NE(movie->PostLoad(), 0);
        EXPECT_EQ(movie->GetFrameCount(), c.frames);
        // The end frame is exclusive and is not held to the project's limit: the first case ends
        // at 310 although the project stops at 256.
        EXPECT_EQ(movie->GetEndFrame(), c.start + c.frames);
        EXPECT_EQ(scene.frameCount, c.grownTo) << c.start << " " << c.frames;
    }
}

TEST_F(MovieFigure, EachFrameShowsItsVideoFrame) {
    auto movie = MakeMovie("clip.gif", 10);
    ASSERT_NE(movie->PostLoad(), 0);
    // The video frame is the project frame less the start of 10, plus the offset, held within the
    // video: 40 gives 30, 5 lies before the start and gives 0, and 400 would be 390 but stays on
    // the last frame, 299.
    const struct {
        int frame;
        int startOffset;
        uint32_t videoFrame;
    } cases[] = {{40, 0, 30}, {5, 0, 0}, {10, 25, 25}, {11, 0, 1}, {400, 0, 299}};
    for (const auto& c : cases) {
        movie->SetVideoStartFrame(c.startOffset);
        // ApplyKeys chooses the frame and the render then draws it, so the order matters. One
        // figure serves all cases, and each expects another colour than the one before, so a
        // change that failed to cause a redraw would show up.
        movie->ApplyKeys(c.frame, KeyMode::Evaluate);
        movie->RenderImageIfModified(scene.Request());
        ASSERT_TRUE(movie->picture);
        EXPECT_EQ(Centre(*movie), 0xFF000000u | c.videoFrame) << c.frame;
    }
}

// A video frame that fails to decode: the figure shows the same picture
// whether that frame is drawn first or after frames that decoded.
TEST_F(MovieFigure, AnUndecodableFrameShowsTheSameWhateverCameBefore) {
    // The figure starts at 10, so video frame 20 is project frame 30: everything from there on
    // fails.
    CFakeVideo::undecodableFrom = 20;
    // The frames drawn beforehand are none, one that decodes, three that decode, and 29 followed
    // by 31, which are the last good video frame, 19, and one that already fails, 21.
    const struct { std::vector<int> before; } cases[] = {{{}}, {{25}}, {{12, 13, 14}}, {{29, 31}}};
    std::vector<uint32_t> first;
    for (const auto& c : cases) {
        auto movie = MakeMovie("clip.avi", 10);
        ASSERT_NE(movie->PostLoad(), 0);
        for (int frame : c.before) {
            movie->ApplyKeys(frame, KeyMode::Evaluate);
            movie->RenderImageIfModified(scene.Request());
        }
        // This is video frame 25, which does not decode.
        movie->ApplyKeys(35, KeyMode::Evaluate);
        movie->RenderImageIfModified(scene.Request());
        ASSERT_TRUE(movie->picture && movie->picture->HasPixels());
        // The pixels are copied because later renders change the figure's picture. The first case
        // supplies the reference, and the others are compared with it.
        const std::vector<uint32_t> shown(movie->picture->Pixels(),
                                          movie->picture->Pixels() + movie->picture->PixelCount());
        if (first.empty())
            first = shown;
        EXPECT_EQ(shown, first) << "after " << c.before.size() << " frames";
        // Frames that decode still show their own video frame.
        movie->ApplyKeys(15, KeyMode::Evaluate);
        movie->RenderImageIfModified(scene.Request());
        EXPECT_EQ(Centre(*movie), 0xFF000000u | 5u);
    }
}

// Frames that cannot be decoded are told once for the open video, naming
// it and the first frame that failed; opening the video again tells again.
TEST_F(MovieFigure, UndecodableFramesAreReportedOnceNamingTheMovie) {
    CFakeVideo::undecodableFrom = 20;
    CCapturingReportSink sink;
    auto movie = MakeMovie("/clips/clip.avi", 10);
    ASSERT_NE(movie->PostLoad(), 0);
    // The video frames are 2, 25, 26, 5, 30 and 27, so four of them fail. The good frame 5 in
    // between must not make the figure report again.
    for (int frame : {12, 35, 36, 15, 40, 37}) {
        movie->ApplyKeys(frame, KeyMode::Evaluate);
        movie->RenderImageIfModified(scene.Request());
    }
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, ReportKind::Warning);
    EXPECT_NE(sink.entries[0].text.find("/clips/clip.avi"), std::string::npos)
        << sink.entries[0].text;
    // The report counts in the video's own frames: project frame 35 less the start of 10 is 25.
    EXPECT_NE(sink.entries[0].detail.find("frame 25"), std::string::npos) << sink.entries[0].detail;

    // Loading again opens the video anew. Project frame 38 is video frame 28, which fails and
    // brings the second report.
    ASSERT_NE(movie->PostLoad(), 0);
    movie->ApplyKeys(38, KeyMode::Evaluate);
    movie->RenderImageIfModified(scene.Request());
    EXPECT_EQ(sink.entries.size(), 2u);
}

TEST_F(MovieFigure, TheVideoCoversTheOutlineAndNothingMore) {
    CFakeVideo::pattern = true;
    // The cases are a video at its own size, a large one around the origin, one with odd sides,
    // and one doubled in size away from the origin.
    const struct {
        int width, height;
        RECT outline;
    } cases[] = {{4, 2, {0, 0, 4, 2}},
                 {160, 120, {-80, -60, 80, 60}},
                 {7, 5, {-3, -2, 4, 3}},
                 {4, 2, {10, 20, 18, 24}}};
    for (const auto& c : cases) {
        g_videoWidth = c.width;
        g_videoHeight = c.height;
        auto movie = MakeMovie("clip.avi", 0);
        CBezierPath rectangle;
        rectangle.CreateShape(0, &c.outline, 0.0f);
        rectangle.SetClosed(1);
        movie->SetOutlinePath(rectangle);
        ASSERT_NE(movie->PostLoad(), 0);
        // No frame is chosen first, since with pattern set every video frame looks the same.
        movie->RenderImageIfModified(scene.Request());
        ASSERT_TRUE(movie->picture && movie->picture->HasPixels());
        const CArgbImage& picture = *movie->picture;
        const int outlineWidth = c.outline.right - c.outline.left;
        const int outlineHeight = c.outline.bottom - c.outline.top;
        int wrong = 0, inside = 0;
        for (int y = picture.rect.top; y < picture.rect.bottom; ++y) {
            for (int x = picture.rect.left; x < picture.rect.right; ++x) {
                const uint32_t got = picture.Row(y - picture.rect.top)[x - picture.rect.left];
                const bool in = x >= c.outline.left && x < c.outline.right && y >= c.outline.top &&
                                y < c.outline.bottom;
                // Offsets from the outline's corner are scaled down to video pixels. In the last
                // case x = 17 gives 7 * 4 / 8 = 3 and y = 23 gives 3 * 2 / 4 = 1, the video's last
                // column and row.
                const uint32_t want =
                    in ? CFakeVideo::PixelAt((x - c.outline.left) * c.width / outlineWidth,
                                             (y - c.outline.top) * c.height / outlineHeight)
                       : 0u;
                inside += in;
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << c.width << "x" << c.height << " at " << x << "," << y << ": "
                                  << std::hex << got << " instead of " << want;
            }
        }
        // A picture that left part of the outline uncovered would fall short of this count.
        EXPECT_EQ(inside, outlineWidth * outlineHeight) << c.width << "x" << c.height;
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
    }
}

TEST_F(MovieFigure, PlaybackStreamsFromItsFrameAndKeepsThePictureWhileWaiting) {
    auto movie = MakeMovie("clip.flc", 10);
    ASSERT_NE(movie->PostLoad(), 0);
    movie->PreparePicture(scene.RequestAt(40));
    // Project frame 40 is video frame 30, which is fetched by index and shown at once, so the
    // stream begins with the one after it.
    EXPECT_EQ(CFakeVideo::log, "start 31;");
    const uint32_t shown = Centre(*movie);
    EXPECT_EQ(shown, 0xFF000000u | 30u);
    // No frame is ready: the picture stays and nothing waits.
    movie->UpdateTexture(scene.Request());
    EXPECT_EQ(Centre(*movie), shown);
    CFakeVideo::ready = true;
    movie->UpdateTexture(scene.Request());
    EXPECT_EQ(Centre(*movie), 0xFF000000u | (1000u % 300u));
    movie->Unprepare();
    // Comparing the whole log also proves that the stream was started once and stopped once.
    EXPECT_EQ(CFakeVideo::log, "start 31;stop;");
}

TEST_F(MovieFigure, AMissingVideoKeepsTheFigureWithAPlaceholder) {
    CCapturingReportSink sink;
    auto movie = MakeMovie("/nowhere/missing.avi", 0);
    // Loading still succeeds without a video, so the figure stays in the document; only a warning
    // tells of the loss.
    EXPECT_NE(movie->PostLoad(), 0);
    EXPECT_FALSE(movie->HasVideo());
    EXPECT_EQ(movie->GetFrameCount(), 0);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, ReportKind::Warning);
    EXPECT_NE(sink.entries[0].detail.find("missing.avi"), std::string::npos);
    movie->RenderImageIfModified(scene.Request());
    ASSERT_TRUE(movie->picture && movie->picture->HasPixels());
    // Only the alpha is checked, which leaves the placeholder free to change its look as long as
    // its centre is opaque.
    EXPECT_EQ(Centre(*movie) & 0xFF000000u, 0xFF000000u);
    // Playback of a missing video starts nothing.
    movie->PreparePicture(scene.RequestAt(0));
    movie->UpdateTexture(scene.Request());
    movie->Unprepare();
    // The opener returned no player, so neither a start nor a stop can have been logged.
    EXPECT_EQ(CFakeVideo::log, "");

    // A scene given no movie reader reports every movie missing, and says why.
    scene.movieOpener = nullptr;
    auto unread = MakeMovie("clip.avi", 0);
    EXPECT_NE(unread->PostLoad(), 0);
    EXPECT_FALSE(unread->HasVideo());
    // The sink still holds the first movie's report, so this one is the second entry.
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_NE(sink.entries[1].detail.find("no movie reader"), std::string::npos);
}

TEST_F(MovieFigure, RestoresTheVideosSizeFromTheOutlinesFirstCorner) {
    // The first corner stays and the video's size is added to it: -50 + 320 = 270 and -40 + 240 =
    // 200. The other cases shrink the outline, one of them down to a single pixel.
    const struct {
        RECT outline;
        int width, height;
        RECT restored;
    } cases[] = {{{-50, -40, 50, 40}, 320, 240, {-50, -40, 270, 200}},
                 {{0, 0, 20, 10}, 1, 1, {0, 0, 1, 1}},
                 {{7, -3, 900, 600}, 64, 48, {7, -3, 71, 45}}};
    for (const auto& c : cases) {
        g_videoWidth = c.width;
        g_videoHeight = c.height;
        auto movie = MakeMovie("clip.avi", 0);
        CBezierPath rectangle;
        rectangle.CreateShape(0, &c.outline, 0.0f);
        rectangle.SetClosed(1);
        movie->SetOutlinePath(rectangle);
        movie->GetTransform().scale = CFPoint(2.5f, 0.5f);
        ASSERT_NE(movie->PostLoad(), 0);
        // The flag is cleared after all the setup, so only ResetToVideoSize can have set it when
        // it is checked below.
        movie->SetModified(0);
        ASSERT_TRUE(movie->ResetToVideoSize());
        const CFRect bounds = movie->outline->GetControlBounds();
        const RECT got{int(bounds.left), int(bounds.top), int(bounds.right), int(bounds.bottom)};
        EXPECT_TRUE(got == c.restored) << c.width << "x" << c.height << ": " << got.left << ","
                                       << got.top << "," << got.right << "," << got.bottom;
        EXPECT_EQ(movie->GetTransform().scale.x, 1.0f);
        EXPECT_EQ(movie->GetTransform().scale.y, 1.0f);
        EXPECT_NE(movie->IsModified(), 0);
    }
    // Without a video there is no size to restore: the outline stays.
    auto missing = MakeMovie("missing.avi", 0);
    missing->PostLoad();
    EXPECT_FALSE(missing->ResetToVideoSize());
    // The 20 x 10 rectangle from MakeMovie is still in place.
    EXPECT_EQ(missing->outline->GetControlBounds().right, 20.0f);
}

TEST_F(MovieFigure, RecordIsThePathThenTheBaseRecord) {
    RegisterBuiltinFigures();
    auto movie = MakeMovie("clips/a.flc", 3);
    const std::vector<uint8_t> bytes = StoreToBytes(*movie);
    // The length byte and the 11 characters take 12 bytes; anything beyond them belongs to the
    // base record.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 12), "clips/a.flc");
    auto read = CreateObjectByType("Movie");
    ASSERT_TRUE(read);
    ASSERT_TRUE(LoadFromBytes(bytes, *read, kProgramDocumentVersion));
    EXPECT_EQ(dynamic_cast<CMovieObject&>(*read).GetMoviePath(), "clips/a.flc");
    // The base record's fields are not checked one by one, so storing the loaded figure again and
    // comparing every byte covers them.
    EXPECT_EQ(StoreToBytes(*read), bytes);
}

} // namespace
