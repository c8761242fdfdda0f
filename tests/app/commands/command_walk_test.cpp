// A walk over the whole command table of the shown main window: every
// command has its work, is enabled in a state where it applies, and,
// triggered there as from its menu, changes what a user can see (the
// project, the selection, the panes, the clipboard, the canvas zoom) or
// answers in a dialog or a message. None does nothing silently: neither
// there nor in the three states every menu is walked in (no figure, a
// figure, a Painter with a selection), where an entry that cannot act is
// disabled or says why. Every dialog the walk meets closes on Escape as
// Cancel closes it.
#include "app/canvas/canvas_window.h"
#include "app/core/command_ids.h"
#include "app/core/recent_files.h"
#include "app/core/status_bar.h"
#include "app/export/export_commands.h"
#include "app/export/export_package_dialog.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "gl_canvas_fixture.h"
#include "scene/clipboard.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"
#include "tools/painter/paint_selection.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Presses Escape where the user's keyboard focus is in the shown dialog
// (the first control of its focus chain when nothing has it yet). A dialog
// that stays open, or ends otherwise than as Cancel ends it, is named in
// failures and cancelled.
void PressEscape(QDialog& dialog, std::vector<std::string>& failures) {
    if (!dialog.focusWidget()) {
        for (QWidget* next = dialog.nextInFocusChain(); next && next != &dialog;
             next = next->nextInFocusChain()) {
            if (next->isVisibleTo(&dialog) && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    bool rejected = false;
    const QMetaObject::Connection finished = QObject::connect(
        &dialog, &QDialog::finished, [&rejected](int result) { rejected = result == 0; });
    QWidget* focus = dialog.focusWidget();
    QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
    QObject::disconnect(finished);
    // A message box with no Cancel ends by its one button: Escape closing
    // it is all it can do.
    if (qobject_cast<QMessageBox*>(&dialog))
        rejected = true;
    if (dialog.isVisible() || !rejected) {
        failures.push_back(dialog.windowTitle().toStdString() + " (" +
                           dialog.metaObject()->className() + ")");
        dialog.reject();
    }
}

// Closes every modal dialog a command runs with its own loop, once it is
// shown, with Escape, and counts it.
class CDialogCloser : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isModal()) {
            titles.push_back(dialog->windowTitle().toStdString());
            QMetaObject::invokeMethod(
                dialog,
                [this, shown = QPointer<QDialog>(dialog)] {
                    if (shown && shown->isVisible())
                        PressEscape(*shown, escapeFailures);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    std::vector<std::string> titles;
    std::vector<std::string> escapeFailures;
};

class GlCommandWalk : public CGlCanvasTest {
protected:
    void SetUp() override {
        CGlCanvasTest::SetUp();
        if (HasFatalFailure())
            return;
        context.runModal = [this](QDialog& dialog) {
            modalTitles.push_back(dialog.windowTitle().toStdString());
            dialog.show();
            PressEscape(dialog, closer.escapeFailures);
            return int(QDialog::Rejected);
        };
        // The package's options run without blocking the window.
        frame->Exports().SetPackageDialogRunner([this](CExportPackageDlg& dialog) {
            modalTitles.push_back(dialog.windowTitle().toStdString());
            dialog.show();
            PressEscape(dialog, closer.escapeFailures);
            return dialog.result();
        });
        context.openUrl = [this](const QUrl& url) {
            urls.push_back(url.toString().toStdString());
            return true;
        };
        context.chooseImageFiles = [this](const CImageChoice&) {
            ++fileQuestions;
            return QStringList();
        };
        frame->SetSaveChangesPrompt([this] {
            ++saveQuestions;
            return SaveChanges::Discard;
        });
        frame->SetFileDialog([this](bool save) {
            ++fileQuestions;
            return save ? QString::fromStdString(TempPath("walk.QRV")) : QString();
        });
        qApp->installEventFilter(&closer);
        // No desktop tool is found: the audio commands say so.
        const char* path = std::getenv("PATH");
        keptPath = path ? path : "";
        setenv("PATH", home.Path().c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", keptPath.c_str(), 1);
        qApp->removeEventFilter(&closer);
        ClearTweenTags();
        CGlCanvasTest::TearDown();
    }

    // The sample open at frame 0, nothing selected, nothing to undo, every
    // pane shown, the canvas at actual size, an empty clipboard.
    void Fresh() {
        frame->StopPlay();
        scene->SetModified(0);
        // A copy, made again each time: Save writes the project back where
        // it came from, whatever the state left of it.
        const QString sample = QString::fromStdString(TempPath("walk-sample.QRV"));
        QFile::remove(sample);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(SampleProjectPath()), sample));
        ASSERT_TRUE(frame->OpenDocumentFile(sample));
        scene->SetCurrentFrame(0, true);
        scene->DeselectAll();
        scene->GetUndoManager().ClearAll();
        ClearTweenTags();
        if (!frame->IsBottomPaneVisible())
            frame->ToggleBottomPane();
        frame->CanvasArea()->show();
        frame->ViewToolBar()->show();
        frame->ShowToolWindow(true);
        frame->ColourPanel()->hide();
        frame->BrushLibrary()->hide();
        frame->CanvasArea()->SetActualSize();
        if (auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea()))
            selection->Clear();
        frame->Clipboard().Open();
        frame->Clipboard().Empty();
        frame->Clipboard().Close();
        frame->Commands().UpdateActions();
    }

    CGraph& SelectFigure(int index) {
        CGraph& figure = *scene->GetObjectAt(index);
        scene->SelectOnly(figure);
        return figure;
    }
    // A painter over the canvas, current, with a rectangle selected on it.
    void PainterWithSelection() {
        CPainterObject* painter = scene->CreatePainterObject(0, 0xFF3366CCu);
        ASSERT_NE(painter, nullptr);
        auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
        ASSERT_NE(selection, nullptr);
        CViewTransform identity;
        selection->SetRect(RECT{10, 10, 60, 40}, identity);
        selection->GetMask();
        painter->BuildSelectionMask();
        scene->GetUndoManager().ClearAll();
    }

    // The states a command may need, tried in this order.
    std::vector<std::pair<std::string, std::function<void()>>> Setups() {
        return {
            {"a current figure", [this] { SelectFigure(0); }},
            {"no figure",
             [this] {
                 while (scene->GetObjectCount() > 0)
                     scene->RemoveObjectAt(0);
                 scene->GetUndoManager().ClearAll();
                 scene->NotifyObservers(kHintProject);
             }},
            {"the top figure current", [this] { SelectFigure(scene->GetObjectCount() - 1); }},
            {"a modified project",
             [this] {
                 SelectFigure(0);
                 scene->SetModified(1);
             }},
            {"a painter with a selection", [this] { PainterWithSelection(); }},
            {"a painter whose selection was cancelled",
             [this] {
                 PainterWithSelection();
                 dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea())->Cancel();
             }},
            {"a current text",
             [this] {
                 auto text = std::make_unique<CTextObject>();
                 text->SetSpan(0, 20);
                 CGraph* added = text.get();
                 scene->AddObject(std::move(text));
                 scene->SelectOnly(*added);
             }},
            {"two selected figures",
             [this] {
                 SelectFigure(0);
                 scene->GetObjectAt(1)->SetSelected(1);
             }},
            {"a current group",
             [this] {
                 SelectFigure(0);
                 scene->GetObjectAt(1)->SetSelected(1);
                 scene->GroupSelection();
             }},
            {"two tagged figures",
             [this] {
                 scene->GetObjectAt(1)->SetSpan(5, 30);
                 SetTweenFigure(*scene, scene->GetObjectAt(0), 0);
                 SetTweenFigure(*scene, scene->GetObjectAt(1), 1);
             }},
            {"a step to undo",
             [this] { MoveInZOrder(*scene, &SelectFigure(0), UndoZOrder::ToFront); }},
            {"a step to redo",
             [this] {
                 MoveInZOrder(*scene, &SelectFigure(0), UndoZOrder::ToFront);
                 scene->GetUndoManager().Undo();
             }},
            {"a picture on the clipboard",
             [this] {
                 CArgbImage picture(RECT{0, 0, 24, 16});
                 std::fill(picture.Pixels(), picture.Pixels() + picture.PixelCount(), 0xFF20C040u);
                 IClipboard& clipboard = frame->Clipboard();
                 clipboard.Open();
                 clipboard.Empty();
                 clipboard.SetPicture(picture);
                 clipboard.Close();
             }},
            {"the canvas zoomed", [this] { frame->CanvasArea()->View().SetZoom(2.0f); }},
            {"panes hidden",
             [this] {
                 frame->ToggleBottomPane();
                 frame->ShowToolWindow(false);
             }},
            {"playing", [this] { frame->Play(); }},
            {"four recent files",
             [this] {
                 for (int i = 0; i < 4; ++i) {
                     const QString copy =
                         QString::fromStdString(TempPath("recent" + std::to_string(i) + ".QRV"));
                     QFile::remove(copy);
                     QFile::copy(QString::fromUtf8(SampleProjectPath()), copy);
                     AddToRecentFileList(copy);
                 }
                 // The list shows after a project change.
                 ASSERT_TRUE(
                     frame->OpenDocumentFile(QString::fromStdString(TempPath("walk-sample.QRV"))));
                 // Reopening the open file then shows: it asks, and drops
                 // the change.
                 SelectFigure(0);
                 scene->SetModified(1);
             }},
        };
    }

    // What a user can see of the program, as text: a command that changes
    // none of it did nothing.
    std::string Seen() {
        std::ostringstream seen;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            std::string error;
            scene->SerializeProject(ar, error);
        }
        seen << "project " << std::string(file.Bytes().begin(), file.Bytes().end()) << "\nmodified "
             << frame->Document().IsModified() << " path "
             << frame->Document().GetPathName().toStdString() << "\nselected";
        for (int index : scene->GetSelectedIndices())
            seen << ' ' << index;
        seen << "\nframe " << scene->GetCurrentFrame() << "\nundo "
             << scene->GetUndoManager().GetUndoStack().GetCount() << " redo "
             << scene->GetUndoManager().GetRedoStack().GetCount() << "\ntool "
             << (scene->GetCurrentTool() ? scene->GetCurrentTool()->GetId() : 0) << "\nsystem";
        for (int32_t word : scene->GetSystemSettings().words)
            seen << ' ' << word;
        seen << "\nplaying " << frame->IsPlaying() << "\nzoom "
             << frame->CanvasArea()->View().GetZoom() << "\npanes " << frame->IsBottomPaneVisible()
             << frame->CanvasArea()->isVisible() << frame->ViewToolBar()->isVisible()
             << frame->IsToolWindowVisible() << frame->ColourPanel()->isVisible()
             << frame->BrushLibrary()->isVisible() << frame->isVisible() << "\nchecked";
        for (int id : frame->Commands().Ids()) {
            if (const QAction* action = frame->Commands().Action(id); action->isCheckable())
                seen << ' ' << id << '=' << action->isChecked();
        }
        seen << "\ntween " << HasTweenTag();
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            seen << IsTweenFigure(scene->GetObjectAt(i), 0)
                 << IsTweenFigure(scene->GetObjectAt(i), 1);
        if (auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea())) {
            CMemFile area;
            {
                CArchive ar(&area, CArchive::store);
                selection->Serialize(ar);
            }
            seen << "\nselection " << selection->IsShown() << selection->CanRestore()
                 << std::string(area.Bytes().begin(), area.Bytes().end());
        }
        IClipboard& clipboard = frame->Clipboard();
        std::vector<uint8_t> figures;
        CArgbImage picture;
        if (clipboard.Open()) {
            clipboard.GetData(kFigureClipboardFormat, figures);
            clipboard.GetPicture(picture);
            clipboard.Close();
        }
        seen << "\nclipboard " << figures.size() << ' ' << picture.Width() << 'x'
             << picture.Height();
        seen << "\nstatus " << frame->StatusBar()->StatusText().toStdString();
        seen << "\nanswers " << reports.entries.size() << ' ' << modalTitles.size() << ' '
             << closer.titles.size() << ' ' << urls.size() << ' ' << saveQuestions << ' '
             << fileQuestions;
        return seen.str();
    }

    CDialogCloser closer;
    std::vector<std::string> modalTitles;
    std::vector<std::string> urls;
    int saveQuestions = 0;
    int fileQuestions = 0;
    std::string keptPath;
};

