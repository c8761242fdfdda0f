// The Edit menu.
#include "app/commands/menu_commands.h"
#include "app/commands/tween_dialog.h"
#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/report.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"

#include <algorithm>

namespace {

bool HasType(const CGraph* figure, const char* type) {
    return figure && figure->GetTypeName() == type;
}

// The canvas, and the output with it, takes the size of the current
// figure's bounds (at least 4 pixels a side); the figure stays where it is
// and the "ARROW" tool becomes current. Not an undo step, but a change to
// save. False without a current figure.
bool FitCanvasToCurrentFigure(CSceneManager& scene) {
    CGraph* figure = scene.GetCurrentObject();
    if (!figure)
        return false;
    RECT bounds = GetSceneBounds(*figure);
    if (bounds.left > bounds.right)
        std::swap(bounds.left, bounds.right);
    if (bounds.top > bounds.bottom)
        std::swap(bounds.top, bounds.bottom);
    bounds.right = std::max(bounds.right, bounds.left + 4);
    bounds.bottom = std::max(bounds.bottom, bounds.top + 4);
    // The size lives in the project settings: Undo puts the old one back.
    CSetupChangeCmd(scene, false);
    scene.SetCanvasSize(POINT{bounds.right - bounds.left, bounds.bottom - bounds.top});
    CSetupChangeCmd(scene, true);
    // The project file keeps the canvas size: closing must offer to save it.
    scene.SetModified(1);
    scene.GetToolManager().SelectToolById(kToolSelection);
    scene.NotifyObservers(kHintAll);
    scene.NotifyObservers(kHintSetup);
    return true;
}

} // namespace

bool FitCurrentFigureToCanvas(CSceneManager& scene) {
    CGraph* figure = scene.GetCurrentObject();
    if (!figure)
        return false;
    const POINT canvas = scene.GetCanvasSize();
    const RECT bounds = GetSceneBounds(*figure);
    const float width = float(bounds.right - bounds.left);
    const float height = float(bounds.bottom - bounds.top);
    // A figure of no width or height cannot be stretched to any size.
    if (!(width > 0) || !(height > 0))
        return false;
    CObjectChangeCmd(*figure, 0, 0);
    // Three pixels over each edge, so that no antialiased border shows.
    CTransform2D& transform = figure->GetTransform();
    transform.scale.x *= float(canvas.x + 6) / width;
    transform.scale.y *= float(canvas.y + 6) / height;
    transform.position.x -= float(bounds.left);
    transform.position.y -= float(bounds.top);
    figure->SetModified(1);
    const int frame = scene.GetCurrentFrame();
    if (figure->IsInSpan(frame))
        figure->ApplyKeys(frame, KeyMode::Record);
    CObjectChangeCmd(*figure, 1, 0);
    scene.SetModified(1);
    scene.NotifyObservers(kHintAll);
    scene.NotifyObservers(kHintSetup);
    // The figure's panels take neither hint: told of the figure's new
    // transform as of any other edit, they show it at once.
    scene.NotifyObservers(kHintCanvasEdit);
    return true;
}

