// The main frame without showing it (the offscreen platform): the command
// table's rules, the menus, the document commands and the layout records.
#include "app/canvas/canvas_window.h"
#include "app/commands/objects_wizard.h"
#include "app/core/app_paths.h"
#include "app/core/status_bar.h"
#include "app/panels/text_input_panel.h"
#include "app/shell/frame_splitter.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframe_presets_dialog.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "app/timeline/timeline_track_window.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/decorations/adron_list.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "main_frame_fixture.h"
#include "scene/clipboard.h"
#include "scene/sample_project.h"
#include "scene/tween.h"
#include "scene/undo_manager.h"
#include "tools/text_tools.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where a menu's access keys (the letter after "&") repeat: one line for
// each entry whose key an earlier entry of the same menu took, naming the
// menu and both entries; the popups of the menu are walked too. Hidden
// entries open nothing and are left out.
void FindAccessKeyClashes(const QString& where, const QList<QAction*>& entries,
                          std::vector<std::string>& clashes) {
    std::map<int, QString> taken;
    for (QAction* entry : entries) {
        if (entry->isSeparator() || !entry->isVisible())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(entry->text());
        if (!key.isEmpty()) {
            const auto [first, added] = taken.emplace(key[0].toCombined(), entry->text());
            if (!added)
                clashes.push_back(where.toStdString() + ": \"" + entry->text().toStdString() +
                                  "\" takes " + key.toString().toStdString() + " from \"" +
                                  first->second.toStdString() + "\"");
        }
        if (QMenu* popup = entry->menu())
            FindAccessKeyClashes(where + " > " + entry->text(), popup->actions(), clashes);
    }
}

std::vector<std::string> AccessKeyClashes(const QString& where, const QList<QAction*>& entries) {
    std::vector<std::string> clashes;
    FindAccessKeyClashes(where, entries, clashes);
    return clashes;
}

class MainFrameTest : public CMainFrameTest {
protected:
    bool Rule(int id) { return frame->Commands().RuleEnables(id); }
    void SelectFirstFigure() {
        ASSERT_GT(scene->GetObjectCount(), 0);
        scene->SelectOnly(*scene->GetObjectAt(0));
    }
};

// The window shown, with its canvas, on the virtual X display: for the
// mouse and the keyboard focus.
class GlMainFrameTest : public MainFrameTest {};

TEST_F(MainFrameTest, FigureCommandsNeedACurrentFigure) {
    scene->ClearProject();
    const int figureCommands[] = {kCmdEditCopy,   kCmdEditCut,      kCmdCopyFigures,
                                  kCmdCutFigures, kCmdBringToFront, kCmdSendToBack};
    for (int id : figureCommands) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Rule(id));
        EXPECT_FALSE(Enabled(id));
    }
    EXPECT_TRUE(Rule(kCmdEditPaste));

    BuildSampleProject(*scene);
    SelectFirstFigure();
    for (int id : figureCommands) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Rule(id));
    }
    EXPECT_TRUE(Enabled(kCmdBringToFront));
    EXPECT_TRUE(Enabled(kCmdSendToBack));
}

