/*
 * Runs the export commands of the main window, from asking for a path to the redrawn canvas. A
 * movie export goes from ExportMovie, which takes the path and then the options, to
 * RunMovieDriver, which runs the format's driver under a progress dialog inside RenderForOutput.
 * RenderForOutput is the one place that borrows the canvas context and output device and puts the
 * figures back afterwards. Movie and package exports leave their outcome in m_last, while the
 * current-frame and animation exports do not touch it. The hooks set by tests replace the dialogs,
 * but the rendering path stays the same.
 */
#include "app/export/export_commands.h"

#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/export_output_device.h"
#include "app/core/status_bar.h"
#include "app/export/export_animation_dlg.h"
#include "app/export/export_package_dialog.h"
#include "app/export/export_save_dialogs.h"
#include "app/export/render_progress_dlg.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "media/exe_package.h"
#include "media/frame_export.h"
#include "media/palette_frame.h"
#include "media/swf_writer.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace {

// The message of a current-frame image that could not be written.
constexpr const char* kSaveImageErrorText = "Save File Error!";

} // namespace

CExportCommands::CExportCommands(IAppWindow& window) : m_window(window) {}

// Both levels are tested because the frame renderer can exist while the renderer inside it is
// still null.
bool CExportCommands::CanExport() const {
    const CFrameRenderer* renderer = m_window.Scene().GetFrameRenderer();
    return renderer && renderer->GetRenderer();
}

QString CExportCommands::AskSavePath(CExportSaveDialog& dialog) {
    return dialog.Ask(m_saveAnswer);
}

// Does nothing when no canvas is attached, since an off-screen renderer has no canvas slot to
// select. It runs as the before-events hook of the dialogs and again at the end of
// RenderForOutput.
void CExportCommands::GiveContextBack() {
    CFrameRenderer* renderer = m_window.Scene().GetFrameRenderer();
    if (m_window.CanvasAttached() && renderer && renderer->GetRenderer())
        renderer->GetRenderer()->SelectContext(GLContextSlot::Canvas);
}

// Runs work synchronously, so callers may capture locals by reference and read them as soon as
// this returns.
void CExportCommands::RenderForOutput(const std::function<void()>& work) {
    CSceneManager& scene = m_window.Scene();
    if (!m_window.CanvasAttached()) {
        // A renderer of its own (off screen): nothing to set aside.
        work();
    } else {
        // The context must be current before the device is set up and before work draws, and it is
        // released only after the inner block has ended.
        m_window.MakeCanvasCurrent();
        {
            // Lives only for the inner block, so its destructor runs while the canvas context is
            // still current.
            const COwnOutputDevice device(scene);
            work();
            GiveContextBack();
        }
        m_window.DoneCanvasCurrent();
    }
    // Every output frame leaves the figures as their tracks have them
    // there, however the work ended; the canvas shows the current frame.
    scene.RefreshFiguresAtCurrentFrame();
}

void CExportCommands::FinishExport() {
    m_window.RedrawCanvas();
    m_window.UpdateFrame();
}

// The result lands in m_last, which callers read afterwards. Only a Failed status is reported; an
// export that ends in another way without being Done passes without a message.
void CExportCommands::RunMovieDriver(const std::function<CExportResult(IRenderProgress&)>& driver) {
    CRenderProgressDlg progress(m_window.Window());
    progress.SetBeforeEvents([this] { GiveContextBack(); });
    if (m_watchProgress)
        m_watchProgress(progress);
    // The progress dialog runs inside RenderForOutput, so events are served while the output
    // device is in place. That is why the before-events hook has to be set first.
    RenderForOutput([&] { m_last = progress.Run(driver); });
    if (m_last.status == ExportStatus::Failed)
        ReportMessage(m_last.error, ReportKind::Error);
    FinishExport();
}

// An empty path, or a dialog whose format has no render function, ends the command before anything
// is drawn.
void CExportCommands::ExportMovie(CExportSaveDialog& dialog,
                                  const std::function<CMovieOptions()>& options) {
    const QString path = AskSavePath(dialog);
    if (path.isEmpty() || !dialog.Format() || !dialog.Format()->render)
        return;
    // Called only after the dialog has been answered, so the options hold the user's final choices
    // and not the defaults.
    const CMovieOptions chosen = options();
    RunMovieDriver([&](IRenderProgress& progress) {
        return dialog.Format()->render(m_window.Scene(), path.toStdString(), chosen, progress);
    });
}

void CExportCommands::ExportQuickTime() {
    CMovieSaveFileDlg dialog(m_window.Window());
    ExportMovie(dialog, [&] {
        CMovieOptions options;
        options.movieQuality = dialog.Quality();
        return options;
    });
}

void CExportCommands::ExportFlc() {
    CFLCSaveFileDlg dialog(m_window.Window());
    ExportMovie(dialog, [] { return CMovieOptions{}; });
}

