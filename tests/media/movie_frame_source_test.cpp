// The movie frame source: frames by index wrap both ways; a stream hands
// out the frames in order from its start, wrapping, without ever waiting;
// stopping, restarting and destroying a streaming source always end its
// thread. (Also run under ThreadSanitizer: the "threads" label.)
#include "media/movie_frame_source.h"
#include "media_test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class MovieFrameSource : public ::testing::Test {
protected:
    std::unique_ptr<CMovieFrameSource> Open(int count) {
        const std::string path = home.Path() + "/clip.flc";
        EXPECT_TRUE(WriteTestFlic(path, 5, 3, count));
        std::string error;
        std::unique_ptr<IFrameDecoder> decoder = OpenFrameDecoder(path, error);
        EXPECT_TRUE(decoder) << error;
        return decoder ? std::make_unique<CMovieFrameSource>(std::move(decoder)) : nullptr;
    }

    // The frame number a frame of the test FLIC shows.
    static int FrameOf(const CArgbImage& image) {
        return int((image.Pixels()[0] >> 16) & 0xFF) / 40;
    }

    // The next streamed frame, polling: the stream never waits itself.
    static const CArgbImage* NextFrame(CMovieFrameSource& source) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (const CArgbImage* frame = source.TakeNextFrame())
                return frame;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return nullptr;
    }

    CTempHome home;
};

TEST_F(MovieFrameSource, FramesByIndexWrapBothWays) {
    auto source = Open(4);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->FrameCount(), 4);
    EXPECT_EQ(source->Width(), 5);
    const struct {
        int index;
        int frame;
    } cases[] = {{0, 0}, {3, 3}, {4, 0}, {9, 1}, {-1, 3}, {-6, 2}};
    for (const auto& c : cases) {
        const CArgbImage* image = source->GetFrame(c.index);
        ASSERT_TRUE(image) << c.index;
        EXPECT_EQ(FrameOf(*image), c.frame) << c.index;
    }
}

TEST_F(MovieFrameSource, StreamRunsInOrderFromItsStartAndWraps) {
    auto source = Open(4);
    ASSERT_TRUE(source);
    source->Start(2);
    EXPECT_EQ(source->RingSize(), 4);
    for (int expected : {2, 3, 0, 1, 2, 3, 0}) {
        const CArgbImage* frame = NextFrame(*source);
        ASSERT_TRUE(frame);
        EXPECT_EQ(FrameOf(*frame), expected);
    }
    // Random access while streaming takes its own buffer.
    ASSERT_TRUE(source->GetFrame(3));
    EXPECT_EQ(FrameOf(*source->GetFrame(3)), 3);
    source->Stop();
    EXPECT_EQ(source->TakeNextFrame(), nullptr);
    EXPECT_EQ(source->RingSize(), 0);
    EXPECT_EQ(source->GetStreamError(), "");
}

// A frame handed out stays as it was while the thread decodes ahead.
// A frame that cannot be decoded comes without pixels, and the stream goes
// on with the frames after it, wrapping to the first ones.
TEST_F(MovieFrameSource, AFrameThatCannotBeDecodedLeavesAGapInTheStream) {
    class CGapDecoder : public IFrameDecoder {
    public:
        int Width() const override { return 2; }
        int Height() const override { return 2; }
        int FrameCount() const override { return 4; }
        bool Decode(int index, CArgbImage& image, std::string& error) override {
            if (index == 2) {
                error = "damaged";
                return false;
            }
            image.Allocate(RECT{0, 0, 2, 2});
            image.Fill(0xFF000000u | uint32_t(index));
            return true;
        }
    };
    CMovieFrameSource source(std::make_unique<CGapDecoder>());
    source.Start(1);
    for (int expected : {1, 2, 3, 0, 1, 2, 3}) {
        const CArgbImage* frame = NextFrame(source);
        ASSERT_TRUE(frame) << "frame " << expected;
        if (expected == 2) {
            EXPECT_FALSE(frame->HasPixels());
            continue;
        }
        ASSERT_TRUE(frame->HasPixels()) << "frame " << expected;
        EXPECT_EQ(frame->Pixels()[0], 0xFF000000u | uint32_t(expected));
    }
    EXPECT_EQ(source.GetStreamError(), "frame 2: damaged");
    source.Stop();
}

