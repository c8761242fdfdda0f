// The program's command table: every command of the main menu, the view's
// tool bar, the keys and the canvas context menu, with the menu it sits in,
// its text, its handler and its update rule. The menus that act on the
// project are in app/commands; File, View and Help act on the window and
// are the frame's own.
#include "app/canvas/canvas_window.h"
#include "app/commands/menu_commands.h"
#include "app/core/app_context.h"
#include "app/export/export_commands.h"
#include "app/import/media_import_commands.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/shell/main_frame.h"
#include "figures/kinds/compound_object.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"

#include <QAction>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <vector>

// Both addresses are read with fromLatin1, so they must stay within Latin-1.
const char* const kHomePageAddress = "https://quorvane.org/";
const char* const kSupportAddress = "support@quorvane.org";

// Must run before UpdateRecentFiles, BuildMenus and BuildViewToolBar, which look the actions up by
// id; the recent entries and the tool bar skip an id without an action. The commands for the
// single effects are not added here but by BuildEffectMenu.
void CMainFrame::FillCommandTable() {
    AddFileCommands();
    AddEditCommands(m_commands, *this);
    AddPaintCommands(m_commands, *this);
    AddEffectCommands(m_commands, *this);
    AddToolCommands(m_commands, *this);
    AddCaptureCommands(m_commands, *this);
    AddAnimationCommands(m_commands, *this);
    AddAudioCommands(m_commands, *this);
    AddViewCommands();
    AddHelpCommands();
}

void CMainFrame::AddFileCommands() {
    using Rule = std::function<bool()>;
    CMenuCommands file(m_commands, QString::fromUtf8(kMenuFile));
    // The lambda keeps this, not the flag's value, so each update of the actions reads m_playing
    // anew. Play sets the flag, StopPlay clears it, and both then call UpdateFrame, which updates
    // the actions.
    const Rule notPlaying = [this] { return !m_playing; };

    file.Add(
        kCmdFileNew, "&New\tCtrl+N", [this] { OnFileNew(); }, notPlaying);
    // Clipboard content is enough to enable the command, even if no picture can be made of it;
    // OnNewFromClipboard measures the picture and reports when there is none.
    file.Add(
        kCmdNewFromClipboard, "New From Clip&board", [this] { OnNewFromClipboard(); },
        [this] { return !m_playing && ClipboardHoldsContent(m_clipboard); });
    // One object serves all the import commands: each handler holds a copy of this pointer, so the
    // object must live as long as the table can run them.
    auto* imports = new CMediaImportCommands(*this);
    // Makes the handler for one kind of import. Pointer and kind are captured by value because the
    // handlers run long after this function has returned.
    const auto import = [imports](MediaImport kind) {
        return [imports, kind] { imports->Run(kind); };
    };
    file.Add(kCmdOpenBackgroundMovie, "Open Quick&Time Movie", import(MediaImport::BackgroundMovie),
             notPlaying);
    file.Add(
        kCmdProjectSetup, "Pro&ject Setup", [this] { OnProjectSetup(); }, notPlaying);
    file.Add(
        kCmdFileOpen, "&Open Project File...\tCtrl+O", [this] { OnFileOpen(); }, notPlaying);
    file.Add(
        kCmdLoadSample, "Loa&d Sample", [this] { OnLoadSample(); }, notPlaying);
    file.Add(kCmdFileSave, "&Save\tCtrl+S", [this] { OnFileSave(); });
    file.Add(kCmdFileSaveAs, "Save &As...", [this] { OnFileSaveAs(); });
    file.Separator();
    file.Add(kCmdImportGifFrames, "&GIF Animation Frames", import(MediaImport::GifAnimation),
             notPlaying);
    file.Add(kCmdImportMovieFrames, "&Load Flash, QuickTime, AVI Movie Frames",
             import(MediaImport::MovieFrames), notPlaying);
    file.Add(kCmdInsertMovieFrames, "&Insert Flash, QuickTime, AVI Movie Frames",
             import(MediaImport::InsertMovieFrames), notPlaying);
    file.Add(kCmdImportImageFile, "Load Image Fil&e ...", import(MediaImport::ImageFile),
             notPlaying);
    file.Add(kCmdInsertImageFile, "Insert I&mage File ...", import(MediaImport::InsertImageFile),
             notPlaying);
    file.Separator();
    // The exports render the project's frames: they need the renderer.
    const Rule canExport = [this] { return !m_playing && m_exports->CanExport(); };
    file.Add(
        kCmdExportQuickTime, "&QuickTime(mov) animation", [this] { m_exports->ExportQuickTime(); },
        canExport);
    file.Add(
        kCmdExportSwf, "&Flash(swf) animation", [this] { m_exports->ExportSwf(); }, canExport);
    file.Add(
        kCmdExportFlc, "A&utodesk(flc) animation", [this] { m_exports->ExportFlc(); }, canExport);
    file.Add(
        kCmdExportGif, "GIF(gif) animation", [this] { m_exports->ExportGif(); }, canExport);
    file.Add(
        kCmdExportAnimation, "Microsoft A&VI Or Image Frames",
        [this] { m_exports->ExportAnimation(); }, canExport);
    file.Add(
        kCmdExportCurrentFrame, "&Current Frame Image", [this] { m_exports->ExportCurrentFrame(); },
        canExport);
    file.Add(
        kCmdExportPackage, "Export Animation Pac&kage(EXE File)",
        [this] { m_exports->ExportPackage(); }, canExport);
    file.Separator();
    // Print and preview need no rule against playing, since their handlers stop the playback
    // first.
    file.Add(kCmdFilePrint, "&Print...", [this] { OnFilePrint(); });
    file.Add(kCmdFilePrintPreview, "P&review", [this] { OnFilePrintPreview(); });
    file.Add(kCmdFilePrintSetup, "Setup...", [this] { OnFilePrintSetup(); });
    // "Area setup": the preview is where the frame's place on the page is
    // set.
    file.AddHidden(kCmdPrintArea, "Area setup", [this] { OnFilePrintPreview(); });
    file.Separator();
    // The ids run on from kCmdFileMru1, and the text is a placeholder until UpdateRecentFiles puts
    // in the path. The rule compares i with the list as it is at each update: with two recent
    // files, entries 0 and 1 are enabled and the others are disabled and hidden. With none, entry
    // 0 stays visible but disabled.
    for (int i = 0; i < kRecentFileCount; ++i)
        file.Add(
            kCmdFileMru1 + i, "Recent File", [this, i] { OpenRecentFile(i); },
            [this, i] { return i < m_recentFiles.size(); });
    file.Separator();
    // Closing the window instead of quitting the application leads through closeEvent, which
    // offers to save, stores the layout and can still refuse.
    file.Add(kCmdAppExit, "E&xit", [this] { close(); });
}

