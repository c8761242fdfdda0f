// The Paint Filter menu: the "Color" sub-menu first with the colour
// filters, then the other filters, each enabled only while the current
// figure is a Painter; a filter without a dialog runs at once as one undo
// step, and a cancelled dialog leaves the Painter and the undo list alone.
#include "app/commands/menu_commands.h"
#include "app/panels/paint_filter_dialogs.h"
#include "figures/kinds/painter_object.h"
#include "main_frame_fixture.h"
#include "ui/curver_ctrl.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the filter commands of a real main frame on a small Painter and judges them by its pixels
// and by the undo list. Each test adds the Painter, copies its pixels, runs a command by id and
// compares. Where a filter opens a dialog, the context's modal runner is replaced by a function
// that works the controls and returns accepted or rejected, all before the command's Run returns.
class PaintFilterCommands : public CMainFrameTest {
protected:
    // A 16 x 12 Painter of varied pixels, the current figure.
    CPainterObject& AddPainter() {
        std::vector<uint32_t> pixels(16 * 12);
        // Gives 192 different opaque colours: the largest product, 191 * 997 = 190427, is still
        // below the modulus, so none repeats.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 997 % 0xFFFFFF);
        auto painter = std::make_unique<CPainterObject>();
        EXPECT_TRUE(painter->SetPixels(pixels.data(), 16, 12));
        CPainterObject& added = *painter;
        scene->AddObject(std::move(painter));
        scene->SelectOnly(added);
        // Forgets the steps of adding and selecting the Painter, so whatever the tests later find
        // in the undo list comes from the filters.
        scene->GetUndoManager().ClearAll();
        return added;
    }
    // Returns a copy, so a result kept before a filter runs is not changed by it. The current
    // object must be a Painter that has a block, as neither pointer is checked.
    std::vector<uint32_t> Block() {
        auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
        const CArgbImage& block = *painter->GetBlock();
        return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
    }
    QMenu* FilterMenu() {
        return frame->menuBar()->findChild<QMenu*>(QString::fromUtf8(kMenuFilter));
    }
};

// Puts ">" before an entry that opens a sub-menu, so one list of texts checks the order and the
// nesting together.
QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->menu() ? QStringLiteral(">") + action->text() : action->text());
    return texts;
}

} // namespace

TEST_F(PaintFilterCommands, TheMenuListsTheColourSubMenuThenTheOtherFilters) {
    QMenu* menu = FilterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(*menu), (QStringList{">Color", "Blur", "Fill", "Color Emboss", "Mirror", "Flip",
                                         "Emboss", "Edge", "Reverse Alpha"}));
    QMenu* colour = menu->actions().first()->menu();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(Texts(*colour),
              (QStringList{"Saturation/Hue Adjust", "Curve Adjust", "Brightness/Contrast",
                           "Negative", "Pseudo Color", "Threshold", "Gamma", "Gray", "Soften",
                           "Sharpen", "Color Quantize"}));
    // Compares pointers: the menu has to hold the command table's own action, so that a change of
    // its state shows in the menu too.
    EXPECT_EQ(colour->actions().first(), frame->Commands().Action(30002));
    EXPECT_EQ(menu->actions().at(1), frame->Commands().Action(30000));
}

