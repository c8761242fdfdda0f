#include "app/shell/main_frame.h"

#include "app/canvas/canvas_window.h"
#include "app/commands/menu_commands.h"
#include "app/commands/objects_wizard.h"
#include "app/commands/paint_filter_commands.h"
#include "app/core/app_paths.h"
#include "app/core/report_sink.h"
#include "app/core/status_bar.h"
#include "app/dialogs/load_sample_dlg.h"
#include "app/dialogs/print_preview.h"
#include "app/dialogs/project_setup_dlg.h"
#include "app/export/export_commands.h"
#include "app/import/image_file_dialog.h"
#include "app/import/media_import_commands.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/swatch_dialogs.h"
#include "app/panels/tool_panel_presenter.h"
#include "app/panels/tool_profile.h"
#include "app/panels/toolbox_window.h"
#include "app/shell/frame_splitter.h"
#include "app/sound/audio_panel.h"
#include "app/sound/player_controller.h"
#include "app/sound/sound_devices.h"
#include "app/sound/sound_playback.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "app/timeline/timeline_track_window.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "figures/decorations/adron_list.h"
#include "figures/editing/tool_ids.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/data_files.h"
#include "foundation/io/file_watcher.h"
#include "foundation/io/report.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"
#include "tools/painter/paint_selection.h"
#include "tools/tool_table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kWindowRectBlock = "VX Rect";
// The idle update of the command states, as often as a user could notice.
constexpr int kIdleUpdateMs = 200;
// The smallest believable window.
constexpr int kSmallestWindowSide = 100;
constexpr const char* kAttributeDock = "AttributePanelDock";
// The docks of the tool window.
const char* const kToolWindowDocks[] = {"ToolboxDock", kAttributeDock};

// Files open by their extension: a project saved under another (a
// picture's, a movie's) would open as that kind of file, or not at all, and
// would write over the file of that name. The project's extension is added.
QString CompleteProjectPath(const QString& path) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("QRV"), Qt::CaseInsensitive) == 0)
        return path;
    return path + QStringLiteral(".QRV");
}

