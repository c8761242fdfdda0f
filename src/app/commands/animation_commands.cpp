// The Capture, Animation and Audio menus.
#include "app/capture/grab_frames_dlg.h"
#include "app/capture/screen_recording.h"
#include "app/commands/menu_commands.h"
#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "app/core/document.h"
#include "app/dialogs/animation_wizard.h"
#include "app/dialogs/system_setup_dlg.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

void AddCaptureCommands(CCommandTable& table, IAppWindow& window) {
    // Screen grabs come with the capture subsystem.
    CMenuCommands capture(table, QString::fromUtf8(kMenuCapture));
    capture.Add(kCmdCaptureDesktop, "&Desktop                        F6");
    capture.Add(kCmdCaptureWindow, "&Window                        F7");
    capture.Add(kCmdCaptureRegion, "&Region                          F8");
    capture.Add(kCmdGrabVideoFrames, "&Grab  Video Frames", [&window] { GrabVideoFrames(window); });
    capture.Add(kCmdRecordScreen, "&Record Dynamic Screen  F11",
                [&window] { CScreenRecording::Of(window).RunCommand(); });
}

void AddAnimationCommands(CCommandTable& table, IAppWindow& window) {
    CSceneManager& scene = window.Scene();
    CMenuCommands animation(table, QString::fromUtf8(kMenuAnimation));
    CMenuCommands hidden(table, QString());
    animation.Add(
        kCmdPlayStop, "&Play-Stop          F5",
        [&window] {
            if (window.IsPlaying())
                window.StopPlay();
            else
                window.Play();
        },
        {}, [&window] { return window.IsPlaying(); });
    hidden.AddHidden(kCmdStop, "Stop\tPause", [&window] { window.StopPlay(); });
    hidden.AddHidden(kCmdNewFrameFromImage, "New Frame From Image\tCtrl+I");
    animation.Add(
        kCmdRecordKeyFrames, "Record dynamic change as keyframes",
        [&scene] {
            bool& on = scene.GetToolManager().GetSettings().recordKeyFrames;
            on = !on;
        },
        {}, [&scene] { return scene.GetToolManager().GetSettings().recordKeyFrames; });
    animation.Add(
        kCmdToggleFrameEditor, "Toggle Frame Editor And Timeline",
        [&window, &scene] {
            int32_t& shown = scene.GetSystemSettings()[SystemWord::ShowTimeline];
            shown = shown ? 0 : 1;
            window.ShowTimelinePane();
        },
        {}, [&scene] { return scene.GetSystemSettings()[SystemWord::ShowTimeline] != 0; });
    animation.Add(
        kCmdAnimationWizard, "Animation &Wizard \tCtrl+W",
        [&window, &scene] {
            if (!window.SaveModified())
                return;
            CAnimationWizard wizard(scene, window.Context(), window.Window());
            if (window.Context().RunModal(wizard) == QDialog::Accepted)
                window.Document().AdoptImportedProject();
        },
        [&window] { return !window.IsPlaying(); });
    animation.Add(kCmdSystemSetup, "System Setup", [&window, &scene] {
        CSystemSetupDlg dialog(
            scene, [&window] { window.UpdateCanvasScrollBars(false); }, window.Window());
        window.Context().RunModal(dialog);
    });
}

void AddAudioCommands(CCommandTable& table, IAppWindow&) {
    // The system's volume tools are Windows programs.
    CMenuCommands audio(table, QString::fromUtf8(kMenuAudio));
    audio.Add(kCmdVolumeControl, "Volume Control");
    audio.Add(kCmdSoundSettings, "System  Setting");
}
