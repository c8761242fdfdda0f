// The Image figure: its record round-trips and refuses a damaged clip
// rectangle; it shows its picture, or the clip rectangle's part of it,
// scaled into its outline, and the default fill when the picture is
// missing.
#include "figure_test_support.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/image_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pixels are 32-bit words with alpha in the top byte, then red, green and blue, so both colours
// are opaque and a pixel of 0 is fully transparent.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A 16 x 8 outline from the origin.
void GiveOutline(CImageObject& figure) {
    // The outline is twice the 8 x 4 test picture in both directions, so each picture pixel covers
    // a 2 x 2 block of it.
    CBezierPath path;
    const RECT rect{0, 0, 16, 8};
    path.CreateShape(0, &rect, 0.0f);
    path.SetClosed(1);
    figure.SetOutlinePath(path);
}

// The picture's pixel at a point of the outline's space.
uint32_t PictureAt(const CImageObject& figure, int x, int y) {
    // Rows and columns of the buffer count from the picture's own corner, so the rect's origin is
    // taken off first: with a left edge of -4, x = 0 is column 4. Nothing is checked here, so
    // callers assert that the picture exists and keep the point inside its rect.
    const CArgbImage& picture = *figure.picture;
    return picture.Row(y - picture.rect.top)[x - picture.rect.left];
}

// Each test gets a fresh fixture, with its own temporary home and a newly written halves.png in
// it. The figures under test are built by the tests themselves.
class ImageFigure : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterNoEffectPlaceholders();
        // 8 x 4: red on the left half, blue on the right.
        CArgbImage picture(RECT{0, 0, 8, 4});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                picture.Row(y)[x] = x < 4 ? kRed : kBlue;
        CImageFileReader writer;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its picture file.
        ASSERT_EQ(writer.Save(path, 0, 0, 8, 4, picture.Pixels(), 0), 1);
    }

    CTestScene scene;
    CTempHome home;
    // Members are initialised in the order they are declared, so home has to stay above path,
    // whose initialiser reads it.
    std::string path = home.Path() + "/halves.png";
};

TEST_F(ImageFigure, ShowsItsPictureOrTheClippedPartScaledToTheOutline) {
    const struct {
        const char* label;
        RECT clip;
        uint32_t left;
        uint32_t right;
    } cases[] = {{"whole picture", {0, 0, 0, 0}, kRed, kBlue},
                 {"right half", {4, 0, 8, 4}, kBlue, kBlue},
                 {"left half", {0, 0, 4, 4}, kRed, kRed}};
    // An all-zero clip stands for the whole picture. There x = 4 shows picture column 2 (red) and
    // x = 12 column 6 (blue). With the clip {4, 0, 8, 4} four columns fill the 16 pixels, so the
    // same points show columns 5 and 7, both blue.
    for (const auto& c : cases) {
        CImageObject figure;
        figure.SetFileName(path);
        figure.SetCropRect(c.clip);
        GiveOutline(figure);
        figure.RenderImage();
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels()) << c.label;
        EXPECT_EQ(PictureAt(figure, 4, 4), c.left) << c.label;
        EXPECT_EQ(PictureAt(figure, 12, 4), c.right) << c.label;
    }
}

