// The Paint Object, Paint Filter, Effect and Tool menus: what turns,
// groups, aligns and orders the figures.
#include "app/commands/menu_commands.h"
#include "app/commands/objects_wizard.h"
#include "app/commands/paint_filter_commands.h"
#include "app/core/app_context.h"
#include "app/core/app_paths.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "app/core/remembered_folder.h"
#include "app/timeline/align_time_dialog.h"
#include "app/timeline/keyframe_presets_dialog.h"
#include "figures/editing/tool_ids.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "tools/painter/paint_selection.h"

#include <QFileDialog>
#include <QFileInfo>

#include <functional>

namespace {

// A null figure gives false, so the enabling rules can pass GetCurrentObject() straight in. The
// name must match exactly.
bool HasType(const CGraph* figure, const char* type) {
    return figure && figure->GetTypeName() == type;
}

// Any figure but a movie turns into a Painter figure, once.
bool CanMakePainter(const CGraph* figure) {
    return figure && !HasType(figure, "Movie") && !HasType(figure, "Painter");
}

// Null when the scene has no selection area or one of another class, so each caller tests the
// result before using it.
CPaintSelection* SelectionArea(const CSceneManager& scene) {
    return dynamic_cast<CPaintSelection*>(scene.GetPaintSelectionArea());
}

// One change of the selection area: one undo step, the current Painter's
// mask rebuilt, the windows told.
void ChangeSelectionArea(CSceneManager& scene, CPaintSelection& selection,
                         const std::function<void()>& change) {
    // The feather width is taken from the settings at every change, before the change runs and the
    // mask is rebuilt, so a width altered since the last change is picked up here.
    selection.SetFeather(scene.GetSystemSettings()[SystemWord::FeatherWidth]);
    // The false call must come before change() and the true call after it: the pair encloses what
    // one undo step covers. Callers check beforehand that there is something to do, since the pair
    // is made whatever change() does.
    CSelectionAreaCmd(scene, false);
    change();
    CSelectionAreaCmd(scene, true);
    // The cast gives null without a current figure or with one that is no Painter; then there is
    // no mask to rebuild and only the area changes.
    if (auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject()))
        painter->BuildSelectionMask();
    scene.NotifyObservers(kHintProject);
}

// The folder the selection file dialogs start in: a data block, which
// Save writes with a zero byte after the folder and Load without one.
constexpr const char* kSelectionFolderBlock = "SelectionFilePath";
const QString kSelectionFilter = QStringLiteral("Selection Area(*.are)");
const QString kSelectionCaption = QStringLiteral("Selection Area File");

// Looked up each time a dialog opens, so a folder remembered by the last successful save or load
// is where the next dialog starts.
QString SelectionFolder() {
    return FolderOrHome(LoadRememberedFolder(kSelectionFolderBlock));
}

} // namespace

