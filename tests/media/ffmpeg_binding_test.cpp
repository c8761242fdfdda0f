// FFmpeg opened at run time: the functions the media folder calls reach
// FFmpeg's own with their arguments intact, and libraries that are missing
// or are not FFmpeg's fail with a message that says what is wrong.
#include "media/ffmpeg_p.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FfmpegBinding, LoadsTheLibrariesBuiltAgainst) {
    std::string error = "untouched";
    EXPECT_TRUE(LoadFfmpeg(error));
    EXPECT_EQ(error, "untouched");
}

// Values FFmpeg's documentation gives for its rounding, a time base change
// (structures passed by value), an enumeration and a text written back.
TEST(FfmpegBinding, CallsReachFfmpegWithTheirArguments) {
    std::string error;
    ASSERT_TRUE(LoadFfmpeg(error)) << error;
    EXPECT_EQ(av_rescale_rnd(3, 1, 2, AV_ROUND_UP), 2);
    EXPECT_EQ(av_rescale_rnd(3, 1, 2, AV_ROUND_DOWN), 1);
    EXPECT_EQ(av_rescale_rnd(-3, 1, 2, AV_ROUND_NEAR_INF), -2);
    EXPECT_EQ(av_rescale_q(90000, AVRational{1, 90000}, AVRational{1, 1000}), 1000);
    EXPECT_EQ(av_get_pix_fmt("yuv420p"), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(av_get_pix_fmt("no such format"), AV_PIX_FMT_NONE);
    EXPECT_STREQ(av_pix_fmt_desc_get(AV_PIX_FMT_RGBA)->name, "rgba");
    EXPECT_EQ(AvError(AVERROR(ENOENT)), std::strerror(ENOENT));
}

TEST(FfmpegBinding, LibrariesThatCannotServeAreNamedInTheFailure) {
    struct Case {
        std::vector<std::string> libraries;
        std::string says;
    };
    const std::string first = FfmpegFunctionNames().front();
    const Case cases[] = {
        {{"libquorvane-missing.so.1"}, "libquorvane-missing.so.1"},
        // A library that loads but holds none of FFmpeg's functions.
        {{"libz.so.1"}, "none of its libraries has " + first},
    };
    for (const Case& c : cases) {
        std::vector<void*> addresses{nullptr};
        const std::string error = OpenFfmpeg(c.libraries, addresses);
        EXPECT_EQ(error.rfind("FFmpeg could not be loaded: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(addresses.empty());
    }
}

} // namespace