// The tween commands: tag a start and an end figure from the current
// figure, make the in-between figures through the dialog, drop the tags.
TEST_F(MainFrameTest, TweenCommandsTagTwoFiguresAndFillTheFramesBetween) {
    constexpr int kTagStart = 32947, kTagEnd = 32948, kCreate = 32926, kRemoveTags = 33002;
    ClearTweenTags();
    BuildSampleProject(*scene);
    ASSERT_GE(scene->GetObjectCount(), 2);
    const int figures = scene->GetObjectCount();
    CGraph* early = scene->GetObjectAt(0);
    CGraph* late = scene->GetObjectAt(1);
    late->SetSpan(20, 100);
    EXPECT_FALSE(Enabled(kCreate));
    EXPECT_FALSE(Enabled(kRemoveTags));

    scene->SelectOnly(*late);
    frame->Commands().Run(kTagEnd);
    EXPECT_FALSE(Enabled(kCreate));
    EXPECT_TRUE(Enabled(kRemoveTags));
    scene->SelectOnly(*early);
    frame->Commands().Run(kTagStart);
    ASSERT_TRUE(Enabled(kCreate));

    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    frame->Commands().Run(kCreate);
    // Five copies by default, one a frame after the earlier figure's start.
    ASSERT_EQ(scene->GetObjectCount(), figures + 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(scene->GetObjectAt(figures + k)->GetStartFrame(), early->GetStartFrame() + k + 1);
    EXPECT_FALSE(Enabled(kCreate));
    EXPECT_FALSE(Enabled(kRemoveTags));

    frame->Commands().Run(kTagStart);
    EXPECT_TRUE(Enabled(kRemoveTags));
    frame->Commands().Run(kRemoveTags);
    EXPECT_FALSE(HasTweenTag());
}

TEST_F(MainFrameTest, GroupNeedsTwoSelectedFiguresAlignOne) {
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    SelectFirstFigure();
    ASSERT_EQ(scene->CountVisibleSelected(), 1);
    EXPECT_TRUE(Rule(kCmdAlignLeft));
    EXPECT_FALSE(Rule(kCmdGroup));
    EXPECT_TRUE(Rule(kCmdRemoveSelects));

    frame->Commands().Run(kCmdEditSelectAll);
    ASSERT_GT(scene->CountVisibleSelected(), 1);
    EXPECT_TRUE(Rule(kCmdGroup));

    frame->Commands().Run(kCmdRemoveSelects);
    EXPECT_EQ(scene->CountVisibleSelected(), 0);
    EXPECT_FALSE(Rule(kCmdAlignLeft));
    EXPECT_FALSE(Rule(kCmdRemoveSelects));
}

TEST_F(MainFrameTest, CanvasTakesTheSizeOfTheCurrentFigure) {
    constexpr int kCmdCanvasToFigure = 32908;
    OpenSample();
    scene->DeselectAll();
    EXPECT_FALSE(Enabled(kCmdCanvasToFigure));
    // Every figure of the sample as it is, then the first one squeezed
    // below 4 pixels a side and one mirrored (its bounds turned over).
    struct Case {
        int figure;
        CFPoint scale;
    };
    std::vector<Case> cases;
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        cases.push_back({i, {1, 1}});
    cases.push_back({0, {0.001f, 0.001f}});
    cases.push_back({0, {-1.5f, -0.5f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        SCOPED_TRACE(c.scale.x);
        CGraph& figure = *scene->GetObjectAt(c.figure);
        figure.GetTransform().scale.x *= c.scale.x;
        figure.GetTransform().scale.y *= c.scale.y;
        scene->SelectOnly(figure);
        scene->GetToolManager().SelectToolById(kToolRect);
        const RECT before = GetSceneBounds(figure);
        if (c.scale.x < 0.01f) {
            ASSERT_LT(std::labs(long(before.right) - before.left), 4);
        }
        const CTransform2D transform = figure.GetTransform();
        scene->SetModified(0);
        const POINT canvasBefore = scene->GetCanvasSize();
        scene->GetUndoManager().ClearAll();
        ASSERT_TRUE(Enabled(kCmdCanvasToFigure));
        ASSERT_TRUE(frame->Commands().Run(kCmdCanvasToFigure));

        const long width = std::max<long>(std::labs(long(before.right) - before.left), 4);
        const long height = std::max<long>(std::labs(long(before.bottom) - before.top), 4);
        EXPECT_EQ(scene->GetCanvasSize().x, width);
        EXPECT_EQ(scene->GetCanvasSize().y, height);
        EXPECT_EQ(scene->GetOutputSize().x, width);
        EXPECT_EQ(scene->GetOutputSize().y, height);
        EXPECT_TRUE(figure.GetTransform() == transform);
        EXPECT_EQ(scene->GetCurrentTool()->GetId(), kToolSelection);
        // The saved canvas size changed, as one step to undo.
        EXPECT_TRUE(scene->IsModified());
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(scene->GetCanvasSize().x, canvasBefore.x);
        EXPECT_EQ(scene->GetCanvasSize().y, canvasBefore.y);
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        figure.GetTransform() = transform;
    }
}

TEST_F(MainFrameTest, ConvertToPaintObjectTurnsTheCurrentFigureIntoAPainter) {
    constexpr int kCmdConvertToPainter = 32836;
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    scene->GetUndoManager().ClearAll();
    SelectFirstFigure();
    const std::string type = scene->GetObjectAt(0)->GetTypeName();
    ASSERT_NE(type, "Painter");
    ASSERT_TRUE(Enabled(kCmdConvertToPainter));
    frame->Commands().Run(kCmdConvertToPainter);
    ASSERT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Painter");
    EXPECT_EQ(scene->GetCurrentObject(), scene->GetObjectAt(0));
    // A Painter is not converted again.
    EXPECT_FALSE(Enabled(kCmdConvertToPainter));
    frame->Commands().Run(kCmdEditUndo);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTypeName(), type);
}

TEST_F(MainFrameTest, CopyAsBitmapNeedsAPainterWithASelectionArea) {
    // A selection area that is empty or not, as the test sets it.
    class CFixedArea : public IPaintSelectionArea {
    public:
        void Serialize(CArchive&) override {}
        bool IsEmpty() const override { return empty; }
        const CByteMask* GetMask() override { return nullptr; }
        bool empty = true;
    };
    constexpr int kCmdCopyAsBitmap = 32906;
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    SelectFirstFigure();
    CFixedArea area;
    scene->SetPaintSelectionArea(&area);
    struct Case {
        bool painter, empty, enabled;
    };
    const Case cases[] = {
        {false, false, false},
        {true, true, false},
        {true, false, true},
    };
    for (const Case& c : cases) {
        if (c.painter && scene->GetCurrentObject()->GetTypeName() != "Painter")
            scene->ConvertToPainter(*scene->GetCurrentObject());
        area.empty = c.empty;
        EXPECT_EQ(Enabled(kCmdCopyAsBitmap), c.enabled)
            << "painter " << c.painter << ", empty selection " << c.empty;
    }
    scene->SetPaintSelectionArea(nullptr);
    EXPECT_FALSE(Enabled(kCmdCopyAsBitmap));
}

// Entries whose rule enables them where the state leaves them nothing to
// act on say what they need, and change nothing.
TEST_F(MainFrameTest, EntriesWithNothingToActOnSayWhatTheyNeed) {
    const int twirl = GetFormEffectRegistry().CommandIdOf(kTwirlEffectId);
    ASSERT_GT(twirl, 0);
    const struct {
        const char* name;
        std::function<void()> setup;
        int id;
        std::string said;
    } cases[] = {
        {"trim of a paint object with no area selected",
         [&] { ASSERT_NE(scene->CreatePainterObject(0, 0xFF3366CCu), nullptr); }, kCmdTrimPainter,
         "Trim crops the paint object to its selected area: select the area to keep first."},
        {"an effect with no figure selected", [&] { scene->DeselectAll(); }, twirl,
         kSelectOneObjectText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSample();
        c.setup();
        if (HasFatalFailure())
            return;
        scene->GetUndoManager().ClearAll();
        frame->Document().SetModified(false);
        const int tool = scene->GetCurrentTool() ? scene->GetCurrentTool()->GetId() : 0;
        const int figures = scene->GetObjectCount();
        reports.entries.clear();
        ASSERT_TRUE(Enabled(c.id));
        frame->Commands().Action(c.id)->trigger();
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, c.said);
        EXPECT_EQ(scene->GetObjectCount(), figures);
        EXPECT_EQ(scene->GetCurrentTool() ? scene->GetCurrentTool()->GetId() : 0, tool);
        EXPECT_FALSE(frame->Document().IsModified());
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    }
}

TEST_F(MainFrameTest, UndoAndRedoFollowTheUndoManagerThroughAGrouping) {
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    scene->GetUndoManager().ClearAll();
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    EXPECT_FALSE(Enabled(kCmdEditRedo));
    EXPECT_EQ(frame->Commands().Action(kCmdEditUndo)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Z")));

    frame->Commands().Run(kCmdEditSelectAll);
    const int figures = scene->GetObjectCount();
    const int grouped = scene->CountVisibleSelected();
    ASSERT_GT(grouped, 1);
    frame->Commands().Run(kCmdGroup);
    ASSERT_EQ(scene->GetObjectCount(), figures - grouped + 1);
    EXPECT_TRUE(Enabled(kCmdEditUndo));
    EXPECT_FALSE(Enabled(kCmdEditRedo));

    frame->Commands().Run(kCmdEditUndo);
    EXPECT_EQ(scene->GetObjectCount(), figures);
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        EXPECT_NE(scene->GetObjectAt(i)->GetTypeName(), "Compound");
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    EXPECT_TRUE(Enabled(kCmdEditRedo));

    frame->Commands().Run(kCmdEditRedo);
    ASSERT_EQ(scene->GetObjectCount(), figures - grouped + 1);
    EXPECT_EQ(scene->GetObjectAt(scene->GetObjectCount() - 1)->GetTypeName(), "Compound");
}

// A paste that adds nothing (an empty clipboard, or bytes under our format
// that do not read) leaves the project unmodified, with nothing to undo.
TEST_F(MainFrameTest, PasteOfNothingLeavesTheProjectUnmodified) {
    const struct {
        const char* name;
        QByteArray figures;
        const char* said;
    } cases[] = {{"empty clipboard", QByteArray(),
                  "The clipboard holds nothing to paste: copy figures or a picture first."},
                 {"damaged figures", QByteArray("\x05\x00\x00\x00zz", 6),
                  "What the clipboard holds could not be pasted."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSample();
        QGuiApplication::clipboard()->clear();
        if (!c.figures.isEmpty()) {
            auto* data = new QMimeData;
            data->setData(QStringLiteral("GRAPH2D_FMT"), c.figures);
            QGuiApplication::clipboard()->setMimeData(data);
        }
        frame->Document().SetModified(false);
        const int before = scene->GetObjectCount();
        reports.entries.clear();
        frame->Commands().Run(kCmdEditPaste);
        EXPECT_EQ(scene->GetObjectCount(), before);
        EXPECT_FALSE(frame->Document().IsModified());
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, c.said);
    }
}

TEST_F(MainFrameTest, CopyAndPasteGoThroughTheSystemClipboard) {
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    SelectFirstFigure();
    const std::string type = scene->GetObjectAt(0)->GetTypeName();
    const int figures = scene->GetObjectCount();
    frame->Commands().Run(kCmdEditCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("GRAPH2D_FMT")));

    frame->Commands().Run(kCmdEditPaste);
    ASSERT_EQ(scene->GetObjectCount(), figures + 1);
    EXPECT_EQ(scene->GetObjectAt(figures)->GetTypeName(), type);
    frame->Commands().Run(kCmdEditUndo);
    EXPECT_EQ(scene->GetObjectCount(), figures);

    // A picture another program copied becomes a Painter figure.
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 20));
    QGuiApplication::clipboard()->setImage(picture);
    frame->Commands().Run(kCmdEditPaste);
    ASSERT_EQ(scene->GetObjectCount(), figures + 1);
    EXPECT_EQ(scene->GetObjectAt(figures)->GetTypeName(), "Painter");

    // Bytes under our format that do not read change nothing.
    auto* damaged = new QMimeData;
    damaged->setData(QStringLiteral("GRAPH2D_FMT"), QByteArray("\x05\x00\x00\x00zz", 6));
    QGuiApplication::clipboard()->setMimeData(damaged);
    frame->Commands().Run(kCmdEditPaste);
    EXPECT_EQ(scene->GetObjectCount(), figures + 1);
}

