/*
 * Turns the entries of the paint filter table into commands and runs the chosen one on the
 * selected Painter. AddPaintFilterCommands has to come first, because BuildPaintFilterMenu fetches
 * the colour filters' actions from the command table by id. Both count ids from the manager's base
 * in table order, and RunPaintFilter hands the same id back to the manager to create the filter. A
 * filter with a dialog previews on the Painter, so the picture is put back before the final result
 * is applied.
 */
#include "app/commands/paint_filter_commands.h"

#include "app/commands/menu_commands.h"
#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/paint_filter_dialogs.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/report.h"
#include "imagefx/filters/paint_filter_manager.h"
#include "imagefx/filters/paint_filter_run.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "ui/disabled_windows.h"

#include <QAction>
#include <QDockWidget>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Color Fill and Color Emboss take their fills from the colour panel, which
// must stay usable while they run: the dialog runs without blocking the
// program's windows, and the windows that edit the scene are kept still
// instead (the canvas, the menus, the tool bars, the docks but the one
// holding the colour panel).
int RunWithColourPanelLive(IAppWindow& window, QDialog& dialog) {
    CAppContext& context = window.Context();
    auto* main = qobject_cast<QMainWindow*>(window.Window());
    // An installed runModal hook must get this dialog like the others, and without a QMainWindow
    // there are no docks or bars to hold still.
    if (context.runModal || !main)
        return context.RunModal(dialog);
    QWidget* panel = context.colourPanel.data();
    std::vector<QWidget*> still{main->menuBar(), main->centralWidget()};
    for (QDockWidget* dock : main->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        // isAncestorOf is false for the widget itself, so a panel that is its own dock needs the
        // separate comparison. With no panel, no dock is spared.
        if (!panel || (dock != panel && !dock->isAncestorOf(panel)))
            still.push_back(dock);
    }
    for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        still.push_back(bar);
    // The guard lives until the function returns, so it covers the whole nested event loop below.
    const CDisabledWindows guard(still);
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    // Connected before the dialog shows, so that its finish cannot be missed and leave the loop
    // running.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    return dialog.result();
}

} // namespace

void AddPaintFilterCommands(CCommandTable& table, IAppWindow& window) {
    CSceneManager& scene = window.Scene();
    const CPaintFilterManager& manager = GetPaintFilterManager();
    CMenuCommands filterMenu(table, QString::fromUtf8(kMenuFilter));
    CMenuCommands colourMenu(table, QString());
    const auto hasPainter = [&scene] { return GetSelectedPainter(scene) != nullptr; };
    int id = manager.GetBaseCommandId();
    for (const CPaintFilterEntry& entry : manager.Entries()) {
        // The id is captured by value because the loop goes on counting; window is captured by
        // reference and must outlive the commands.
        auto run = StoppingPlayback(window, [&window, id] { RunPaintFilter(window, id); });
        if (entry.menuKind == CPaintFilter::kMenuFilter)
            filterMenu.Add(id, entry.name, run, hasPainter);
        else if (entry.menuKind == CPaintFilter::kMenuColour)
            colourMenu.AddHidden(id, entry.name, run, hasPainter);
        // Counted for entries of other menu kinds too, so an id stays the base plus the table
        // position: the third entry has base + 2.
        ++id;
    }
}

void BuildPaintFilterMenu(QMenu& menu, const CCommandTable& table) {
    auto* colour = new QMenu(QStringLiteral("Color"), &menu);
    colour->setObjectName(QStringLiteral("Color"));
    const CPaintFilterManager& manager = GetPaintFilterManager();
    int id = manager.GetBaseCommandId();
    for (const CPaintFilterEntry& entry : manager.Entries()) {
        if (entry.menuKind == CPaintFilter::kMenuColour) {
            if (QAction* action = table.Action(id))
                colour->addAction(action);
        }
        ++id;
    }
    const QList<QAction*> actions = menu.actions();
    // In an empty menu there is no action to insert before; insertMenu then gets null and appends.
    menu.insertMenu(actions.isEmpty() ? nullptr : actions.first(), colour);
}

bool RunPaintFilter(IAppWindow& window, int commandId) {
    CSceneManager& scene = window.Scene();
    CPainterObject* painter = GetSelectedPainter(scene);
    std::unique_ptr<CPaintFilter> filter = GetPaintFilterManager().Create(commandId);
    if (!painter || !filter)
        return false;
    CPaintFilterRun run(scene, *painter, *filter);
    // A selection that misses the block leaves nothing to filter.
    if (!run.TakePixels()) {
        ReportMessage("The selected area lies outside the paint object: there are no pixels to "
                      "filter.");
        return false;
    }
    if (!filter->HasDialog()) {
        run.Apply();
        return true;
    }
    // Declared after run and filter, so it is destroyed before both of the objects it was built
    // on.
    std::unique_ptr<CPaintFilterDlg> dialog =
        CreatePaintFilterDialog(*filter, run, window.Context(), window.Window());
    if (!dialog)
        return false;
    dialog->StartPreview();
    const bool usesColourPanel =
        dynamic_cast<CColorFillDlg*>(dialog.get()) || dynamic_cast<CColorEmbossDlg*>(dialog.get());
    const int result = usesColourPanel ? RunWithColourPanelLive(window, *dialog)
                                       : window.Context().RunModal(*dialog);
    // The worker is stopped before Restore and Apply change the Painter, so that the preview does
    // not compete with them for its pixels.
    filter->StopWorker();
    // The Painter as it was: OK applies from there as one undo step.
    run.Restore();
    if (result == QDialog::Accepted)
        run.Apply();
    // Reached after Cancel as well as OK, since the preview may have changed what observers show;
    // the result is true in both cases.
    painter->SetModified(1);
    scene.NotifyObservers(kHintPicture);
    return true;
}
