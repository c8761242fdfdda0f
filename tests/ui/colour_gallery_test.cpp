// The colour controls' gallery rendered to a picture for a person to look
// at (test-artifacts/quorvane-colour-controls-a.png).
#include "colour_gallery.h"
#include "ui/custom_control.h"
#include "ui_fixture.h"

#include <QDir>
#include <QGridLayout>
#include <QImage>

#include <set>

namespace {

TEST(ColourGallery, EveryColourControlPaintsItsPlace) {
    QWidget page;
    page.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&page);
    AddColourControlsPartA(*grid);
    page.adjustSize();
    page.show();

    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    ASSERT_TRUE(
        shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-colour-controls-a.png")));

    const QList<CCustomControl*> controls = page.findChildren<CCustomControl*>();
    EXPECT_EQ(controls.size(), 3 * 2 + 4 + 2 + 1);
    for (CCustomControl* control : controls) {
        const QImage part = shot.copy(QRect(control->mapTo(&page, QPoint()), control->size()));
        std::set<QRgb> colours;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x)
                colours.insert(part.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 2u) << control->metaObject()->className();
    }
}

} // namespace