TEST_F(MainFrameTest, MenusShowEveryCommandOnceWithItsText) {
    QStringList titles;
    for (QAction* menuAction : frame->menuBar()->actions())
        titles << menuAction->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Paint Object", "Paint Fi&lter", "Effec&t",
                                   "T&ool", "&Capture", "&Animation", "A&udio", "&View", "&Help"}));
    for (int id : frame->Commands().Ids()) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(frame->Commands().Action(id)->text().isEmpty());
    }
    // No two commands share a key: a key named twice would fire neither.
    std::map<QString, int> keys;
    for (int id : frame->Commands().Ids())
        for (const QKeySequence& key : frame->Commands().Action(id)->shortcuts())
            EXPECT_TRUE(keys.emplace(key.toString(), id).second) << key.toString().toStdString();
}

// The judge: a key taken twice in one menu is found, in a popup too; the
// same key in two menus, a doubled "&&" and an entry without a key are no
// clash.
TEST(AccessKeys, AClashIsFoundInAMenuAndItsPopups) {
    const struct {
        std::vector<const char*> entries;
        std::vector<const char*> popup;
        size_t clashes;
    } cases[] = {
        {{"&Copy", "Cu&t", "&Paste"}, {}, 0},
        {{"&Copy", "&Create Tween", "Paste"}, {}, 1},
        {{"&Copy", "&copy again", "&Cancel"}, {}, 2},
        {{"Save && Close", "&Close"}, {}, 0},
        {{"&Open"}, {"&Open", "&Other"}, 1},
        {{"&Open"}, {"&Open", "O&ther"}, 0},
        {{"&File"}, {}, 0},
    };
    for (const auto& c : cases) {
        QMenu menu;
        for (const char* text : c.entries)
            menu.addAction(QString::fromUtf8(text));
        if (!c.popup.empty()) {
            QMenu* popup = menu.addMenu(QStringLiteral("&Popup"));
            for (const char* text : c.popup)
                popup->addAction(QString::fromUtf8(text));
        }
        const std::vector<std::string> found =
            AccessKeyClashes(QStringLiteral("menu"), menu.actions());
        std::string all;
        for (const std::string& line : found)
            all += line + "\n";
        EXPECT_EQ(found.size(), c.clashes) << c.entries.front() << "\n" << all;
    }
}

// Alt and a letter opens one menu of the menu bar; in a menu a letter picks
// one entry. The walk covers every menu, the effect and paint-filter popups
// built from the registries, and the canvas's context menu, with a project
// open and the recent-file list full.
TEST_F(MainFrameTest, EachAccessKeyOpensOneMenuAndPicksOneEntry) {
    for (int i = 0; i < 4; ++i) {
        const QString copy =
            QString::fromStdString(TempPath("recent" + std::to_string(i) + ".QRV"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(SampleProjectPath()), copy));
        ASSERT_TRUE(frame->OpenDocumentFile(copy));
    }
    frame->Commands().UpdateActions();
    std::vector<std::string> clashes =
        AccessKeyClashes(QStringLiteral("menu bar"), frame->menuBar()->actions());
    QMenu context;
    frame->FillContextMenu(context);
    ASSERT_FALSE(context.actions().isEmpty());
    for (std::string& line : AccessKeyClashes(QStringLiteral("canvas menu"), context.actions()))
        clashes.push_back(std::move(line));
    // Every menu of the bar was walked, with its popups.
    int popups = 0;
    for (QAction* menu : frame->menuBar()->actions())
        for (QAction* entry : menu->menu()->actions())
            popups += entry->menu() != nullptr;
    EXPECT_GE(popups, 5) << "the Effect menu's four popups and Paint Filter's Color";
    std::string all;
    for (const std::string& line : clashes)
        all += line + "\n";
    EXPECT_TRUE(clashes.empty()) << all;
}

// Each effect's command in the popup of its family.
TEST_F(MainFrameTest, EffectMenuListsTheRegistriesInIdOrder) {
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        const CEffectRegistry& registry = GetEffectRegistry(kind);
        const int first =
            kind == EEffectKind::Form ? kFormEffectFirstCommand : kImageEffectFirstCommand;
        EXPECT_EQ(registry.GetFirstCommandId(), first);
        const std::vector<CEffectRegistry::CEntry> entries = registry.List();
        ASSERT_FALSE(entries.empty());
        for (size_t i = 0; i < entries.size(); ++i) {
            const int command = first + int(i);
            QAction* action = frame->Commands().Action(command);
            ASSERT_NE(action, nullptr) << command;
            EXPECT_EQ(action->text().toStdString(), EffectDisplayName(entries[i].info->name));
            EXPECT_EQ(registry.CommandIdOf(entries[i].id), command);
            const std::string_view title = EffectFamilyMenuTitle(entries[i].info->family);
            bool inPopup = false;
            for (QObject* owner : action->associatedObjects())
                if (const auto* popup = qobject_cast<QMenu*>(owner))
                    inPopup = inPopup || popup->title().toStdString() == title;
            EXPECT_TRUE(inPopup) << entries[i].info->name;
        }
    }
}

