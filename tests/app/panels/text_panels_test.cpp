// The text input panel, the text tool panel and the Curver panel driven as a
// user would on the offscreen platform: each change reaches the selected
// figure as one undo step, the tool follows the panel, and the controls
// show and hide as the mode asks.
#include "app/panels/path_tool_panels.h"
#include "app/panels/text_input_panel.h"
#include "app/panels/tool_option_page.h"
#include "app/panels/tool_panel_presenter.h"
#include "app_fixture.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/figure_text_point_editor.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "panel_clicks.h"
#include "scene/clipboard.h"
#include "scene/undo_manager.h"
#include "tools/canvas_input.h"
#include "tools/text_tools.h"
#include "tools/tool_table.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/tool_button_strip.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Base of the text and Curver panel tests. The helpers add one figure and select it alone, which
// makes it the figure a panel edits; a panel built afterwards reads it in OnSceneUpdate. The
// references they return serve up to the first undo or redo. After that the tests fetch the figure
// from the scene again, as the history may have put another object in its place.
class TextPanels : public CAppTest {
protected:
    CTextObject& AddText(const char* string, int arrangement = kArrangeNormal) {
        auto text = std::make_unique<CTextObject>();
        CTextAttrib attrib;
        attrib.text = string;
        attrib.fontStyle.faceName = "Liberation Sans";
        // Width and height both start at 40, the size that the undo of a size change has to bring
        // back.
        attrib.fontStyle.width = attrib.fontStyle.height = 40;
        attrib.arrangement = arrangement;
        // The other arrangements run along a baseline, so they get one of three corner nodes, 120
        // wide with the middle node 20 off the line of its ends.
        if (arrangement != kArrangeNormal)
            attrib.baseline = {CornerNode(-60, 0), CornerNode(0, -20), CornerNode(60, 0)};
        text->SetTextAttrib(attrib);
        // Taken before the pointer is moved. The move hands over ownership but leaves the object
        // where it is, so the reference still holds once the scene owns the text.
        CTextObject& added = *text;
        scene->AddObject(std::move(text));
        scene->SelectOnly(added);
        return added;
    }

    // Adds a closed rectangle, 40 by 20 around its centre, and selects it alone.
    CCurverObject& AddCurver() {
        CBezierPath path;
        path.SetRelativeNodes(
            {CornerNode(-20, -10), CornerNode(20, -10), CornerNode(20, 10), CornerNode(-20, 10)});
        path.SetClosed(1);
        auto curver = std::make_unique<CCurverObject>(path, 1);
        CCurverObject& added = *curver;
        scene->AddObject(std::move(curver));
        scene->SelectOnly(added);
        return added;
    }

    CComandmanger& Undo() { return scene->GetUndoManager(); }
    // Counts records, not steps. An edit leaves one record before and one after, so the tests
    // expect the count to grow by 2 for one undo step.
    int UndoCount() { return Undo().GetUndoStack().GetCount(); }
    // The cast to a reference throws std::bad_cast when the figure is not a text, so a wrong
    // figure ends the test instead of giving a null pointer.
    static const std::string& TextOf(CGraph* figure) {
        return dynamic_cast<CTextObject&>(*figure).GetTextAttrib().text;
    }
};

TEST_F(TextPanels, TypedTextReachesTheFigureAsOneUndoStep) {
    AddText("Old");
    CTextInputPanel panel(*scene);
    panel.show();
    // Loads the selected figure into the controls.
    panel.OnSceneUpdate();
    EXPECT_EQ(panel.TextEdit()->toPlainText(), QStringLiteral("Old"));
    const int undo = UndoCount();

    panel.TextEdit()->setFocus();
    // The keys go in at the cursor, so it has to stand at the end for "Old" and "er" to make
    // "Older".
    panel.TextEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel.TextEdit(), QStringLiteral("er"));
    EXPECT_EQ(TextOf(scene->GetCurrentObject()), "Older") << "the figure follows each key";
    // Ends the run at once instead of waiting for its pause. The figure already has the text; this
    // call completes the undo step.
    panel.EndTypingRun();

    EXPECT_EQ(UndoCount(), undo + 2) << "one before and one after record";
    // Undo and Redo return 1 when a step was taken and 0 when there was none.
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Old");
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Older");
}

