// The Capture, Animation and Audio menus.
#include "app/capture/grab_frames_dlg.h"
#include "app/capture/screen_recording.h"
#include "app/commands/menu_commands.h"
#include "app/commands/screen_capture.h"
#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "app/core/document.h"
#include "app/core/remembered_folder.h"
#include "app/dialogs/animation_wizard.h"
#include "app/dialogs/system_setup_dlg.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "media/media_import.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The program's windows leave the screen while it is read, and come back
// however the capture ends.
class CHiddenWindows {
public:
    // Hides those of the three windows that are visible and notes them, so that the destructor
    // shows no window the user had closed. Returns after the wait, when the screen can be read.
    explicit CHiddenWindows(IAppWindow& window) {
        const CAppContext& context = window.Context();
        // The main window comes first in the list, so when it was visible it is m_hidden.front(),
        // the one the destructor activates.
        for (QWidget* shown : {window.Window(), static_cast<QWidget*>(context.colourPanel.data()),
                               static_cast<QWidget*>(context.brushLibrary.data())}) {
            if (shown && shown->isVisible()) {
                m_hidden.emplace_back(shown);
                shown->hide();
            }
        }
        if (m_hidden.empty())
            return;
        // The X server draws what lay under them before the screen is read.
        QEventLoop settle;
        // A local event loop, not a sleep: Qt goes on handling events during the 250 ms. The
        // timer's quit is what ends it.
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // Runs on early returns as well. The QPointers guard against a window deleted while it was
    // hidden.
    ~CHiddenWindows() {
        for (const QPointer<QWidget>& hidden : m_hidden) {
            if (hidden)
                hidden->show();
        }
        if (!m_hidden.empty() && m_hidden.front()) {
            m_hidden.front()->raise();
            m_hidden.front()->activateWindow();
        }
    }
    // A copy would bring the windows back when it is destroyed, perhaps in the middle of a grab.
    CHiddenWindows(const CHiddenWindows&) = delete;
    CHiddenWindows& operator=(const CHiddenWindows&) = delete;

private:
    static constexpr int kSettleMs = 250;
    std::vector<QPointer<QWidget>> m_hidden;
};

// Desktop, or with region the part of it the user drags out, as a new
// Painter figure.
void CaptureScreen(IAppWindow& window, bool region) {
    if (!CanGrabScreen()) {
        ReportMessage(kScreenGrabUnavailableText, ReportKind::Information);
        return;
    }
    QImage picture;
    {
        // Lives to the end of this block, so the windows are back before a message is shown or the
        // figure is added.
        const CHiddenWindows hidden(window);
        // Read once, before the picker opens: the user drags over this picture, not over the live
        // screen.
        picture = GrabDesktop();
        if (region && !picture.isNull()) {
            CRegionPicker picker(picture);
            // The picture is of the desktop, so the picker covers the joint area of the screens
            // and not just the primary one.
            picker.setGeometry(QGuiApplication::primaryScreen()->virtualGeometry());
            // Cancelling gives a null picture and returns below without a word, whereas a null
            // picture from the grab itself skips the picker and reaches the warning.
            picture = window.Context().RunModal(picker) == QDialog::Accepted
                          ? picker.SelectedPicture()
                          : QImage();
            if (picture.isNull())
                return;
        }
    }
    if (picture.isNull()) {
        ReportMessage("The screen could not be read: nothing was captured.", ReportKind::Warning);
        return;
    }
    if (!AddCapturedPicture(window.Scene(), picture))
        ReportMessage("There is not enough memory for a paint object of the captured picture.",
                      ReportKind::Error);
}

// The window the user clicks on a still of the screen, as a new Painter
// figure.
void CaptureWindow(IAppWindow& window) {
    if (!CanGrabScreen()) {
        ReportMessage(kScreenGrabUnavailableText, ReportKind::Information);
        return;
    }
    QImage picture;
    {
        const CHiddenWindows hidden(window);
        // The still, the picker and the final grab must use the same screen.
        QScreen* screen = QGuiApplication::primaryScreen();
        CCaptureAreaPicker picker(CaptureSourceKind::Window, screen, CapturePurpose::Still);
        // Cancelling ends the command silently, and the windows come back as hidden is destroyed.
        if (window.Context().RunModal(picker) != QDialog::Accepted || picker.PickedWindow() == 0)
            return;
        // The picked window is read anew by its id and not cut out of the still. The program's own
        // windows are still hidden at this point.
        picture = screen->grabWindow(picker.PickedWindow()).toImage();
    }
    if (picture.isNull()) {
        ReportMessage("The window could not be read: nothing was captured.", ReportKind::Warning);
        return;
    }
    if (!AddCapturedPicture(window.Scene(), picture))
        ReportMessage("There is not enough memory for a paint object of the captured picture.",
                      ReportKind::Error);
}

// Starts the first of the desktop's tools that is installed; says so when
// there is none.
void StartDesktopTool(const char* what, std::initializer_list<QStringList> candidates) {
    QStringList tried;
    for (const QStringList& command : candidates) {
        // The first word of a candidate is the program, the rest its arguments:
        // gnome-control-center is started with "sound". A program that is found but fails to start
        // counts as missing, and the next one is tried.
        tried << command.front();
        const QString program = QStandardPaths::findExecutable(command.front());
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return;
    }
    ReportMessage(std::string("No ") + what + " was found on this desktop (looked for " +
                      tried.join(QStringLiteral(", ")).toStdString() + ").",
                  ReportKind::Information);
}

// Ctrl+I: each chosen picture becomes a Painter figure of its own frame,
// from the current frame on; the project grows to hold them.
void AddFramesFromImages(IAppWindow& window) {
    CImageChoice choice;
    choice.title = QStringLiteral("Image File");
    choice.filter = QStringLiteral(
        "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tga *.pcx *.psd *.tif *.tiff *.ico *.wbmp)");
    choice.folder = FolderOrHome(LoadRememberedFolder(kImageFolderBlock));
    choice.several = true;
    // The context may supply its own chooser in place of the system's file dialog.
    const QStringList paths = window.Context().chooseImageFiles
                                  ? window.Context().chooseImageFiles(choice)
                                  : QFileDialog::getOpenFileNames(window.Window(), choice.title,
                                                                  choice.folder, choice.filter);
    if (paths.isEmpty())
        return;
    RememberFolderOf(kImageFolderBlock, paths.front());
    CSceneManager& scene = window.Scene();
    const int first = scene.GetCurrentFrame();
    int frame = first;
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        // Something that is not a file, or has an unknown extension, is passed over before the
        // project grows and takes up no frame.
        if (!QFileInfo(path).isFile() || ImageTypeFromExtension(file) < 0)
            continue;
        // Frames count from 0, so a picture on frame 4 needs a project of at least 5 frames.
        scene.EnsureFrameCount(frame + 1);
        scene.SetCurrentFrame(frame, true);
        // A failed import leaves frame as it was, so the next picture takes its place. Starting at
        // frame 10 with three pictures of which the second fails, the first lands on 10 and the
        // third on 11.
        if (!ImportImageFile(scene, file, true, RECT{0, 0, 0, 0}))
            continue;
        // One frame each, so that they follow one another.
        CGraph* added = scene.GetCurrentObject();
        // Guards the change of span: it applies to an object that begins on this frame. On frame 4
        // the span becomes 4 to 5.
        if (added && added->GetStartFrame() == frame)
            added->SetSpan(frame, frame + 1);
        ++frame;
    }
    // Back to the frame the user was on. Observers are told once here, after the whole batch.
    scene.SetCurrentFrame(first, true);
    scene.NotifyObservers(kHintProject);
    window.UpdateFrame();
}

} // namespace