// The ring holds fewer frames of a large movie, so that streaming it does
// not take gigabytes, but always two.
TEST_F(MovieFrameSource, TheRingOfALargeMovieStaysWithinItsBytes) {
    class CSizedDecoder : public IFrameDecoder {
    public:
        CSizedDecoder(int width, int height) : m_width(width), m_height(height) {}
        int Width() const override { return m_width; }
        int Height() const override { return m_height; }
        int FrameCount() const override { return 500; }
        // The pixels are never needed here: the frames stay empty.
        bool Decode(int, CArgbImage&, std::string&) override { return true; }

    private:
        int m_width, m_height;
    };
    const struct {
        int width, height, ring;
    } cases[] = {{320, 240, kMovieRingFrames},
                 {3840, 2160, int(kMovieRingBytes / (int64_t(3840) * 2160 * 4))},
                 {16384, 16384, 2}};
    for (const auto& c : cases) {
        CMovieFrameSource source(std::make_unique<CSizedDecoder>(c.width, c.height));
        source.Start(0);
        EXPECT_EQ(source.RingSize(), c.ring) << c.width << "x" << c.height;
        EXPECT_LE(int64_t(source.RingSize() - 2) * c.width * c.height * 4, kMovieRingBytes);
        source.Stop();
    }
}

TEST_F(MovieFrameSource, FrameTakenStaysUntilTheNextIsTaken) {
    auto source = Open(3);
    ASSERT_TRUE(source);
    source->Start(0);
    const CArgbImage* held = NextFrame(*source);
    ASSERT_TRUE(held);
    const std::vector<uint32_t> copy(held->Pixels(), held->Pixels() + held->PixelCount());
    // Let the thread fill every slot it may.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::vector<uint32_t>(held->Pixels(), held->Pixels() + held->PixelCount()), copy);
}

TEST_F(MovieFrameSource, StopRestartAndDestroyNeverHang) {
    for (int round = 0; round < 20; ++round) {
        auto source = Open(2 + round % 3);
        ASSERT_TRUE(source);
        source->Start(round);
        if (round % 2)
            NextFrame(*source);
        source->Start(round + 1); // seeks: stops the running stream first
        if (round % 3 == 0)
            source->Stop();
        source->Stop();
        if (round % 4 == 0)
            source->Start(0); // destroyed while streaming
    }
}

TEST_F(MovieFrameSource, SingleFrameMoviesStreamToo) {
    const std::string path = home.Path() + "/one.gif";
    WriteFileBytes(path, MakeTestGif(2, 2, {0x000000, 0x336699}, {SolidFrame(0, 0, 2, 2, 1)}));
    std::string error;
    auto source = OpenMovieFrameSource(path, error);
    ASSERT_TRUE(source) << error;
    source->Start(0);
    for (int i = 0; i < 3; ++i) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const CArgbImage* frame = nullptr;
        while (!frame && std::chrono::steady_clock::now() < until)
            frame = source->TakeNextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Pixels()[0], 0xFF336699u);
    }
    source->Stop();
}

// Only regular files open: project files name their movies, and a name
// must never reach a device, a pipe or FFmpeg's network protocols.
TEST_F(MovieFrameSource, FilesThatCannotOpenSayWhy) {
    WriteFileBytes(home.Path() + "/bad.gif", {'G', 'I', 'F', '8', '9', 'a', 1});
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{home.Path() + "/bad.gif", "bad.gif"},
                 {home.Path() + "/missing.flc", "no such file"},
                 {home.Path() + "/missing.mov", "no such file"},
                 {home.Path(), "not a regular file"},
                 {"/dev/zero", "not a regular file"},
                 {"http://example.invalid/clip.mov", "no such file"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(OpenMovieFrameSource(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
}

} // namespace
