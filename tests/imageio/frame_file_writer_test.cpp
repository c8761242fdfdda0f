// The frame writer: frames written on worker threads arrive whole, each with
// the picture it was given, and a failed write stops the export with the
// file's name.
#include "foundation/imagefile/frame_file_writer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