void CExportCommands::ExportGif() {
    CGifSaveFileDlg dialog(m_window.Window());
    ExportMovie(dialog, [this] {
        CMovieOptions options;
        // Keeps the colour count within 2 to 256: a setting of 1 becomes 2 and 300 becomes 256.
        // With no renderer the default of CMovieOptions stays.
        if (const CFrameRenderer* renderer = m_window.Scene().GetFrameRenderer())
            options.gifColours = std::clamp(renderer->params.paletteColors, 2, 256);
        return options;
    });
}

void CExportCommands::ExportSwf() {
    CSwfSaveFileDlg dialog(m_window.Window());
    CSceneManager& scene = m_window.Scene();
    dialog.SetFrameRate(int(scene.GetProjectSettings()[ProjectWord::FrameRate]));
    ExportMovie(dialog, [&] {
        CMovieOptions options;
        options.percentQuality = dialog.Quality();
        options.swfBitrate = dialog.Bitrate();
        return options;
    });
    // The page shows the movie in the browser; not while tests answer.
    // By its full path: a name alone would be looked for in the program's
    // working folder.
    if (m_last.status == ExportStatus::Done && !m_saveAnswer)
        m_window.Context().OpenUrl(QUrl::fromLocalFile(
            QFileInfo(QString::fromStdString(SwfHtmlPagePath(m_last.path))).absoluteFilePath()));
}

void CExportCommands::ExportPackage() {
    // A second package dialog would run its loop inside the first one's.
    if (m_packageDialog) {
        m_packageDialog->raise();
        m_packageDialog->activateWindow();
        return;
    }
    // The options first; the animation is rendered once they are chosen,
    // as the project is then.
    const std::string player = FindPlayerProgram();
    CExportPackageDlg dialog(m_window.Window());
    // The error_code overload returns a huge value on failure instead of throwing, so a player
    // that cannot be measured is counted as 0 bytes.
    std::error_code unknown;
    const std::uintmax_t playerSize = std::filesystem::file_size(player, unknown);
    dialog.SetSizes(std::nullopt, unknown ? 0 : playerSize);
    dialog.SetFileDialogAnswer(m_saveAnswer);
    // Set only while the dialog runs. The dialog does not block the main window, so the command
    // can be started again meanwhile and then finds this pointer.
    m_packageDialog = &dialog;
    const int answer = m_runPackage ? m_runPackage(dialog) : dialog.DoModal();
    m_packageDialog = nullptr;
    if (answer != QDialog::Accepted)
        return;
    CSceneManager& scene = m_window.Scene();
    const std::string path = dialog.ExePath();
    // Checked before rendering, so a refused path costs no rendering time; m_last then carries the
    // path and the message.
    if (const std::string error = ProjectInputError(scene, path); !error.empty()) {
        m_last = CExportResult{};
        m_last.path = path;
        m_last.error = error;
        ReportMessage(error, ReportKind::Error);
        return;
    }
    std::vector<uint8_t> animation;
    // Renders into the local vector, which WriteExePackage takes below. RunMovieDriver reports a
    // failure itself, so the status check after it just returns.
    RunMovieDriver([&](IRenderProgress& progress) {
        return RenderAnimationBlock(scene, CExportFrames{}, progress, animation);
    });
    if (m_last.status != ExportStatus::Done)
        return;
    // Until here m_last described the rendering step; from now on it describes the package file.
    // Done is set only once the file has been written.
    m_last = CExportResult{};
    m_last.path = path;
    if (!WriteExePackage(player, path, dialog.SoundPath(), dialog.GetStylePath(),
                         dialog.CreateAnimAttrib(), animation, m_last.error)) {
        ReportMessage(m_last.error, ReportKind::Error);
        return;
    }
    m_last.status = ExportStatus::Done;
}

void CExportCommands::ExportAnimation() {
    CExportAnimationDlg dialog(m_window.Scene(), m_window.Window());
    dialog.SetStatusBar(m_window.StatusBar());
    // The dialog starts its rendering itself, so it is handed RenderForOutput to wrap around each
    // piece of work.
    dialog.SetRenderScope([this](const std::function<void()>& work) { RenderForOutput(work); });
    dialog.SetBeforeEvents([this] { GiveContextBack(); });
    if (m_runAnimation)
        m_runAnimation(dialog);
    else
        dialog.exec();
    FinishExport();
}

void CExportCommands::ExportCurrentFrame() {
    CFrameSaveFileDlg dialog(m_window.Window());
    const QString path = AskSavePath(dialog);
    // A name whose extension gives no image type is dropped silently, just like a cancelled
    // dialog.
    if (path.isEmpty() || ImageTypeFromExtension(path.toStdString()) < 0)
        return;
    CSceneManager& scene = m_window.Scene();
    std::string error;
    bool written = false;
    RenderForOutput([&] {
        written =
            ExportFrameImage(scene, scene.GetCurrentFrame(), scene.GetOutputSize(),
                             path.toStdString(), dialog.TrueColour(), dialog.JpegQuality(), error);
    });
    if (!written)
        ReportMessage(kSaveImageErrorText, ReportKind::Error, error);
    FinishExport();
}
