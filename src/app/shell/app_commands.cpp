// The program's command table: every command of the main menu, the view's
// tool bar, the keys and the canvas context menu, with the menu it sits in,
// its text, its handler and its update rule. Commands whose work is not
// built yet have no handler and show disabled.
#include "app/canvas/canvas_window.h"
#include "app/commands/objects_wizard.h"
#include "app/commands/tween_dialog.h"
#include "app/export/export_commands.h"
#include "app/import/media_import_commands.h"
#include "app/shell/frame_splitter.h"
#include "app/shell/main_frame.h"
#include "app/timeline/align_time_dialog.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframe_presets_dialog.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_track_window.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/painter_object.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/report.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"
#include "tools/tool.h"

#include <QToolBar>

#include <algorithm>

namespace {

const QString kFile = QStringLiteral("&File");
const QString kEdit = QStringLiteral("&Edit");
const QString kPaint = QStringLiteral("&Paint Object");
const QString kFilter = QStringLiteral("Paint Fi&lter");
const QString kEffect = QStringLiteral("Effe&t");
const QString kTool = QStringLiteral("&Tool");
const QString kCapture = QStringLiteral("&Capture");
const QString kAnimation = QStringLiteral("&Animation");
const QString kAudio = QStringLiteral("A&udio");
const QString kView = QStringLiteral("&View");
const QString kHelp = QStringLiteral("&Help");

bool HasType(const CGraph* figure, const char* type) {
    return figure && figure->GetTypeName() == type;
}

// The scene's selection area for Painter figures holds something.
bool HasPaintSelection() {
    const IPaintSelectionArea* area = GetPaintSelectionArea();
    return area && !area->IsEmpty();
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
    scene.SetCanvasSize(POINT{bounds.right - bounds.left, bounds.bottom - bounds.top});
    // The project file keeps the canvas size: closing must offer to save it.
    scene.SetModified(1);
    scene.GetToolManager().SelectToolById(kToolSelection);
    scene.NotifyObservers(kHintAll);
    scene.NotifyObservers(kHintSetup);
    return true;
}

} // namespace