// The toggles pass an empty enabling rule and, after it, the rule for the check mark. That rule
// asks the window itself, not a stored flag, so a pane closed by other means loses its mark at the
// next update.
void CMainFrame::AddViewCommands() {
    CMenuCommands view(m_commands, QString::fromUtf8(kMenuView));
    view.Add(
        kCmdTimeline, "TimeLine        F9", [this] { ToggleBottomPane(); }, {},
        [this] { return IsBottomPaneVisible(); });
    view.Add(
        kCmdSceneWindow, "Scene", [this] { m_canvasArea->setVisible(!m_canvasArea->isVisible()); },
        {}, [this] { return m_canvasArea->isVisible(); });
    view.Add(
        kCmdSystemToolBar, "&System tool bar",
        [this] { m_viewToolBar->setVisible(!m_viewToolBar->isVisible()); }, {},
        [this] { return m_viewToolBar->isVisible(); });
    // Two docks make up the tool window, and it counts as visible only when neither is hidden.
    // With the toolbox open and the attribute panel closed, the item is therefore unchecked, and
    // running it brings the panel back instead of hiding the toolbox.
    view.Add(
        kCmdToolWindow, "Tool Window", [this] { ShowToolWindow(!IsToolWindowVisible()); }, {},
        [this] { return IsToolWindowVisible(); });
    view.Add(
        kCmdColourTexture, "Color and Texture",
        [this] { m_colourPanel->SetPanelVisible(!m_colourPanel->isVisible()); }, {},
        [this] { return m_colourPanel->isVisible(); });
    // The action is used without a null check, so this has to come after the Add that creates it.
    m_commands.Action(kCmdColourTexture)
        ->setStatusTip(QStringLiteral("Show or hide Color and Texture modify"));
    view.Add(
        kCmdBrushStyle, "Brush Style",
        [this] { m_brushLibrary->setVisible(!m_brushLibrary->isVisible()); }, {},
        [this] { return m_brushLibrary->isVisible(); });
    view.Separator();
    // At actual size already, there is nothing to change.
    view.Add(
        kCmdActualSize, "Visual in actual size ", [this] { m_canvasArea->SetActualSize(); },
        [this] { return m_canvasArea->View().GetZoom() != 1.0f; });
    view.Add(kCmdFullCanvas, "Visual in full canvas size ", [this] { m_canvasArea->FitCanvas(); });
    view.Separator();
    view.Add(kCmdLoadDefaultLayout, "Load Default Windows Layout",
             [this] { OnLoadDefaultLayout(); });
}

