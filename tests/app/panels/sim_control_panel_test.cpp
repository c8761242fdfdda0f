// The simulated control tool's panel on the offscreen platform: its kind
// tool bar, the values typed into it reaching the current control figure as
// one undo step, the font dialog's weights, and the animation's frame
// count.
#include "app/panels/add_frames_dlg.h"
#include "app/panels/sim_control_panel.h"
#include "app/simctl/sim_control_window.h"
#include "app_fixture.h"
#include "builtins/builtins.h"
#include "dialogs/dialog_input.h"
#include "figure_bytes.h"
#include "scene/undo_manager.h"
#include "sim_control_figures.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"
#include "undo_step.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Base of the tests below. A panel built on the scene takes up the current control figure in its
// constructor, so a test adds and sets up its figure first and builds the panel after it.
class SimControlPanel : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        RegisterBuiltins();
        // The animation test moves to frame 3 and expects a new figure at frame 4, so the scene
        // needs frames beyond the first.
        scene->EnsureFrameCount(30);
    }
    // The tests pass RECT{10, 10, 110, 40}, a control 100 wide and 30 high; the sizes they expect
    // follow from that.
    CSimControlObject& AddButton(const RECT& rect) {
        return AddSimControl(*scene, kSimButton, rect);
    }
};

// Pixels of a picture that are not transparent.
int DrawnPixels(const QImage& picture) {
    // The comparison adds 0 or 1 for each pixel. Faint edge pixels, with an alpha of 128 or less,
    // are not counted.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += qAlpha(picture.pixel(x, y)) > 128;
    return drawn;
}

} // namespace