TEST_F(PaintFilterCommands, FiltersNeedAPainter) {
    OpenSample();
    scene->SelectOnly(*scene->GetObjectAt(0));
    // Guards the loop below, which would prove nothing if the sample's first object were a
    // Painter.
    ASSERT_NE(scene->GetCurrentObject()->GetTypeName(), "Painter");
    for (int id = 30000; id <= 30018; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    AddPainter();
    for (int id = 30000; id <= 30018; ++id)
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(PaintFilterCommands, NegativeRunsAtOnceAsOneUndoStep) {
    AddPainter();
    const std::vector<uint32_t> before = Block();
    ASSERT_TRUE(frame->Commands().Run(30008));
    const std::vector<uint32_t> after = Block();
    ASSERT_EQ(after.size(), before.size());
    // The XOR turns the three colour bytes round and keeps alpha: the second pixel, 0xFF0003E5,
    // becomes 0xFFFFFC1A.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i] ^ 0x00FFFFFFu);
    EXPECT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(Block(), before);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << "one step in all";
}

TEST_F(PaintFilterCommands, CancelAfterPreviewsLeavesThePainterAsItWas) {
    AddPainter();
    const std::vector<uint32_t> before = Block();
    bool previewed = false;
    context.runModal = [&](QDialog& dialog) {
        auto* setup = dynamic_cast<CFilterSetupDlg*>(&dialog);
        EXPECT_NE(setup, nullptr);
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in one that
        // returns a value, so the null pointer is turned away by hand.
        if (!setup)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gamma"));
        EXPECT_EQ(setup->Value(), 123) << "Gamma opens at its default";
        for (int v : {40, 180, 60}) {
            setup->Edit()->SetValue(v);
            // Sent by hand in place of a user finishing the entry; the slider is expected to have
            // followed by the next line.
            emit setup->Edit()->Command(CFilterSetupDlg::kEditId, kNotifyChangeComplete);
            EXPECT_EQ(setup->Slider()->GetValue(), v) << "typing moves the slider";
        }
        // Handles events while it waits, for at most 60 seconds. Being settled is not enough, as
        // that alone would not show that a preview was applied, so a preview must also have been
        // counted and the pixels must differ.
        previewed = QTest::qWaitFor(
            [&] {
                return setup->Filter().Settled() && setup->PreviewsApplied() > 0 &&
                       Block() != before;
            },
            60000);
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(frame->Commands().Run(30012));
    EXPECT_TRUE(previewed) << "the preview reached the Painter";
    // The pixels were seen to differ while the dialog was open, so equality here means that Cancel
    // put them back.
    EXPECT_EQ(Block(), before);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << "Cancel records no undo step";
}

TEST_F(PaintFilterCommands, BlurOpensAtRadiusOneEveryTime) {
    AddPainter();
    std::vector<int> opened;
    context.runModal = [&](QDialog& dialog) {
        auto* setup = dynamic_cast<CFilterSetupDlg*>(&dialog);
        EXPECT_NE(setup, nullptr);
        if (!setup)
            return int(QDialog::Rejected);
        opened.push_back(setup->Value());
        EXPECT_EQ(setup->Slider()->GetMaximum(), 50);
        // Accepted with 9 in the first run, so the second run opening at 1 shows that the last
        // value is not kept.
        setup->Slider()->SetValue(9);
        emit setup->Slider()->Notify(CFilterSetupDlg::kSliderId, kSliderNotifyComplete);
        EXPECT_EQ(setup->Edit()->GetValue(), 9) << "the slider moves the edit";
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(frame->Commands().Run(30000));
    ASSERT_TRUE(frame->Commands().Run(30000));
    EXPECT_EQ(opened, (std::vector<int>{1, 1}));
    EXPECT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << "each OK is one step";
}

TEST_F(PaintFilterCommands, CurveChannelSwitchChangesNoCurve) {
    AddPainter();
    context.runModal = [&](QDialog& dialog) {
        auto* curves = dynamic_cast<CCurveAdjustDlg*>(&dialog);
        EXPECT_NE(curves, nullptr);
        if (!curves)
            return int(QDialog::Rejected);
        const CCurveParams start = curves->Curves();
        // Visits all four channels and ends on the first. Showing a channel's curve in the control
        // must not write it into another channel.
        for (int channel : {1, 2, 3, 0})
            curves->Channel()->setCurrentIndex(channel);
        EXPECT_TRUE(curves->Curves() == start);
        curves->Channel()->setCurrentIndex(1);
        CToneCurve red = IdentityToneCurve();
        const CFPoint points[3] = {CFPoint(0, 0), CFPoint(100, 200), CFPoint(255, 255)};
        red.SetPoints(points, 3);
        curves->Curve()->SetCurve(red);
        // Tells the dialog that the curve in the control has changed; channel 1 is selected, so
        // only the curve at index 1 may differ afterwards.
        emit curves->Curve()->Notify(CCurveAdjustDlg::kCurveId, 300);
        EXPECT_FALSE(curves->Curves().curves[1].IsEqual(start.curves[1]));
        EXPECT_TRUE(curves->Curves().curves[0].IsEqual(start.curves[0]));
        curves->ResetChannel();
        EXPECT_TRUE(curves->Curves() == start) << "Reset gives the channel its straight curve";
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(frame->Commands().Run(30003));
}

TEST_F(PaintFilterCommands, EveryDialogFilterOpensItsDialog) {
    AddPainter();
    const std::vector<uint32_t> before = Block();
    struct CCase {
        int id;
        const char* title;
    };
    // The titles are the dialogs' own and may differ from the menu texts: the menu says
    // "Brightness/Contrast", the dialog "Brightness/Contrast Adjust".
    const CCase cases[] = {
        {30000, "Blur"},         {30001, "Color Fill"},    {30002, "Saturation/Hue Adjust"},
        {30003, "Curve Adjust"}, {30004, "Color Emboss"},  {30005, "Brightness/Contrast Adjust"},
        {30011, "Threshold"},    {30012, "Gamma"},         {30015, "Soften"},
        {30016, "Sharpen"},      {30018, "Color Quantize"}};
    for (const CCase& c : cases) {
        // Starts empty for every row, so a command that opened no dialog would fail the title
        // check.
        QString title;
        bool histogram = false;
        context.runModal = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            // A dialog of another type leaves the flag false, which is what the rows other than
            // 30011 expect.
            if (auto* setup = dynamic_cast<CFilterSetupDlg*>(&dialog))
                histogram = setup->Histogram() != nullptr;
            return int(QDialog::Rejected);
        };
        ASSERT_TRUE(frame->Commands().Run(c.id)) << c.title;
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(histogram, c.id == 30011) << c.title;
        EXPECT_EQ(Block(), before) << c.title;
    }
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}
