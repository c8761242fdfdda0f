// The main window: menus and tool bars built from the command table, the
// two-row splitter with the canvas view above and the lower pane below, the
// six-pane status bar, playback, the file watcher's notices and the window
// rectangle kept from one run to the next ("VX Rect").
#pragma once

#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/command_ids.h"
#include "app/core/command_table.h"
#include "app/core/document.h"
#include "app/core/qt_clipboard.h"
#include "scene/scene_observer.h"

#include <QMainWindow>
#include <QPageLayout>
#include <QTimer>

#include <functional>
#include <memory>

class CCanvasArea;
class CBrushStyleDlg;
class CColorTextureDlg;
class CExportCommands;
class CCanvasStatusBar;
class CFrameEditBar;
class CFrameSplitter;
class CAttributePanel;
enum class EAttributePage : int;
class CAudioPanel;
class CPlayerController;
class CQtSoundDevices;
class CSoundPlaybackClock;
class CPaintSelection;
class CSceneManager;
class CSceneWnd;
class CToolboxDlg;
class QLabel;
class QMenu;
class QPrinter;
class QSettings;
class QToolBar;
class QUrl;
class IClipboard;

// The "Tool" dock's size limits.
inline constexpr QSize kToolDockMinSize{2, 2};
inline constexpr QSize kToolDockMaxSize{1024, 768};

// The answer of the save-changes question.
enum class SaveChanges { Save, Discard, Cancel };

