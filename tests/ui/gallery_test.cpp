// Every control of the kit on one page, rendered to a picture for a person
// to look at (test-artifacts/quorvane-ui-gallery.png).
#include "ui/control_registry.h"
#include "ui/custom_control.h"
#include "ui/slider_bar.h"
#include "ui/time_edit.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <set>

namespace {

// Builds a page of controls from templates, gives them values, saves a picture of the page and
// checks that each control's place holds more than one colour. The ids in the rows tie the steps
// together: a control is created from its row and later found by the same id to be set. The check
// only shows that something was drawn; whether it looks right is left to the person viewing the
// picture.
TEST(Gallery, EveryControlPaintsItsPlace) {
    QWidget page;
    page.setAutoFillBackground(true);
    // Room for the widest row, which ends at 150 + 260 = 410, and the lowest, which ends at 294 +
    // 26 = 320.
    page.resize(420, 330);
    struct Row {
        const char* label;
        CControlTemplate entry;
    };
    const Row rows[] = {
        {"EditCtrl 0x500", {"EditCtrl", 1, {}, 0x500, QRect(150, 10, 110, 24)}},
        {"EditCtrl 0x1500", {"EditCtrl", 2, {}, 0x1500, QRect(150, 44, 110, 24)}},
        {"EditCtrl 0x2500", {"EditCtrl", 3, {}, 0x2500, QRect(150, 78, 130, 40)}},
        {"CSliderCtrlBar", {"CSliderCtrlBar", 4, "Transparency", 0x5, QRect(150, 128, 200, 20)}},
        {"CSliderCtrlEdit", {"CSliderCtrlEdit", 5, "Degree|%", 0x500, QRect(150, 158, 260, 40)}},
        {"CSliderCtrlEdit", {"CSliderCtrlEdit", 6, "Radius", 0x500, QRect(150, 208, 260, 40)}},
        {"TimeEdit frames", {"TimeEdit", 7, {}, 0, QRect(150, 258, 120, 26)}},
        {"TimeEdit 1/100 s", {"TimeEdit", 8, {}, 0, QRect(150, 294, 120, 26)}},
    };
    std::vector<CCustomControl*> controls;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), &page);
        label->setGeometry(10, row.entry.rect.top(), 130, 20);
        CCustomControl* control = CreateControl(row.entry, &page);
        // Stops the test here, because the lookups by id below use their results without a check.
        ASSERT_NE(control, nullptr) << row.label;
        controls.push_back(control);
    }
    auto* popup = FindControlAs<CValueEditCtrl>(&page, 1);
    popup->SetRange(0, 100);
    popup->SetFormat(10, 1);
    popup->SetValue(42.5);
    FindControlAs<CValueEditCtrl>(&page, 2)->SetValue(12);
    auto* dial = FindControlAs<CValueEditCtrl>(&page, 3);
    dial->SetRange(0, 360);
    dial->SetValue(135);
    FindControlAs<CSliderCtrlBar>(&page, 4)->SetValue(180);
    FindControlAs<CSliderCtrlEdit>(&page, 5)->SetValue(40);
    FindControlAs<CSliderCtrlEdit>(&page, 6)->SetValue(-60);
    FindControlAs<CTimeEditCtrl>(&page, 7)->SetSeconds(61.04);
    auto* hundredths = FindControlAs<CTimeEditCtrl>(&page, 8);
    hundredths->SetShowFrames(false);
    hundredths->SetSeconds(83.27);
    page.show();

    // This format has no varying alpha, so two pixels differ only if their colours do.
    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Saving does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    // Saved before the colour check, so the picture is there to look at even when a control fails
    // it.
    ASSERT_TRUE(shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-ui-gallery.png")));

    // Every control drew something over a flat fill in its place.
    for (CCustomControl* control : controls) {
        // The geometry is relative to the page, as the picture is, so it can be used directly as
        // the part to cut out.
        const QImage part = shot.copy(control->geometry());
        std::set<QRgb> colours;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x)
                colours.insert(part.pixel(x, y));
        }
        // A control that painted nothing leaves the page's single fill colour. The check does not
        // stop the loop, so each blank control is named by its id.
        EXPECT_GE(colours.size(), 2u) << control->ControlId();
    }
}

} // namespace