// Effect > Key Frame Effect asks for the presets and spans and lays them on
// the current figure from its start frame; a cancelled dialog changes
// nothing.
TEST_F(MainFrameTest, KeyFrameEffectCommandLaysTheChosenPresetsOnTheCurrentFigure) {
    constexpr int kKeyFrameEffect = 32974;
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(0, true);
    scene->GetUndoManager().ClearAll();
    SelectFirstFigure();
    CGraph& figure = *scene->GetCurrentObject();
    ASSERT_TRUE(Enabled(kKeyFrameEffect));

    bool accept = false;
    int asked = 0;
    context.runModal = [&](QDialog& dialog) {
        EXPECT_NE(qobject_cast<CKeyFrameEffectSetupDlg*>(&dialog), nullptr);
        ++asked;
        if (!accept)
            return int(QDialog::Rejected);
        dialog.accept();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(frame->Commands().Run(kKeyFrameEffect));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << "cancelled";

    // The dialog's defaults: a fade in over 6 frames, 6 staying, a fade out
    // over 6.
    accept = true;
    EXPECT_TRUE(frame->Commands().Run(kKeyFrameEffect));
    context.runModal = nullptr;
    EXPECT_EQ(asked, 2);
    const int start = figure.GetStartFrame();
    const CFloatKeyTrack* opacity = figure.GetKeyTracks().GetOpacityTrack();
    const std::pair<int, float> expected[] = {
        {start, 0.0f}, {start + 6, 1.0f}, {start + 12, 1.0f}, {start + 18, 0.0f}};
    for (const auto& [time, value] : expected) {
        SCOPED_TRACE(time);
        bool found = false;
        for (int i = 0; i < opacity->GetKeyCount(); ++i) {
            if (opacity->GetTypedKey(i)->GetTime() != time)
                continue;
            found = true;
            EXPECT_EQ(opacity->GetTypedKey(i)->value.value, value);
        }
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(scene->GetUndoManager().CanUndo());
}

TEST_F(MainFrameTest, TimelineCommandHidesAndShowsTheLowerPane) {
    frame->Commands().UpdateActions();
    QAction* timeline = frame->Commands().Action(kCmdTimeline);
    EXPECT_TRUE(timeline->isChecked());
    timeline->trigger();
    EXPECT_FALSE(frame->IsBottomPaneVisible());
    EXPECT_FALSE(timeline->isChecked());
    timeline->trigger();
    EXPECT_TRUE(frame->IsBottomPaneVisible());
    EXPECT_TRUE(timeline->isChecked());
}

// Edit's Delete and the tool bar's delete button alike.
TEST_F(MainFrameTest, DeleteRemovesTheSelectedFiguresOnce) {
    for (int id : {int(kCmdDelete), int(kCmdDeleteButton)}) {
        SCOPED_TRACE(id);
        BuildSampleProject(*scene);
        frame->Document().SetModified(false);
        scene->SetCurrentFrame(0, true);
        const int before = scene->GetObjectCount();
        SelectFirstFigure();
        EXPECT_TRUE(Enabled(id));
        frame->Commands().Action(id)->trigger();
        EXPECT_EQ(scene->GetObjectCount(), before - 1);
        EXPECT_TRUE(frame->Document().IsModified());
    }
}

// Delete, Ctrl+Delete and the tool bar's button take the selected figures
// the canvas shows at the current frame, as one undo step; a selected
// figure whose span lies elsewhere stays.
TEST_F(MainFrameTest, DeleteLeavesSelectedFiguresOutsideTheCurrentFrame) {
    for (int id : {int(kCmdDelete), int(kCmdDeleteFigures), int(kCmdDeleteButton)}) {
        SCOPED_TRACE(id);
        BuildSampleProject(*scene);
        scene->SetCurrentFrame(0, true);
        const int before = scene->GetObjectCount();
        ASSERT_GT(before, 1);
        CGraph* later = scene->GetObjectAt(0);
        later->SetSpan(50, 60);
        scene->SelectAll();
        frame->Commands().Action(id)->trigger();
        ASSERT_EQ(scene->GetObjectCount(), 1);
        EXPECT_EQ(scene->GetObjectAt(0), later);
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(scene->GetObjectCount(), before);
    }
}

// A delete that takes nothing (no figure selected, or the selected one not
// shown at this frame) leaves the project unmodified, with nothing to undo,
// and says why.
TEST_F(MainFrameTest, DeleteThatTakesNothingLeavesTheProjectUnmodified) {
    const struct {
        const char* name;
        bool selectLater;
    } cases[] = {{"nothing selected", false}, {"selected figure elsewhere in time", true}};
    for (int id : {int(kCmdDelete), int(kCmdDeleteFigures), int(kCmdDeleteButton)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(id) + ": " + c.name);
            OpenSample();
            scene->DeselectAll();
            if (c.selectLater) {
                scene->GetObjectAt(0)->SetSpan(50, 60);
                scene->SelectOnly(*scene->GetObjectAt(0));
            }
            frame->Document().SetModified(false);
            const int before = scene->GetObjectCount();
            reports.entries.clear();
            frame->Commands().Action(id)->trigger();
            EXPECT_EQ(scene->GetObjectCount(), before);
            EXPECT_FALSE(frame->Document().IsModified());
            EXPECT_FALSE(scene->GetUndoManager().CanUndo());
            // It says what it needs.
            ASSERT_EQ(reports.entries.size(), 1u);
            EXPECT_EQ(reports.entries[0].text, kSelectOneObjectText);
        }
    }
}

// Cut of a current figure the canvas does not show at this frame takes
// nothing, so leaves the project unmodified, with nothing to undo, and says
// why.
TEST_F(MainFrameTest, CutThatTakesNothingLeavesTheProjectUnmodified) {
    for (int id : {int(kCmdEditCut), int(kCmdCutFigures)}) {
        SCOPED_TRACE(id);
        OpenSample();
        scene->GetObjectAt(0)->SetSpan(50, 60);
        scene->SelectOnly(*scene->GetObjectAt(0));
        frame->Document().SetModified(false);
        const int before = scene->GetObjectCount();
        ASSERT_TRUE(Enabled(id));
        reports.entries.clear();
        frame->Commands().Action(id)->trigger();
        EXPECT_EQ(scene->GetObjectCount(), before);
        EXPECT_FALSE(frame->Document().IsModified());
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, kSelectOneObjectText);
    }
}