class CMainFrame : public QMainWindow, public IAppWindow {
    Q_OBJECT

public:
    // context: the program's services, which outlive the window; the
    // window fills the slots its toolbox and panels answer.
    CMainFrame(CSceneManager& scene, CAppContext& context, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CSceneManager& Scene() const override { return m_scene; }
    CVornixDoc& Document() override { return m_doc; }
    CAppContext& Context() override { return m_context; }
    QWidget* Window() override { return this; }
    CCommandTable& Commands() { return m_commands; }
    CSceneWnd* Canvas() const;
    CCanvasArea* CanvasArea() const { return m_canvasArea; }
    CCanvasStatusBar* StatusBar() const override { return m_status; }
    CFrameSplitter* Splitter() const { return m_splitter; }
    QToolBar* ViewToolBar() const { return m_viewToolBar; }
    QMenu* EffectMenu() const { return m_effectMenu; }
    // The canvas's context menu: the figure commands, in the menu's order.
    void FillContextMenu(QMenu& menu);
    CExportCommands& Exports() { return *m_exports; }
    CToolboxDlg* Toolbox() const { return m_toolbox; }
    CColorTextureDlg* ColourPanel() const { return m_colourPanel; }
    CBrushStyleDlg* BrushLibrary() const { return m_brushLibrary; }
    CFrameEditBar* FrameEditBar() const { return m_frameEditBar; }
    CPlayerController* Player() const { return m_player.get(); }
    // The keyboard focus is on the timeline's key frames, not on its list
    // of figures: Copy, Cut, Paste and Delete act on the key frames.
    bool TimelineHasFocus() const override;
    void CopyTimelineKeys(bool cut) override;
    void PasteTimelineKeys() override;
    // Delete: the timeline's keys while it has the focus, else the selected
    // figures visible at the current frame, or the current Painter's
    // selected pixels unless figuresOnly.
    void DeleteSelection(bool figuresOnly) override;
    IClipboard& Clipboard() override { return m_clipboard; }

    // The start-up's sample chooser, unless the user turned it off: the
    // chosen sample opens; else the new project stays.
    void ShowStartDialogs();

    // Opens a file as the command line or a drop asks: after the
    // save-changes question; a failure keeps the open project.
    bool OpenDocumentFile(const QString& path);
    // Asks whether to save a modified project before it is replaced; false
    // when the user cancels (or a save failed).
    bool SaveModified() override;
    // Tests answer the question instead of a message box.
    void SetSaveChangesPrompt(std::function<SaveChanges()> prompt) { m_prompt = std::move(prompt); }
    // The file dialogs' answers, likewise (empty: cancelled).
    void SetFileDialog(std::function<QString(bool save)> dialog) {
        m_fileDialog = std::move(dialog);
    }

    // Real-time playback from the current frame (from frame 0 when at the
    // last); Stop puts the frame it started from back.
    void Play() override;
    // Records the project's sound while the animation plays from frame 0.
    void RecordSound();
    void StopPlay() override;
    CAudioPanel* AudioPanel() const { return m_audioPanel; }
    CAttributePanel* AttributePanel() const { return m_attributes; }
    bool IsPlaying() const override { return m_playing; }

    void ToggleBottomPane();
    bool IsBottomPaneVisible() const;
    // Shows the lower pane with the timeline in it.
    void ShowTimelinePane() override;
    // The tool window: the toolbox dock with the attribute panel's dock
    // below it, shown and hidden together.
    void ShowToolWindow(bool show);
    bool IsToolWindowVisible() const;

    // The layout and settings the program keeps from one run to the next.
    void RestoreLayout(QSettings& profile);
    void SaveLayout(QSettings& profile);

    // The notice of the file watcher on the UI thread: pictures read from
    // the file render again and the project counts as modified.
    void OnFileChanged(const QString& path);

    // Refreshes the title, the command states and the status panes: the
    // idle update.
    void UpdateFrame() override;

    // Shows the audio page when the audio tool has just become current.
    void FollowToolPage();
    // The attribute panel shows the page, its dock opened if it was closed.
    void ShowAttributePage(EAttributePage page);

    // Prints the current frame through the printer at the print placement.
    void PrintTo(QPrinter& printer);

    // The canvas, as the commands outside the shell reach it.
    bool CanvasAttached() const override;
    void MakeCanvasCurrent() override;
    void DoneCanvasCurrent() override;
    void RedrawCanvas() override;
    void FocusCanvas() override;
    void UpdateCanvasScrollBars(bool recentre) override;
    void ShowCurrentBounds() override;
    void MoveCurrentInZOrder(UndoZOrder operation) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keys of the figure commands typed into a focused control go to the
    // control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CFrameObserver;

    // The timeline has key frames selected; says what is needed when not.
    bool KeyFramesSelected() const;
    // Saves the project there and says so in the status bar.
    bool SaveTo(const QString& path);

    // The command table, menu by menu.
    void FillCommandTable();
    void AddFileCommands();
    void AddViewCommands();
    void AddHelpCommands();
    void BuildMenus();
    void BuildEffectMenu(QMenu* menu);
    void BuildViewToolBar();
    void ShowContextMenu(const QPoint& globalPos);

    void OnFileNew();
    // The Project Setup dialog over the project's settings; on OK they
    // apply, as one undo step when asked. False when cancelled.
    bool RunProjectSetup(bool undoable);
    void OnProjectSetup();
    void OnLoadSample();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    // The path the save dialog chose, the extension added to a name typed
    // without one; empty when cancelled.
    QString AskProjectSavePath();
    // The File menu's recent files follow the profile's list.
    void UpdateRecentFiles();
    // Opens the recent file at the index, after the save-changes question;
    // a file that fails to open leaves the list.
    void OpenRecentFile(int index);
    void OnFilePrint();
    void OnFilePrintPreview();
    // The page the prints go on, kept for the run.
    void OnFilePrintSetup();
    // A new project of the clipboard picture's size with the picture pasted.
    void OnNewFromClipboard();
    void OnAbout();
    void OnLoadDefaultLayout();
    void OnFrameNotice(int value);
    // A control of this window other than the canvas, the timeline and the
    // frame edit bar has the focus: the figure commands' keys are its own.
    bool FigureKeysGoToFocus() const;

    CSceneManager& m_scene;
    CAppContext& m_context;
    CVornixDoc m_doc;
    CQtClipboard m_clipboard;
    CCommandTable m_commands;
    std::unique_ptr<CFrameObserver> m_observer;
    // The scene's one selection area for Painter figures.
    std::unique_ptr<CPaintSelection> m_paintSelection;
    std::unique_ptr<CExportCommands> m_exports;
    CFrameSplitter* m_splitter = nullptr;
    QWidget* m_view = nullptr;
    QToolBar* m_viewToolBar = nullptr;
    CCanvasArea* m_canvasArea = nullptr;
    QWidget* m_lowerPane = nullptr;
    CFrameEditBar* m_frameEditBar = nullptr;
    std::unique_ptr<CQtSoundDevices> m_soundDevices;
    std::unique_ptr<CSoundPlaybackClock> m_soundClock;
    std::unique_ptr<CPlayerController> m_player;
    CAudioPanel* m_audioPanel = nullptr;
    CAttributePanel* m_attributes = nullptr;
    CCanvasStatusBar* m_status = nullptr;
    QMenu* m_effectMenu = nullptr;
    CToolboxDlg* m_toolbox = nullptr;
    CColorTextureDlg* m_colourPanel = nullptr;
    CBrushStyleDlg* m_brushLibrary = nullptr;
    QTimer m_idleTimer;
    bool m_playing = false;
    // The tool the audio page last followed (0: none yet).
    int32_t m_pageToolId = 0;
    std::shared_ptr<class CFileWatchBridge> m_watchBridge;
    std::function<SaveChanges()> m_prompt;
    std::function<QString(bool)> m_fileDialog;
    QStringList m_recentFiles;
    // The page Setup chose; invalid until then.
    QPageLayout m_pageLayout;
};

// The Help menu's addresses: the product's home page and its support mail.
extern const char* const kHomePageAddress;
extern const char* const kSupportAddress;
// The help pages shipped with the program, by full path.
QString HelpPagePath();
// Opens the address in the desktop's browser or mail program; a failure is
// reported.
void OpenDesktopUrl(const CAppContext& context, const QUrl& url);

// The stored window rectangle "VX Rect": 16 bytes, left, top, right,
// bottom. Null rect when the block is missing, of another length, too small
// or off every screen.
QRect LoadWindowRect();
void SaveWindowRect(const QRect& rect);
