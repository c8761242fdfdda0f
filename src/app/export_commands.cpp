/*
 * Carries out the export commands: asks for a path, renders the scene's frames into a file and
 * redraws the main window. The movie commands go through ExportMovie, which gets the path and
 * passes the driver to RunMovieDriver; that one shows progress and keeps the result in m_last.
 * Rendering is wrapped in RenderForOutput, which borrows the canvas's drawing context when a
 * canvas is attached. The context has to go back to the canvas slot before window events are
 * served, which GiveContextBack does.
 */
#include "app/export_commands.h"

#include "app/canvas_window.h"
#include "app/export_animation_dlg.h"
#include "app/export_output_device.h"
#include "app/export_save_dialogs.h"
#include "app/main_frame.h"
#include "app/render_progress_dlg.h"
#include "app/status_bar.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "media/palette_frame.h"
#include "media/swf_writer.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

namespace {

// The message of a current-frame image that could not be written.
constexpr const char* kSaveImageErrorText = "Save File Error!";

} // namespace

CExportCommands::CExportCommands(CMainFrame& frame) : m_frame(frame) {}

// Both the frame renderer and the renderer inside it must exist; either one missing means no
// export.
bool CExportCommands::CanExport() const {
    const CFrameRenderer* renderer = m_frame.Scene().GetFrameRenderer();
    return renderer && renderer->GetRenderer();
}

QString CExportCommands::AskSavePath(CExportSaveDialog& dialog) {
    QString path;
    if (m_saveAnswer)
        path = m_saveAnswer(dialog);
    else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().first();
    // The folder is remembered as soon as a path is chosen, so it is kept even if the export then
    // fails or is cancelled.
    if (!path.isEmpty())
        dialog.RememberFolder(path);
    return path;
}

// Does nothing without an attached canvas or a renderer, so the progress hooks may call it in
// either case.
void CExportCommands::GiveContextBack() {
    CSceneWnd* canvas = m_frame.Canvas();
    CFrameRenderer* renderer = m_frame.Scene().GetFrameRenderer();
    if (canvas && canvas->IsAttached() && renderer && renderer->GetRenderer())
        renderer->GetRenderer()->SelectContext(GLContextSlot::Canvas);
}

void CExportCommands::RenderForOutput(const std::function<void()>& work) {
    CSceneWnd* canvas = m_frame.Canvas();
    if (!canvas || !canvas->IsAttached()) {
        // A renderer of its own (off screen): nothing to set aside.
        work();
        return;
    }
    // The canvas context must be current before the output device is made. The inner block ends
    // the device's life before doneCurrent, so its destructor still runs with that context
    // current.
    canvas->makeCurrent();
    {
        const COwnOutputDevice device(m_frame.Scene());
        work();
        GiveContextBack();
    }
    canvas->doneCurrent();
}

void CExportCommands::FinishExport() {
    if (CSceneWnd* canvas = m_frame.Canvas())
        canvas->update();
    m_frame.UpdateFrame();
}

void CExportCommands::RunMovieDriver(const std::function<CExportResult(IRenderProgress&)>& driver) {
    CRenderProgressDlg progress(&m_frame);
    // Installed before Run, because Run serves events through IsCancelled while the driver is
    // still drawing.
    progress.SetBeforeEvents([this] { GiveContextBack(); });
    if (m_watchProgress)
        m_watchProgress(progress);
    RenderForOutput([&] { m_last = progress.Run(driver); });
    // Only a failure is reported, and after Run has hidden the progress window; a cancelled export
    // ends without a message.
    if (m_last.status == ExportStatus::Failed)
        ReportMessage(m_last.error, ReportKind::Error);
    FinishExport();
}

void CExportCommands::ExportMovie(
    CExportSaveDialog& dialog,
    const std::function<CExportResult(const std::string&, IRenderProgress&)>& driver) {
    const QString path = AskSavePath(dialog);
    if (path.isEmpty())
        return;
    RunMovieDriver([&](IRenderProgress& progress) { return driver(path.toStdString(), progress); });
}

void CExportCommands::ExportQuickTime() {
    CMovieSaveFileDlg dialog(&m_frame);
    CSceneManager& scene = m_frame.Scene();
    // The captures by reference hold because ExportMovie runs the driver before it returns. The
    // quality is read from the dialog after it has closed, when the user's choice is final.
    ExportMovie(dialog, [&](const std::string& path, IRenderProgress& progress) {
        CQuickTimeSettings settings;
        settings.quality = dialog.Quality();
        return RenderQuickTimeMovie(scene, path, settings, progress);
    });
}

void CExportCommands::ExportFlc() {
    CFLCSaveFileDlg dialog(&m_frame);
    CSceneManager& scene = m_frame.Scene();
    ExportMovie(dialog, [&](const std::string& path, IRenderProgress& progress) {
        return RenderFlcMovie(scene, path, CExportFrames{}, progress);
    });
}

void CExportCommands::ExportGif() {
    CGifSaveFileDlg dialog(&m_frame);
    CSceneManager& scene = m_frame.Scene();
    CGifSettings settings;
    // The project's palette size is held to 2 to 256 colours: 0 becomes 2 and 1000 becomes 256.
    // Without a frame renderer the default of CGifSettings stays.
    if (const CFrameRenderer* renderer = scene.GetFrameRenderer())
        settings.colours = std::clamp(renderer->params.paletteColors, 2, 256);
    ExportMovie(dialog, [&](const std::string& path, IRenderProgress& progress) {
        return RenderGifAnimation(scene, path, settings, progress);
    });
}

void CExportCommands::ExportSwf() {
    CExportSaveDialog dialog(&m_frame, QStringLiteral("Save as Flash animation(swf)"),
                             QStringLiteral("Files(*.swf) (*.swf *.SWF)"), QStringLiteral("swf"),
                             "SWFFilePath");
    CSceneManager& scene = m_frame.Scene();
    ExportMovie(dialog, [&](const std::string& path, IRenderProgress& progress) {
        return RenderSwfMovie(scene, path, CSwfSettings{}, progress);
    });
    // The page shows the movie in the browser; not while tests answer.
    if (m_last.status == ExportStatus::Done && !m_saveAnswer)
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromStdString(SwfHtmlPagePath(m_last.path))));
}

void CExportCommands::ExportAnimation() {
    CExportAnimationDlg dialog(m_frame.Scene(), &m_frame);
    dialog.SetStatusBar(m_frame.StatusBar());
    // The dialog does its own rendering, so it is handed the same context handling the movie
    // commands use: the scope for its work and the hook to call before events.
    dialog.SetRenderScope([this](const std::function<void()>& work) { RenderForOutput(work); });
    dialog.SetBeforeEvents([this] { GiveContextBack(); });
    if (m_runAnimation)
        m_runAnimation(dialog);
    else
        dialog.exec();
    FinishExport();
}

void CExportCommands::ExportCurrentFrame() {
    CFrameSaveFileDlg dialog(&m_frame);
    const QString path = AskSavePath(dialog);
    // A negative type means the extension is not a known image type; the command then ends before
    // anything is rendered.
    if (path.isEmpty() || ImageTypeFromExtension(path.toStdString()) < 0)
        return;
    CSceneManager& scene = m_frame.Scene();
    std::string error;
    bool written = false;
    RenderForOutput([&] {
        written = ExportFrameImage(scene, scene.GetCurrentFrame(), path.toStdString(),
                                   dialog.TrueColour(), dialog.JpegQuality(), error);
    });
    if (!written)
        ReportMessage(kSaveImageErrorText, ReportKind::Error, error);
    FinishExport();
}