// Undo or redo taken while the keys are still being gathered (before the
// run's pause, the edit box keeping the focus, as after a click on a tool
// bar button) closes the run first: the typing is one step back and again.
TEST_F(TextPanels, UndoDuringATypingRunTakesTheRunBackAndRedoBringsItAgain) {
    // The first pass types with an empty redo, the second with an undone step still waiting there.
    for (const bool redoFirst : {false, true}) {
        scene->ClearProject();
        // The history is emptied too, so that no step of the first pass can be undone or redone in
        // the second.
        Undo().ClearAll();
        AddText("Old");
        CTextInputPanel panel(*scene);
        panel.show();
        panel.OnSceneUpdate();
        panel.TextEdit()->setFocus();
        panel.TextEdit()->moveCursor(QTextCursor::End);
        if (redoFirst) {
            // A step undone before the typing: the run's first key drops
            // the redo, and a redo within the run has nothing to bring.
            QTest::keyClicks(panel.TextEdit(), QStringLiteral("!"));
            panel.EndTypingRun();
            ASSERT_EQ(Undo().Undo(), 1);
            // The panel followed the undo by itself and shows "Old" again, without the "!". The
            // cursor goes to the end so that both passes type at the same place.
            panel.TextEdit()->moveCursor(QTextCursor::End);
        }
        QTest::keyClicks(panel.TextEdit(), QStringLiteral("er"));
        ASSERT_EQ(TextOf(scene->GetCurrentObject()), "Older");
        // In the second pass the undone "!" would come back here if the first key had not dropped
        // it. Asking for a redo must also leave the typed text alone.
        EXPECT_EQ(Undo().Redo(), 0) << "the typing emptied the redo";

        // No EndTypingRun comes before this: the undo itself has to close the run, or there would
        // be no finished step to take back.
        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Old");
        ASSERT_EQ(Undo().Redo(), 1);
        EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Older");
        // Ends on an undone step, so that there is a redo left for the last check to find.
        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Old");
        // The closed run records nothing more when its pause ends.
        const int undo = UndoCount();
        // Stands for the pause running out late. A record made now would raise the count and drop
        // the redo, so both are checked.
        panel.EndTypingRun();
        EXPECT_EQ(UndoCount(), undo);
        EXPECT_TRUE(Undo().CanRedo());
    }
}

// Another edit recorded while the keys are still being gathered (a delete
// from the tool bar) closes the run before its own record: undoing both
// brings the typed text back, then the text before it, and redo the typing.
TEST_F(TextPanels, AnotherEditDuringATypingRunClosesTheRunFirst) {
    AddText("Old");
    CTextInputPanel panel(*scene);
    panel.show();
    panel.OnSceneUpdate();
    panel.TextEdit()->setFocus();
    panel.TextEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel.TextEdit(), QStringLiteral("er"));

    // Called with the typing run still open. The records must come out as typing first and
    // deletion second; the undos below walk back through them in that order.
    DeleteSelected(*scene, true);
    ASSERT_EQ(scene->GetObjectCount(), 0);
    // The first undo takes back the deletion and nothing more: the text returns as "Older", not
    // "Old".
    ASSERT_EQ(Undo().Undo(), 1);
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Older");
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Old");
    // Redo starts with the older of the two undone steps, which is the typing. The deletion stays
    // undone.
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Older");
}

TEST_F(TextPanels, ASizeChoiceChangesTheFigureInOneUndoStepAndIsSaved) {
    AddText("Size");
    CTextInputPanel panel(*scene);
    panel.OnSceneUpdate();
    const int undo = UndoCount();

    // One size choice sets the character width and height together.
    panel.OnSizeCommand(96);

    const auto& font = dynamic_cast<CTextObject&>(*scene->GetObjectAt(0)).GetTextAttrib().fontStyle;
    EXPECT_EQ(font.width, 96);
    EXPECT_EQ(font.height, 96);
    EXPECT_EQ(panel.ValueEdit(CTextInputPanel::kCharWidth)->GetValue(), 96);
    EXPECT_EQ(UndoCount(), undo + 2);
    ASSERT_EQ(Undo().Undo(), 1);
    // Read from the scene again after the undo; the 40 is the size AddText gave it.
    EXPECT_EQ(dynamic_cast<CTextObject&>(*scene->GetObjectAt(0)).GetTextAttrib().fontStyle.width,
              40);
    // The saved default is read after the undo and still has 96: undo changes the figure but not
    // the default kept for new texts.
    CTextAttrib saved;
    ASSERT_EQ(LoadDefaultTextAttrib(saved), 1);
    EXPECT_EQ(saved.fontStyle.height, 96);
}