void AddCaptureCommands(CCommandTable& table, IAppWindow& window) {
    CMenuCommands capture(table, QString::fromUtf8(kMenuCapture));
    // Builds the command for the desktop or for a region. The region flag is copied into it, while
    // the window is held by reference and must outlive the table's commands.
    const auto grab = [&window](bool region) {
        return StoppingPlayback(window, [&window, region] { CaptureScreen(window, region); });
    };
    capture.Add(kCmdCaptureDesktop, "&Desktop                        F6", grab(false));
    capture.Add(kCmdCaptureWindow, "&Window                        F7",
                StoppingPlayback(window, [&window] { CaptureWindow(window); }));
    capture.Add(kCmdCaptureRegion, "&Region                          F8", grab(true));
    capture.Add(kCmdGrabVideoFrames, "&Grab Video Frames", [&window] { GrabVideoFrames(window); });
    capture.Add(kCmdRecordScreen, "Record Dynamic &Screen  F11",
                [&window] { CScreenRecording::Of(window).RunCommand(); });
}

void AddAnimationCommands(CCommandTable& table, IAppWindow& window) {
    // The commands below capture this by reference and run after the function has returned. That
    // holds because it names the window's own scene and not a local copy.
    CSceneManager& scene = window.Scene();
    CMenuCommands animation(table, QString::fromUtf8(kMenuAnimation));
    CMenuCommands hidden(table, QString());
    // One command for both directions: it looks at the state when it is run, and the last function
    // reports the same state, so the two cannot disagree.
    animation.Add(
        kCmdPlayStop, "&Play-Stop          F5",
        [&window] {
            if (window.IsPlaying())
                window.StopPlay();
            else
                window.Play();
        },
        {}, [&window] { return window.IsPlaying(); });
    // The Pause key: nothing to stop unless the project plays.
    hidden.AddHidden(
        kCmdStop, "Stop\tPause", [&window] { window.StopPlay(); },
        [&window] { return window.IsPlaying(); });
    hidden.AddHidden(kCmdNewFrameFromImage, "New Frame From Image\tCtrl+I",
                     StoppingPlayback(window, [&window] { AddFramesFromImages(window); }));
    animation.Add(
        kCmdRecordKeyFrames, "Record dynamic change as keyframes",
        [&scene] {
            // A reference into the live settings, so flipping it changes the stored value that the
            // last function reads.
            bool& on = scene.GetToolManager().GetSettings().recordKeyFrames;
            on = !on;
        },
        {}, [&scene] { return scene.GetToolManager().GetSettings().recordKeyFrames; });
    animation.Add(
        kCmdToggleFrameEditor, "Toggle Frame Editor And Timeline",
        [&window, &scene] {
            // The setting is a number, not a bool: a nonzero value counts as shown and becomes 0,
            // and 0 becomes 1. It must be stored before ShowTimelinePane is called.
            int32_t& shown = scene.GetSystemSettings()[SystemWord::ShowTimeline];
            shown = shown ? 0 : 1;
            window.ShowTimelinePane();
        },
        {}, [&scene] { return scene.GetSystemSettings()[SystemWord::ShowTimeline] != 0; });
    animation.Add(
        kCmdAnimationWizard, "Animation &Wizard \tCtrl+W",
        [&window, &scene] {
            // Asked before the wizard is built, since it works on the same scene; a false answer
            // drops the command with the project untouched.
            if (!window.SaveModified())
                return;
            CAnimationWizard wizard(scene, window.Context(), window.Window());
            // The document takes over the new project when the wizard is accepted, not when it is
            // cancelled.
            if (window.Context().RunModal(wizard) == QDialog::Accepted)
                window.Document().AdoptImportedProject();
        },
        [&window] { return !window.IsPlaying(); });
    animation.Add(kCmdSystemSetup, "System Setup", [&window, &scene] {
        // The dialog is given a function for updating the scroll bars, so it needs no knowledge of
        // the window itself.
        CSystemSetupDlg dialog(
            scene, [&window] { window.UpdateCanvasScrollBars(false); }, window.Window());
        window.Context().RunModal(dialog);
    });
}

void AddAudioCommands(CCommandTable& table, IAppWindow&) {
    // The desktop's own sound tools, as the system's were.
    CMenuCommands audio(table, QString::fromUtf8(kMenuAudio));
    audio.Add(kCmdVolumeControl, "Volume Control", [] {
        // Order is preference. On a desktop that has only kmix, the first three lookups fail and
        // the fourth starts it; with none installed, the message lists the four names tried.
        StartDesktopTool("volume control",
                         {{QStringLiteral("pavucontrol")},
                          {QStringLiteral("pavucontrol-qt")},
                          {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
                          {QStringLiteral("kmix")}});
    });
    audio.Add(kCmdSoundSettings, "System Setting", [] {
        // Here the desktops' settings programs come before the mixers, which are opened with an
        // argument that selects a tab.
        StartDesktopTool("sound settings tool",
                         {{QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
                          {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
                          {QStringLiteral("pavucontrol"), QStringLiteral("--tab=3")},
                          {QStringLiteral("pavucontrol-qt"), QStringLiteral("--tab=3")}});
    });
}
