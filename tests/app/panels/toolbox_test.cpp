// The toolbox's picture buttons and the tool button strip, on the offscreen
// platform: clicks choose tools, holding a group's button opens its member
// menu, and strips keep their linked variables in step.
#include "app/panels/toolbox_window.h"
#include "app_fixture.h"
#include "scene/scene_manager.h"
#include "ui/picture_button.h"
#include "ui/tool_button_strip.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ToolboxTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        toolbox = std::make_unique<CToolboxDlg>(*scene, context, nullptr, 9);
        toolbox->show();
    }
    void TearDown() override {
        toolbox.reset();
        CAppTest::TearDown();
    }

    int Current() const { return scene->GetToolManager().GetCurrentIndex(); }
    void Click(int index) {
        QTest::mouseClick(toolbox->Button(index), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    std::unique_ptr<CToolboxDlg> toolbox;
};

} // namespace

TEST_F(ToolboxTest, ButtonsSitEightToARowAndTheSelectionToolStartsPressed) {
    ASSERT_EQ(toolbox->ButtonCount(), 24);
    for (int k : {0, 7, 8, 23}) {
        EXPECT_EQ(toolbox->Button(k)->pos(), QPoint((k % 8) * 28, (k / 8) * 28)) << k;
    }
    EXPECT_EQ(Current(), 10);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(toolbox->Button(k)->GetCheck() != 0, k == 10) << k;
    // Group buttons carry the marker; the buttons say what they do.
    EXPECT_TRUE(toolbox->Button(5)->HasGroupMarker());
    EXPECT_FALSE(toolbox->Button(6)->HasGroupMarker());
    EXPECT_EQ(toolbox->Button(6)->Text(), QStringLiteral("Drag to pan canvas"));
    EXPECT_EQ(toolbox->Button(0)->Text(),
              QStringLiteral("Create rectangle object,press shift key to create square"));
    EXPECT_TRUE(toolbox->Button(13)->Text().contains(QStringLiteral("not available")));
    EXPECT_TRUE(toolbox->Button(14)->Text().endsWith(QStringLiteral("(not available yet)")));
    // The paint tools are built.
    for (int k : {12, 15, 16, 17, 18, 19})
        EXPECT_FALSE(toolbox->Button(k)->Text().contains(QStringLiteral("not available"))) << k;
    EXPECT_FALSE(toolbox->Button(0)->Picture().isNull());
}

TEST_F(ToolboxTest, AClickChoosesTheToolAndTheCurrentButtonStaysPressed) {
    Click(6);
    EXPECT_EQ(Current(), 6);
    EXPECT_TRUE(toolbox->Button(6)->GetCheck());
    EXPECT_FALSE(toolbox->Button(10)->GetCheck());
    Click(6); // the current tool's own button
    EXPECT_EQ(Current(), 6);
    EXPECT_TRUE(toolbox->Button(6)->GetCheck());
    // A selection made in code presses the matching button.
    scene->GetToolManager().SelectToolById(kToolSkirl);
    EXPECT_TRUE(toolbox->Button(20)->GetCheck());
    EXPECT_FALSE(toolbox->Button(6)->GetCheck());
}