// A text made elsewhere keeps its exact characters through a change that
// does not touch the text (the edit box shows carriage-return line breaks,
// no-break spaces and line separators in its own way), and an edit keeps
// the no-break spaces the user did not touch.
TEST_F(TextPanels, TextsMadeElsewhereKeepTheirCharactersThroughOtherChanges) {
    // The bytes C2 A0 are a no-break space in UTF-8 and E2 80 A8 a line separator. A hex escape in
    // C++ runs on through every hex digit after it, so a new case whose next letter is a to f
    // needs its string literal split there.
    const struct {
        const char* text;
        const char* typed; // the text after "!" is typed at its end
    } cases[] = {
        {"Line one\r\nLine two", nullptr},
        {"10\xC2\xA0km", "10\xC2\xA0km!"},
        {"a\rb", nullptr},
        {"x\xE2\x80\xA8y", nullptr},
        {"tab\there\xC2\xA0to\xC2\xA0there", "tab\there\xC2\xA0to\xC2\xA0there!"},
    };
    for (const auto& c : cases) {
        scene->ClearProject();
        AddText(c.text);
        CTextInputPanel panel(*scene);
        panel.show();
        panel.OnSceneUpdate();

        // Two changes that leave the text alone, a size from the list and a style button. Either
        // would damage the text if the panel wrote back what its edit box shows.
        panel.OnSizeCommand(96);
        ClickPanelWidget(panel.Button(CTextInputPanel::kBold));
        const auto& attrib = dynamic_cast<CTextObject&>(*scene->GetObjectAt(0)).GetTextAttrib();
        EXPECT_EQ(attrib.fontStyle.height, 96) << c.text;
        EXPECT_NE(attrib.fontStyle.bold, 0) << c.text;
        // Compared byte for byte: "a\rb" must not come back with a line feed, nor a no-break space
        // as a plain one.
        EXPECT_EQ(attrib.text, c.text) << "the text is not the user's change";

        // The rows without a typed text check other changes only.
        if (!c.typed)
            continue;
        panel.TextEdit()->setFocus();
        panel.TextEdit()->moveCursor(QTextCursor::End);
        // Qt's plain text turns no-break spaces into plain ones, so "10\xC2\xA0km!" comes out
        // right only if the untouched part of the text keeps its stored characters.
        QTest::keyClicks(panel.TextEdit(), QStringLiteral("!"));
        panel.EndTypingRun();
        EXPECT_EQ(TextOf(scene->GetObjectAt(0)), c.typed);
    }
}

TEST_F(TextPanels, WithoutATextFigureAChangeOnlyUpdatesTheDefault) {
    CTextInputPanel panel(*scene);
    // The keys are sent to the edit box directly, so the panel need not be shown or have the
    // focus.
    QTest::keyClicks(panel.TextEdit(), QStringLiteral("New"));
    EXPECT_EQ(UndoCount(), 0);
    CTextAttrib saved;
    ASSERT_EQ(LoadDefaultTextAttrib(saved), 1);
    // Looks for the typed part only, as the box may already hold a default text when the typing
    // starts.
    EXPECT_NE(saved.text.find("New"), std::string::npos) << saved.text;
}

TEST_F(TextPanels, AlignmentButtonsKeepOneChoice) {
    CTextObject& text = AddText("Align");
    CTextInputPanel panel(*scene);
    panel.show();
    panel.OnSceneUpdate();
    // The new text starts at choice 0, which the next click presses a second time.
    ASSERT_EQ(panel.GetAlignmentIndex(), 0);

    // The current button clicked again stays the choice.
    ClickPanelWidget(panel.Button(CTextInputPanel::kAlignmentIds[0]));
    EXPECT_EQ(panel.GetAlignmentIndex(), 0);
    EXPECT_TRUE(panel.Button(CTextInputPanel::kAlignmentIds[0])->GetCheck());

    // The vertical centre: vertical text, centred.
    ClickPanelWidget(panel.Button(CTextInputPanel::kAlignmentIds[5]));
    EXPECT_EQ(panel.GetAlignmentIndex(), 5);
    EXPECT_EQ(text.GetTextAttrib().vertical, 1);
    EXPECT_EQ(text.GetTextAttrib().alignment, kAlignCenter);
    // Exactly one button may be down. The earlier choice, button 0, must have come up again.
    for (size_t i = 0; i < CTextInputPanel::kAlignmentIds.size(); ++i)
        EXPECT_EQ(panel.Button(CTextInputPanel::kAlignmentIds[i])->GetCheck() != 0, i == 5) << i;
}