void AddPaintCommands(CCommandTable& table, IAppWindow& window) {
    // Capturing this reference by reference binds the lambdas to the scene manager itself, not to
    // the local name. They stay valid after this function returns, for as long as the window's
    // scene exists.
    CSceneManager& scene = window.Scene();
    CMenuCommands paint(table, QString::fromUtf8(kMenuPaint));
    // A transparent Painter over the canvas from the current frame, to
    // paint on; one undo step.
    paint.Add(kCmdNewPainter, "&New empty Paint Object       F12",
              StoppingPlayback(window, [&scene] {
                  // On failure the command ends after the message, without telling the observers,
                  // as no figure was added.
                  if (!scene.CreatePainterObject(scene.GetCurrentFrame(), 0)) {
                      ReportMessage("There is not enough memory for a paint object as large as "
                                    "the canvas.",
                                    ReportKind::Error);
                      return;
                  }
                  scene.NotifyObservers(kHintProject);
              }));
    paint.Add(kCmdMakePainter, "Con&vert to Paint Object        F10",
              StoppingPlayback(window,
                               [&scene] {
                                   CGraph* figure = scene.GetCurrentObject();
                                   // The enabling rule is tested again at run time, on the figure
                                   // that is current once playback has stopped. It also rejects
                                   // null, which makes the dereference in the next line valid.
                                   if (CanMakePainter(figure))
                                       scene.ConvertToPainter(*figure);
                               }),
              [&scene] { return CanMakePainter(scene.GetCurrentObject()); });
    paint.Separator();
    paint.Add(
        kCmdCancelSelectionArea, "C&ancel Selection Area\t Ctrl+Alt+D",
        [&scene] {
            // The area is looked up at each run, not kept from when the menu was built. CanCancel
            // is tested before ChangeSelectionArea, so a run with nothing to cancel leaves no undo
            // step.
            if (CPaintSelection* selection = SelectionArea(scene);
                selection && selection->CanCancel())
                ChangeSelectionArea(scene, *selection, [selection] { selection->Cancel(); });
        },
        [&scene] {
            const CPaintSelection* selection = SelectionArea(scene);
            return selection && selection->CanCancel();
        });
    paint.Add(
        kCmdRestoreSelectionArea, "&Restore Selection Area\t Ctrl+Shift+D",
        [&scene] {
            // Same pattern as Cancel: without an area to restore, nothing is recorded and no
            // observer is told.
            if (CPaintSelection* selection = SelectionArea(scene);
                selection && selection->CanRestore())
                ChangeSelectionArea(scene, *selection, [selection] { selection->Restore(); });
        },
        [&scene] {
            const CPaintSelection* selection = SelectionArea(scene);
            return selection && selection->CanRestore();
        });
    paint.Add(
        kCmdSaveSelectionArea, "&Save Selection Area",
        [&scene, &window] {
            CPaintSelection* selection = SelectionArea(scene);
            // A missing or empty area ends the command before the file dialog opens.
            if (!selection || selection->IsEmpty())
                return;
            const QString path = QFileDialog::getSaveFileName(window.Window(), kSelectionCaption,
                                                              SelectionFolder(), kSelectionFilter);
            // The dialog returns an empty path when the user cancels it.
            if (path.isEmpty())
                return;
            std::string error;
            if (!SaveSelectionAreaFile(*selection, path.toStdString(), error)) {
                // Returning here skips RememberFolderOf, so a failed save leaves the remembered
                // folder as it was.
                ReportMessage("The selection area was not saved.", ReportKind::Error, error);
                return;
            }
            RememberFolderOf(kSelectionFolderBlock, path, true);
        },
        [&scene] {
            CPaintSelection* selection = SelectionArea(scene);
            return selection && !selection->IsEmpty();
        });
    // No enabling rule is passed, unlike Save: loading makes sense with an empty area too, and a
    // missing one is handled inside.
    paint.Add(kCmdLoadSelectionArea, "&Load Selection Area", [&scene, &window] {
        CPaintSelection* selection = SelectionArea(scene);
        if (!selection)
            return;
        const QString path = QFileDialog::getOpenFileName(window.Window(), kSelectionCaption,
                                                          SelectionFolder(), kSelectionFilter);
        // Besides a cancelled dialog, this turns away folders and paths that do not exist, without
        // a message.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        // The file comes from anywhere: it is read whole on its own first,
        // so that one that does not read is no step to undo.
        std::string error;
        // A scratch area takes the trial read. If that fails, the scene's own area, the undo list
        // and the remembered folder are all untouched.
        CPaintSelection read;
        if (!LoadSelectionAreaFile(read, path.toStdString(), error)) {
            ReportMessage("The selection area could not be read.", ReportKind::Error, error);
            return;
        }
        // Capturing the locals by reference is fine here because ChangeSelectionArea calls the
        // lambda before it returns and does not store it.
        ChangeSelectionArea(scene, *selection,
                            [&] { LoadSelectionAreaFile(*selection, path.toStdString(), error); });
        RememberFolderOf(kSelectionFolderBlock, path);
    });
    AddPaintFilterCommands(table, window);
}

void AddEffectCommands(CCommandTable& table, IAppWindow& window) {
    CSceneManager& scene = window.Scene();
    CMenuCommands effect(table, QString::fromUtf8(kMenuEffect));
    effect.Add(kCmdKeyFrameEffect, "Key Frame Effect",
               StoppingPlayback(window,
                                [&window, &scene] {
                                    CGraph* figure = scene.GetCurrentObject();
                                    if (!figure)
                                        return;
                                    // The figure is fetched before the dialog opens, and the
                                    // effect goes to that one. Only an accepted dialog changes it,
                                    // and what is passed on is the figure's own start frame, not
                                    // the scene's current frame.
                                    CKeyFrameEffectSetupDlg dialog(scene, window.Window());
                                    if (window.Context().RunModal(dialog) == QDialog::Accepted)
                                        dialog.ApplyToObject(*figure, figure->GetStartFrame());
                                }),
               [&scene] { return scene.GetCurrentObject() != nullptr; });
    // Divides the key-frame command from the effect popups that follow it in this menu.
    effect.Separator();
}

