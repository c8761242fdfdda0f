// The brush windows as a user drives them: the current-brush control of the
// brush tool's panel, the "Brush Style" library (its menu, its cells and
// the double click that hands a brush to the panel) and the "Brush Edit"
// dialog with its pages.
#include "app/panels/brush_draw_ctrl.h"
#include "app/panels/brush_edit_dlg.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/paint_tool_panels.h"
#include "app_fixture.h"
#include "tools/paint/paint_tools.h"
#include "tools/tool.h"
#include "ui/curver_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/slider_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test builds only what it needs on top of CAppTest's scene, context and reports. MakeLibrary
// links a library and a panel over a saved brush set, while tests of a single control or dialog
// construct it directly. Commands go through the actions' trigger and clicks through QTest, and
// the results are read back from the tool, the library and the panel's preview.
class BrushWindows : public CAppTest {
protected:
    // Menu commands run as a click on their item would.
    static void Trigger(QWidget* owner, int command) {
        // The action is looked up by its object name, which is the command number as text. The
        // assertion returns from this helper only, so a test goes on after a missing command.
        auto* action = owner->findChild<QAction*>(QString::number(command));
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    static CPaintBrush Brush(const std::string& name, float size, int style = 0) {
        CPaintBrush brush;
        brush.name = name;
        brush.size = size;
        brush.style = style;
        return brush;
    }
    // A library over a set of the given brushes, linked to a brush panel.
    void MakeLibrary(std::initializer_list<CPaintBrush> brushes) {
        CBrushList list;
        list.assign(brushes.begin(), brushes.end());
        // The brushes reach the library through the default set's file, so the file must be
        // written before the dialog is built.
        ASSERT_EQ(SaveBrushSet(list, GetBrushSetPath(kBrushSetDefault)), BrushSetResult::Ok);
        // On a second call in the same test the new library is built before the assignment
        // destroys the old one. Pointers taken from the old library, such as its list, are then
        // dead.
        library = std::make_unique<CBrushStyleDlg>(context);
        context.brushLibrary = library.get();
        panel = std::make_unique<CBrushToolOptionDlg>(*scene, &Tool());
        // This link works both ways: a double-clicked cell hands its brush to the panel, and the
        // panel's edit request runs the brush dialog.
        library->InstallBrushControls(*panel);
    }
    void DoubleClickCell(int cell) {
        CImageListCtrl* list = library->List();
        const QPoint at = list->CellRect(cell).center();
        // A plain click comes first, as in a user's double click. The point is taken from the
        // list's own layout, so a test sizes and shows the library before calling this.
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, at);
    }

    CBrushTool& Tool() { return m_tool; }
    // The order of these members matters. The tool is built from the site, and the panel is given
    // the tool's address, so destruction in reverse order takes the panel first, then the library,
    // the tool and the site.
    CToolSite m_site{*scene, context.tools};
    CBrushTool m_tool{m_site};
    std::unique_ptr<CBrushStyleDlg> library;
    std::unique_ptr<CBrushToolOptionDlg> panel;
};

TEST_F(BrushWindows, ADoubleClickedLibraryBrushReachesTheToolAndKeepsItsColour) {
    CPaintBrush red = Brush("red", 40, CPaintBrush::kChalk);
    red.paint.SetSolidColour(0xFFFF0000);
    MakeLibrary({Brush("small", 5), red});
    // The tool's green differs from the library brush's red, so the check below can tell whose
    // colour survived.
    Tool().Brush().paint.SetSolidColour(0xFF00FF00);
    panel->SetBrush(Tool().Brush());
    library->resize(220, 300);
    library->show();
    DoubleClickCell(1);
    EXPECT_FLOAT_EQ(Tool().Brush().size, 40.0f);
    EXPECT_EQ(Tool().Brush().style, int(CPaintBrush::kChalk));
    EXPECT_EQ(Tool().Brush().name, "red");
    EXPECT_EQ(Tool().Brush().paint.colour, 0xFF00FF00u) << "the tool keeps its colour";
    EXPECT_FLOAT_EQ(panel->Preview()->GetBrush().size, 40.0f);

    // Once the panel is gone, a double click sends nothing anywhere.
    panel.reset();
    // The library must notice by itself that the panel was destroyed, since nothing here unlinks
    // the two.
    EXPECT_EQ(library->BrushPanel(), nullptr);
    // No expectation follows: the test passes if the click simply returns.
    DoubleClickCell(0);
}