TEST_F(MainFrameTest, PlayStopStepsFramesAndPutsTheStartFrameBack) {
    BuildSampleProject(*scene);
    scene->SetCurrentFrame(10, true);
    frame->Commands().Run(kCmdPlayStop);
    EXPECT_TRUE(frame->IsPlaying());
    frame->Commands().UpdateActions();
    EXPECT_TRUE(frame->Commands().Action(kCmdPlayStop)->isChecked());
    // Project-changing commands are off while playing.
    EXPECT_FALSE(Enabled(kCmdFileNew));
    QTest::qWait(200);
    EXPECT_GT(scene->GetCurrentFrame(), 10);
    frame->Commands().Run(kCmdStop);
    EXPECT_FALSE(frame->IsPlaying());
    // Holding F5 toggles once: the key does not repeat.
    EXPECT_EQ(frame->Commands().Action(kCmdPlayStop)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(frame->Commands().Action(kCmdPlayStop)->autoRepeat());
    EXPECT_EQ(scene->GetCurrentFrame(), 10);
}

// The menus are reached with the mouse while the project plays: the click
// that opens the Animation menu leaves playback running, so the menu shows
// Play-Stop checked, and choosing it stops playback rather than starting it
// again. A click anywhere else still stops it.
TEST_F(GlMainFrameTest, PlayStopChosenWithTheMouseStopsPlayback) {
    OpenSample();
    scene->GetProjectSettings()[ProjectWord::FrameCount] = 1000;
    scene->SetCurrentFrame(10, true);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QAction* playStop = frame->Commands().Action(kCmdPlayStop);
    QMenu* animation = nullptr;
    QAction* title = nullptr;
    for (QAction* menuAction : frame->menuBar()->actions())
        if (menuAction->menu() && menuAction->menu()->actions().contains(playStop)) {
            animation = menuAction->menu();
            title = menuAction;
        }
    ASSERT_NE(animation, nullptr);

    frame->Play();
    ASSERT_TRUE(frame->IsPlaying());
    QTest::mouseClick(frame->menuBar(), Qt::LeftButton, {},
                      frame->menuBar()->actionGeometry(title).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation->isVisible(); }, 2000));
    EXPECT_TRUE(frame->IsPlaying());
    EXPECT_TRUE(playStop->isChecked());
    QTest::mouseClick(animation, Qt::LeftButton, {}, animation->actionGeometry(playStop).center());
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_EQ(scene->GetCurrentFrame(), 10);
    frame->Commands().UpdateActions();
    EXPECT_FALSE(playStop->isChecked());

    frame->Play();
    ASSERT_TRUE(frame->IsPlaying());
    QTest::mouseClick(frame->statusBar(), Qt::LeftButton);
    EXPECT_FALSE(frame->IsPlaying());
}

// A figure picked in the timeline's list of figures is what Cut, Copy and
// Delete then take, as on the canvas; on the key frames beside the list
// they take the selected key frames, and with none selected they say so.
TEST_F(GlMainFrameTest, FigurePickedInTheTimelineListIsWhatCutTakes) {
    frame->resize(1200, 900);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CTimelineDlg* pane = frame->FrameEditBar()->TimelinePane();
    const auto pickInList = [&](int index) {
        CGraph& figure = *scene->GetObjectAt(index);
        pane->StripWindow()->LayoutRows();
        const CTCItem& row = *figure.GetTimelineItem();
        const POINT label = pane->Tree().GetLabelOrigin(row);
        QTest::mouseClick(pane->StripWindow(), Qt::LeftButton, {}, QPoint(label.x + 4, row.y));
        ASSERT_TRUE(figure.IsSelected());
        ASSERT_EQ(QApplication::focusWidget(), pane->StripWindow());
    };
    for (int id : {int(kCmdEditCut), int(kCmdEditCopy), int(kCmdDelete)}) {
        SCOPED_TRACE(id);
        OpenSample();
        const int before = scene->GetObjectCount();
        pickInList(0);
        if (HasFatalFailure())
            return;
        const CGraph* picked = scene->GetObjectAt(0);
        frame->Clipboard().Open();
        frame->Clipboard().Empty();
        frame->Clipboard().Close();
        ASSERT_TRUE(Enabled(id));
        frame->Commands().Action(id)->trigger();
        EXPECT_TRUE(reports.entries.empty());
        const bool removes = id != kCmdEditCopy;
        EXPECT_EQ(scene->GetObjectCount(), removes ? before - 1 : before);
        EXPECT_EQ(scene->GetObjectAt(0) != picked, removes);
        std::vector<uint8_t> copied;
        frame->Clipboard().Open();
        frame->Clipboard().GetData(kFigureClipboardFormat, copied);
        frame->Clipboard().Close();
        EXPECT_EQ(!copied.empty(), id != kCmdDelete);
    }

    // On the key frames, with none selected: a word, and nothing else.
    const struct {
        int id;
        const char* said;
    } keys[] = {{kCmdEditCut, "No key frames are selected"},
                {kCmdEditCopy, "No key frames are selected"},
                {kCmdDelete, "No key frames are selected"},
                {kCmdEditPaste, "The clipboard holds no key frames to paste."}};
    for (const auto& c : keys) {
        SCOPED_TRACE(c.id);
        OpenSample();
        scene->SelectOnly(*scene->GetObjectAt(0));
        frame->Clipboard().Open();
        frame->Clipboard().Empty();
        frame->Clipboard().Close();
        pane->TrackWindow()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), pane->TrackWindow());
        frame->Document().SetModified(false);
        const int before = scene->GetObjectCount();
        reports.entries.clear();
        ASSERT_TRUE(Enabled(c.id));
        frame->Commands().Action(c.id)->trigger();
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text.rfind(c.said, 0), 0u) << reports.entries[0].text;
        EXPECT_EQ(scene->GetObjectCount(), before);
        EXPECT_FALSE(frame->Document().IsModified());
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    }
}

TEST_F(MainFrameTest, TitleNamesTheDocumentAndItsChanges) {
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    frame->UpdateFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Sample.QRV[*] - Quorvane"));
    EXPECT_FALSE(frame->isWindowModified());
    scene->SetModified(1);
    frame->UpdateFrame();
    EXPECT_TRUE(frame->isWindowModified());
}

TEST_F(MainFrameTest, NewOpenSaveRoundTripAProject) {
    // New asks for the project setup: the user cancels it.
    context.runModal = [](QDialog&) { return int(QDialog::Rejected); };
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    const std::string first = TempPath("first.QRV");
    const std::string second = TempPath("second.QRV");
    frame->SetFileDialog([&](bool) { return QString::fromStdString(first); });

    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    const int figures = scene->GetObjectCount();
    ASSERT_TRUE(frame->Commands().Run(kCmdFileSaveAs));
    EXPECT_EQ(frame->Document().GetPathName().toStdString(), first);

    frame->Commands().Run(kCmdFileNew);
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_NE(scene->GetObjectCount(), figures);

    frame->Commands().Run(kCmdFileOpen);
    EXPECT_EQ(scene->GetObjectCount(), figures);
    frame->SetFileDialog([&](bool) { return QString::fromStdString(second); });
    ASSERT_TRUE(frame->Commands().Run(kCmdFileSaveAs));
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    EXPECT_FALSE(frame->Document().IsModified());
}

