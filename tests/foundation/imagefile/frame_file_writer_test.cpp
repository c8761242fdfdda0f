// The frame writer: frames written on worker threads arrive whole, each with
// the picture it was given, and a failed write stops the export with the
// file's name.
#include "address_space.h"
#include "foundation/imagefile/frame_file_writer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "image_test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

namespace {

std::vector<uint32_t> ReadPicture(const std::string& path, int width, int height) {
    CImageFileReader reader;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (!reader.Open(path) || !reader.ReadPixels(pixels.data(), width, height))
        ADD_FAILURE() << reader.GetError();
    return pixels;
}

size_t CountFiles(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(FrameFileWriter, EachFileHoldsThePictureItWasGivenWhenTheCallerReusesItsBuffer) {
    CTempFolder folder;
    const int width = 31, height = 17, frames = 12;
    CArgbImage picture = MakePicture(width, height, true);
    std::vector<std::vector<uint32_t>> expected;
    {
        CFrameFileWriter writer(3, 90);
        for (int i = 0; i < frames; ++i) {
            // The caller draws the next frame into the same buffer at once.
            picture.Row(0)[0] = 0xFF000000u | uint32_t(i);
            expected.push_back(PixelsOf(picture));
            const std::string extension = i % 3 == 0 ? ".png" : i % 3 == 1 ? ".tga" : ".bmp";
            ASSERT_TRUE(writer.Add(folder.File("f" + std::to_string(i) + extension),
                                   picture.Pixels(), width, height))
                << writer.GetError();
        }
        ASSERT_TRUE(writer.Finish()) << writer.GetError();
    }
    for (int i = 0; i < frames; ++i) {
        const std::string extension = i % 3 == 0 ? ".png" : i % 3 == 1 ? ".tga" : ".bmp";
        std::vector<uint32_t> want = expected[size_t(i)];
        if (extension == ".bmp")
            for (uint32_t& pixel : want)
                pixel |= 0xFF000000u; // BMP keeps no alpha
        EXPECT_EQ(ReadPicture(folder.File("f" + std::to_string(i) + extension), width, height),
                  want)
            << "frame " << i;
    }
    // No temporary file is left beside the frames.
    EXPECT_EQ(CountFiles(folder.Path()), size_t(frames));
}

// Handed over without a copy, each frame still arrives whole: the caller
// draws the next frame into the buffer it gets back, never into one still
// being written, and is given no buffer of another size.
TEST(FrameFileWriter, FramesHandedOverWithoutACopyArriveWhole) {
    CTempFolder folder;
    const struct {
        int width, height;
    } sizes[] = {{31, 17}, {31, 17}, {31, 17}, {9, 40}, {9, 40}, {31, 17}, {31, 17}, {64, 3}};
    std::vector<std::vector<uint32_t>> expected;
    {
        CFrameFileWriter writer(3, 90);
        CArgbImage frame;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const RECT rect{0, 0, sizes[i].width, sizes[i].height};
            if (frame.rect != rect || !frame.HasPixels())
                frame.Allocate(rect);
            // Every pixel drawn anew, as a renderer does.
            const CArgbImage picture = MakePicture(rect.right, rect.bottom, true);
            std::copy(picture.Pixels(), picture.Pixels() + picture.PixelCount(), frame.Pixels());
            frame.Row(0)[0] = 0xFF000000u | uint32_t(i);
            expected.push_back(PixelsOf(frame));
            ASSERT_TRUE(writer.Add(folder.File("f" + std::to_string(i) + ".png"), frame))
                << writer.GetError();
            EXPECT_TRUE(frame.rect == rect) << i;
            EXPECT_TRUE(!frame.HasPixels() || frame.PixelCount() == picture.PixelCount());
        }
        ASSERT_TRUE(writer.Finish()) << writer.GetError();
    }
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(ReadPicture(folder.File("f" + std::to_string(i) + ".png"), sizes[i].width,
                              sizes[i].height),
                  expected[i])
            << "frame " << i;
    EXPECT_EQ(CountFiles(folder.Path()), std::size(sizes));
}

TEST(FrameFileWriter, AFailedWriteStopsTheExportAndNamesTheFile) {
    CTempFolder folder;
    const int width = 8, height = 8;
    const CArgbImage picture = MakePicture(width, height, false);
    const std::string missing = folder.File("no such folder/f.png");
    CFrameFileWriter writer(2, 75);
    bool refused = false;
    for (int i = 0; i < 20 && !refused; ++i)
        refused = !writer.Add(i == 0 ? missing : folder.File("g" + std::to_string(i) + ".png"),
                              picture.Pixels(), width, height);
    EXPECT_FALSE(writer.Finish());
    EXPECT_NE(writer.GetError().find(missing), std::string::npos) << writer.GetError();
    // Once refused, nothing more is queued.
    EXPECT_FALSE(writer.Add(folder.File("late.png"), picture.Pixels(), width, height));
    EXPECT_FALSE(std::filesystem::exists(folder.File("late.png")));
}

// A frame too large for the memory left, to be held for writing or to be
// encoded, fails the export with the file's name rather than ending the
// process; a large frame handed over without a copy is written in little
// more than its own memory. Run in a child process whose address space is
// capped at what it holds once the frame is drawn plus the room of the
// case. (The sanitizers reserve address space of their own as they go, so
// the run needs a build without them.)
#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
TEST(FrameFileWriter, AFrameIsWrittenWithinTheMemoryItNeedsOrFailsNamingTheFile) {
    if (AddressSpaceNow() == 0)
        GTEST_SKIP() << "no /proc/self/statm";
    CTempFolder folder;
    struct Case {
        const char* name;
        int width, height;
        bool copied;     // handed over by the copying Add
        int roomEighths; // the room beyond the frame, in eighths of the frame
        bool written;
    };
    // 4096 x 2048 is deflated at once (the filtered rows and their stream
    // beside the copy); 4096 x 4096 row by row into the file. Each buffer
    // is larger than the C library serves from its heap: a mapping of its
    // own.
    const Case cases[] = {{"to hold", 4096, 2048, true, 4, false},
                          {"to encode", 4096, 2048, true, 12, false},
                          {"row by row", 4096, 4096, false, 2, true}};
    for (const Case& c : cases) {
        const std::string path = folder.File(std::string("big ") + c.name + ".png");
        const size_t frameBytes = size_t(c.width) * size_t(c.height) * 4;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Nothing may leave the child but its exit status.
            try {
                CArgbImage frame(RECT{0, 0, c.width, c.height});
                frame.Fill(0xFF336699u);
                CFrameFileWriter writer(1, 75);
                const rlimit limit{AddressSpaceNow() + frameBytes * size_t(c.roomEighths) / 8,
                                   RLIM_INFINITY};
                if (setrlimit(RLIMIT_AS, &limit) != 0)
                    _exit(3);
                const bool added = c.copied ? writer.Add(path, frame.Pixels(), c.width, c.height)
                                            : writer.Add(path, frame);
                const bool finished = writer.Finish();
                const bool named = writer.GetError().find(path) != std::string::npos;
                std::fprintf(stderr, "%s: added %d finished %d: %s\n", c.name, int(added),
                             int(finished), writer.GetError().c_str());
                _exit(finished == c.written && (c.written || named) ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_EQ(std::filesystem::exists(path), c.written) << c.name;
        if (c.written) {
            std::vector<uint32_t> pixels = ReadPicture(path, c.width, c.height);
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF336699u),
                      std::ptrdiff_t(pixels.size()))
                << c.name;
        }
    }
}
#endif

} // namespace
