// The colour controls' gallery rendered to one picture for a person to look
// at (test-artifacts/quorvane-colour-controls.png): the pickers, bars and
// histogram on the left, the swatch, list and curve controls on the right.
#include "colour_gallery.h"
#include "colour_gallery_b.h"
#include "ui/custom_control.h"
#include "ui_fixture.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>

#include <set>

namespace {

size_t DistinctColours(const QImage& part) {
    std::set<QRgb> colours;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x)
            colours.insert(part.pixel(x, y));
    }
    return colours.size();
}

TEST(ColourGallery, EveryColourControlPaintsItsPlace) {
    QWidget page;
    page.setAutoFillBackground(true);
    auto* columns = new QHBoxLayout(&page);
    auto* left = new QWidget(&page);
    auto* right = new QWidget(&page);
    columns->addWidget(left, 0, Qt::AlignTop);
    columns->addWidget(right, 0, Qt::AlignTop);
    AddColourControlsPartA(*new QGridLayout(left));
    AddColourControlsPartB(*new QGridLayout(right));
    page.adjustSize();
    page.show();

    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    ASSERT_TRUE(
        shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-colour-controls.png")));

    // Three field/bar pairs, four channel sliders, the gradient bar (with its
    // two slider bars) and the histogram on the left.
    EXPECT_EQ(left->findChildren<CCustomControl*>().size(), 3 * 2 + 4 + 2 + 1);
    EXPECT_GE(right->findChildren<CCustomControl*>().size(), 10);
    struct Column {
        QWidget* widget;
        size_t leastColours; // a plain control still shows a frame and a face
    };
    for (const Column& column : {Column{left, 2}, Column{right, 3}}) {
        for (CCustomControl* control : column.widget->findChildren<CCustomControl*>()) {
            const QRect place(control->mapTo(&page, QPoint(0, 0)), control->size());
            ASSERT_TRUE(shot.rect().contains(place)) << control->metaObject()->className();
            EXPECT_GE(DistinctColours(shot.copy(place)), column.leastColours)
                << control->metaObject()->className();
        }
    }
}

} // namespace