// Asks before replacing the file the save really writes, the name with the
// project's extension, rather than the name as typed.
class CProjectSaveDialog : public QFileDialog {
public:
    CProjectSaveDialog(QWidget* parent, const QString& folder)
        : QFileDialog(parent, QStringLiteral("Save Project File"), folder,
                      QStringLiteral("Quorvane projects (*.QRV)")) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setDefaultSuffix(QStringLiteral("QRV"));
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        // A folder's name opens the folder.
        if (!chosen.isEmpty() && !QFileInfo(chosen.first()).isDir()) {
            const QString written = CompleteProjectPath(chosen.first());
            if (QFileInfo::exists(written) &&
                QMessageBox::warning(
                    this, windowTitle(),
                    QStringLiteral("%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(written).fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        QFileDialog::accept();
    }
};

// The commands whose keys act on the figures (or, routed by the focus, on
// the timeline's key frames). A control with the focus anywhere else takes
// their keys as it takes any other: the gradient bar's Delete removes a
// stop, Ctrl+A selects a field's text.
constexpr int kFigureKeyCommands[] = {kCmdDelete,
                                      kCmdDeleteFigures,
                                      kCmdEditCut,
                                      kCmdEditCopy,
                                      kCmdCopyBitmap,
                                      kCmdEditPaste,
                                      kCmdEditSelectAll,
                                      kCmdTrimPainter,
                                      kCmdGroup,
                                      kCmdUngroup,
                                      kCmdAlignLeft,
                                      kCmdAlignRight,
                                      kCmdAlignTop,
                                      kCmdAlignBottom,
                                      kCmdAlignCenter,
                                      kCmdCancelSelectionArea,
                                      kCmdRestoreSelectionArea};

} // namespace

// The file watcher calls on its own thread; the notice crosses to the UI
// thread queued and is dropped once the frame is gone.
class CFileWatchBridge : public IFileWatchReceiver {
public:
    explicit CFileWatchBridge(CMainFrame* frame) : m_frame(frame) {}
    void OnFileWatchNotify(std::string path) override {
        QPointer<CMainFrame> frame = m_frame;
        const QString changed = QString::fromStdString(path);
        QMetaObject::invokeMethod(
            qApp,
            [frame, changed] {
                if (frame)
                    frame->OnFileChanged(changed);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<CMainFrame> m_frame;
};

class CMainFrame::CFrameObserver : public CSceneObserver {
public:
    explicit CFrameObserver(CMainFrame& frame) : m_frame(frame) {}
    void OnSceneUpdate() override { m_frame.UpdateFrame(); }

private:
    CMainFrame& m_frame;
};

QRect LoadWindowRect() {
    int32_t words[4] = {0, 0, 0, 0};
    if (!LoadDataRecord(kWindowRectBlock, words, sizeof(words)))
        return {};
    const QRect rect(QPoint(words[0], words[1]), QPoint(words[2] - 1, words[3] - 1));
    if (rect.width() < kSmallestWindowSide || rect.height() < kSmallestWindowSide)
        return {};
    // A rectangle that no screen shows enough of (a monitor since removed)
    // would put the window out of reach.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(rect);
        if (seen.width() >= kSmallestWindowSide && seen.height() >= kSmallestWindowSide / 2)
            return rect;
    }
    return {};
}

void SaveWindowRect(const QRect& rect) {
    const int32_t words[4] = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    SaveDataFile(kWindowRectBlock, words, sizeof(words));
}

CMainFrame::CMainFrame(CSceneManager& scene, CAppContext& context, QWidget* parent)
    : QMainWindow(parent), m_scene(scene), m_context(context), m_doc(scene), m_commands(this),
      m_observer(std::make_unique<CFrameObserver>(*this)),
      m_paintSelection(std::make_unique<CPaintSelection>()),
      m_exports(std::make_unique<CExportCommands>(*this)) {
    setObjectName(QStringLiteral("MainFrame"));
    m_paintSelection->SetFeather(scene.GetSystemSettings()[SystemWord::FeatherWidth]);
    scene.SetPaintSelectionArea(m_paintSelection.get());
    setWindowTitle(QStringLiteral("Quorvane"));
    // New figures start with one plain face, not as bare outlines nobody
    // sees.
    CAdronList plainFace;
    plainFace.decorations.push_back(std::make_unique<CFaceAdron>());
    scene.SetCurrentAdronList(plainFace);

    // The splitter: the view (tool bar over the canvas) above, the lower
    // pane below.
    m_splitter = new CFrameSplitter(0, this);
    m_view = new QWidget(m_splitter);
    m_view->setObjectName(QStringLiteral("VornixView"));
    auto* viewLayout = new QVBoxLayout(m_view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    m_viewToolBar = new QToolBar(QStringLiteral("System tool bar"), m_view);
    m_viewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
    m_canvasArea = new CCanvasArea(scene, m_context.reports, m_view);
    viewLayout->addWidget(m_viewToolBar);
    viewLayout->addWidget(m_canvasArea, 1);
    // The lower pane hosts the frame edit bar with the timeline below it.
    m_lowerPane = new QWidget(m_splitter);
    m_lowerPane->setObjectName(QStringLiteral("SpliteView"));
    auto* lowerLayout = new QVBoxLayout(m_lowerPane);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_frameEditBar = new CFrameEditBar(scene, m_clipboard, m_lowerPane);
    m_frameEditBar->Attach(&scene);
    lowerLayout->addWidget(m_frameEditBar);
    m_soundDevices = std::make_unique<CQtSoundDevices>();
    m_soundClock = std::make_unique<CSoundPlaybackClock>(std::make_unique<CQtSoundOutput>());
    m_player = std::make_unique<CPlayerController>(scene, m_soundClock.get());
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_lowerPane);
    m_splitter->setStretchFactor(0, 1);
    setCentralWidget(m_splitter);

    m_status = new CCanvasStatusBar(this);
    setStatusBar(m_status);

    // The toolbox at the left; building it builds the tools.
    auto* toolboxDock = new QDockWidget(QStringLiteral("Tool"), this);
    toolboxDock->setObjectName(QStringLiteral("ToolboxDock"));
    // However it is docked or floated, the bar stays between 2 x 2 and the
    // 1024 x 768 of the smallest screen the program runs on.
    toolboxDock->setMinimumSize(kToolDockMinSize);
    toolboxDock->setMaximumSize(kToolDockMaxSize);
    const int toolIndex = QSettings(ProfilePath(), QSettings::IniFormat)
                              .value(QStringLiteral("Tool/Current Tool"), kDefaultToolIndex)
                              .toInt();
    m_toolbox = new CToolboxDlg(scene, context, m_canvasArea, toolIndex, toolboxDock);
    toolboxDock->setWidget(m_toolbox);
    addDockWidget(Qt::LeftDockWidgetArea, toolboxDock);
    connect(m_canvasArea, &CCanvasArea::statusText, m_status, &CCanvasStatusBar::SetStatusText);

    // The attribute panel in a dock of its own under the toolbox, so that
    // the window's layout keeps it where the user moved it; its title names
    // the page it shows. The audio page is one of its pages.
    m_audioPanel = new CAudioPanel(scene, *m_soundDevices, GetRecordSetup());
    connect(m_audioPanel, &CAudioPanel::silenceStop, this, &CMainFrame::StopPlay);
    m_attributes = new CAttributePanel(scene, m_audioPanel);
    // The brush library: one hidden window that the View menu and the
    // current-brush controls of the paint tools' panels show.
    m_brushLibrary = new CBrushStyleDlg(context, this);
    context.brushLibrary = m_brushLibrary;
    InstallToolOptionPage(*m_attributes->ToolOptionPage(), scene, context);
    m_attributes->DecorationPage()->SetAppContext(&context);
    InstallSwatchDialogs(*m_attributes, context);
    auto* attributeDock = new QDockWidget(AttributePageTitle(m_attributes->CurrentPage()), this);
    attributeDock->setObjectName(QLatin1String(kAttributeDock));
    attributeDock->setWidget(m_attributes);
    addDockWidget(Qt::LeftDockWidgetArea, attributeDock);
    connect(m_attributes, &CAttributePanel::pageShown, attributeDock,
            [attributeDock](EAttributePage page) {
                attributeDock->setWindowTitle(AttributePageTitle(page));
            });
    connect(m_attributes, &CAttributePanel::figureBoundsChanged, this,
            &CMainFrame::ShowCurrentBounds);
    // The same dialog as Effect > Key Frame Effect.
    m_attributes->SetPredefinedEffectsRunner([this] { m_commands.Run(kCmdKeyFrameEffect); });
    // "Keyframes Setup" for an effect picked on the panel or in the menu.
    m_attributes->SetTimingAsker([this](bool stayOnly) -> std::optional<CKeyFramesSetup> {
        CKeyframesSetupDlg dialog(m_scene, stayOnly, this);
        if (m_context.RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetSetup();
    });
    m_toolbox->SetAttributePanel(m_attributes);

    // The image choosers of the panels show the picture they are to take.
    if (!m_context.chooseImageFiles)
        // Over the active window: the context may outlive this window.
        m_context.chooseImageFiles = [](const CImageChoice& choice) {
            return RunImageFileDialog(QApplication::activeWindow(), choice.title, choice.filter,
                                      choice.folder, choice.several);
        };
    // The colour-and-texture panel floats over the window, where it was
    // left, shown if it was.
    m_colourPanel = new CColorTextureDlg(scene, m_context, this);
    m_context.colourPanel = m_colourPanel;
    m_colourPanel->RestorePlacement();
    // A click on a swatch of the attribute panel opens it for that swatch,
    // and so it does on the swatches of each decoration sub-panel.
    m_colourPanel->InstallChoosers(*m_attributes);
    // The effect pages come and go with the current figure's effects: each
    // gets the choosers and the clipboard as it is made.
    const auto setupPage = [this](CEffectParamDialog& page) {
        m_colourPanel->InstallChoosers(page);
        page.SetClipboard(&m_clipboard);
    };
    m_attributes->FormEffectPage()->SetPageSetup(setupPage);
    m_attributes->ImageEffectPage()->SetPageSetup(setupPage);
    m_attributes->DecorationPage()->SetSwatchSetup([this](QWidget& subPanel) {
        InstallSwatchDialogs(subPanel, m_context);
        m_colourPanel->InstallChoosers(subPanel);
    });

    m_doc.SetStopPlayback([this] { StopPlay(); });
    m_doc.SetClearUndo([this] { m_scene.GetUndoManager().ClearAll(); });
    connect(&m_doc, &CVornixDoc::documentChanged, this, [this] {
        m_canvasArea->UpdateCanvasScrollBars(true);
        UpdateRecentFiles();
        UpdateFrame();
    });
    // What the message pane said was about the project that went; so was
    // the Painter selection area, which would otherwise show over the next
    // project and cut the pixels of its Painters.
    connect(&m_doc, &CVornixDoc::projectReplaced, this, [this] {
        m_status->SetStatusText({});
        m_paintSelection->Clear();
        m_paintSelection->DropCombineBase();
        m_paintSelection->ShowHandles(false);
    });

    // After a creation tool made a figure, the objects wizard asks what next.
    m_context.tools.offerNextAction = [this] { ShowObjectsWizard(m_scene, m_context, this); };
    // The paint tools take their colour from the "Color And Texture" panel,
    // and the colour picker gives it one.
    m_context.tools.currentColour = [panel = QPointer<CColorTextureDlg>(m_colourPanel)] {
        CFillStyle fill;
        if (panel)
            panel->GetCurrentFillStyle(fill);
        return fill.colour;
    };
    m_context.tools.setCurrentColour =
        [panel = QPointer<CColorTextureDlg>(m_colourPanel)](uint32_t colour) {
            if (!panel)
                return;
            CFillStyle fill;
            fill.kind = 0;
            fill.SetSolidColour(colour);
            panel->SetCurrentFillStyle(fill);
        };
    m_context.tools.addCurrentColourToLibrary = [panel =
                                                     QPointer<CColorTextureDlg>(m_colourPanel)] {
        if (panel && panel->ColourPage())
            panel->ColourPage()->AddCurrentSwatch();
    };

    FillCommandTable();
    // A command key pressed in the middle of a canvas or timeline drag
    // (Delete, Undo, New...) finds the drag ended.
    m_commands.SetBeforeRun([this] {
        Canvas()->EndDrag();
        m_frameEditBar->TimelinePane()->TrackWindow()->EndDrag();
    });
    UpdateRecentFiles();
    BuildMenus();
    BuildViewToolBar();

    CSceneWnd* canvas = m_canvasArea->Canvas();
    connect(canvas, &CSceneWnd::openRequested, this, &CMainFrame::OpenDocumentFile);
    connect(canvas, &CSceneWnd::contextMenuRequested, this, &CMainFrame::ShowContextMenu);
    connect(m_canvasArea, &CCanvasArea::zoomChanged, this,
            [this] { m_status->ShowCanvasZoom(m_canvasArea->View().GetZoom()); });

    m_observer->Attach(&m_scene);
    m_idleTimer.setInterval(kIdleUpdateMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateFrame);
    m_idleTimer.start();
    connect(m_frameEditBar, &CFrameEditBar::playRequested, this, &CMainFrame::Play);
    connect(m_frameEditBar, &CFrameEditBar::recordRequested, this, &CMainFrame::RecordSound);
    connect(m_frameEditBar, &CFrameEditBar::stopRequested, this, &CMainFrame::StopPlay);
    connect(m_frameEditBar, &CFrameEditBar::notice, this,
            [this](FrameNotice value) { OnFrameNotice(int(value)); });
    connect(m_player.get(), &CPlayerController::frameShown, this,
            [this] { m_scene.NotifyObservers(kHintTimeline); });
    connect(m_player.get(), &CPlayerController::stopped, this, [this] { StopPlay(); });

    m_watchBridge = std::make_shared<CFileWatchBridge>(this);
    SetMainFileWatchReceiver(m_watchBridge);
    // The figure keys are weighed before any shortcut takes them, in every
    // window of this one (the floating colour panel's among them).
    qApp->installEventFilter(this);

    const QRect stored = LoadWindowRect();
    if (stored.isValid())
        setGeometry(stored);
    else
        resize(1024, 768);
    UpdateFrame();
}

CMainFrame::~CMainFrame() {
    if (m_scene.GetPaintSelectionArea() == m_paintSelection.get())
        m_scene.SetPaintSelectionArea(nullptr);
    m_context.tools.offerNextAction = nullptr;
    m_player->Stop();
    m_soundClock->End();
    m_audioPanel->EndRecording();
    m_idleTimer.stop();
    SetMainFileWatchReceiver({});
    // The tool option page's panels, and the text tool setting kept when the
    // page goes, work with the tools; the tools go with the toolbox, which
    // was built first and so would be deleted first.
    delete findChild<QDockWidget*>(QLatin1String(kAttributeDock));
}

CSceneWnd* CMainFrame::Canvas() const {
    return m_canvasArea->Canvas();
}

void CMainFrame::BuildMenus() {
    for (const auto& [name, ids] : m_commands.Menus()) {
        QMenu* menu = menuBar()->addMenu(name);
        menu->setObjectName(name);
        connect(menu, &QMenu::aboutToShow, &m_commands, &CCommandTable::UpdateActions);
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(m_commands.Action(id));
        }
        if (name == QString::fromUtf8(kMenuFilter))
            BuildPaintFilterMenu(*menu, m_commands);
        if (name == QString::fromUtf8(kMenuEffect)) {
            m_effectMenu = menu;
            BuildEffectMenu(menu);
        }
    }
    // The window's keys reach every command, also those of menus never
    // opened and those without a menu item.
    for (int id : m_commands.Ids())
        addAction(m_commands.Action(id));
}

void CMainFrame::BuildEffectMenu(QMenu* menu) {
    // One popup per effect family, the image effects' after a separator; a
    // command names the effect at its place of the ascending-id order.
    std::map<EEffectFamily, QMenu*> popups;
    for (const EEffectFamily family : {EEffectFamily::Form2D, EEffectFamily::Form3D,
                                       EEffectFamily::Special, EEffectFamily::Image}) {
        if (family == EEffectFamily::Image)
            menu->addSeparator();
        const std::string_view title = EffectFamilyMenuTitle(family);
        popups[family] = menu->addMenu(QString::fromUtf8(title.data(), qsizetype(title.size())));
    }
    // The effect's page picks it and its edit tool becomes current; the item
    // of the effect the page shows is checked.
    auto fill = [this, &popups](CEffectRegistry& registry, int32_t first) {
        registry.SetFirstCommandId(first);
        const bool form = registry.Kind() == EEffectKind::Form;
        for (const CEffectMenuItem& item : ::BuildEffectMenu(registry)) {
            const int index = item.command - first;
            CCommandEntry command;
            command.id = item.command;
            const std::string_view shown = EffectDisplayName(item.name);
            command.text = QString::fromUtf8(shown.data(), qsizetype(shown.size()));
            command.run = [this, form, index] {
                if (!m_attributes)
                    return;
                // An effect is given to the current figure.
                if (!m_scene.GetCurrentObject()) {
                    ReportMessage(kSelectOneObjectText);
                    return;
                }
                if (form)
                    m_attributes->SelectFormEffect(index);
                else
                    m_attributes->SelectImageEffect(index);
            };
            command.checked = [this, form, index] {
                if (!m_attributes)
                    return false;
                return (form ? m_attributes->GetFormEffectIndex()
                             : m_attributes->GetImageEffectIndex()) == index;
            };
            popups[item.family]->addAction(m_commands.Add(std::move(command)));
        }
    };
    fill(GetFormEffectRegistry(), kFormEffectFirstCommand);
    fill(GetImageEffectRegistry(), kImageEffectFirstCommand);
}

void CMainFrame::BuildViewToolBar() {
    const int buttons[] = {kCmdFileNew,          kCmdFileOpen,     kCmdFileSave,
                           kCmdCreateTween,      kCmdDeleteButton, kCmdEditUndo,
                           kCmdEditRedo,         kCmdNewPainter,   kCmdMakePainter,
                           kCmdTextToFigureText, kCmdAlignLeft,    kCmdAlignRight,
                           kCmdAlignTop,         kCmdAlignBottom,  kCmdAlignCenter,
                           kCmdBringToFront,     kCmdSendToBack,   kCmdGroup,
                           kCmdUngroup,          kCmdActualSize,   kCmdFullCanvas,
                           kCmdRecordKeyFrames,  kCmdHelpFile};
    for (int id : buttons) {
        if (QAction* action = m_commands.Action(id))
            m_viewToolBar->addAction(action);
    }
}

void CMainFrame::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(globalPos);
}

void CMainFrame::FillContextMenu(QMenu& menu) {
    // Menu 3202, the figure's context menu.
    const int items[] = {kCmdFigureColours,
                         0,
                         kCmdTweenStartFigure,
                         kCmdTweenEndFigure,
                         kCmdCreateTween,
                         0,
                         kCmdEditCut,
                         kCmdEditCopy,
                         kCmdCopyBitmap,
                         kCmdTrimPainter,
                         0,
                         kCmdDelete,
                         kCmdDeleteFigures,
                         0,
                         kCmdTextToFigureText,
                         kCmdMakePainter,
                         0,
                         kCmdBringForward,
                         kCmdSendBackward,
                         kCmdBringToFront,
                         kCmdSendToBack,
                         0,
                         kCmdAlignFigureTimes};
    m_commands.UpdateActions();
    for (int id : items) {
        if (id == 0)
            menu.addSeparator();
        else if (QAction* action = m_commands.Action(id))
            menu.addAction(action);
    }
}

void CMainFrame::FollowToolPage() {
    if (!m_audioPanel)
        return;
    const CTool* tool = m_scene.GetCurrentTool();
    const int32_t id = tool ? tool->GetId() : 0;
    if (id == m_pageToolId)
        return;
    m_pageToolId = id;
    // Only on the change: a page closed while the tool stays is left closed.
    if (id == kToolAudio)
        ShowAttributePage(EAttributePage::Audio);
}

void CMainFrame::ShowAttributePage(EAttributePage page) {
    m_attributes->ShowPage(page);
    if (auto* dock = findChild<QDockWidget*>(QLatin1String(kAttributeDock)))
        dock->show();
}

void CMainFrame::UpdateFrame() {
    // Also on the idle update: a tool may change without a notice.
    FollowToolPage();
    setWindowTitle(m_doc.GetTitle() + QStringLiteral("[*] - Quorvane"));
    setWindowModified(m_doc.IsModified());
    m_canvasArea->FollowShownBounds(m_status->StatusText());
    m_commands.UpdateActions();
    m_status->ShowCanvasZoom(m_canvasArea->View().GetZoom());
}

bool CMainFrame::SaveModified() {
    if (!m_doc.IsModified())
        return true;
    SaveChanges answer = SaveChanges::Discard;
    if (m_prompt) {
        answer = m_prompt();
    } else if (CanShowDialogs()) {
        const auto button = QMessageBox::question(
            this, QStringLiteral("Quorvane"),
            QStringLiteral("Save changes to %1?").arg(m_doc.GetTitle()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        answer = button == QMessageBox::Save      ? SaveChanges::Save
                 : button == QMessageBox::Discard ? SaveChanges::Discard
                                                  : SaveChanges::Cancel;
    }
    switch (answer) {
    case SaveChanges::Save:
        return OnFileSave();
    case SaveChanges::Discard:
        return true;
    case SaveChanges::Cancel:
        return false;
    }
    return false;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    if (!SaveModified())
        return false;
    const bool opened = m_doc.OpenDocument(path);
    UpdateFrame();
    return opened;
}

void CMainFrame::UpdateRecentFiles() {
    m_recentFiles = GetRecentFileList();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_commands.Action(kCmdFileMru1 + i);
        if (!action)
            continue;
        const bool listed = i < m_recentFiles.size();
        // An ampersand of the path is shown, not taken for a mnemonic.
        QString path = listed ? m_recentFiles[i] : QString();
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(listed ? QStringLiteral("&%1 %2").arg(i + 1).arg(path)
                               : QStringLiteral("Recent File"));
        // An empty list shows one disabled entry.
        action->setVisible(listed || i == 0);
    }
    m_commands.UpdateActions();
}

void CMainFrame::OpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.size() || !SaveModified())
        return;
    const QString path = m_recentFiles[index];
    if (!m_doc.OpenDocument(path)) {
        RemoveFromRecentFileList(path);
        UpdateRecentFiles();
    }
    UpdateFrame();
}

void CMainFrame::OnFileNew() {
    if (!SaveModified())
        return;
    m_doc.NewDocument();
    // The new project's size, rate and length; Cancel keeps the last
    // project's. A new project has nothing to undo either way.
    const POINT seededFor = m_scene.GetCanvasSize();
    if (RunProjectSetup(false) && !(m_scene.GetCanvasSize() == seededFor) &&
        m_scene.GetObjectCount() == 1) {
        // The empty Painter to paint on was made for the last project's
        // canvas: made again, it covers the new one.
        m_scene.RemoveObjectAt(0);
        m_scene.CreatePainterObject(0, 0);
        m_scene.NotifyObservers(nullptr, kHintProject);
    }
    m_scene.GetUndoManager().ClearAll();
    m_doc.SetModified(false);
    UpdateFrame();
}

bool CMainFrame::RunProjectSetup(bool undoable) {
    CProjectSetupDlg dialog(m_scene, m_context.projectSetupSizes, this);
    dialog.SetSetup(m_scene.GetProjectSettings());
    m_colourPanel->InstallChoosers(dialog);
    if (m_context.RunModal(dialog) != QDialog::Accepted)
        return false;
    std::string why;
    if (!CheckProjectSettings(dialog.GetSetup(), why)) {
        ReportMessage("The project settings were not changed.", ReportKind::Warning, why);
        return false;
    }
    if (undoable)
        CSetupChangeCmd(m_scene, false);
    ApplyProjectSetup(m_scene, dialog.GetSetup());
    m_canvasArea->UpdateCanvasScrollBars(false);
    if (undoable)
        CSetupChangeCmd(m_scene, true);
    UpdateFrame();
    return true;
}

void CMainFrame::OnProjectSetup() {
    StopPlay();
    RunProjectSetup(true);
}

void CMainFrame::OnLoadSample() {
    CLoadSampleDlg dialog([this](const QString& path) { return OpenDocumentFile(path); }, this);
    dialog.Run(m_context);
}

void CMainFrame::ShowStartDialogs() {
    CLoadSampleDlg dialog(
        [this](const QString& path) {
            // The start's project is new and empty: nothing to ask about.
            return m_doc.OpenDocument(path);
        },
        this);
    dialog.Run(m_context);
}

void CMainFrame::OnFileOpen() {
    if (!SaveModified())
        return;
    const QString path =
        m_fileDialog ? m_fileDialog(false)
                     : QFileDialog::getOpenFileName(
                           this, QStringLiteral("Open Project File"), {},
                           QStringLiteral("Quorvane projects (*.QRV *.qrv);;All files (*)"));
    if (!path.isEmpty())
        m_doc.OpenDocument(path);
}

bool CMainFrame::OnFileSave() {
    if (m_doc.GetPathName().isEmpty())
        return OnFileSaveAs();
    return SaveTo(m_doc.GetPathName());
}

bool CMainFrame::SaveTo(const QString& path) {
    if (!m_doc.SaveDocument(path))
        return false;
    // An unchanged project saved again looks the same: say it was saved.
    m_status->SetStatusText(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// The dialog asks before writing over the file the save really writes. A
// system dialog would ask about the name as typed, so the program's own is
// used.
QString CMainFrame::AskProjectSavePath() {
    CProjectSaveDialog dialog(this, m_doc.GetPathName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool CMainFrame::OnFileSaveAs() {
    const QString path = m_fileDialog ? m_fileDialog(true) : AskProjectSavePath();
    if (path.isEmpty())
        return false;
    return SaveTo(CompleteProjectPath(path));
}

void CMainFrame::PrintTo(QPrinter& printer) {
    const CArgbImage* picture = Canvas()->RenderOutputFrame();
    if (!picture)
        return;
    QPainter painter(&printer);
    // A printer that cannot make copies itself, such as a file, gets one
    // page for each copy asked for.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        PrintFrame(painter, *picture, CVornixDoc::GetPrintPlacement());
    }
}

void CMainFrame::OnFilePrint() {
    StopPlay();
    QPrinter printer(QPrinter::HighResolution);
    if (m_pageLayout.isValid())
        printer.setPageLayout(m_pageLayout);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void CMainFrame::OnFilePrintPreview() {
    StopPlay();
    // The printer of the print itself: its page in its device units.
    QPrinter printer(QPrinter::HighResolution);
    if (m_pageLayout.isValid())
        printer.setPageLayout(m_pageLayout);
    const CArgbImage* picture = Canvas()->RenderOutputFrame();
    if (!picture || !picture->HasPixels())
        return;
    const QImage frame = QImage(reinterpret_cast<const uchar*>(picture->Pixels()), picture->Width(),
                                picture->Height(), picture->Width() * 4, QImage::Format_ARGB32)
                             .copy();
    CPrintPreviewDlg preview(
        printer, frame, [this](QPrinter& target) { PrintTo(target); }, this);
    m_context.RunModal(preview);
}

void CMainFrame::DeleteSelection(bool figuresOnly) {
    StopPlay();
    if (!figuresOnly && TimelineHasFocus()) {
        if (KeyFramesSelected())
            m_frameEditBar->TimelinePane()->TrackWindow()->RunCommand(kCmdDeleteKeys);
        return;
    }
    // The timeline's and the paint selection's deletes join here with them;
    // the key is handled here alone, so one press deletes once. Figures the
    // canvas does not show at this frame stay. A delete that takes nothing
    // leaves the project unmodified, and says what it needs.
    if (!DeleteSelected(m_scene, figuresOnly))
        ReportMessage(kSelectOneObjectText);
}

bool CMainFrame::KeyFramesSelected() const {
    if (m_frameEditBar->TimelinePane()->TrackWindow()->IsCommandEnabled(kCmdCopyKeys))
        return true;
    ReportMessage("No key frames are selected: click or drag over key frames in the timeline "
                  "first.");
    return false;
}

void CMainFrame::OnAbout() {
    QMessageBox::about(this, QStringLiteral("About Quorvane"),
                       QStringLiteral("Quorvane %1\nAnimated titles and short animations.")
                           .arg(QCoreApplication::applicationVersion()));
}

void CMainFrame::Play() {
    if (m_playing)
        return;
    if (m_scene.GetCurrentFrame() >= m_scene.GetFrameCount() - 1)
        m_scene.SetCurrentFrame(0, true);
    m_playing = true;
    m_viewToolBar->setEnabled(false);
    m_frameEditBar->SetPlaying(true);
    m_status->SetStatusText(QStringLiteral("Play objects!"));
    UpdateFrame();
    // The sound starts at the start frame's time; a file that does not
    // play leaves the system clock.
    const std::string wave = m_audioPanel->GetAudioFilePath();
    const int32_t fps = std::max(m_scene.GetProjectSettings()[ProjectWord::FrameRate], 1);
    if (!m_audioPanel->Recorder() && !wave.empty() &&
        !m_soundClock->PlayWave(wave, float(m_scene.GetCurrentFrame()) / float(fps)))
        m_status->SetStatusText(
            QStringLiteral("Play objects! The sound does not play: %1")
                .arg(QString::fromStdString(m_soundClock->WavePlayer().GetError())));
    m_player->Play();
}

void CMainFrame::RecordSound() {
    if (m_playing)
        return;
    // The page shows the recording's time and waveform.
    ShowAttributePage(EAttributePage::Audio);
    m_audioPanel->BeginRecording();
    CSoundRecorder* recorder = m_audioPanel->Recorder();
    if (!recorder || !recorder->StartCapture()) {
        const std::string why = recorder ? recorder->GetError() : m_audioPanel->GetRecordError();
        m_audioPanel->EndRecording();
        if (!why.empty())
            ReportMessage("The sound cannot be recorded: " + why, ReportKind::Warning);
        return;
    }
    // A recording plays from frame 0.
    m_scene.SetCurrentFrame(0, true);
    m_soundClock->FollowRecorder(recorder);
    Play();
}

void CMainFrame::StopPlay() {
    if (!m_playing)
        return;
    m_playing = false;
    m_player->Stop();
    m_soundClock->End();
    m_audioPanel->EndRecording();
    m_scene.NotifyObservers(kHintAll);
    m_viewToolBar->setEnabled(true);
    m_frameEditBar->SetPlaying(false);
    m_status->SetStatusText({});
    UpdateFrame();
}

void CMainFrame::OnFrameNotice(int value) {
    // Navigation while playing stops it.
    if (value >= int(FrameNotice::First) && value <= int(FrameNotice::Previous))
        StopPlay();
}

bool CMainFrame::FigureKeysGoToFocus() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || focus == Canvas() || focus == m_frameEditBar ||
        m_frameEditBar->isAncestorOf(focus))
        return false;
    // Only this window's controls, its floating panels' included: another
    // main window's keys are its own.
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || watched != QApplication::focusWidget() ||
        !FigureKeysGoToFocus())
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (int id : kFigureKeyCommands) {
        const QAction* action = m_commands.Action(id);
        if (action && action->shortcuts().contains(pressed)) {
            // Accepted here, the key reaches the control as a key press
            // instead of running the command.
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::TimelineHasFocus() const {
    // The list of figures beside the key frames picks figures: there the
    // clipboard commands and Delete act on the figures it picked.
    const QWidget* focus = QApplication::focusWidget();
    const CTimelineDlg* pane = m_frameEditBar->TimelinePane();
    const QWidget* figures = pane->StripWindow();
    return focus && pane->isAncestorOf(focus) && focus != figures && !figures->isAncestorOf(focus);
}

void CMainFrame::CopyTimelineKeys(bool cut) {
    if (KeyFramesSelected())
        m_frameEditBar->TimelinePane()->TrackWindow()->CopyKeys(cut);
}

void CMainFrame::PasteTimelineKeys() {
    CTimelineTrackWnd* track = m_frameEditBar->TimelinePane()->TrackWindow();
    if (!track->IsCommandEnabled(kCmdPasteKeys)) {
        ReportMessage("The clipboard holds no key frames to paste.");
        return;
    }
    track->PasteKeys();
}

void CMainFrame::ShowTimelinePane() {
    if (!IsBottomPaneVisible())
        ToggleBottomPane();
    m_frameEditBar->TimelinePane()->show();
}

bool CMainFrame::CanvasAttached() const {
    const CSceneWnd* canvas = Canvas();
    return canvas && canvas->IsAttached();
}

void CMainFrame::MakeCanvasCurrent() {
    if (CSceneWnd* canvas = Canvas())
        canvas->makeCurrent();
}

void CMainFrame::DoneCanvasCurrent() {
    if (CSceneWnd* canvas = Canvas())
        canvas->doneCurrent();
}

void CMainFrame::RedrawCanvas() {
    if (CSceneWnd* canvas = Canvas())
        canvas->update();
}

void CMainFrame::FocusCanvas() {
    Canvas()->setFocus();
}

void CMainFrame::UpdateCanvasScrollBars(bool recentre) {
    m_canvasArea->UpdateCanvasScrollBars(recentre);
}

void CMainFrame::ShowCurrentBounds() {
    m_canvasArea->ShowCurrentBounds();
}

void CMainFrame::MoveCurrentInZOrder(UndoZOrder operation) {
    Canvas()->MoveCurrentInZOrder(operation);
}

void CMainFrame::ToggleBottomPane() {
    m_splitter->TogglePane(1);
}

bool CMainFrame::IsBottomPaneVisible() const {
    return !m_splitter->IsPaneHidden(1);
}

void CMainFrame::ShowToolWindow(bool show) {
    for (const char* name : kToolWindowDocks) {
        auto* dock = findChild<QDockWidget*>(QLatin1String(name));
        if (dock && dock->isHidden() == show)
            dock->setVisible(show);
    }
}

bool CMainFrame::IsToolWindowVisible() const {
    // A dock behind another one's tab is still shown: only a closed dock
    // counts.
    return std::none_of(std::begin(kToolWindowDocks), std::end(kToolWindowDocks),
                        [this](const char* name) {
                            const auto* dock = findChild<QDockWidget*>(QLatin1String(name));
                            return dock && dock->isHidden();
                        });
}

void CMainFrame::OnFileChanged(const QString& path) {
    (void)path;
    // Which figures read the file is known to the figures that read files
    // (images, fills, decorations); until they answer it, every picture
    // renders again, which is what the notice asks for them.
    m_scene.MarkAllModified();
    m_scene.NotifyObservers(kHintPicture);
    m_scene.SetModified(1);
}

void CMainFrame::RestoreLayout(QSettings& profile) {
    m_splitter->LoadPaneSizes(profile);
    m_frameEditBar->TimelinePane()->RestoreSplit(profile);
    restoreState(profile.value(QStringLiteral("MainFrame/State")).toByteArray());
    // The tools are always at hand after a start, whatever was closed before.
    ShowToolWindow(true);
    LoadToolLineWidths(m_scene.GetToolManager(), profile);
    LoadPaintToolSettings(m_scene.GetToolManager(), profile);
}

void CMainFrame::SaveLayout(QSettings& profile) {
    m_splitter->SavePaneSizes(profile);
    m_frameEditBar->TimelinePane()->SaveSplit(profile);
    profile.setValue(QStringLiteral("MainFrame/State"), saveState());
    profile.setValue(QStringLiteral("Tool/Current Tool"),
                     m_scene.GetToolManager().GetCurrentIndex());
    SaveToolLineWidths(m_scene.GetToolManager(), profile);
    SavePaintToolSettings(m_scene.GetToolManager(), profile);
    SaveWindowRect(geometry());
    m_canvasArea->View().SaveSceneForm();
}

void CMainFrame::OnLoadDefaultLayout() {
    // Every pane of the default layout comes back, the tool window with
    // the restored docks.
    if (m_splitter->IsPaneHidden(1))
        m_splitter->TogglePane(1);
    m_canvasArea->show();
    m_viewToolBar->show();
    QSettings defaults(DefaultProfilePath(), QSettings::IniFormat);
    RestoreLayout(defaults);
    // The layout may have been the default one already: say it was done.
    m_status->SetStatusText(QStringLiteral("The default windows layout is loaded."));
    QTimer::singleShot(500, Canvas(), [canvas = Canvas()] { canvas->update(); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    StopPlay();
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    SaveLayout(profile);
    m_colourPanel->SaveState();
    m_brushLibrary->SaveState();
    event->accept();
}