void CMainFrame::FillCommandTable() {
    CSceneManager& scene = m_scene;
    using Rule = std::function<bool()>;
    using Run = std::function<void()>;
    auto add = [this](int id, const QString& menu, const char* text, Run run = {},
                      Rule enabled = {}, Rule checked = {}, QKeySequence key = {}) {
        CCommandEntry entry;
        entry.id = id;
        entry.menu = menu;
        entry.text = QString::fromUtf8(text);
        entry.run = std::move(run);
        entry.enabled = std::move(enabled);
        entry.checked = std::move(checked);
        entry.key = key;
        m_commands.Add(std::move(entry));
    };
    auto separator = [this](const QString& menu) { m_commands.AddSeparator(menu); };
    // Commands that change the project stop playback first.
    auto stopping = [this](Run run) {
        return [this, run = std::move(run)] {
            StopPlay();
            run();
        };
    };
    const Rule hasCurrent = [&scene] { return scene.GetCurrentObject() != nullptr; };
    const Rule notPlaying = [this] { return !m_playing; };
    const Rule visibleSelected = [&scene] { return scene.CountVisibleSelected() > 0; };

    // File.
    add(
        kCmdFileNew, kFile, "&New\tCtrl+N", [this] { OnFileNew(); }, notPlaying);
    add(32991, kFile, "&New From Clipboard");
    auto* imports = new CMediaImportCommands(*this);
    const auto import = [imports](MediaImport kind) {
        return [imports, kind] { imports->Run(kind); };
    };
    add(33004, kFile, "&Open Quicktime Movie", import(MediaImport::BackgroundMovie), notPlaying);
    add(32972, kFile, "&Project Setup");
    add(
        kCmdFileOpen, kFile, "&Open Project File...\tCtrl+O", [this] { OnFileOpen(); }, notPlaying);
    add(32794, kFile, "Loa&d Sample");
    add(kCmdFileSave, kFile, "&Save\tCtrl+S", [this] { OnFileSave(); });
    add(kCmdFileSaveAs, kFile, "Save &As...", [this] { OnFileSaveAs(); });
    separator(kFile);
    add(32845, kFile, "&GIF Animation Frames", import(MediaImport::GifAnimation), notPlaying);
    add(32953, kFile, "&Load Flash,Quictime,AVI Movie Frames", import(MediaImport::MovieFrames),
        notPlaying);
    add(32998, kFile, "&Insert Flash,Quictime,AVI Movie Frames",
        import(MediaImport::InsertMovieFrames), notPlaying);
    add(32912, kFile, "Load &Image File ...", import(MediaImport::ImageFile), notPlaying);
    add(32997, kFile, "Insert Image &File ...", import(MediaImport::InsertImageFile), notPlaying);
    separator(kFile);
    // The exports render the project's frames: they need the renderer.
    const Rule canExport = [this] { return !m_playing && m_exports->CanExport(); };
    add(
        32934, kFile, "&Quicktime(mov)  animation", [this] { m_exports->ExportQuickTime(); },
        canExport);
    add(
        32847, kFile, "&Flash(swf) animation", [this] { m_exports->ExportSwf(); }, canExport);
    add(
        32999, kFile, "AutoDesk(flc)  animation", [this] { m_exports->ExportFlc(); }, canExport);
    add(
        32815, kFile, "&GIF(gif)  animation", [this] { m_exports->ExportGif(); }, canExport);
    add(
        32771, kFile, "&Microsoft AVI Or Image Frames", [this] { m_exports->ExportAnimation(); },
        canExport);
    add(
        32885, kFile, "&Current Frame Image", [this] { m_exports->ExportCurrentFrame(); },
        canExport);
    add(
        32868, kFile, "Export Animation Package(EXE File)", [this] { m_exports->ExportPackage(); },
        canExport);
    separator(kFile);
    add(kCmdFilePrint, kFile, "&Print...", [this] { OnFilePrint(); });
    add(kCmdFilePrintPreview, kFile, "Pre&view", [this] { OnFilePrintPreview(); });
    add(kCmdFilePrintSetup, kFile, "Setup...");
    // "Area setup" changes no setting; the preview edits the placement.
    add(32909, QString(), "Area setup");
    separator(kFile);
    for (int i = 0; i < kRecentFileCount; ++i)
        add(
            kCmdFileMru1 + i, kFile, "Recent File", [this, i] { OpenRecentFile(i); },
            [this, i] { return i < m_recentFiles.size(); });
    separator(kFile);
    add(kCmdAppExit, kFile, "E&xit", [this] { close(); });

    // Edit.
    CComandmanger& undo = scene.GetUndoManager();
    // A step taken back or again may move the current figure: its place in
    // the status bar follows.
    add(kCmdEditUndo, kEdit, "&Undo\tCtrl+Z", stopping([this, &undo] {
            if (undo.Undo())
                m_canvasArea->ShowCurrentBounds();
        }),
        [&undo] { return undo.CanUndo(); });
    add(kCmdEditRedo, kEdit, "&Redo\tCtrl+Y", stopping([this, &undo] {
            if (undo.Redo())
                m_canvasArea->ShowCurrentBounds();
        }),
        [&undo] { return undo.CanRedo(); });
    separator(kEdit);
    // The figure clipboard. Cut and copy take the current Painter's selected
    // pixels when there are some, the "Graphic Objects" commands figures only.
    // Plain Cut and Copy act on the timeline's keys while it has the focus;
    // the others always act on figures.
    const auto copy = [this, &scene, &stopping](bool cut, bool asBitmap, bool figuresOnly) {
        return stopping([this, &scene, cut, asBitmap, figuresOnly] {
            if (!asBitmap && !figuresOnly && TimelineHasFocus()) {
                m_frameEditBar->TimelinePane()->TrackWindow()->CopyKeys(cut);
                return;
            }
            Canvas()->setFocus();
            // A cut marks the project modified itself, when it takes something.
            CopyObjects(scene, m_clipboard, cut, asBitmap, figuresOnly);
        });
    };
    add(kCmdEditCut, kEdit, "Cu&t\t Ctrl+X", copy(true, false, false), hasCurrent);
    add(kCmdCutFigures, kEdit, "Cut Graphic Objects", copy(true, false, true), hasCurrent);
    add(kCmdEditCopy, kEdit, "&Copy\t Ctrl+C", copy(false, false, false), hasCurrent);
    add(kCmdCopyFigures, kEdit, "Copy Graphic Objects", copy(false, false, true), hasCurrent);
    add(32906, kEdit, "&Copy As Bitmap to Clipbord\t Shift+C", copy(false, true, false),
        [&scene] { return HasType(scene.GetCurrentObject(), "Painter") && HasPaintSelection(); });
    add(32966, kEdit, "&Trim Painter Object\t Ctrl+T", {},
        [&scene] { return HasType(scene.GetCurrentObject(), "Painter"); });
    add(kCmdEditPaste, kEdit, "&Paste\t Ctrl+V", stopping([this, &scene] {
            if (TimelineHasFocus()) {
                m_frameEditBar->TimelinePane()->TrackWindow()->PasteKeys();
                return;
            }
            Canvas()->setFocus();
            // An empty clipboard, or data that does not read, pastes nothing
            // and leaves the project unmodified.
            const int before = scene.GetObjectCount();
            if (PasteObjects(scene, m_clipboard) && scene.GetObjectCount() != before)
                scene.SetModified(1);
        }));
    add(
        kCmdEditSelectAll, kEdit, "Select &All\t Ctrl+A",
        [&scene] {
            scene.SelectAll();
            scene.NotifyObservers(kHintProject);
        },
        [&scene] { return scene.GetObjectCount() > 0; });
    add(
        kCmdRemoveSelects, kEdit, "Remove Selects of Graphic Objects",
        [&scene] {
            scene.DeselectAll();
            scene.NotifyObservers(kHintProject);
        },
        visibleSelected);
    separator(kEdit);
    add(kCmdDelete, kEdit, "&Delete \tDelete", [this] { OnDelete(); });
    add(kCmdDeleteFigures, kEdit, "Delete &Graphic Object\tCtrl + Delete",
        [this] { OnDelete(true); });
    separator(kEdit);
    add(32957, kEdit, "Convert Text Object to &Figure Text Object", stopping([&scene] {
            if (CGraph* current = scene.GetCurrentObject())
                ConvertTextToFigureText(*current);
            scene.NotifyObservers(kHintProject);
        }),
        [&scene] { return HasType(scene.GetCurrentObject(), "Text"); });
    add(32907, kEdit, "&Make Object's Size Same As Canvas");
    add(32908, kEdit, "Make Canvas's Size Same As &Object ", stopping([this, &scene] {
            if (!FitCanvasToCurrentFigure(scene))
                return;
            m_canvasArea->UpdateCanvasScrollBars(false);
        }),
        hasCurrent);
    add(32926, kEdit, "&Create &Tween Objects", stopping([this, &scene] {
            if (!CanCreateTween(scene))
                return;
            CTweenDlg dialog(scene, this);
            dialog.exec();
        }),
        [&scene] { return CanCreateTween(scene); });
    add(
        33002, kEdit, "&Remove Tween Objects Tag",
        [&scene] {
            ClearTweenTags();
            scene.NotifyObservers(kHintProject);
        },
        [] { return HasTweenTag(); });
    add(32846, kEdit, "Edit GIF File Global &Information \tCtrl +B");
    add(kCmdDeleteButton, QString(), "Delete selected object or selection area",
        [this] { OnDelete(); });

    // Paint Object: any figure but a movie turns into a Painter figure; the
    // new empty Painter and the paint filters come with the painting tools.
    add(32916, kPaint, "&New empty Paint Object       F12");
    add(32836, kPaint, "&Convert to Paint Object        F10", stopping([&scene] {
            CGraph* figure = scene.GetCurrentObject();
            if (figure && !HasType(figure, "Movie") && !HasType(figure, "Painter"))
                scene.ConvertToPainter(*figure);
        }),
        [&scene] {
            const CGraph* figure = scene.GetCurrentObject();
            return figure && !HasType(figure, "Movie") && !HasType(figure, "Painter");
        });
    separator(kPaint);
    add(33000, kPaint, "&Cancel Selection Area\t Ctrl+Alt+D");
    add(33001, kPaint, "&Restore Selection Area\t Ctrl+Shift+D");
    add(32963, kPaint, "&Reverse Selection Area\t Shift+I");
    add(32970, kPaint, "&Save Selection Area");
    add(32971, kPaint, "&Load Selection Area");
    add(30000, kFilter, "Color");

    // Effect: the key-frame effects; the effect popups follow from the
    // registries (BuildEffectMenu).
    add(32974, kEffect, "Key Frame Effect", stopping([this] {
            CGraph* figure = m_scene.GetCurrentObject();
            if (!figure)
                return;
            CKeyFrameEffectSetupDlg dialog(m_scene, this);
            if (RunModal(dialog) == QDialog::Accepted)
                dialog.ApplyToObject(*figure, figure->GetStartFrame());
        }),
        hasCurrent);
    separator(kEffect);

    // Tool.
    add(kCmdGroup, kTool, "&Group\tCtrl+G", stopping([&scene] { scene.GroupSelection(); }),
        [&scene] { return scene.CountVisibleSelected() > 1; });
    add(kCmdUngroup, kTool, "&UnGroup\tCtrl+U",
        stopping([&scene] { scene.UngroupCurrentObject(); }),
        [&scene] { return HasType(scene.GetCurrentObject(), "Compound"); });
    separator(kTool);
    // AlignSelection's codes: left, right, top, bottom, centre.
    const auto align = [&](int code) {
        return stopping([&scene, code] { scene.AlignSelection(code); });
    };
    add(32829, kTool, "Align &Left\tCtrl+L", align(0), visibleSelected);
    add(32830, kTool, "Align &Right\tCtrl+R", align(1), visibleSelected);
    add(32831, kTool, "Align &Top\tCtrl+P", align(2), visibleSelected);
    add(32832, kTool, "Align &Bottom\tCtrl+M", align(3), visibleSelected);
    add(32833, kTool, "Align &Center", align(4), visibleSelected);
    separator(kTool);
    const auto order = [&](UndoZOrder operation) {
        return stopping([this, operation] { Canvas()->MoveCurrentInZOrder(operation); });
    };
    add(kCmdBringForward, kTool, "Bring Object Forward", order(UndoZOrder::Forward), hasCurrent);
    add(kCmdSendBackward, kTool, "Send Object Backward", order(UndoZOrder::Backward), hasCurrent);
    add(kCmdBringToFront, kTool, "Bring Object  to Front", order(UndoZOrder::ToFront), hasCurrent);
    add(kCmdSendToBack, kTool, "Send Object  to Back", order(UndoZOrder::ToBack), hasCurrent);
    add(32954, kTool, "Align the Time of the Selected Objects ", stopping([this] {
            CAlignTimeDlg dialog(m_scene, this);
            dialog.exec();
        }));
    add(32996, QString(), "Edit Object Color and Decration", {}, hasCurrent);
    const auto tag = [&scene](int index) {
        return [&scene, index] {
            SetTweenFigure(scene.GetCurrentObject(), index);
            scene.NotifyObservers(kHintPicture);
        };
    };
    add(32947, QString(), "Set Object as Tween Start Object", tag(0), hasCurrent);
    add(32948, QString(), "Set Object as Tween End Object", tag(1), hasCurrent);

    // Capture: screen grabs come with the capture subsystem. Recording the
    // screen needs system-wide hooks that this platform does not give.
    add(32886, kCapture, "&Desktop                        F6");
    add(32887, kCapture, "&Window                        F7");
    add(32888, kCapture, "&Region                          F8");
    add(32910, kCapture, "&Grab  Video Frames");
    add(kCmdRecordScreen, kCapture, "&Record Dynamic Screen  F11", [] {
        ReportMessage("Recording the dynamic screen is not available on this platform: it needs "
                      "system-wide keyboard hooks and a tray capture shell.",
                      ReportKind::Information);
    });

    // Animation.
    add(
        kCmdPlayStop, kAnimation, "&Play-Stop          F5",
        [this] {
            if (m_playing)
                StopPlay();
            else
                Play();
        },
        {}, [this] { return m_playing; });
    add(kCmdStop, QString(), "Stop\tPause", [this] { StopPlay(); });
    add(32799, QString(), "New Frame From Image\tCtrl+I");
    add(
        kCmdRecordKeyFrames, kAnimation, "Record dynmaic change as keyframes",
        [&scene] {
            bool& on = scene.GetToolManager().GetSettings().recordKeyFrames;
            on = !on;
        },
        {}, [&scene] { return scene.GetToolManager().GetSettings().recordKeyFrames; });
    add(
        32975, kAnimation, "Toggle Frame Editor And Timeline",
        [this, &scene] {
            int32_t& shown = scene.GetSystemSettings()[SystemWord::ShowTimeline];
            shown = shown ? 0 : 1;
            if (!IsBottomPaneVisible())
                ToggleBottomPane();
            m_frameEditBar->TimelinePane()->show();
        },
        {}, [&scene] { return scene.GetSystemSettings()[SystemWord::ShowTimeline] != 0; });
    add(32788, kAnimation, "Animation &Wizard \tCtrl+W", {}, notPlaying);
    add(32973, kAnimation, "System Setup");

    // Audio: the system's volume tools are Windows programs.
    add(1007, kAudio, "Volume Control");
    add(1008, kAudio, "System  Setting");

    // View.
    add(
        kCmdTimeline, kView, "TimeLine        F9", [this] { ToggleBottomPane(); }, {},
        [this] { return IsBottomPaneVisible(); });
    add(
        kCmdSceneWindow, kView, "Scene",
        [this] { m_canvasArea->setVisible(!m_canvasArea->isVisible()); }, {},
        [this] { return m_canvasArea->isVisible(); });
    add(
        kCmdSystemToolBar, kView, "&System tool bar",
        [this] { m_viewToolBar->setVisible(!m_viewToolBar->isVisible()); }, {},
        [this] { return m_viewToolBar->isVisible(); });
    add(
        kCmdToolWindow, kView, "Tool Window", [this] { ShowToolWindow(!IsToolWindowVisible()); },
        {}, [this] { return IsToolWindowVisible(); });
    add(32773, kView, "Color and Texture");
    add(32976, kView, "Brush Style");
    separator(kView);
    add(kCmdActualSize, kView, "Visual in actual size ", [this] { m_canvasArea->SetActualSize(); });
    add(kCmdFullCanvas, kView, "Visual in full canvas size ",
        [this] { m_canvasArea->FitCanvas(); });
    separator(kView);
    add(kCmdLoadDefaultLayout, kView, "Load Default Windows Layout",
        [this] { OnLoadDefaultLayout(); });

    // Help.
    add(kCmdAbout, kHelp, "&About Quorvane...", [this] { OnAbout(); });
    add(32781, kHelp, "&Visit homepage-> \t   ");
    add(32782, kHelp, "&Support\t   ");
    add(57670, kHelp, "&Help File\tF1");
}