void CMainFrame::AddHelpCommands() {
    CMenuCommands help(m_commands, QString::fromUtf8(kMenuHelp));
    help.Add(kCmdAbout, "&About Quorvane...", [this] { OnAbout(); });
    // The desktop's browser and mail program take the addresses.
    help.Add(kCmdHomepage, "&Visit homepage-> \t   ",
             [this] { OpenDesktopUrl(m_context, QUrl(QString::fromLatin1(kHomePageAddress))); });
    help.Add(kCmdSupport, "&Support\t   ", [this] {
        OpenDesktopUrl(m_context,
                       QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kSupportAddress)));
    });
    help.Add(kCmdHelpFile, "&Help File\tF1", [this] {
        const QString page = HelpPagePath();
        // Checked at each use, so that a missing page is reported with its full path instead of
        // being handed to the desktop.
        if (!QFileInfo(page).isFile()) {
            ReportMessage("The help pages are not installed: " + page.toStdString() +
                              " is missing.",
                          ReportKind::Warning);
            return;
        }
        OpenDesktopUrl(m_context, QUrl::fromLocalFile(page));
    });
}

// The path is made absolute because QUrl::fromLocalFile needs one for a complete file URL. Whether
// the page exists is left to the caller to check.
QString HelpPagePath() {
    return QFileInfo(QString::fromStdString(FindProgramPath("Help/Quorvane.html")))
        .absoluteFilePath();
}

void OpenDesktopUrl(const CAppContext& context, const QUrl& url) {
    if (!context.OpenUrl(url))
        ReportMessage("The desktop could not open " + url.toString().toStdString() + ".",
                      ReportKind::Warning);
}

namespace {

// The figures from index first on move together so that the first one's
// bounds start at the canvas's top-left corner: the canvas, made as large
// as that figure's picture, shows it whatever its place in the project it
// was copied from. Keyed at the current frame, as an alignment is.
void PlaceOnCanvas(CSceneManager& scene, int first) {
    // The caller passes the figure count from before the paste; if the count is still the same,
    // nothing was pasted and there is no figure to measure.
    if (first >= scene.GetObjectCount())
        return;
    // The sides are compared because left may exceed right, or top exceed bottom. Bounds from
    // (120, 45) to (320, 145) give a shift of (-120, -45): the first figure then starts at (0, 0),
    // and another at position (150, 60) goes to (30, 15), so their arrangement is kept.
    const RECT bounds = GetSceneBounds(*scene.GetObjectAt(first));
    const CFPoint by(float(-std::min(bounds.left, bounds.right)),
                     float(-std::min(bounds.top, bounds.bottom)));
    const int frame = scene.GetCurrentFrame();
    for (int i = first; i < scene.GetObjectCount(); ++i) {
        CGraph& figure = *scene.GetObjectAt(i);
        figure.GetTransform().position += by;
        figure.SetModified(1);
        // A figure whose span does not cover the current frame gets the new position but no key
        // there.
        if (figure.IsInSpan(frame))
            figure.ApplyKeys(frame, KeyMode::Record);
    }
    scene.NotifyObservers(kHintProject);
}

} // namespace

// Everything that can end the command early comes before NewDocument, so cancelling the save
// question or having no usable picture leaves the open project in place.
void CMainFrame::OnNewFromClipboard() {
    StopPlay();
    if (!isVisible() || !SaveModified())
        return;
    const POINT size = GetClipboardPictureSize(m_scene, m_clipboard);
    if (size.x <= 0 || size.y <= 0) {
        ReportMessage("The clipboard holds no picture to make a project of.",
                      ReportKind::Information);
        return;
    }
    // A new project, with no file name and nothing to undo, as large as
    // the picture, which is pasted onto it.
    m_doc.NewDocument();
    m_scene.SetCanvasSize(size);
    m_scene.ResetProject();
    m_scene.NotifyObservers(kHintAll);
    m_scene.NotifyObservers(kHintSetup);
    m_canvasArea->UpdateCanvasScrollBars(true);
    // A new project may already hold its empty Painter, so the index of the first pasted figure is
    // this count and not simply 0. This relies on pasted figures being added at the end of the
    // list.
    const int before = m_scene.GetObjectCount();
    PasteObjects(m_scene, m_clipboard);
    PlaceOnCanvas(m_scene, before);
    // Cleared after the paste and the move, so that Undo cannot take the new project back to a
    // state without its picture.
    m_scene.GetUndoManager().ClearAll();
    UpdateFrame();
}

// The printer here only carries the page layout into the dialog and out again. An accepted layout
// is kept in m_pageLayout, which OnFilePrint and OnFilePrintPreview give to printers of their own;
// on Cancel the former one stays. Until a layout has been accepted, m_pageLayout is not valid and
// the printer's default applies.
void CMainFrame::OnFilePrintSetup() {
    QPrinter printer(QPrinter::HighResolution);
    if (m_pageLayout.isValid())
        printer.setPageLayout(m_pageLayout);
    QPageSetupDialog dialog(&printer, this);
    if (m_context.RunModal(dialog) == QDialog::Accepted)
        m_pageLayout = printer.pageLayout();
}