TEST_F(SimControlPanel, TheToolBarShowsEveryKindWithItsPictureAndName) {
    CSimControlPanel panel(*scene, nullptr);
    EXPECT_EQ(panel.KindButton(3232)->toolTip(), QStringLiteral("Progress"));
    EXPECT_EQ(panel.KindButton(174)->toolTip(),
              QStringLiteral("Click to Select,drag handles to move and scale simulate control "
                             "object"));
    // Holds the select button's picture. The other pictures are compared with this one, not with
    // one another, so the select command has to come before them in the list.
    QImage first;
    for (const int command : kSimControlBarCommands) {
        QToolButton* button = panel.KindButton(command);
        // An assert, not an expect, because the button is dereferenced on the next line.
        ASSERT_NE(button, nullptr) << command;
        EXPECT_FALSE(button->toolTip().isEmpty()) << command;
        QImage picture(40, 40, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; clearing it makes the count below cover just what the
        // call draws.
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        EXPECT_TRUE(DrawSimControlButtonPicture(p, QRect(0, 0, 40, 40), command)) << command;
        // Painting ends before the pixels are read and the picture is copied.
        p.end();
        // 60 of the 1600 pixels is a low bar: it tells a real picture from an empty or nearly
        // empty one.
        EXPECT_GT(DrawnPixels(picture), 60) << command;
        if (command == kSimSelectCommand)
            first = picture;
        else
            EXPECT_NE(picture, first) << command << " has a picture of its own";
    }
    QImage none(40, 40, QImage::Format_ARGB32);
    QPainter p(&none);
    // A command without a picture is reported by the return value, so the pixels of this image are
    // never looked at.
    EXPECT_FALSE(DrawSimControlButtonPicture(p, QRect(0, 0, 40, 40), 9999));
    // With no control figure current the panel starts in select mode with
    // nothing to edit.
    EXPECT_TRUE(panel.KindButton(174)->isChecked());
    EXPECT_FALSE(panel.FontButton()->isEnabled());
}

TEST_F(SimControlPanel, AKindButtonSetsUpTheNextControlAndSelectFollowsTheFigure) {
    CSimControlObject& button = AddButton(RECT{10, 10, 110, 40});
    // Set straight on the item before the panel exists, so the panel's first reading already finds
    // it.
    button.GetItem()->caption = "Send";
    CSimControlPanel panel(*scene, nullptr);
    EXPECT_EQ(panel.TextBox()->toPlainText(), QStringLiteral("Send"));
    // Choosing a kind leaves select mode and gives the maker an item of that kind. The panel then
    // edits the maker's item, which is why the text box changes to the new item's caption while
    // the figure in the scene keeps its kind.
    QTest::mouseClick(panel.KindButton(kSimProgress), Qt::LeftButton);
    EXPECT_FALSE(panel.Maker().IsSelectMode());
    EXPECT_EQ(panel.Maker().GetItem()->GetKind(), kSimProgress);
    EXPECT_EQ(panel.TextBox()->toPlainText(), QStringLiteral("Progress"));
    EXPECT_EQ(button.GetItem()->GetKind(), kSimButton);
    // Back in select mode the panel shows the current figure again, and its caption is still the
    // one set above.
    QTest::mouseClick(panel.KindButton(kSimSelectCommand), Qt::LeftButton);
    EXPECT_TRUE(panel.Maker().IsSelectMode());
    EXPECT_EQ(panel.TextBox()->toPlainText(), QStringLiteral("Send"));
}

// A width typed as 2000 is held to 1000, and reaches the figure as one
// undo step; a ticked flag does too.
TEST_F(SimControlPanel, ValuesTypedReachTheFigureAsOneUndoStepEach) {
    // Each row gives both sides after the edit: the typed one as held to its range (0 becomes 1),
    // the other as it was, 30 high or 100 wide.
    const struct {
        int id;
        const char* typed;
        int width;
        int height;
    } cases[] = {
        {CSimControlPanel::kWidthId, "2000", 1000, 30},
        {CSimControlPanel::kWidthId, "0", 1, 30},
        {CSimControlPanel::kHeightId, "45", 100, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        scene->ClearProject();
        CSimControlObject& button = AddButton(RECT{10, 10, 110, 40});
        // Cleared after the button is added, so that the history holds nothing but the edit under
        // test.
        scene->GetUndoManager().ClearAll();
        CSimControlPanel panel(*scene, nullptr);
        // The figure's bytes before and after the edit are what the undo check compares, so they
        // are taken around the edit and nothing else.
        const std::vector<uint8_t> before = FigureBytes(button);
        EnterValue(&panel, c.id, QString::fromLatin1(c.typed));
        const RECT r = button.GetItem()->rect;
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        // The edit box must show the value that was kept, not the one typed: after 2000 it reads
        // 1000.
        EXPECT_EQ(ShownValue(&panel, c.id),
                  c.id == CSimControlPanel::kWidthId ? c.width : c.height);
        ExpectOneUndoStep(*scene, before, FigureBytes(button));
    }
    scene->ClearProject();
    CSimControlObject& button = AddButton(RECT{10, 10, 110, 40});
    scene->GetUndoManager().ClearAll();
    CSimControlPanel panel(*scene, nullptr);
    const std::vector<uint8_t> before = FigureBytes(button);
    // Taken before the click, since the flag changes how the control's picture is drawn.
    const int width = button.picture->Width();
    panel.FlagBox(CSimControlPanel::kModelFrameId)->click();
    EXPECT_EQ(button.GetItem()->modelFrame, 1);
    EXPECT_EQ(button.picture->Width(), width) << "the frame is drawn inside the control's size";
    ExpectOneUndoStep(*scene, before, FigureBytes(button));
}

// The caption typed is taken when its editing ends, as one undo step.
TEST_F(SimControlPanel, TypedTextIsTakenWhenItsEditingEnds) {
    CSimControlObject& button = AddButton(RECT{10, 10, 110, 40});
    scene->GetUndoManager().ClearAll();
    CSimControlPanel panel(*scene, nullptr);
    const std::vector<uint8_t> before = FigureBytes(button);
    // With everything selected, the first key replaces the caption "Button" instead of adding to
    // it.
    panel.TextBox()->selectAll();
    QTest::keyClicks(panel.TextBox(), QStringLiteral("Ok"));
    QTest::keyClick(panel.TextBox(), Qt::Key_Return);
    QTest::keyClicks(panel.TextBox(), QStringLiteral("Go"));
    EXPECT_EQ(button.GetItem()->caption, "Button") << "nothing taken while typing";
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    // Sent straight to the text box, so the test needs no shown window and no second widget to
    // take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel.TextBox(), &out);
    EXPECT_EQ(button.GetItem()->caption, "Ok\r\nGo") << "lines are stored with CR LF";
    ExpectOneUndoStep(*scene, before, FigureBytes(button));
    // Leaving it again unchanged takes nothing.
    QApplication::sendEvent(panel.TextBox(), &out);
    // One step is two records, one before and one after the change. A second step would have made
    // the count 4.
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), 2);
}