TEST_F(MainFrameTest, FailedOpenKeepsTheOpenProject) {
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    const int figures = scene->GetObjectCount();
    const std::string damaged = TempPath("damaged.QRV");
    WriteFileBytes(damaged, {'Q', 'R', 'V', 0, 1, 2});
    reports.entries.clear();
    EXPECT_FALSE(frame->OpenDocumentFile(QString::fromStdString(damaged)));
    EXPECT_EQ(scene->GetObjectCount(), figures);
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Sample.QRV")));
    ASSERT_FALSE(reports.entries.empty());
    EXPECT_EQ(reports.entries[0].text, "Load File Error!");
}

// An open or a save that fails leaves the project as it was, so its changes
// stay unsaved and can still be undone.
TEST_F(MainFrameTest, FailedOpenOrSaveKeepsTheUndoHistory) {
    const std::string damaged = TempPath("damaged.QRV");
    WriteFileBytes(damaged, {'Q', 'R', 'V', 0, 1, 2});
    const std::string badPicture = TempPath("bad.png");
    WriteFileBytes(badPicture, {'n', 'o', 't', 0});
    const std::string noFolder = TempPath("no such folder/kept.QRV");
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"damaged project",
         [&] { return frame->OpenDocumentFile(QString::fromStdString(damaged)); }},
        {"missing project",
         [&] { return frame->OpenDocumentFile(QString::fromStdString(TempPath("none.QRV"))); }},
        {"damaged picture",
         [&] { return frame->OpenDocumentFile(QString::fromStdString(badPicture)); }},
        {"save to a missing folder",
         [&] { return frame->Document().SaveDocument(QString::fromStdString(noFolder)); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath())) << c.name;
        const int figures = scene->GetObjectCount();
        SelectFirstFigure();
        frame->Commands().Run(kCmdDelete);
        ASSERT_EQ(scene->GetObjectCount(), figures - 1) << c.name;
        ASSERT_TRUE(frame->Document().IsModified()) << c.name;
        frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
        reports.entries.clear();

        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_FALSE(reports.entries.empty()) << c.name;
        EXPECT_EQ(scene->GetObjectCount(), figures - 1) << c.name;
        EXPECT_TRUE(frame->Document().IsModified()) << c.name;
        EXPECT_TRUE(Enabled(kCmdEditUndo)) << c.name;
        frame->Commands().Run(kCmdEditUndo);
        EXPECT_EQ(scene->GetObjectCount(), figures) << c.name;
    }
}

// A name typed without the extension names the project file the save writes:
// when that file exists, the dialog asks before it is written over.
TEST_F(MainFrameTest, SaveAsAsksBeforeWritingOverTheProjectFileItNames) {
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    WriteFileBytes(TempPath("kept.QRV"), {1, 2, 3});
    struct Case {
        const char* typed;
        QMessageBox::StandardButton answer;
        int questions;
        const char* file;
        bool written;
    };
    const Case cases[] = {
        {"kept", QMessageBox::No, 1, "kept.QRV", false},
        {"kept.QRV", QMessageBox::No, 1, "kept.QRV", false},
        {"fresh", QMessageBox::No, 0, "fresh.QRV", true},
        {"kept", QMessageBox::Yes, 1, "kept.QRV", true},
    };
    for (const Case& c : cases) {
        const std::string file = TempPath(c.file);
        const auto before = ReadFileBytes(file);
        int questions = 0;
        bool typed = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++questions;
                box->button(c.answer)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // The question answered No leaves the dialog open.
                if (typed) {
                    if (questions > 0)
                        dialog->reject();
                    return;
                }
                typed = true;
                dialog->setDirectory(QString::fromStdString(TempPath("")));
                dialog->selectFile(QString::fromLatin1(c.typed));
                // Queued: the question's own loop must not run inside this
                // timer's call, or the timer could not answer it.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        answer.start(0);
        frame->Commands().Run(kCmdFileSaveAs);
        answer.stop();
        EXPECT_EQ(questions, c.questions) << c.typed;
        EXPECT_EQ(ReadFileBytes(file) != before, c.written) << c.typed;
    }
}

// The File menu lists the files last opened or saved, newest first; one that
// no longer opens leaves the list.
TEST_F(MainFrameTest, RecentFilesListTheFilesOpenedAndSaved) {
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    const auto listed = [&] {
        frame->Commands().UpdateActions();
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i) {
            QAction* action = frame->Commands().Action(kCmdFileMru1 + i);
            if (action->isVisible() && action->isEnabled())
                names.push_back(QFileInfo(action->text()).fileName().toStdString());
        }
        return names;
    };
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(frame->Commands().Action(kCmdFileMru1)->isVisible());

    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Sample.QRV"}));
    for (const char* name : {"a.QRV", "gone.QRV"}) {
        const std::string path = TempPath(name);
        frame->SetFileDialog([path](bool) { return QString::fromStdString(path); });
        ASSERT_TRUE(frame->Commands().Run(kCmdFileSaveAs)) << name;
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"gone.QRV", "a.QRV", "Sample.QRV"}));

    frame->Commands().Run(kCmdFileMru1 + 2);
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Sample.QRV")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Sample.QRV", "gone.QRV", "a.QRV"}));

    std::remove(TempPath("gone.QRV").c_str());
    frame->Commands().Run(kCmdFileMru1 + 1);
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Sample.QRV")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Sample.QRV", "a.QRV"}));
}

// Files open by their extension: Save As keeps the project's on the name,
// so the saved file opens as the project again and a picture or movie of the
// typed name stays as it was.
TEST_F(MainFrameTest, SaveAsKeepsTheProjectExtensionSoTheFileOpensAsTheProject) {
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    const int figures = scene->GetObjectCount();
    CArgbImage picture(RECT{0, 0, 6, 4});
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(TempPath("x.png"), 0, 0, 6, 4, picture.Pixels(), 0), 1);
    const std::vector<uint8_t> pictureBytes = ReadFileBytes(TempPath("x.png"));
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"x.png", "x.png.QRV"},
        {"clip.mov", "clip.mov.QRV"},
        {"plain", "plain.QRV"},
        {"lower.qrv", "lower.qrv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = TempPath(c.typed);
        frame->SetFileDialog([&](bool) { return QString::fromStdString(typed); });
        ASSERT_TRUE(frame->Commands().Run(kCmdFileSaveAs));
        EXPECT_EQ(frame->Document().GetPathName().toStdString(), TempPath(c.written));
        EXPECT_EQ(ReadFileBytes(TempPath("x.png")), pictureBytes);
        ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(TempPath(c.written))));
        EXPECT_EQ(scene->GetObjectCount(), figures);
        EXPECT_EQ(frame->Document().GetPathName().toStdString(), TempPath(c.written));
    }
    EXPECT_FALSE(std::filesystem::exists(TempPath("clip.mov")));
}

