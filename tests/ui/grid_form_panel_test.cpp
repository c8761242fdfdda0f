// Grid Form's page bound to an effect: counts, tools and the reset.
#include "app/panels/grid_form_panel.h"
#include "effects/grid_form.h"
#include "ui/value_edit.h"
#include "ui_fixture.h"

#include <QAbstractButton>

#include <memory>
#include <vector>

namespace {

// Binds a Grid Form page to an effect and checks that edits and buttons on the page reach the
// effect and are reported. SetUp registers the page, gives the effect its rectangle and only then
// has the effect create the page. Notices from the page are collected in order, so the tests
// compare the whole list and would also catch one too many.
class GridFormPage : public testing::Test {
protected:
    void SetUp() override {
        RegisterGridFormPage();
        effect.SetRect(RECT{0, 0, 300, 300});
        // A dialog of another class turns into null here, and the assertion below ends the test.
        page.reset(dynamic_cast<CGridFormPanel*>(effect.CreateParamDialog(nullptr)));
        ASSERT_NE(page, nullptr);
        QObject::connect(page.get(), &CGridFormPanel::EffectNotify,
                         [this](int code) { notices.push_back(code); });
    }

    // Stands in for typing: the value is set from code, and the command that ends an edit is then
    // emitted by hand with the edit's own id.
    void Type(CValueEditCtrl* edit, double value) {
        edit->SetValue(value);
        emit edit->Command(edit->ControlId(), kNotifyChangeComplete);
    }

    CScopedEffectPages pages;
    // Declared before the page, so the page is destroyed first and its effect is still there.
    CGridFormEffect effect;
    std::unique_ptr<CGridFormPanel> page;
    std::vector<int> notices;
};

} // namespace

TEST_F(GridFormPage, CountsRebuildTheGridWithinTheirRange) {
    EXPECT_EQ(page->ColumnsEdit()->GetValue(), 4);
    EXPECT_EQ(page->RowsEdit()->GetValue(), 4);
    Type(page->ColumnsEdit(), 6);
    int c = 0, r = 0;
    effect.GetGridSize(c, r);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(notices, std::vector<int>{CGridFormPanel::kNotifyGridChanged});
    // The edit holds typed values to 4..10.
    Type(page->RowsEdit(), 25);
    effect.GetGridSize(c, r);
    EXPECT_EQ(r, 10);
}

TEST_F(GridFormPage, ToolsAndRemoveAllChanges) {
    page->CommandButton(CGridFormPanel::kRotateCommand)->click();
    EXPECT_EQ(effect.GetTool(), EGridTool::Rotate);
    page->CommandButton(CGridFormPanel::kScaleCommand)->click();
    EXPECT_EQ(effect.GetTool(), EGridTool::Scale);
    // The tools exclude each other: choosing Scale releases Rotate.
    EXPECT_TRUE(page->CommandButton(CGridFormPanel::kScaleCommand)->isChecked());
    EXPECT_FALSE(page->CommandButton(CGridFormPanel::kRotateCommand)->isChecked());

    std::vector<CFPoint> bent = effect.points;
    bent[5] = CFPoint(1, 2);
    // The points go straight to the effect. Neither this nor the choice of a tool is reported, so
    // the reset's notice is the only one in the list.
    effect.SetGridPoints(bent.data(), 4, 4);
    page->CommandButton(CGridFormPanel::kResetCommand)->click();
    // The reset restores the evenly spaced grid for the same rectangle and counts, not merely the
    // one moved point.
    EXPECT_EQ(effect.points, RegularControlGrid(effect.GetRect(), 4, 4, false));
    EXPECT_EQ(notices, std::vector<int>{CGridFormPanel::kNotifyParamsChanged});
    // A page gone leaves the effect unbound; a new page binds again.
    page.reset();
    std::unique_ptr<CEffectParamDlg> again(effect.CreateParamDialog(nullptr));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFormEffect(), &effect);
}
