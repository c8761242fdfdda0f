// Control classes by name: registration, building from a dialog entry, and
// the change notices reaching the dialog.
#include "test_support.h"
#include "ui/control_registry.h"
#include "ui/slider_bar.h"
#include "ui/time_edit.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QPointer>

namespace {

// Only its address matters: it is a creator different from the registered one and is never called.
CCustomControl* OtherCreator(const CControlTemplate&, QWidget*) {
    return nullptr;
}

TEST(ControlRegistry, RegisteringAgainChangesNothing) {
    // Already registered before the explicit call below, so that call is a repeat and must leave
    // the same creator in place.
    const ControlCreator edit = FindControlClass(QStringLiteral("EditCtrl"));
    ASSERT_NE(edit, nullptr);
    RegisterCustomControls();
    EXPECT_EQ(FindControlClass(QStringLiteral("EditCtrl")), edit);
    EXPECT_TRUE(RegisterControlClass(QStringLiteral("EditCtrl"), edit)) << "same class: success";
    EXPECT_FALSE(RegisterControlClass(QStringLiteral("EditCtrl"), &OtherCreator))
        << "a name another class holds is refused";
    EXPECT_EQ(FindControlClass(QStringLiteral("EditCtrl")), edit) << "and not replaced";
}

TEST(ControlRegistry, DialogEntriesBuildTheirControls) {
    struct Case {
        const char* className;
        const char* type;
    };
    // The name in a dialog entry need not be the C++ class name: EditCtrl builds a CValueEditCtrl.
    // The second column is compared with the name in the meta object.
    const Case cases[] = {
        {"EditCtrl", "CValueEditCtrl"},         {"CSliderCtrlBar", "CSliderCtrlBar"},
        {"CSliderCtrlEdit", "CSliderCtrlEdit"}, {"TimeEdit", "CTimeEditCtrl"},
        {"GraphTableCtrl", "CGraphTableCtrl"},  {"ColorPalCtrl", "CColorPalCtrl"},
        {"ColorBarCtrl", "CColorBarCtrl"},      {"CSliderBarCtrl", "CSliderBarCtrl"},
        {"VaryColorBar", "CVaryColorBar"},      {"HistogramCtrl", "CHistogramCtrl"},
        {"ColorIconCtrl", "CColorIconCtrl"},    {"ImageListCtrl", "CImageListCtrl"},
        {"CurverCtrl", "CCurverCtrl"},          {"TLCurverCtrl", "CTLCurverCtrl"},
    };
    // Held by pointer so that the test can destroy the dialog while the QPointers are still there
    // to turn null.
    auto dialog = std::make_unique<QWidget>();
    std::vector<QPointer<CCustomControl>> built;
    int id = 100;
    for (const Case& c : cases) {
        // A braced list is evaluated from left to right, so ++id takes effect before QRect reads
        // id: the first entry has id 101 and top 101. Each control thus gets its own id for
        // FindControl.
        const CControlTemplate entry{QString::fromLatin1(c.className), ++id,
                                     QStringLiteral("Degree|%"), 0x500, QRect(5, id, 150, 30)};
        CCustomControl* control = CreateControl(entry, dialog.get());
        ASSERT_NE(control, nullptr) << c.className;
        EXPECT_STREQ(control->metaObject()->className(), c.type);
        EXPECT_EQ(control->ControlId(), id);
        EXPECT_EQ(control->Style(), 0x500u);
        EXPECT_EQ(control->Text(), QStringLiteral("Degree|%"));
        EXPECT_EQ(control->geometry(), entry.rect);
        EXPECT_EQ(FindControl(dialog.get(), id), control);
        built.emplace_back(control);
    }
    dialog.reset();
    for (const auto& control : built)
        EXPECT_TRUE(control.isNull()) << "deleted with the dialog";
}

TEST(ControlRegistry, UnknownClassIsReportedAndBuildsNothing) {
    // Must exist before CreateControl runs, to catch the report.
    CCapturingReportSink reports;
    QWidget dialog;
    const CControlTemplate entry{QStringLiteral("NoSuchCtrl"), 1, {}, 0, QRect(0, 0, 10, 10)};
    EXPECT_EQ(CreateControl(entry, &dialog), nullptr);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("NoSuchCtrl"), std::string::npos);
    // The failure leaves no half-built child in the dialog.
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
}

TEST(ControlRegistry, NoticesCarryTheControlIdAndFindPrefersTheDialogsOwnControls) {
    QWidget dialog;
    auto* slider = new CSliderCtrlEdit(&dialog, 1100, 0, QStringLiteral("Radius"));
    auto* edit = new CValueEditCtrl(&dialog, 1101, 0);
    std::vector<std::pair<int, int>> received;
    for (CCustomControl* control :
         {static_cast<CCustomControl*>(slider), static_cast<CCustomControl*>(edit)}) {
        // The dialog is the context object of the connection, and the lambda only appends to
        // received, so the vector keeps the order of the notices.
        QObject::connect(control, &CCustomControl::Command, &dialog,
                         [&received](int id, int code) { received.emplace_back(id, code); });
    }
    edit->Edit()->StepUp(1);
    // This steps the edit inside the slider. Its change still arrives once, as a notice of the
    // slider with id 1100, the control the dialog knows.
    slider->Edit()->Edit()->StepUp(1);
    EXPECT_EQ(received,
              (std::vector<std::pair<int, int>>{{1101, kNotifyChanging}, {1100, kNotifyChanging}}));
    // The slider's own edit has id 1100 as well; the dialog's control wins.
    EXPECT_EQ(FindControl(&dialog, 1100), slider);
}

} // namespace