// Whatever the file, an opened one starts unmodified with nothing to undo,
// though the project before it had both.
TEST_F(MainFrameTest, AnOpenedFileStartsUnmodifiedWithNothingToUndo) {
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    CArgbImage picture(RECT{0, 0, 6, 4});
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(TempPath("pic.png"), 0, 0, 6, 4, picture.Pixels(), 0), 1);
    for (const std::string& path : {std::string(SampleProjectPath()), TempPath("pic.png")}) {
        BuildSampleProject(*scene);
        scene->SetCurrentFrame(0, true);
        SelectFirstFigure();
        frame->Commands().Run(kCmdDelete);
        ASSERT_TRUE(Enabled(kCmdEditUndo)) << path;
        ASSERT_TRUE(frame->Document().IsModified()) << path;
        ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path))) << path;
        EXPECT_FALSE(Enabled(kCmdEditUndo)) << path;
        EXPECT_FALSE(frame->Document().IsModified()) << path;
    }
}

// The message pane's readout belongs to the project shown: another project
// in its place clears it, saving the same one keeps it.
TEST_F(MainFrameTest, AReplacedProjectTakesTheStatusReadoutWithIt) {
    // New asks for the project setup: the user cancels it.
    context.runModal = [](QDialog&) { return int(QDialog::Rejected); };
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    struct Case {
        const char* name;
        std::function<void()> run;
        bool kept;
    };
    const Case cases[] = {
        {"open", [&] { ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath())); }, false},
        {"save",
         [&] {
             ASSERT_TRUE(frame->Document().SaveDocument(QString::fromStdString(TempPath("s.QRV"))));
         },
         true},
        {"new", [&] { frame->Commands().Run(kCmdFileNew); }, false},
    };
    const QString readout = QStringLiteral("X:30 Y:115 W:106 H:105");
    for (const Case& c : cases) {
        frame->StatusBar()->SetStatusText(readout);
        c.run();
        EXPECT_EQ(frame->StatusBar()->StatusText().toStdString(),
                  c.kept ? readout.toStdString() : std::string())
            << c.name;
    }
}

TEST_F(MainFrameTest, SaveChangesQuestionGuardsTheOpenProject) {
    // New asks for the project setup: the user cancels it.
    context.runModal = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    const int figures = scene->GetObjectCount();
    scene->SetModified(1);

    frame->SetSaveChangesPrompt([] { return SaveChanges::Cancel; });
    frame->Commands().Run(kCmdFileNew);
    EXPECT_EQ(scene->GetObjectCount(), figures);
    EXPECT_TRUE(frame->Document().IsModified());

    // Save writes the project to a new file first, then the new one comes.
    const std::string kept = TempPath("kept.QRV");
    frame->SetFileDialog([&](bool) { return QString::fromStdString(kept); });
    frame->Document().SaveDocument(QString::fromStdString(kept));
    const auto before = ReadFileBytes(kept);
    scene->GetObjectAt(0)->GetTransform().position.x += 5;
    scene->SetModified(1);
    frame->SetSaveChangesPrompt([] { return SaveChanges::Save; });
    frame->Commands().Run(kCmdFileNew);
    EXPECT_FALSE(frame->Document().IsModified());
    EXPECT_NE(scene->GetObjectCount(), figures);
    EXPECT_NE(ReadFileBytes(kept), before);
}

TEST_F(MainFrameTest, DroppedProjectOpensAndDroppedPictureDoesNot) {
    auto drop = [&](const std::vector<std::string>& paths) {
        QStringList files;
        for (const std::string& path : paths)
            files << QString::fromStdString(path);
        frame->Canvas()->DropFiles(files);
    };
    scene->ClearProject();
    const std::string picture = TempPath("still.bmp");
    WriteFileBytes(picture, {'B', 'M'});
    drop({picture});
    EXPECT_EQ(scene->GetObjectCount(), 0);
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());

    // The project after the picture opens; the loop ends there.
    drop({picture, SampleProjectPath(), TempPath("never.QRV")});
    EXPECT_GT(scene->GetObjectCount(), 0);
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Sample.QRV")));
    EXPECT_TRUE(reports.entries.empty());
}

// The program starts new figures with one plain face of no softness.
TEST_F(MainFrameTest, NewFiguresStartWithOnePlainFace) {
    const CAdronList* current = scene->GetCurrentAdronList();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->decorations.size(), 1u);
    const CAdron& face = *current->decorations[0];
    EXPECT_EQ(face.kind, CAdron::kFace);
    EXPECT_EQ(face.blur, 0);
    EXPECT_EQ(face.enabled, 1);
}

// View > Tool Window closes and opens the toolbox with its attribute dock; the
// frame is never shown here, so "shown" is "not closed".
TEST_F(MainFrameTest, ToolWindowCommandClosesAndOpensTheToolDocks) {
    auto* toolbox = frame->findChild<QDockWidget*>(QStringLiteral("ToolboxDock"));
    auto* options = frame->findChild<QDockWidget*>(QStringLiteral("AttributePanelDock"));
    ASSERT_NE(toolbox, nullptr);
    ASSERT_NE(options, nullptr);
    QAction* item = frame->Commands().Action(kCmdToolWindow);
    auto shown = [&] {
        frame->Commands().UpdateActions();
        return std::vector<bool>{!toolbox->isHidden(), !options->isHidden(), item->isChecked()};
    };
    const std::vector<bool> all{true, true, true};
    const std::vector<bool> none{false, false, false};
    EXPECT_TRUE(Enabled(kCmdToolWindow));
    EXPECT_EQ(shown(), all);
    EXPECT_TRUE(frame->Commands().Run(kCmdToolWindow));
    EXPECT_EQ(shown(), none);
    EXPECT_TRUE(frame->Commands().Run(kCmdToolWindow));
    EXPECT_EQ(shown(), all);
    // The toolbox's own close button: the item is unchecked and opens it.
    toolbox->close();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(frame->Commands().Run(kCmdToolWindow));
    EXPECT_EQ(shown(), all);
}

// The text tool's "Recalculate font size" choice, ticked on its option
// panel, is kept in the profile when the window closes and is the next
// window's starting choice. The tool option page goes after the toolbox and
// its tools, so the choice must be read while the text tool still exists.
TEST_F(MainFrameTest, TextToolRecalculateChoiceOutlivesTheWindow) {
    const QString key = QStringLiteral("Text Tool/Recaclulate Font Size");
    auto textTool = [this] {
        return dynamic_cast<CTextTool*>(scene->GetToolManager().FindTool(kToolText));
    };
    ASSERT_NE(textTool(), nullptr);
    EXPECT_FALSE(textTool()->GetRecalcFontSize());
    scene->GetToolManager().SelectToolById(kToolText);
    auto* recalc = frame->findChild<QCheckBox*>(QString::number(CTextInputPanel::kRecalcFontSize));
    ASSERT_NE(recalc, nullptr);
    QTest::mouseClick(recalc, Qt::LeftButton, {}, QPoint(6, recalc->height() / 2));
    ASSERT_TRUE(recalc->isChecked());
    EXPECT_TRUE(textTool()->GetRecalcFontSize());

    frame.reset();
    EXPECT_EQ(QSettings(ProfilePath(), QSettings::IniFormat).value(key, -1).toInt(), 1);
    frame = std::make_unique<CMainFrame>(*scene, context);
    ASSERT_NE(textTool(), nullptr);
    EXPECT_TRUE(textTool()->GetRecalcFontSize());
}

