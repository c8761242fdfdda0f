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
// process. Run in a child process whose address space is capped just above
// what it holds once the frame is drawn. (The sanitizers reserve address
// space of their own as they go, so the run needs a build without them.)
#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
TEST(FrameFileWriter, AFrameTheMemoryCannotHoldFailsTheExportAndNamesTheFile) {
    if (AddressSpaceNow() == 0)
        GTEST_SKIP() << "no /proc/self/statm";
    CTempFolder folder;
    // Larger than the C library serves from its heap: each copy is a
    // mapping of its own.
    const int width = 4096, height = 4096;
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    struct Case {
        const char* name;
        size_t room; // beyond what the child holds with its frame drawn
    };
    const Case cases[] = {{"to hold", frameBytes / 2}, {"to encode", frameBytes * 3 / 2}};
    for (const Case& c : cases) {
        const std::string path = folder.File(std::string("big ") + c.name + ".png");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Nothing may leave the child but its exit status.
            try {
                std::vector<uint32_t> frame(size_t(width) * size_t(height), 0xFF336699u);
                CFrameFileWriter writer(1, 75);
                const rlimit limit{AddressSpaceNow() + c.room, RLIM_INFINITY};
                if (setrlimit(RLIMIT_AS, &limit) != 0)
                    _exit(3);
                const bool added = writer.Add(path, frame.data(), width, height);
                const bool finished = writer.Finish();
                const bool named = writer.GetError().find(path) != std::string::npos;
                std::fprintf(stderr, "%s: added %d finished %d: %s\n", c.name, int(added),
                             int(finished), writer.GetError().c_str());
                _exit(!finished && named ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
}
#endif

} // namespace
