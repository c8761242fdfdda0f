// The gallery of the swatch, list and curve controls, rendered once to a
// picture for a person to look at
// (test-artifacts/quorvane-colour-gallery-b.png).
#include "colour_gallery_b.h"
#include "ui/custom_control.h"
#include "ui_fixture.h"

#include <QDir>
#include <QGridLayout>
#include <QImage>

#include <set>

namespace {

TEST(ColourGalleryB, EveryControlPaintsItsPlace) {
    QWidget page;
    page.setAutoFillBackground(true);
    // The grid is installed on the page at construction, as AddColourControlsPartB needs a parent
    // widget for its controls.
    auto* grid = new QGridLayout(&page);
    AddColourControlsPartB(*grid);
    page.adjustSize();
    page.show();

    // RGB32 has no alpha, so the colours counted below differ in what is seen and not in
    // transparency.
    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    ASSERT_TRUE(
        shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-colour-gallery-b.png")));

    // Two lists, three curves and five icons make the ten; the check is a lower bound because
    // findChildren also finds custom controls nested inside others.
    const QList<CCustomControl*> controls = page.findChildren<CCustomControl*>();
    EXPECT_GE(controls.size(), 10);
    for (CCustomControl* control : controls) {
        // The control's corner is mapped to page coordinates because the icons sit in nested
        // widgets, where their own position is relative to the parent.
        const QRect place(control->mapTo(&page, QPoint(0, 0)), control->size());
        ASSERT_TRUE(shot.rect().contains(place)) << control->metaObject()->className();
        const QImage part = shot.copy(place);
        std::set<QRgb> colours;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x)
                colours.insert(part.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 3u) << control->metaObject()->className();
    }
}

} // namespace