void AddToolCommands(CCommandTable& table, IAppWindow& window) {
    CSceneManager& scene = window.Scene();
    CMenuCommands tool(table, QString::fromUtf8(kMenuTool));
    // Used only while the commands are being added. What it returns holds the window itself and
    // not this local, so it can be stored in the table.
    const auto stopping = [&window](std::function<void()> run) {
        return StoppingPlayback(window, std::move(run));
    };
    const auto hasCurrent = [&scene] { return scene.GetCurrentObject() != nullptr; };
    // Group, align and order have different rules: aligning needs one visible selected figure,
    // grouping needs two, and the z-order commands need only a current figure. With one figure
    // selected the count is 1, so Align is enabled and Group is not.
    const auto visibleSelected = [&scene] { return scene.CountVisibleSelected() > 0; };

    tool.Add(kCmdGroup, "&Group\tCtrl+G", stopping([&scene] { scene.GroupSelection(); }),
             [&scene] { return scene.CountVisibleSelected() > 1; });
    // Ungroup looks at the current figure, not at the selection: it is enabled only when that
    // figure is a Compound.
    tool.Add(kCmdUngroup, "&UnGroup\tCtrl+U", stopping([&scene] { scene.UngroupCurrentObject(); }),
             [&scene] { return HasType(scene.GetCurrentObject(), "Compound"); });
    tool.Separator();
    // AlignSelection's codes: left, right, top, bottom, centre.
    const auto align = [&](int code) {
        // The code is captured by value, so each command keeps its own: align(2) yields a callback
        // that stops playback and then calls AlignSelection(2).
        return stopping([&scene, code] { scene.AlignSelection(code); });
    };
    tool.Add(kCmdAlignLeft, "Align &Left\tCtrl+L", align(0), visibleSelected);
    tool.Add(kCmdAlignRight, "Align &Right\tCtrl+R", align(1), visibleSelected);
    tool.Add(kCmdAlignTop, "Align &Top\tCtrl+P", align(2), visibleSelected);
    tool.Add(kCmdAlignBottom, "Align &Bottom\tCtrl+M", align(3), visibleSelected);
    tool.Add(kCmdAlignCenter, "Align &Center", align(4), visibleSelected);
    tool.Separator();
    const auto order = [&](UndoZOrder operation) {
        // The z-order goes through the window, not straight to the scene as grouping and aligning
        // do.
        return stopping([&window, operation] { window.MoveCurrentInZOrder(operation); });
    };
    tool.Add(kCmdBringForward, "Bring Object Forward", order(UndoZOrder::Forward), hasCurrent);
    tool.Add(kCmdSendBackward, "Send Object Backward", order(UndoZOrder::Backward), hasCurrent);
    tool.Add(kCmdBringToFront, "Bring Object to Front", order(UndoZOrder::ToFront), hasCurrent);
    tool.Add(kCmdSendToBack, "Send Object to Back", order(UndoZOrder::ToBack), hasCurrent);
    tool.Add(kCmdAlignFigureTimes, "Align the Time of the Selected Objects ",
             stopping([&window, &scene] {
                 // The dialog's result is not looked at, unlike that of the Key Frame Effect, so
                 // any change to the figures is left to the dialog itself.
                 CAlignTimeDlg dialog(scene, window.Window());
                 window.Context().RunModal(dialog);
             }));

    // The empty name puts these commands in no menu; they are reached by their ids.
    CMenuCommands figureMenu(table, QString());
    // The decoration and shape tool edits the figure's colours and
    // decorations.
    figureMenu.AddHidden(
        kCmdFigureColours, "Edit Object Color and Decoration",
        [&scene] {
            // Only the current tool changes here, so the command is not wrapped to stop playback.
            scene.GetToolManager().SelectToolById(kToolSkirl);
            scene.NotifyObservers(kHintProject);
        },
        hasCurrent);
    const auto tag = [&scene](int index) {
        // The index is fixed when the command is added, 0 for the start figure and 1 for the end,
        // while the current figure is read when the command runs.
        return [&scene, index] {
            SetTweenFigure(scene, scene.GetCurrentObject(), index);
            scene.NotifyObservers(kHintPicture);
        };
    };
    figureMenu.AddHidden(kCmdTweenStartFigure, "Set Object as Tween Start Object", tag(0),
                         hasCurrent);
    figureMenu.AddHidden(kCmdTweenEndFigure, "Set Object as Tween End Object", tag(1), hasCurrent);
}
