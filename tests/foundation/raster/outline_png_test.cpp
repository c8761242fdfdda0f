// Writes masks of the rasteriser as PNG files that any viewer opens, and
// lets ImageMagick read them back when it is installed.
#include "command_runner.h"
#include "foundation/raster/outline_raster.h"
#include "outline_shapes.h"
#include "png_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(OutlinePng, MasksAreWrittenAsPngFilesThatImageMagickReads) {
    CTempHome home;
    struct Picture {
        const char* file;
        std::vector<OutlinePolygon> shapes;
        // Offset and depth are in pixels and the angle in degrees, whereas the shapes use
        // sixteenths of a pixel: the square from 200 to 824 spans pixels 12.5 to 51.5.
        float offset, depth, angle;
    };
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
    // Asked once before the loop. Without the tool, each picture is still rendered, written and
    // checked for size; only the reading back is left out.
    const bool haveIdentify = CommandSucceeds({"identify", "-version"});
    for (const Picture& p : pictures) {
        COutlineRaster raster;
        FillRaster(raster, p.shapes);
        CByteMask mask = MakeMask(64, 64);
        raster.RenderAntialiased(mask, 1, p.offset, p.depth, p.angle, 0);
        // An empty mask would still make a valid PNG, so the picture is checked before it is
        // written.
        EXPECT_GT(MaskSum(mask), 0) << p.file;
        const std::string path = (std::filesystem::path(home.Path()) / p.file).string();
        ASSERT_TRUE(WriteGrayPng(path, mask.Data(), mask.width, mask.height)) << path;
        // A PNG signature alone takes 8 bytes, so the file must hold more than that.
        ASSERT_GT(std::filesystem::file_size(path), 8u);
        if (!haveIdentify)
            continue;
        const CCommandResult kind =
            RunCommand({"identify", "-format", "%m %w %h %[channels]", path});
        // The error output goes into the message because a failed command would otherwise show
        // only as a text mismatch.
        EXPECT_EQ(kind.out, "PNG 64 64 gray") << p.file << ": " << kind.err;
        // The brightest pixel is full coverage, whatever ImageMagick's depth.
        const CCommandResult maxima = RunCommand({"identify", "-format", "%[fx:maxima]", path});
        EXPECT_EQ(maxima.out, "1") << p.file << ": " << maxima.err;
    }
    // The parent directory does not exist, so the writer has to report the failure through its
    // return value.
    EXPECT_FALSE(WriteGrayPng((std::filesystem::path(home.Path()) / "no/such/dir.png").string(),
                              MakeMask(2, 2).Data(), 2, 2));
}

} // namespace