// The panel as a new user first sees it: its style and alignment buttons
// show the program's pictures with their names as tips (no clipped words
// such as "Itali"), and no label or button is narrower than its text.
// Kept as screenshots at scale 1 and 2.
TEST_F(TextPanels, ThePanelShowsPicturesAndWholeLabels) {
    CTextInputPanel panel(*scene);
    // The panel is measured at the size it asks for itself, so a clipped label is the layout's
    // doing and not that of a window made too small.
    panel.resize(panel.sizeHint());
    panel.show();
    panel.OnSceneUpdate();
    // Lets the pending show and layout events run, so that the widths read below are final.
    QCoreApplication::processEvents();
    struct Case {
        int id;
        const char* tip;
    };
    const Case cases[] = {{CTextInputPanel::kItalic, "Italic"},
                          {CTextInputPanel::kBold, "Bold"},
                          {CTextInputPanel::kAlignmentIds[0], "Horizon left align"},
                          {CTextInputPanel::kAlignmentIds[7], "Vertical left-right align"}};
    for (const Case& c : cases) {
        CBmpBtn* button = panel.Button(c.id);
        ASSERT_NE(button, nullptr) << c.tip;
        EXPECT_FALSE(button->ProgramPictureWord().isEmpty()) << c.tip;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
    }
    // The named cases above check a few buttons with their tips; this covers every alignment
    // button for its picture.
    for (size_t i = 0; i < CTextInputPanel::kAlignmentIds.size(); ++i)
        EXPECT_FALSE(
            panel.Button(CTextInputPanel::kAlignmentIds[i])->ProgramPictureWord().isEmpty())
            << i;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        // Hidden controls, such as those of the symbol mode, are left out, since their widths need
        // not be laid out. Of the rest, just the kinds that show a text of their own are measured.
        if (!widget->isVisible() ||
            !(qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget) ||
              qobject_cast<QRadioButton*>(widget) || qobject_cast<QPushButton*>(widget)))
            continue;
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
            << widget->metaObject()->className() << " "
            << widget->property("text").toString().toStdString();
    }
    // QPixmap::save does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const qreal ratio : {1.0, 2.0}) {
        // At ratio 2 a panel 300 wide gets a pixmap of 600 pixels. With the ratio set on the
        // pixmap before rendering, the panel fills it at double density instead of covering one
        // quarter.
        QPixmap shot(panel.size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::white);
        panel.render(&shot);
        // The %1 becomes 1 or 2, so the two scales go to separate files.
        ASSERT_TRUE(shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/text-input-panel-%1x.png")
                                  .arg(int(ratio))));
    }
}

TEST_F(TextPanels, SymbolModeSwapsTheControlsAndFindsHighSymbols) {
    CTextInputPanel panel(*scene);
    // Needed for the checks below: isVisible is false for every child of a window that is not
    // shown.
    panel.show();
    EXPECT_TRUE(panel.TextEdit()->isVisible());
    // The text controls and the symbol controls change places: the edit box and font list go, and
    // the symbol list with its own font list comes.
    ClickPanelWidget(panel.ModeButton(CTextInputPanel::kSymbolMode));
    EXPECT_FALSE(panel.TextEdit()->isVisible());
    EXPECT_FALSE(panel.FontList()->isVisible());
    EXPECT_TRUE(panel.SymbolList()->isVisible());
    EXPECT_TRUE(panel.SymbolFontList()->isVisible());

    // A symbol above 127, as stored text (UTF-8).
    CTextAttrib symbol;
    symbol.symbolMode = 1;
    symbol.fontStyle.faceName = "Wingdings";
    symbol.text = "\xC3\xA9"; // U+00E9
    panel.SetTextAttrib(symbol);
    // The list starts at kFirstSymbolCode, so a row is the code less that start. The two bytes C3
    // A9 have to be read as the one character E9; taken singly they would lead to other rows.
    EXPECT_EQ(panel.SymbolList()->currentRow(), 0xE9 - CTextInputPanel::kFirstSymbolCode);
    // Read back from the list, the symbol is spelt as it was.
    panel.UpdateData(true);
    CTextAttrib out;
    panel.GetTextAttrib(out);
    EXPECT_EQ(out.text, symbol.text);
    EXPECT_EQ(out.fontStyle.faceName, "Wingdings");
}

