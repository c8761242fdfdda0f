// quorvane [FILE]: the desktop program.
#include "app/canvas/canvas_window.h"
#include "app/core/app_context.h"
#include "app/core/app_paths.h"
#include "app/dialogs/splash_dlg.h"
#include "app/panels/effect_param_dialog.h"
#include "app/shell/main_frame.h"
#include "app/shell/single_instance.h"
#include "builtins/builtins.h"
#include "foundation/io/file_watcher.h"
#include "foundation/io/report.h"
#include "media/movie_frame_source.h"
#include "media/record_setup.h"
#include "quorvane/version.h"
#include "scene/scene_manager.h"
#include "ui/control_registry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include <cstdio>

// Starts the program in an order the later steps lean on: the report sink before anything that may
// report, the instance lock before any window, the registrations before the scene and frame are
// built. Returns 1 when the lock cannot be had, otherwise the event loop's status.
int main(int argc, char* argv[]) {
    SetCanvasSurfaceFormat();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(kQuorvaneVersion));

    CAppContext context;
    // Installed ahead of the lock, because the message about a second start already goes through
    // ReportMessage.
    const CInstalledReportSink installedReports(context.reports);

    CSingleInstance instance(InstanceLockPath());
    if (!instance.Acquire()) {
        ReportMessage(kAlreadyRunningText, ReportKind::Warning);
        return 1;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Composes animated titles and short animations."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A project to open."),
                                 QStringLiteral("[FILE]"));
    // For --help, --version or an unknown option, process() ends the program itself, so none of
    // these gets as far as the splash.
    parser.process(app);

    // The pointer turns null if the splash is deleted, so the later text updates never hold a
    // dangling one.
    const QPointer<CSplashDlg> splash = CSplashDlg::ShowSplash();
    CSplashDlg::SetSplashText(splash, QStringLiteral("Register effects and figure kinds"));
    RegisterBuiltins();
    // Before the first panel or dialog is built.
    RegisterCustomControls();
    RegisterEffectPages();
    // Declared outside the block so that it outlives it: at the closing brace the frame is
    // destroyed first and then the scene it was built on, while the context lasts longer than
    // both.
    int status = 0;
    {
        CSplashDlg::SetSplashText(splash, QStringLiteral("Load settings"));
        CSceneManager scene(SceneSettingsFiles::Use, &OpenMovieFrameSource);
        CSplashDlg::SetSplashText(splash, QStringLiteral("Initialize Editor Window"));
        CMainFrame frame(scene, context);
        // The report sink outlives the frame, so the parent is taken back at the end of the block,
        // before the frame goes.
        context.reports.SetParent(&frame);
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        frame.RestoreLayout(profile);

        frame.show();
        // A file that cannot be opened is reported over the shown window and the
        // program goes on with a new project.
        const QStringList files = parser.positionalArguments();
        if (files.isEmpty())
            frame.Document().NewDocument();
        else if (!frame.OpenDocumentFile(files.first()))
            frame.Document().NewDocument();
        // Done after both ways of getting a project, so the session starts unmodified whether it
        // was new or opened.
        frame.Document().SetModified(false);
        scene.NotifyObservers(kHintProject);

        // The view's zoom and pan as the last session left them, for the
        // page now open.
        frame.CanvasArea()->RestoreView();
        CSplashDlg::SetSplashText(splash, QStringLiteral("Ready"));
        // The first start offers the samples to learn from.
        if (files.isEmpty())
            frame.ShowStartDialogs();
        EnableFileWatcher();
        StartFileWatcher();
        // Blocks until the program quits; the file watcher runs only around this loop.
        status = app.exec();
        StopFileWatcher();
        std::string setupError;
        if (!SaveRecordSetup(setupError))
            ReportMessage("The recording settings were not saved.", ReportKind::Warning,
                          setupError);
        context.reports.SetParent(nullptr);
    }
    return status;
}