// Whatever the user closed, the default layout brings back, and a closed
// toolbox is back after a restart.
TEST_F(MainFrameTest, DefaultLayoutAndRestartBringBackClosedPanes) {
    auto dock = [this](const char* name) {
        return frame->findChild<QDockWidget*>(QLatin1String(name));
    };
    struct Case {
        const char* name;
        std::function<void()> close;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {"canvas", [this] { frame->CanvasArea()->hide(); },
         [this] { return !frame->CanvasArea()->isHidden(); }},
        {"toolbox", [&] { dock("ToolboxDock")->close(); },
         [&] { return !dock("ToolboxDock")->isHidden(); }},
        {"tool options", [&] { dock("AttributePanelDock")->close(); },
         [&] { return !dock("AttributePanelDock")->isHidden(); }},
        {"timeline", [this] { frame->Commands().Run(kCmdTimeline); },
         [this] { return frame->IsBottomPaneVisible(); }},
        {"system tool bar", [this] { frame->ViewToolBar()->hide(); },
         [this] { return !frame->ViewToolBar()->isHidden(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.close();
        ASSERT_FALSE(c.shown());
        EXPECT_TRUE(frame->Commands().Run(kCmdLoadDefaultLayout));
        EXPECT_TRUE(c.shown());
    }

    dock("ToolboxDock")->close();
    {
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        frame->SaveLayout(profile);
    }
    frame.reset();
    frame = std::make_unique<CMainFrame>(*scene, context);
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    frame->RestoreLayout(profile);
    EXPECT_FALSE(dock("ToolboxDock")->isHidden());
    EXPECT_TRUE(frame->IsToolWindowVisible());
}

TEST_F(MainFrameTest, LayoutGoesToTheProfileAndComesBack) {
    {
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        profile.setValue("SplitterWnd6/Panes_0", "-1 300 -1 120");
        frame->RestoreLayout(profile);
        EXPECT_EQ(frame->Splitter()->PaneSize(0), 300);
        EXPECT_EQ(frame->Splitter()->PaneSize(1), 120);
        frame->SaveLayout(profile);
    }
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    EXPECT_TRUE(profile.value("SplitterWnd6/Panes_0")
                    .toString()
                    .contains(QRegularExpression(QStringLiteral("^-1 [0-9]+ -1 [0-9]+$"))));
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile("VX Rect", block));
    EXPECT_EQ(block.size(), 16u);
    ASSERT_TRUE(LoadDataFile("Scene Form", block));
    EXPECT_EQ(block.size(), 16u);
}

// The view's zoom comes back from the last session whenever a zoom tool
// could have left it there; a value no tool gives shows the canvas 1:1, and
// a pan offset that is no number is not taken.
TEST_F(MainFrameTest, RestoredZoomKeepsEveryZoomTheToolsReach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float zoom;
        float panX;
        float expected;
    };
    const Case cases[] = {
        {0.01f, 3, 0.01f}, {0.02f, 3, 0.02f}, {0.03f, 3, 0.03f}, {2, 3, 2},   {50, 3, 50},
        {100, 3, 100},     {0.005f, 3, 1},    {101, 3, 1},       {0, 3, 1},   {-2, 3, 1},
        {nan, 3, 1},       {inf, 3, 1},       {2, nan, 2},       {2, inf, 2},
    };
    for (const Case& c : cases) {
        const float block[4] = {c.zoom, 1.0f, c.panX, 7.0f};
        ASSERT_TRUE(SaveDataFile("Scene Form", block, sizeof block));
        frame->Canvas()->View() = CViewTransform{};
        frame->CanvasArea()->RestoreView();
        const CViewTransform& view = frame->Canvas()->View();
        EXPECT_FLOAT_EQ(view.GetZoom(), c.expected) << c.zoom << " " << c.panX;
        EXPECT_TRUE(std::isfinite(view.GetPanOffset().x) && std::isfinite(view.GetPanOffset().y))
            << c.zoom << " " << c.panX;
    }
}

} // namespace

// A command run while a span or a key is being dragged on the timeline (a
// key pressed mid-drag): the drag ends where it got to first, so Undo takes
// the whole drag back and the rest of the gesture changes nothing.
TEST_F(CMainFrameTest, ACommandInTheMiddleOfATimelineDragEndsTheDragFirst) {
    scene->SetFrameRange(0, 100);
    auto star = std::make_unique<CStarObject>();
    star->radius = 10;
    star->SetSpan(10, 30);
    scene->AddObject(std::move(star));
    CGraph* figure = scene->GetObjectAt(0);
    figure->GetKeyTracks().GetOpacityTrack()->AddKeyAt(12);
    figure->GetTimelineItem()->expanded = 1;
    scene->NotifyObservers(kHintProject);
    CTimelineDlg* pane = frame->FrameEditBar()->TimelinePane();
    pane->resize(640, 240);
    CTimelineTrackWnd* track = pane->TrackWindow();
    track->SetScale(20); // one pixel per frame: x = frame + 40
    pane->StripWindow()->LayoutRows();
    const auto send = [track](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), track->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(track, &event);
    };
    const int y = figure->GetTimelineItem()->y;
    send(QEvent::MouseButtonPress, QPoint(55, y), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(65, y), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(75, y), Qt::LeftButton);
    ASSERT_EQ(figure->GetStartFrame(), 30) << "the span did not follow the drag";
    ASSERT_TRUE(frame->Commands().Run(kCmdEditUndo));
    EXPECT_EQ(figure->GetStartFrame(), 10);
    send(QEvent::MouseMove, QPoint(85, y), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(85, y), Qt::NoButton);
    EXPECT_EQ(figure->GetStartFrame(), 10);
    EXPECT_EQ(figure->GetEndFrame(), 30);
    EXPECT_EQ(figure->GetKeyTracks().GetOpacityTrack()->GetKey(0)->GetTime(), 12);
    // The drag is one step, now undone; redo moves it again as far as it
    // went before the command.
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    ASSERT_TRUE(frame->Commands().Run(kCmdEditRedo));
    EXPECT_EQ(figure->GetStartFrame(), 30);
    EXPECT_EQ(figure->GetEndFrame(), 50);
}