TEST_F(GlCommandWalk, EveryCommandIsBuiltAndNoEnabledOneDoesNothingSilently) {
    // The state each command is tried in first, where the first state
    // enabling it would show nothing of its work.
    const std::map<int, std::string> preferred = {
        {kCmdActualSize, "the canvas zoomed"},
        {kCmdLoadDefaultLayout, "panes hidden"},
        {kCmdStop, "playing"},
        {kCmdEditPaste, "a picture on the clipboard"},
        {kCmdNewFromClipboard, "a picture on the clipboard"},
        {kCmdEditUndo, "a step to undo"},
        {kCmdEditRedo, "a step to redo"},
        {kCmdRestoreSelectionArea, "a painter whose selection was cancelled"},
        {kCmdDelete, "a painter with a selection"},
        {kCmdDeleteButton, "a painter with a selection"},
        {kCmdSendBackward, "the top figure current"},
        {kCmdSendToBack, "the top figure current"},
        {kCmdFileSave, "a modified project"},
        {kCmdFileMru1, "four recent files"},
        {kCmdFileMru1 + 1, "four recent files"},
        {kCmdFileMru1 + 2, "four recent files"},
        {kCmdFileMru1 + 3, "four recent files"},
    };
    CCommandTable& table = frame->Commands();
    std::vector<std::string> failures;
    // Triggers the command in the state as from its menu when the state
    // enables it; false when it does not.
    const auto tryIn = [&](int id, const std::string& name, const std::function<void()>& setup) {
        Fresh();
        if (HasFatalFailure())
            return false;
        setup();
        table.UpdateActions();
        QAction* action = table.Action(id);
        if (!action->isEnabled())
            return false;
        SCOPED_TRACE(std::to_string(id) + " " + action->text().toStdString() + " with " + name);
        const std::string before = Seen();
        action->trigger();
        QCoreApplication::processEvents();
        if (Seen() == before)
            failures.push_back(std::to_string(id) + " " + action->text().toStdString() +
                               ": enabled and did nothing, without a word, with " + name);
        return true;
    };
    // The states every menu is walked in.
    const std::string everyMenuIn[] = {"no figure", "a current figure",
                                       "a painter with a selection"};
    for (int id : table.Ids()) {
        // Exit closes the window: walked on its own below.
        if (id == kCmdAppExit)
            continue;
        auto setups = Setups();
        if (const auto first = preferred.find(id); first != preferred.end()) {
            std::stable_partition(setups.begin(), setups.end(),
                                  [&](const auto& setup) { return setup.first == first->second; });
        }
        std::string ranWith;
        for (const auto& [name, setup] : setups) {
            if (tryIn(id, name, setup)) {
                ranWith = name;
                break;
            }
            if (HasFatalFailure())
                return;
        }
        if (ranWith.empty())
            failures.push_back(std::to_string(id) + ": enabled in none of the states");
        for (const auto& [name, setup] : setups) {
            if (name != ranWith && std::find(std::begin(everyMenuIn), std::end(everyMenuIn),
                                             name) != std::end(everyMenuIn))
                tryIn(id, name, setup);
            if (HasFatalFailure())
                return;
        }
    }
    frame->StopPlay();
    std::string all;
    for (const std::string& failure : failures)
        all += failure + "\n";
    EXPECT_TRUE(failures.empty()) << all;
    std::string stayedOpen;
    for (const std::string& title : closer.escapeFailures)
        stayedOpen += title + "\n";
    EXPECT_TRUE(closer.escapeFailures.empty()) << "Escape did not cancel:\n" << stayedOpen;
    // The dialogs were met at all.
    EXPECT_GT(closer.titles.size() + modalTitles.size(), 20u);

    // Exit asks about the changes; Cancel keeps the window.
    Fresh();
    scene->SetModified(1);
    frame->SetSaveChangesPrompt([this] {
        ++saveQuestions;
        return SaveChanges::Cancel;
    });
    const int asked = saveQuestions;
    frame->Commands().Action(kCmdAppExit)->trigger();
    EXPECT_EQ(saveQuestions, asked + 1);
    EXPECT_TRUE(frame->isVisible());
}

} // namespace
