#include "colour_gallery.h"

#include "foundation/raster/argb_image.h"
#include "gradient_fills.h"
#include "ui/channel_slider.h"
#include "ui/colour_field.h"
#include "ui/histogram_ctrl.h"
#include "ui/vary_colour_bar.h"
#include "ui_fixture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void AddRow(QGridLayout& grid, const QString& label, QWidget* control) {
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

// A field with its bar beside it, both showing the colour in the mode.
QWidget* FieldAndBar(ColourFieldMode mode, uint32_t rgb) {
    auto* pair = new QWidget;
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new CColorPalCtrl(pair, 202);
    field->setFixedSize(180, 100);
    auto* bar = new CColorBarCtrl(pair, 207);
    bar->setFixedSize(16, 100);
    layout->addWidget(field);
    layout->addWidget(bar);
    layout->addStretch();
    // Fixed sizes are taken at once, so the indicators are placed for the
    // sizes shown.
    field->SetMode(mode, rgb);
    bar->SetMode(mode, rgb);
    return pair;
}

QWidget* Sliders(uint32_t argb) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    const int ids[] = {903, 309, 403, 305};
    const uint32_t styles[] = {kChannelSliderAlpha, kChannelSliderRed, kChannelSliderGreen,
                               kChannelSliderBlue};
    for (size_t i = 0; i < 4; ++i) {
        auto* slider = new CSliderBarCtrl(column, ids[i], styles[i]);
        slider->setFixedSize(200, 16);
        slider->SetColour(argb);
        layout->addWidget(slider);
    }
    return column;
}

// The default gradient with its middle stop selected, or a gradient that
// fades from opaque red to transparent blue over the checkerboard.
CVaryColorBar* GradientBar(bool fading) {
    auto* bar = new CVaryColorBar(nullptr, 504);
    bar->setFixedSize(260, 48);
    if (!fading) {
        // A click on the middle stop's handle selects it.
        const QPoint middle = bar->StopHandle(2).center();
        Press(bar, middle);
        Release(bar, middle);
        return bar;
    }
    CGradientFill gradient =
        GradientOf({{0.0f, 0xFFFF0000}, {0.6f, 0x800000FF}, {1.0f, 0x000000FF}});
    gradient.midPoints[0] = 0.3f;
    bar->LoadGradient(gradient);
    return bar;
}

// A picture whose grey levels climb steeply and then fall away.
CHistogramCtrl* Histogram() {
    auto* histogram = new CHistogramCtrl(nullptr, 1311);
    histogram->setFixedSize(280, 80);
    CArgbImage picture(RECT{0, 0, 256, 64});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t g = uint32_t(x * x / 255 + (y * x) % 17) & 0xFF;
            picture.Row(y)[x] = 0xFF000000 | g << 16 | g << 8 | g;
        }
    }
    histogram->SetImage(picture);
    return histogram;
}

} // namespace

void AddColourControlsPartA(QGridLayout& grid) {
    AddRow(grid, QStringLiteral("ColorPalCtrl + ColorBarCtrl\nhue vs saturation"),
           FieldAndBar(ColourFieldMode::HueSaturation, 0x003080C0));
    AddRow(grid, QStringLiteral("saturation vs value"),
           FieldAndBar(ColourFieldMode::SaturationValue, 0x003080C0));
    AddRow(grid, QStringLiteral("hue vs value"),
           FieldAndBar(ColourFieldMode::HueValue, 0x00C03080));
    AddRow(grid, QStringLiteral("CSliderBarCtrl\nA 128 R 255 G 64 B 0"), Sliders(0x80FF4000));
    CVaryColorBar* selected = GradientBar(false);
    AddRow(grid, QStringLiteral("VaryColorBar default"), selected);
    AddRow(grid, QStringLiteral("VaryColorBar fading"), GradientBar(true));
    AddRow(grid, QStringLiteral("HistogramCtrl"), Histogram());
}