TEST_F(TextPanels, TheTextToolCreatesWithThePanelsAttributes) {
    // Qt deletes a widget's children along with it. The dock is declared before the page made in
    // it, so the page on the stack is destroyed first.
    QWidget dock;
    CToolOptionPage page(*scene);
    page.Create(&dock);
    // The presenter finds the page through the context, so this is set before the presenter is
    // built and a tool is selected.
    context.toolOptionPage = &page;
    CToolSite site(*scene, context.tools);
    BuildTools(scene->GetToolManager(), site);
    CToolPanelPresenter presenter(*scene, context);
    scene->GetToolManager().SelectToolById(kToolText);
    // The cast gives null when there is no panel or when it is another tool's, so the assert below
    // covers both.
    auto* panel = qobject_cast<CTextInputPanel*>(presenter.Panel());
    ASSERT_NE(panel, nullptr) << "the text tool shows its panel on the page";
    EXPECT_EQ(panel->parentWidget(), &page);

    // Changed after the tool was selected: the tool has to use the panel's text as it stands when
    // the figure is drawn.
    panel->TextEdit()->setPlainText(QStringLiteral("Panel"));
    CCanvasInput input(*scene);
    // One event is used for the whole drag. It presses at (20, 20), moves to (220, 120) and
    // releases there, which gives the text a frame of 200 by 100.
    CToolEvent event;
    event.x = 20;
    event.y = 20;
    input.Press(event);
    event.x = 220;
    event.y = 120;
    input.Move(event);
    input.Release(event);
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(TextOf(scene->GetObjectAt(0)), "Panel");

    scene->GetToolManager().SelectToolById(kToolSelection);
    EXPECT_EQ(presenter.Panel(), nullptr) << "the panel goes with its tool";
}

TEST_F(TextPanels, EachProgramShowsItsToolsPanelsOnItsOwnPage) {
    QWidget dock;
    CToolOptionPage page(*scene);
    page.Create(&dock);
    context.toolOptionPage = &page;
    CAppContext other;
    // Held by a pointer, unlike the first page, so that the test can destroy it while its
    // presenter lives on.
    auto otherPage = std::make_unique<CToolOptionPage>(*scene);
    otherPage->Create(&dock);
    other.toolOptionPage = otherPage.get();
    // The tools are built on the first context's site alone, so selecting a tool there tells the
    // first presenter and not the second.
    CToolSite site(*scene, context.tools);
    BuildTools(scene->GetToolManager(), site);
    CToolPanelPresenter presenter(*scene, context);
    CToolPanelPresenter otherPresenter(*scene, other);

    scene->GetToolManager().SelectToolById(kToolText);
    ASSERT_NE(presenter.Panel(), nullptr);
    EXPECT_EQ(presenter.Panel()->parentWidget(), &page);
    EXPECT_EQ(otherPresenter.Panel(), nullptr) << "the tools of the other program were not told";

    CTool& text = *scene->GetToolManager().FindTool(kToolText);
    // Asks the second presenter directly, with the same tool. It must make a panel of its own on
    // its own page and leave the first presenter's panel where it is.
    otherPresenter.ShowPanel(text);
    ASSERT_NE(otherPresenter.Panel(), nullptr);
    EXPECT_EQ(otherPresenter.Panel()->parentWidget(), otherPage.get());
    EXPECT_EQ(presenter.Panel()->parentWidget(), &page);

    // The page goes while the second presenter still has a panel on it. Both that panel and the
    // page must be seen as gone, and the next ShowPanel must do nothing.
    otherPage.reset();
    otherPresenter.ShowPanel(text);
    EXPECT_EQ(otherPresenter.Panel(), nullptr) << "a page that is gone shows nothing";
    EXPECT_EQ(presenter.Panel()->parentWidget(), &page);
}

