// The export commands of the main window (app/core/command_ids.h):
// QuickTime movie (kCmdExportQuickTime), FLC animation (kCmdExportFlc), AVI
// or image frames (kCmdExportAnimation), the current frame as an image
// (kCmdExportCurrentFrame), the animated GIF (kCmdExportGif), the Flash movie
// with its HTML page (kCmdExportSwf) and the self-running package
// (kCmdExportPackage). Each asks for the output in its save dialog and runs
// the media drivers (media/frame_export.h): the movies under the "Movie
// Render" progress dialog, the frames from the "Export Animation" dialog.
// They reach the window through IAppWindow (app/core/app_window.h).
#pragma once

#include "media/frame_export.h"
#include "media/movie_formats.h"

#include <QString>

#include <functional>
#include <string>

class CExportAnimationDlg;
class CExportPackageDlg;
class CExportSaveDialog;
class CRenderProgressDlg;
class IAppWindow;

class CExportCommands {
public:
    explicit CExportCommands(IAppWindow& window);

    void ExportQuickTime();
    void ExportFlc();
    void ExportAnimation();
    void ExportCurrentFrame();
    void ExportGif();
    void ExportSwf();
    // Renders the animation, then asks in the "Export Animation Package"
    // dialog what the package carries and writes it.
    void ExportPackage();

    // Whether the frames can be rendered: the canvas (or an off-screen
    // renderer) is attached.
    bool CanExport() const;

    // Tests answer the save dialogs: set the dialog's options and give the
    // path (empty: cancelled).
    void SetSaveDialogAnswer(std::function<QString(CExportSaveDialog&)> answer) {
        m_saveAnswer = std::move(answer);
    }
    // Tests drive the Export Animation dialog in place of its modal loop.
    void SetAnimationDialogRunner(std::function<void(CExportAnimationDlg&)> run) {
        m_runAnimation = std::move(run);
    }
    // Tests drive the package dialog in place of its loop: the dialog's
    // result.
    void SetPackageDialogRunner(std::function<int(CExportPackageDlg&)> run) {
        m_runPackage = std::move(run);
    }
    // Called with the progress dialog before each movie export starts.
    void SetProgressWatcher(std::function<void(CRenderProgressDlg&)> watch) {
        m_watchProgress = std::move(watch);
    }
    // What the last movie export ended with.
    const CExportResult& LastResult() const { return m_last; }

private:
    // The path chosen in the dialog (empty when cancelled); the folder is
    // remembered.
    QString AskSavePath(CExportSaveDialog& dialog);
    // Asks for the file in the dialog of a movie format's row and writes the
    // movie there with the options the dialog then gives.
    void ExportMovie(CExportSaveDialog& dialog, const std::function<CMovieOptions()>& options);
    // Runs a movie driver under the progress dialog; failures are reported.
    void RunMovieDriver(const std::function<CExportResult(IRenderProgress&)>& driver);
    // Runs work with the frame renderer ready to render output frames from
    // the window layer; afterwards the figures stand at the current frame
    // again.
    void RenderForOutput(const std::function<void()>& work);
    // Hands the canvas its drawing context back before events are served.
    void GiveContextBack();
    void FinishExport();

    IAppWindow& m_window;
    std::function<QString(CExportSaveDialog&)> m_saveAnswer;
    std::function<void(CExportAnimationDlg&)> m_runAnimation;
    std::function<void(CRenderProgressDlg&)> m_watchProgress;
    std::function<int(CExportPackageDlg&)> m_runPackage;
    // The package dialog while its loop runs.
    CExportPackageDlg* m_packageDialog = nullptr;
    CExportResult m_last;
};