// Weights of 600 and more are bold, drawn at 900.
TEST_F(SimControlPanel, TheFontDialogsWeightSetsBold) {
    // 500 and 600 stand on either side of the limit.
    const struct {
        int weight;
        int bold;
    } cases[] = {{400, 0}, {500, 0}, {600, 1}, {700, 1}, {900, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        scene->ClearProject();
        CSimControlObject& button = AddButton(RECT{10, 10, 110, 40});
        CSimControlPanel panel(*scene, nullptr);
        QFont shown;
        // Stands in for the font dialog. It receives the font made from the item, keeps a copy of
        // it, changes it in place and returns true, as a user pressing OK would.
        panel.SetFontChooser([&](QFont& font) {
            shown = font;
            font.setFamily(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(17);
            font.setItalic(true);
            font.setWeight(QFont::Weight(c.weight));
            return true;
        });
        panel.FontButton()->click();
        EXPECT_EQ(shown.pixelSize(), 13) << "the item's height shows";
        EXPECT_EQ(shown.weight(), QFont::Normal);
        const CSimControlItem& item = *button.GetItem();
        EXPECT_EQ(item.bold, c.bold);
        EXPECT_EQ(item.faceName, "DejaVu Serif");
        // The item stores the pixel size as a negative height, so 17 becomes -17, while the dialog
        // is shown a positive size.
        EXPECT_EQ(item.height, -17);
        EXPECT_EQ(item.italic, 1);
        // The item keeps a bold flag and not the weight, so 600, 700 and 900 all come back as
        // QFont::Black, and 500 comes back as Normal.
        EXPECT_EQ(SimControlItemFont(item).weight(), c.bold ? QFont::Black : QFont::Normal);
    }
}

TEST_F(SimControlPanel, AnimationAsksForTheFrameCount) {
    AddButton(RECT{10, 10, 110, 40});
    scene->SetCurrentFrame(3, true);
    CSimControlPanel panel(*scene, nullptr);
    int shown = 0;
    // Takes the place of the modal loop, which would otherwise wait for a user. It notes the count
    // offered, types 1, accepts the dialog and returns the matching result code.
    panel.SetRunModal([&](QDialog& dialog) {
        shown = int(ShownValue(&dialog, CAddFramesDlg::kCountId));
        EnterValue(&dialog, CAddFramesDlg::kCountId, QStringLiteral("1"));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    panel.AnimationButton()->click();
    // The count the dialog offers before anything is typed.
    EXPECT_EQ(shown, 5);
    ASSERT_EQ(scene->GetObjectCount(), 2) << "a count of 1 makes 2 frames";
    // The added figure starts one frame after the current frame 3.
    EXPECT_EQ(scene->GetObjectAt(1)->GetStartFrame(), 4);
    // Cancelled, nothing changes.
    panel.SetRunModal([](QDialog&) { return int(QDialog::Rejected); });
    panel.AnimationButton()->click();
    EXPECT_EQ(scene->GetObjectCount(), 2);
}