void AddEditCommands(CCommandTable& table, IAppWindow& window) {
    CSceneManager& scene = window.Scene();
    CMenuCommands edit(table, QString::fromUtf8(kMenuEdit));
    const auto stopping = [&window](std::function<void()> run) {
        return StoppingPlayback(window, std::move(run));
    };
    const auto hasCurrent = [&scene] { return scene.GetCurrentObject() != nullptr; };

    CComandmanger& undo = scene.GetUndoManager();
    // A step taken back or again may move the current figure: its place in
    // the status bar follows.
    edit.Add(kCmdEditUndo, "&Undo\tCtrl+Z", stopping([&window, &undo] {
                 if (undo.Undo())
                     window.ShowCurrentBounds();
             }),
             [&undo] { return undo.CanUndo(); });
    edit.Add(kCmdEditRedo, "&Redo\tCtrl+Y", stopping([&window, &undo] {
                 if (undo.Redo())
                     window.ShowCurrentBounds();
             }),
             [&undo] { return undo.CanRedo(); });
    edit.Separator();
    // The figure clipboard. Cut and copy take the current Painter's selected
    // pixels when there are some, the "Graphic Objects" commands figures only.
    // Plain Cut and Copy act on the timeline's keys while it has the focus;
    // the others always act on figures.
    const auto copy = [&window, &scene, &stopping](bool cut, bool asBitmap, bool figuresOnly) {
        return stopping([&window, &scene, cut, asBitmap, figuresOnly] {
            if (!asBitmap && !figuresOnly && window.TimelineHasFocus()) {
                window.CopyTimelineKeys(cut);
                return;
            }
            window.FocusCanvas();
            // A cut marks the project modified itself, when it takes something.
            CopyObjects(scene, window.Clipboard(), cut, asBitmap, figuresOnly);
        });
    };
    edit.Add(kCmdEditCut, "Cu&t\t Ctrl+X", copy(true, false, false), hasCurrent);
    edit.Add(kCmdCutFigures, "Cut Graphic Objects", copy(true, false, true), hasCurrent);
    edit.Add(kCmdEditCopy, "&Copy\t Ctrl+C", copy(false, false, false), hasCurrent);
    edit.Add(kCmdCopyFigures, "Copy Graphic Objects", copy(false, false, true), hasCurrent);
    edit.Add(kCmdCopyBitmap, "Copy As &Bitmap to Clipboard\t Shift+C", copy(false, true, false),
             [&scene] {
                 return HasType(scene.GetCurrentObject(), "Painter") && scene.HasPaintSelection();
             });
    edit.Add(kCmdTrimPainter, "Tr&im Painter Object\t Ctrl+T", stopping([&scene] {
                 auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject());
                 if (!painter)
                     return;
                 // Nothing selected: nothing to crop to, and no undo step.
                 if (painter->GetSelectionBounds().IsEmpty()) {
                     ReportMessage("Trim crops the paint object to its selected area: select "
                                   "the area to keep first.");
                     return;
                 }
                 CObjectChangeCmd(*painter, 0, 0);
                 painter->Trim();
                 CObjectChangeCmd(*painter, 1, 0);
                 scene.SetModified(1);
                 scene.NotifyObservers(kHintProject);
             }),
             [&scene] { return HasType(scene.GetCurrentObject(), "Painter"); });
    edit.Add(kCmdEditPaste, "&Paste\t Ctrl+V", stopping([&window, &scene] {
                 if (window.TimelineHasFocus()) {
                     window.PasteTimelineKeys();
                     return;
                 }
                 window.FocusCanvas();
                 // An empty clipboard, or data that does not read, pastes
                 // nothing and leaves the project unmodified.
                 if (!ClipboardHoldsContent(window.Clipboard())) {
                     ReportMessage("The clipboard holds nothing to paste: copy figures or a "
                                   "picture first.");
                     return;
                 }
                 const int before = scene.GetObjectCount();
                 if (!PasteObjects(scene, window.Clipboard())) {
                     ReportMessage("The clipboard is busy: nothing was pasted.",
                                   ReportKind::Warning);
                     return;
                 }
                 if (scene.GetObjectCount() == before) {
                     ReportMessage("What the clipboard holds could not be pasted.",
                                   ReportKind::Warning);
                     return;
                 }
                 scene.SetModified(1);
             }));
    edit.Add(
        kCmdEditSelectAll, "Select &All\t Ctrl+A",
        [&scene] {
            scene.SelectAll();
            scene.NotifyObservers(kHintProject);
        },
        [&scene] { return scene.GetObjectCount() > 0; });
    edit.Add(
        kCmdRemoveSelects, "Remove Selects of Graphic Objects",
        [&scene] {
            scene.DeselectAll();
            scene.NotifyObservers(kHintProject);
        },
        [&scene] { return scene.CountVisibleSelected() > 0; });
    edit.Separator();
    edit.Add(kCmdDelete, "&Delete \tDelete", [&window] { window.DeleteSelection(false); });
    edit.Add(kCmdDeleteFigures, "Delete &Graphic Object\tCtrl + Delete",
             [&window] { window.DeleteSelection(true); });
    edit.Separator();
    edit.Add(kCmdTextToFigureText, "Convert Text Object to &Figure Text Object", stopping([&scene] {
                 if (CGraph* current = scene.GetCurrentObject())
                     ConvertTextToFigureText(*current);
                 scene.NotifyObservers(kHintProject);
             }),
             [&scene] { return HasType(scene.GetCurrentObject(), "Text"); });
    edit.Add(kCmdFigureToCanvasSize, "&Make Object's Size Same As Canvas",
             stopping([&scene] { FitCurrentFigureToCanvas(scene); }), hasCurrent);
    edit.Add(kCmdCanvasToFigureSize, "Make Canvas's Size Same As &Object ",
             stopping([&window, &scene] {
                 if (!FitCanvasToCurrentFigure(scene))
                     return;
                 window.UpdateCanvasScrollBars(false);
             }),
             hasCurrent);
    edit.Add(kCmdCreateTween, "Create T&ween Objects", stopping([&window, &scene] {
                 if (!CanCreateTween(scene))
                     return;
                 CTweenDlg dialog(scene, window.Window());
                 window.Context().RunModal(dialog);
             }),
             [&scene] { return CanCreateTween(scene); });
    edit.Add(
        kCmdRemoveTweenTags, "R&emove Tween Objects Tag",
        [&scene] {
            ClearTweenTags();
            scene.NotifyObservers(kHintProject);
        },
        [] { return HasTweenTag(); });
    CMenuCommands(table, QString())
        .AddHidden(kCmdDeleteButton, "Delete selected object or selection area",
                   [&window] { window.DeleteSelection(false); });
}
