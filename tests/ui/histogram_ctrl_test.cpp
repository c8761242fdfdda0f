// The histogram control as the filter setup dialog uses it: handed a
// picture, it draws one bar per grey level, tallest for the most frequent.
#include "foundation/raster/argb_image.h"
#include "foundation/raster/colour.h"
#include "ui/histogram_ctrl.h"
#include "ui_fixture.h"

#include <QImage>

namespace {

// 256 levels inside a frame inset at both sides: a column per level, level
// L at x = 7 + L; the frame takes one more pixel on every side.
constexpr int kLeft = CHistogramCtrl::kInset + 1;
constexpr int kWidth = 256 + 2 * kLeft;
constexpr int kHeight = 50;
constexpr QRgb kBehind = 0xFF00FFFF;

class HistogramCtrl : public testing::Test {
protected:
    void SetUp() override {
        dialog.setAutoFillBackground(true);
        QPalette palette = dialog.palette();
        palette.setColor(QPalette::Window, QColor(kBehind));
        dialog.setPalette(palette);
        dialog.resize(kWidth, kHeight);
        histogram = new CHistogramCtrl(&dialog, 1311);
        histogram->setGeometry(0, 0, kWidth, kHeight);
        dialog.show();
    }
    // The height of the black bar of each level's column.
    std::vector<int> Bars() const {
        const QImage shot = histogram->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<int> bars;
        for (int level = 0; level < 256; ++level) {
            int bar = 0;
            for (int y = kHeight - 2; y > 0 && shot.pixel(kLeft + level, y) == 0xFF000000; --y)
                ++bar;
            bars.push_back(bar);
        }
        return bars;
    }
    static CArgbImage Flat(uint32_t colour) {
        CArgbImage picture(RECT{0, 0, 5, 4});
        picture.Fill(colour);
        return picture;
    }

    QWidget dialog;
    CHistogramCtrl* histogram = nullptr;
};

TEST_F(HistogramCtrl, FlatPictureGivesOneFullBarAndANewPictureReplacesIt) {
    // Inside the frame a full bar is 48 pixels.
    for (const uint32_t colour : {0xFF808080u, 0xFFFF0000u, 0x00FFFFFFu, 0xFF000000u}) {
        histogram->SetImage(Flat(colour));
        std::vector<int> expected(256, 0);
        expected[GreyLevel(colour)] = kHeight - 2;
        EXPECT_EQ(Bars(), expected) << std::hex << colour;
    }
}

TEST_F(HistogramCtrl, BarsAreScaledToTheMostFrequentLevel) {
    // Three quarters black, one quarter white: the white bar is a third of
    // the black one, truncated (48 / 3 = 16 pixels).
    CArgbImage picture(RECT{0, 0, 4, 1});
    const uint32_t pixels[] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
    std::copy(std::begin(pixels), std::end(pixels), picture.Pixels());
    histogram->SetImage(picture);
    const std::vector<int> bars = Bars();
    EXPECT_EQ(bars[0], kHeight - 2);
    EXPECT_EQ(bars[255], 16);
    EXPECT_EQ(std::count(bars.begin(), bars.end(), 0), 254);
}

TEST_F(HistogramCtrl, WithoutAPictureNothingIsDrawn) {
    const auto blank = [this] {
        const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) != kBehind)
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(blank()) << "never given a picture";
    histogram->SetImage(Flat(0xFF808080));
    EXPECT_FALSE(blank());
    histogram->SetImage(CArgbImage());
    EXPECT_TRUE(blank()) << "an empty picture clears it";
    EXPECT_FALSE(histogram->Histogram().has_value());
}

} // namespace