TEST_F(BrushWindows, RemoveKeepsTwoBrushesAndReplaceNeedsASelection) {
    // "Replace the Current of the Favorite Style Library" from the panel's
    // control: with no brush selected (an empty set) it says so.
    MakeLibrary({});
    Trigger(panel->Preview(), CBrushDrawCtrl::kCmdReplaceInLibrary);
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "There is no selected brush in the favorite style library!");
    EXPECT_EQ(library->Library().Count(), 0);

    MakeLibrary({Brush("a", 5), Brush("b", 6), Brush("c", 7)});
    // Fetched after the second MakeLibrary, since the first library's list went with it.
    CImageListCtrl* list = library->List();
    // Name and size both differ from the stored brushes, so the later checks show which of the two
    // a replace takes over.
    panel->Preview()->SetBrush(Brush("panel", 30));
    list->SetCurSel(0);
    Trigger(library.get(), CBrushStyleDlg::kCmdRemove);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(library->Library().List()[0].name, "b");
    // A brush is selected again so that the refusal comes from the limit of two and not from a
    // missing selection.
    list->SetCurSel(0);
    Trigger(library.get(), CBrushStyleDlg::kCmdRemove);
    EXPECT_EQ(list->Count(), 2) << "a set keeps two brushes";
    EXPECT_EQ(library->Library().Count(), 2);

    list->SetCurSel(1);
    Trigger(panel->Preview(), CBrushDrawCtrl::kCmdReplaceInLibrary);
    // Of the set a, b, c the brushes b and c are left, so index 1 is c. Replacing gives it the
    // panel's size of 30 but keeps its own name.
    EXPECT_FLOAT_EQ(library->Library().List()[1].size, 30.0f);
    EXPECT_EQ(library->Library().List()[1].name, "c");

    // "Add to Favorite Style Library" names the brush in the Brush Name dialog.
    context.runModal = [](QDialog& dialog) {
        // The test answers the dialog in place of a user. Any dialog other than the naming one is
        // rejected, so an unexpected one adds no brush.
        auto* name = dynamic_cast<CBrushNameDlg*>(&dialog);
        if (!name)
            return int(QDialog::Rejected);
        name->SetName(QStringLiteral("Soft"));
        return int(QDialog::Accepted);
    };
    Trigger(panel->Preview(), CBrushDrawCtrl::kCmdAddToLibrary);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(library->Library().List()[2].name, "Soft");
    // The name given in the dialog also reaches the panel's own brush, not just the stored one.
    EXPECT_EQ(panel->Preview()->GetBrush().name, "Soft");

    // Written back when the library goes.
    library.reset();
    CBrushList stored;
    ASSERT_EQ(LoadBrushSet(stored, GetBrushSetPath(kBrushSetDefault)), BrushSetResult::Ok);
    // The two brushes left after the removals plus the added one make three, so the file reflects
    // the removal as well as the addition.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].name, "Soft");
}