TEST_F(ToolboxTest, HoldingAGroupButtonOpensItsMemberMenu) {
    QStringList shown;
    int checked = -1;
    toolbox->SetMenuPicker([&](const QStringList& texts, int current) {
        shown = texts;
        checked = current;
        return 1;
    });
    CBmpBtn* zoom = toolbox->Button(5);
    QSignalSpy clicks(zoom, &CBmpBtn::clicked);
    QTest::mousePress(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(CBmpBtn::kHoldMs + 150);
    QTest::mouseRelease(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Zoom In Tool"), QStringLiteral("Zoom Out Tool")}));
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(Current(), 5);
    auto* group = dynamic_cast<CToolGroup*>(scene->GetToolManager().GetCurrentTool());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActiveMember()->GetId(), kToolZoomOut);
    EXPECT_EQ(zoom->Text(), QStringLiteral("Click to Shrink"));
    EXPECT_TRUE(zoom->GetCheck());
    EXPECT_EQ(clicks.count(), 0) << "the release after a hold is no click";

    // A quick click on a plain button sends no hold.
    QSignalSpy holds(toolbox->Button(6), &CBmpBtn::held);
    Click(6);
    EXPECT_EQ(holds.count(), 0);
    EXPECT_EQ(Current(), 6);
}

TEST_F(ToolboxTest, AReleaseOutsideTheButtonSendsNothing) {
    CBmpBtn* pan = toolbox->Button(6);
    QSignalSpy clicks(pan, &CBmpBtn::clicked);
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(pan->GetCheck());
    EXPECT_EQ(Current(), 10);
}

TEST(ToolButtonStrip, LaysTheButtonsOutInRowsOfTheGivenSize) {
    struct Case {
        int count, size, perRow;
        QSize strip;
        int rowsWidth;
    };
    const Case cases[] = {
        {6, 34, 6, QSize(206, 36), 6},
        {7, 66, 3, QSize(200, 200), 3},
        {2, 20, 6, QSize(42, 22), 2}, // per row cut to the count
    };
    for (const Case& c : cases) {
        CToolButtonStrip strip;
        std::vector<ToolButtonItem> items(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            items[size_t(i)].commandId = 100 + i;
        strip.SetItems(items, c.size, c.perRow);
        EXPECT_EQ(strip.size(), c.strip) << c.count;
        EXPECT_EQ(strip.PerRow(), c.rowsWidth);
        EXPECT_EQ(strip.Button(0)->geometry(), QRect(1, 1, c.size - 1, c.size - 1));
        EXPECT_EQ(strip.Button(c.count - 1)->pos(),
                  QPoint(1 + c.size * ((c.count - 1) % c.rowsWidth),
                         1 + c.size * ((c.count - 1) / c.rowsWidth)));
    }
}

TEST(ToolButtonStrip, ExclusiveAndToggleButtonsFollowTheirVariables) {
    int toggle = 0;
    int mode = 1; // base 1: the second exclusive button
    CToolButtonStrip strip;
    strip.SetValueBase(1);
    strip.SetItems({{QStringLiteral("A"), 11, {}, ToolButtonBehaviour::Toggle, &toggle},
                    {QStringLiteral("B"), 12, {}, ToolButtonBehaviour::Exclusive, &mode},
                    {QStringLiteral("C"), 13, {}, ToolButtonBehaviour::Exclusive, &mode},
                    {QStringLiteral("D"), 14, {}, ToolButtonBehaviour::Push, nullptr}},
                   34, 6);
    strip.show();
    EXPECT_TRUE(strip.Button(1)->GetCheck());
    QSignalSpy commands(&strip, &CToolButtonStrip::command);
    const auto click = [&](int i) {
        QTest::mouseClick(strip.Button(i), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    };
    click(1); // the pressed exclusive button stays pressed
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(strip.Button(1)->GetCheck());
    click(2);
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(strip.Button(2)->GetCheck());
    EXPECT_FALSE(strip.Button(1)->GetCheck());
    click(0);
    click(0);
    click(0);
    EXPECT_EQ(toggle, 1);
    click(3);
    ASSERT_TRUE(commands.wait(200) || commands.count() > 0);
    QTest::qWait(10);
    ASSERT_EQ(commands.count(), 6) << "every click reaches the owner, after the variable";
    EXPECT_EQ(commands.at(1).at(0).toInt(), 13);
    // A value outside the group shows no exclusive button pressed.
    mode = -1;
    strip.UpdateButtons();
    EXPECT_FALSE(strip.Button(1)->GetCheck() || strip.Button(2)->GetCheck());
    mode = 7;
    strip.UpdateButtons();
    EXPECT_FALSE(strip.Button(1)->GetCheck() || strip.Button(2)->GetCheck());
}