TEST_F(ImageFigure, AWholePictureOnAnOutlineOfItsSizeShowsPixelForPixel) {
    // 9 x 5, every pixel its own colour.
    const auto colourAt = [](int x, int y) {
        // x and y land in separate bits for this small picture, so a shifted or swapped pixel
        // gives another colour: (8, 4) is 0xFF008004.
        return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);
    };
    CArgbImage source(RECT{0, 0, 9, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            source.Row(y)[x] = colourAt(x, y);
    const std::string own = home.Path() + "/own.png";
    ASSERT_EQ(CImageFileReader().Save(own, 0, 0, 9, 5, source.Pixels(), 0), 1);
    // The outlines all measure 9 x 5 but start at zero, negative and positive corners. The second
    // case names the whole picture as an explicit clip, which must give the same result as the
    // all-zero one.
    const struct {
        RECT outline;
        RECT clip;
    } cases[] = {{{0, 0, 9, 5}, {0, 0, 0, 0}},
                 {{-4, -2, 5, 3}, {0, 0, 9, 5}},
                 {{30, 40, 39, 45}, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        CImageObject figure;
        figure.SetFileName(own);
        figure.SetCropRect(c.clip);
        CBezierPath path;
        path.CreateShape(0, &c.outline, 0.0f);
        path.SetClosed(1);
        figure.SetOutlinePath(path);
        figure.RenderImage();
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels());
        const RECT& r = figure.picture->rect;
        // Counting the outline's pixels that were visited catches a picture smaller than its
        // outline; such a picture could otherwise pass with no wrong pixel.
        int wrong = 0, inside = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                // Right and bottom are exclusive, which makes 9 * 5 = 45 pixels inside. A picture
                // may reach beyond the outline, but there it must be fully transparent.
                const bool in = x >= c.outline.left && x < c.outline.right && y >= c.outline.top &&
                                y < c.outline.bottom;
                const uint32_t want = in ? colourAt(x - c.outline.left, y - c.outline.top) : 0u;
                inside += in;
                // The && counts a pixel only when it differs, and the message is limited to the
                // first three, so a picture that is wrong throughout does not flood the log.
                if (PictureAt(figure, x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << c.outline.left << "," << c.outline.top << " at " << x << ","
                                  << y << ": " << std::hex << PictureAt(figure, x, y)
                                  << " instead of " << want;
            }
        }
        EXPECT_EQ(inside, 45) << c.outline.left << "," << c.outline.top;
        EXPECT_EQ(wrong, 0) << c.outline.left << "," << c.outline.top;
    }
}

TEST_F(ImageFigure, AScaledPictureSpansItsOutlineExactly) {
    // 8 x 4, every pixel its own colour; outlines of two and three times its
    // size show every picture pixel as a block, from the outline's first
    // pixel to its last, none cut off at the edges.
    const auto colourAt = [](int x, int y) {
        // Adding 1 keeps the first pixel at 0xFF010100, distinct from plain opaque black.
        return 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8;
    };
    CArgbImage source(RECT{0, 0, 8, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source.Row(y)[x] = colourAt(x, y);
    const std::string own = home.Path() + "/blocks.png";
    ASSERT_EQ(CImageFileReader().Save(own, 0, 0, 8, 4, source.Pixels(), 0), 1);
    const struct {
        RECT outline;
        int factor;
    } cases[] = {{{0, 0, 16, 8}, 2}, {{-12, -6, 12, 6}, 3}, {{30, 40, 46, 48}, 2}};
    for (const auto& c : cases) {
        CImageObject figure;
        figure.SetFileName(own);
        CBezierPath path;
        path.CreateShape(0, &c.outline, 0.0f);
        path.SetClosed(1);
        figure.SetOutlinePath(path);
        figure.RenderImageIfModified(scene.Request());
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels());
        int wrong = 0;
        // Only the outline's pixels are compared here; a margin around them is not looked at.
        for (int y = c.outline.top; y < c.outline.bottom; ++y) {
            for (int x = c.outline.left; x < c.outline.right; ++x) {
                // Taking off the outline's corner before dividing keeps the numerator from going
                // negative, so the division rounds down everywhere: at factor 3 from -12, x = -12
                // to -10 give column 0 and x = -9 gives column 1.
                const uint32_t want =
                    colourAt((x - c.outline.left) / c.factor, (y - c.outline.top) / c.factor);
                if (PictureAt(figure, x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "x" << c.factor << " at " << x << "," << y << ": " << std::hex
                                  << PictureAt(figure, x, y) << " instead of " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << "x" << c.factor;
    }
}

TEST_F(ImageFigure, AMagnifiedPicturesOuterPixelsKeepTheirOwnEdge) {
    // With a GL context the picture is scaled as OpenGL scales pictures.
    CGLRenderer renderer;
    // The skip leaves before the renderer is registered, so there is nothing to take back on that
    // path.
    if (!renderer.Create(nullptr, 64, 64, 0))
        GTEST_SKIP() << "no off-screen OpenGL context";
    SetGLRenderer(&renderer);
    // 8 x 4 in stripes: red first, blue last, green between; across the
    // columns, then across the rows. Magnified three times, the outline's
    // first and last pixels show the picture's own edge colours, not a mix
    // with the opposite edge.
    for (const bool columns : {true, false}) {
        CArgbImage source(RECT{0, 0, 8, 4});
        const int last = columns ? 7 : 3;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                // i counts across the stripes: columns in the first pass, rows in the second.
                const int i = columns ? x : y;
                source.Row(y)[x] = i == 0 ? kRed : i == last ? kBlue : 0xFF00FF00u;
            }
        }
        const std::string own = home.Path() + "/stripes.png";
        ASSERT_EQ(CImageFileReader().Save(own, 0, 0, 8, 4, source.Pixels(), 0), 1);
        CImageObject figure;
        figure.SetFileName(own);
        CBezierPath path;
        const RECT outline{0, 0, 24, 12};
        path.CreateShape(0, &outline, 0.0f);
        path.SetClosed(1);
        figure.SetOutlinePath(path);
        figure.RenderImageIfModified(scene.Request());
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels());
        // j walks along the edge being checked, 12 pixels tall for columns and 24 wide for rows,
        // while at() swaps the axes so that both passes share the same two checks.
        for (int j = 0; j < (columns ? 12 : 24); ++j) {
            const int first = 0, end = columns ? 23 : 11;
            const auto at = [&](int i) {
                return columns ? PictureAt(figure, i, j) : PictureAt(figure, j, i);
            };
            // The centre of outline pixel 0 lies at 0.5 / 3, about 0.17 of a picture pixel, before
            // the first picture pixel's own centre at 0.5. Linear filtering there reaches past the
            // edge, and a wrapped lookup would mix in blue. Exact equality rejects even a slight
            // mix.
            EXPECT_EQ(at(first), kRed) << (columns ? "column" : "row") << " first at " << j;
            EXPECT_EQ(at(end), kBlue) << (columns ? "column" : "row") << " last at " << j;
        }
    }
    SetGLRenderer(nullptr);
}

TEST_F(ImageFigure, MissingOrUnknownPicturesShowTheDefaultFill) {
    // The names cover a file that does not exist, one with a .txt extension that was never
    // written, and no name at all.
    for (const std::string& name : {home.Path() + "/gone.png", path + ".txt", std::string()}) {
        CImageObject figure;
        figure.SetFileName(name);
        GiveOutline(figure);
        figure.RenderImage();
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels()) << name;
        // The expected colour is taken from a default-constructed style, so the test follows the
        // default if it changes. The point is the outline's centre, away from its edges.
        EXPECT_EQ(PictureAt(figure, 8, 4), CFillStyle().colour) << name;
    }
}

TEST_F(ImageFigure, RestoresThePicturesSize) {
    CImageObject figure;
    figure.SetFileName(path);
    // The clip and the scale start at values the reset has to change; otherwise the checks below
    // would pass without it doing anything.
    figure.SetCropRect(RECT{1, 1, 3, 3});
    GiveOutline(figure);
    figure.GetTransform().scale = CFPoint(2.0f, 3.0f);
    ASSERT_TRUE(figure.ResetToImageSize());
    const CFRect bounds = figure.outline->GetControlBounds();
    // The size comes from the whole 8 x 4 picture, not from the 2 x 2 clip or the old 16 x 8
    // outline.
    EXPECT_EQ(bounds.right - bounds.left, 8.0f);
    EXPECT_EQ(bounds.bottom - bounds.top, 4.0f);
    EXPECT_EQ(figure.GetTransform().scale.x, 1.0f);
    EXPECT_EQ(figure.GetCropRect().right, 0);

    // The sink is set up before the failing call so that it catches the report, and exactly one is
    // expected.
    CCapturingReportSink sink;
    CImageObject missing;
    missing.SetFileName(home.Path() + "/gone.png");
    EXPECT_FALSE(missing.ResetToImageSize());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "could not read!");
}

TEST_F(ImageFigure, RecordRoundTripsAndRefusesADamagedClipRectangle) {
    RegisterBuiltinFigures();
    CImageObject figure;
    // This file need not exist: the test stores and loads the figure but never draws it.
    figure.SetFileName("pictures/cat.png");
    figure.SetCropRect(RECT{1, 2, 30, 40});
    GiveOutline(figure);
    const std::vector<uint8_t> bytes = StoreToBytes(figure);
    // CString file name (length byte, the bytes), then the four int32.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[0], 16);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 17), "pictures/cat.png");
    // The name takes 1 + 16 = 17 bytes, so left, top, right and bottom start at 17, 21, 25 and 29.
    // Each value is below 256, so the first byte of a little-endian int32 holds it whole. The base
    // record follows from byte 33.
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[29], 40);
    auto read = CreateObjectByType("Image");
    ASSERT_TRUE(read);
    ASSERT_TRUE(LoadFromBytes(bytes, *read, kProgramDocumentVersion));
    auto& image = dynamic_cast<CImageObject&>(*read);
    EXPECT_EQ(image.GetFileName(), "pictures/cat.png");
    EXPECT_EQ(image.GetCropRect().bottom, 40);
    // Storing the loaded figure again also compares the fields that are not checked one by one.
    EXPECT_EQ(StoreToBytes(image), bytes);

    // Each rectangle breaks one rule: a negative left, right before left, bottom above top, and a
    // right edge larger than the loader accepts.
    const RECT damaged[] = {{-1, 0, 5, 5}, {5, 0, 2, 5}, {0, 6, 5, 5}, {0, 0, 40000, 5}};
    for (const RECT& clip : damaged) {
        std::vector<uint8_t> broken = bytes;
        const int32_t values[4] = {clip.left, clip.top, clip.right, clip.bottom};
        // Only the 16 bytes of the rectangle change in a fresh copy of a good record, so a refusal
        // can come from nothing else. The int32_t array fixes the width of each value whatever
        // type RECT uses.
        std::memcpy(broken.data() + 17, values, sizeof values);
        CImageObject target;
        EXPECT_FALSE(LoadFromBytes(broken, target, kProgramDocumentVersion))
            << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
    }
}

} // namespace
