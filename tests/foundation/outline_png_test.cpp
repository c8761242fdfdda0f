// Writes masks of the rasteriser as PNG files that any viewer opens, and
// lets ImageMagick read them back when it is installed.
#include "foundation/raster/outline_raster.h"
#include "outline_shapes.h"
#include "png_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Runs a shell command and returns its standard output. The result is empty both when the pipe
// cannot be opened and when the command prints nothing, and the exit status is dropped, so callers
// can judge only by the text.
std::string RunCommand(const std::string& command) {
    std::array<char, 256> buffer;
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return out;
    // Lines longer than the buffer arrive in several pieces, which the appending joins again.
    while (fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

TEST(OutlinePng, MasksAreWrittenAsPngFilesThatImageMagickReads) {
    CTempHome home;
    struct Picture {
        const char* file;
        std::vector<OutlinePolygon> shapes;
        float offset, depth, angle;
    };
    // Sixteen outline units make a pixel, so the 64 by 64 mask spans 1024 units each way.
    const std::vector<Picture> pictures = {
        {"square.png", {RectanglePolygon(200, 200, 824, 824)}, 0, 0, 0},
        {"circle.png", {CirclePolygon(512, 512, 380, 16)}, 0, 0, 0},
        {"hole.png",
         {CirclePolygon(512, 512, 400, 16), CirclePolygon(512, 512, 200, 12, false)},
         0,
         0,
         0},
        {"round_join.png", {StarPolygon(512, 512, 300, 120, 5)}, 6, 0, 0},
        {"extrusion.png", {StarPolygon(400, 400, 260, 100, 5)}, 0, 12, 40},
    };
    // The shell prints a path only if it finds the tool; otherwise the ImageMagick checks are
    // skipped and the rest still runs.
    const bool haveIdentify = !RunCommand("command -v identify").empty();
    for (const Picture& p : pictures) {
        COutlineRaster raster;
        FillRaster(raster, p.shapes);
        CByteMask mask = MakeMask(64, 64);
        raster.RenderAntialiased(mask, 1, p.offset, p.depth, p.angle, 0);
        EXPECT_GT(MaskSum(mask), 0) << p.file;
        const std::string path = (std::filesystem::path(home.Path()) / p.file).string();
        ASSERT_TRUE(WriteGrayPng(path, mask.Data(), mask.width, mask.height)) << path;
        // A PNG signature alone takes 8 bytes, so the file must hold more than that.
        ASSERT_GT(std::filesystem::file_size(path), 8u);
        if (!haveIdentify)
            continue;
        // Error output is merged in, so a complaint from the tool fails the comparison and shows
        // in the message.
        EXPECT_EQ(RunCommand("identify -format '%m %w %h %[channels]' '" + path + "' 2>&1"),
                  "PNG 64 64 gray")
            << p.file;
        // The brightest pixel is full coverage, whatever ImageMagick's depth.
        EXPECT_EQ(RunCommand("identify -format '%[fx:maxima]' '" + path + "' 2>&1"), "1") << p.file;
    }
    // The directory does not exist, so the writer must report failure.
    EXPECT_FALSE(WriteGrayPng((std::filesystem::path(home.Path()) / "no/such/dir.png").string(),
                              MakeMask(2, 2).Data(), 2, 2));
}

} // namespace