TEST_F(TextPanels, TheCurverPanelClosesTheCurveInOneUndoStep) {
    CCurverObject& curver = AddCurver();
    CCurverToolDlg panel(*scene);
    panel.show();
    panel.OnSceneUpdate();
    // The panel took this from the selected curve, which AddCurver closes, so the click below
    // opens it.
    ASSERT_EQ(panel.GetCloseCurve(), 1);
    const int undo = UndoCount();

    ClickPanelWidget(StripButton(panel.Strip(), CCurverToolDlg::kCloseCurve));

    // The click has two results: the selected curve is opened, and the tool's settings for the
    // next curve change with it.
    EXPECT_EQ(curver.IsClosed(), 0);
    EXPECT_EQ(scene->GetToolManager().GetSettings().curver.closed, 0)
        << "the curve tool reads the panel back";
    EXPECT_EQ(UndoCount(), undo + 2);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(dynamic_cast<CCurverObject&>(*scene->GetObjectAt(0)).IsClosed(), 1);
    // The panel wrote to the tool manager's settings, so they are put back to their defaults.
    scene->GetToolManager().GetSettings().curver = CCurverToolValues{};
}

TEST_F(TextPanels, TheCurverLineWidthShowsOnlyForNewOpenCurves) {
    // No figure is selected, so the panel's values stand for a curve yet to be drawn.
    CCurverToolDlg panel(*scene);
    panel.show();
    QWidget* width = FindControl(&panel, CCurverToolDlg::kLineWidthId);
    ASSERT_NE(width, nullptr);
    // The line width shows when mode 0 and an open curve come together. The second row changes the
    // closing alone, the last two the mode alone.
    struct {
        int mode;
        int closed;
        bool shown;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {3, 0, false}};
    for (const auto& c : cases) {
        // The button toggles, so it is clicked only when the state differs from the one wanted.
        // After the first row it is clicked for the second and third, but not for the fourth.
        if (panel.GetCloseCurve() != c.closed)
            ClickPanelWidget(StripButton(panel.Strip(), CCurverToolDlg::kCloseCurve));
        panel.SetEditMode(c.mode);
        EXPECT_EQ(width->isVisible(), c.shown) << "mode " << c.mode << " closed " << c.closed;
    }
    scene->GetToolManager().GetSettings().curver = CCurverToolValues{};
}

TEST_F(TextPanels, TheTextToolPanelSwitchesArrangementsAsOneUndoStep) {
    CTextObject& text = AddText("Arc", kArrangeCurve);
    CTextToolDlg panel(*scene);
    panel.show();
    panel.OnSceneUpdate();
    // Which pen buttons can be used depends on the arrangement: a text on a curve has nodes to
    // modify but no characters to rotate. The circle below has it the other way round.
    EXPECT_TRUE(StripButton(panel.PenStrip(), CTextToolDlg::kModify)->isEnabled());
    EXPECT_FALSE(StripButton(panel.PenStrip(), CTextToolDlg::kRotateChars)->isEnabled());
    const size_t nodes = text.GetTextAttrib().baseline.size();

    // Curve to top curve keeps the baseline.
    ClickPanelWidget(StripButton(panel.ArrangementStrip(), CTextToolDlg::kFirstArrangement + 3));
    EXPECT_EQ(text.GetTextAttrib().arrangement, kArrangeTopCurve);
    EXPECT_EQ(text.GetTextAttrib().baseline.size(), nodes);

    // To the circle under free transform: the pen modifies, the circle gets
    // its own arc, and the switch undoes in one step.
    panel.SetEditMode(3);
    // Counted after the switch to the top curve, so that just the switch to the circle is
    // measured.
    const int undo = UndoCount();
    ClickPanelWidget(StripButton(panel.ArrangementStrip(), CTextToolDlg::kFirstArrangement + 1));
    EXPECT_EQ(text.GetTextAttrib().arrangement, kArrangeCircle);
    EXPECT_EQ(panel.GetEditMode(), 1);
    // The baseline is replaced here, not kept as in the switch before.
    EXPECT_EQ(text.GetTextAttrib().baseline.size(), 3u);
    EXPECT_FALSE(StripButton(panel.PenStrip(), CTextToolDlg::kModify)->isEnabled());
    EXPECT_TRUE(StripButton(panel.PenStrip(), CTextToolDlg::kRotateChars)->isEnabled());
    // Arrangement, baseline and pen mode change together, yet the history grows by a single step.
    EXPECT_EQ(UndoCount(), undo + 2);
    ASSERT_EQ(Undo().Undo(), 1);
    // Back to the top curve, the arrangement just before the switch, and not to the curve the text
    // began with.
    EXPECT_EQ(dynamic_cast<CTextObject&>(*scene->GetObjectAt(0)).GetTextAttrib().arrangement,
              kArrangeTopCurve);
}