TEST_F(BrushWindows, TheCurrentBrushControlAsksForEditsAndHandsBackTheBrushAsSet) {
    // The owner is declared before its child controls so that they are destroyed first. In the
    // other order the parent would try to delete objects that live on the stack.
    QWidget owner;
    CBrushDrawCtrl control(&owner);
    control.resize(60, 60);
    CPaintBrush blue = Brush("blue", 24);
    blue.paint.SetSolidColour(0xFF0000FF);
    control.SetBrush(blue);
    control.show();
    // Drawing the dab does not turn the brush black.
    control.grab();
    EXPECT_EQ(control.GetBrush().paint.colour, 0xFF0000FFu);

    int requests = 0;
    QObject::connect(&control, &CBrushDrawCtrl::EditRequested, [&] { ++requests; });
    QTest::mouseDClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_NE(control.EditButton(), nullptr);
    QTest::mouseClick(control.EditButton(), Qt::LeftButton);
    Trigger(&control, CBrushDrawCtrl::kCmdEdit);
    // One request each from the double click, the edit button and the menu command.
    EXPECT_EQ(requests, 3);

    // Without an edit button the double click and the menu still ask; with
    // no library the library commands do nothing.
    CBrushDrawCtrl bare(&owner, CBrushDrawCtrl::kId, CBrushDrawCtrl::kStyleNoEditButton);
    EXPECT_EQ(bare.EditButton(), nullptr);
    int bareRequests = 0;
    QObject::connect(&bare, &CBrushDrawCtrl::EditRequested, [&] { ++bareRequests; });
    QTest::mouseDClick(&bare, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Trigger(&bare, CBrushDrawCtrl::kCmdEdit);
    Trigger(&bare, CBrushDrawCtrl::kCmdShowLibrary);
    Trigger(&bare, CBrushDrawCtrl::kCmdAddToLibrary);
    // The double click and the Edit command account for both requests; the two library commands
    // add none and report nothing.
    EXPECT_EQ(bareRequests, 2);
    EXPECT_TRUE(reports.entries.empty());
}

TEST_F(BrushWindows, BaseStylesShowDensityAndDistribute) {
    CBrushEditDlg dialog;
    // isVisible is true only while all ancestors are visible too, so the checks below need the
    // dialog shown.
    dialog.show();
    // Controls are found by object name, which is their control number as text.
    auto* style = dialog.findChild<QComboBox*>(QStringLiteral("1321"));
    auto* density = dialog.findChild<CSliderCtrlEdit*>(QStringLiteral("809"));
    auto* distribute = dialog.findChild<CSliderCtrlEdit*>(QStringLiteral("810"));
    ASSERT_TRUE(style && density && distribute);
    // Style 0 shows neither slider, style 1 shows both, and styles 2 to 6 show density alone.
    const struct {
        int style;
        bool density, distribute;
    } cases[] = {{0, false, false}, {1, true, true},  {2, true, false}, {3, true, false},
                 {4, true, false},  {5, true, false}, {6, true, false}};
    for (const auto& c : cases) {
        style->setCurrentIndex(c.style);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits
        // it.
        emit style->activated(c.style);
        EXPECT_EQ(dialog.EditedBrush().style, c.style);
        EXPECT_EQ(density->isVisible(), c.density) << c.style;
        EXPECT_EQ(distribute->isVisible(), c.distribute) << c.style;
    }
}

TEST_F(BrushWindows, EditsReachThePreviewAndCancelLeavesTheCallersBrush) {
    CPaintBrush mine = Brush("mine", 20);
    mine.paint.SetSolidColour(0xFF00FF00);
    const CPaintBrush before = mine;
    CBrushEditDlg dialog;
    dialog.SetBrush(mine);
    dialog.show();
    auto* width = dialog.findChild<CSliderCtrlEdit*>(QStringLiteral("709"));
    ASSERT_NE(width, nullptr);
    width->SetValue(60);
    // The notification is sent by hand with the slider's number and the code for a completed
    // change.
    emit width->Command(709, kNotifyChangeComplete);
    EXPECT_FLOAT_EQ(dialog.EditedBrush().size, 60.0f);
    EXPECT_FLOAT_EQ(dialog.Preview()->GetBrush().size, 60.0f);

    // The Shape page's "Mirror Vertically" turns the fall into a rise.
    dialog.Tabs()->setCurrentIndex(2);
    QTest::mouseClick(dialog.ShapePage()->findChild<QToolButton*>(QStringLiteral("1316")),
                      Qt::LeftButton);
    // The first transparency point starts at 255, as the caller's brush still shows below, and its
    // mirror image is 0.
    EXPECT_FLOAT_EQ(dialog.EditedBrush().transparencyPoints[0].y, 0.0f);
    EXPECT_FLOAT_EQ(dialog.Preview()->GetBrush().transparencyPoints[0].y, 0.0f);
    // Saving an image does not create folders, so the artifact folder is made first.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        dialog.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-brush-edit.png")));
    dialog.reject();
    EXPECT_FLOAT_EQ(mine.size, before.size);
    EXPECT_FLOAT_EQ(mine.transparencyPoints[0].y, 255.0f);

    // OK hands back the settings, and the caller keeps its paint.
    CPaintBrush target = before;
    // GetBrush writes into a brush the caller already has: the target goes in with size 20 and
    // comes out with 60.
    dialog.GetBrush(target);
    EXPECT_FLOAT_EQ(target.size, 60.0f);
    EXPECT_EQ(target.paint.colour, 0xFF00FF00u);
}

TEST_F(BrushWindows, DeletingAnAlphaPointLeavesTheSizeCurve) {
    CPaintBrush brush;
    // Both tables get the same three points, so a change to the wrong curve shows up in its count.
    for (CBrushCurveTable* table : {&brush.sizeSensitivity, &brush.alphaSensitivity}) {
        table->points[0] = CFPoint(0, 0);
        table->points[1] = CFPoint(128, 200);
        table->points[2] = CFPoint(255, 255);
        table->count = 3;
    }
    CBrushEditDlg dialog;
    dialog.SetBrush(brush);
    dialog.resize(640, 420);
    dialog.show();
    dialog.Tabs()->setCurrentIndex(3);
    CCurverCtrl* alpha = dialog.PressurePage()->AlphaCurve();
    CCurverCtrl* size = dialog.PressurePage()->SizeCurve();
    QTest::mouseClick(alpha, Qt::LeftButton, Qt::NoModifier, alpha->PointPosition(1));
    QTest::mouseClick(size, Qt::LeftButton, Qt::NoModifier, size->PointPosition(1));
    // The click on the size curve came last, yet the alpha curve must keep its own selection,
    // because the button below deletes the alpha curve's selected point.
    ASSERT_EQ(alpha->SelectedPoint(), 1);
    QTest::mouseClick(dialog.PressurePage()->findChild<QToolButton*>(QStringLiteral("1323")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.EditedBrush().alphaSensitivity.count, 2);
    EXPECT_EQ(dialog.EditedBrush().sizeSensitivity.count, 3);
    // The end points stay.
    QTest::mouseClick(alpha, Qt::LeftButton, Qt::NoModifier, alpha->PointPosition(0));
    QTest::mouseClick(dialog.PressurePage()->findChild<QToolButton*>(QStringLiteral("1323")),
                      Qt::LeftButton);
    // Point 0 was selected this time, so the count stays at 2.
    EXPECT_EQ(dialog.EditedBrush().alphaSensitivity.count, 2);
}

TEST_F(BrushWindows, TheLibrarysEditRunsTheDialogAndKeepsTheLibraryBrushsPaint) {
    CPaintBrush stored = Brush("stored", 10);
    stored.paint.SetSolidColour(0xFF123456);
    MakeLibrary({stored, Brush("two", 12)});
    library->List()->SetCurSel(0);
    // The handler changes both size and paint. The size must arrive, while the white paint must be
    // dropped on the way back. It captures nothing and stays installed, so it also answers the
    // panel's request further down.
    context.runModal = [](QDialog& dialog) {
        auto* edit = dynamic_cast<CBrushEditDlg*>(&dialog);
        if (!edit)
            return int(QDialog::Rejected);
        CPaintBrush changed = edit->EditedBrush();
        changed.size = 77;
        changed.paint.SetSolidColour(0xFFFFFFFF);
        edit->SetBrush(changed);
        return int(QDialog::Accepted);
    };
    Trigger(library.get(), CBrushStyleDlg::kCmdEdit);
    EXPECT_FLOAT_EQ(library->Library().List()[0].size, 77.0f);
    EXPECT_EQ(library->Library().List()[0].paint.colour, 0xFF123456u);

    // The panel's edit request runs the same dialog for the tool's brush.
    Tool().Brush().paint.SetSolidColour(0xFF0000FF);
    // The tool's brush is blue and the dialog again returns white, so blue afterwards shows that
    // the tool's paint was kept.
    panel->SetBrush(Tool().Brush());
    emit panel->Preview()->EditRequested();
    EXPECT_FLOAT_EQ(Tool().Brush().size, 77.0f);
    EXPECT_EQ(Tool().Brush().paint.colour, 0xFF0000FFu);
}

} // namespace