TEST_F(TextPanels, TheFigureTextToolPanelSetsTheModeAndDeletesPointsInOneUndoStep) {
    QWidget dock;
    CToolOptionPage page(*scene);
    page.Create(&dock);
    context.toolOptionPage = &page;
    CToolSite site(*scene, context.tools);
    BuildTools(scene->GetToolManager(), site);
    CToolPanelPresenter presenter(*scene, context);
    // The text is turned into a figure text in the scene, so the reference AddText returned is
    // passed on and not kept.
    CGraph* converted = ConvertTextToFigureText(AddText("O"));
    ASSERT_NE(converted, nullptr);
    auto& figure = dynamic_cast<CFigureTextObject&>(*converted);
    // The first outline is indexed further down, so there has to be one.
    ASSERT_FALSE(figure.GetOutline().empty());

    scene->GetToolManager().SelectToolById(kToolFigureTextEdit);
    auto* panel = qobject_cast<CFigureEditToolDlg*>(presenter.Panel());
    ASSERT_NE(panel, nullptr) << "the Figure Text tool shows its panel on the page";
    panel->show();

    // Each mode button sets the mode the point editor reads.
    const int modes[][2] = {{CFigureEditToolDlg::kInsert, kFigureTextInsert},
                            {CFigureEditToolDlg::kDelete, kFigureTextDelete},
                            {CFigureEditToolDlg::kToggleKind, kFigureTextToggle},
                            {CFigureEditToolDlg::kWholeSegment, kFigureTextWholeSegment},
                            {CFigureEditToolDlg::kModify, kFigureTextModify}};
    for (const auto& [command, mode] : modes) {
        ClickPanelWidget(StripButton(panel->Strip(), command));
        EXPECT_EQ(scene->GetToolSettings().figureTextEditMode, mode) << command;
    }

    CBmpBtn* remove = StripButton(panel->Strip(), CFigureEditToolDlg::kDeletePoints);
    EXPECT_FALSE(remove->isEnabled()) << "nothing is selected";
    CFigureEditState& state = *figure.GetEditState();
    // The point editor works on its own copy of the outline's points, so they are loaded before
    // one of them can be selected.
    state.LoadFigureTextPoints();
    state.pointEditor.SelectPoint(1);
    // The point was selected behind the panel's back, straight in the editor. The panel enables
    // its delete button when it is told that the scene has changed.
    panel->OnSceneUpdate();
    ASSERT_TRUE(remove->isEnabled());
    const size_t points = figure.GetOutline()[0].size();
    // With more than three points, one can go and at least three are left to form the outline.
    ASSERT_GT(points, 3u);
    const int undo = UndoCount();

    ClickPanelWidget(remove);
    // One point was selected, so the outline loses exactly one.
    EXPECT_EQ(figure.GetOutline()[0].size(), points - 1);
    EXPECT_EQ(UndoCount(), undo + 2);
    EXPECT_FALSE(remove->isEnabled()) << "the selected point is gone";
    ASSERT_EQ(Undo().Undo(), 1);
    // The undo has to restore the outline in the scene's figure, which is fetched anew instead of
    // read through the older reference.
    EXPECT_EQ(dynamic_cast<CFigureTextObject&>(*scene->GetObjectAt(0)).GetOutline()[0].size(),
              points);

    scene->GetToolManager().SelectToolById(kToolSelection);
    EXPECT_EQ(presenter.Panel(), nullptr) << "the panel goes with its tool";
}

} // namespace
