// The canvas: an OpenGL widget that shows the scene's current frame through
// the same frame renderer as the headless renderer (its context wrapped as
// the renderer's canvas context), and the input surface of the editor:
// mouse, pen, keys and cursor queries go to the current tool through the
// canvas input routing, and what no tool takes selects and nudges figures.
// It draws the current tool's edit handles and rubber band over the frame.
// CCanvasArea puts the scroll bars around it and is the tools' canvas host.
#pragma once

#include "foundation/geometry/cursor.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_context.h"
#include "scene/scene_observer.h"
#include "tools/canvas_input.h"
#include "tools/tool.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class CArgbImage;
class CGraph;
class CMessageBoxReportSink;
class CSceneManager;
class QScrollBar;
enum class UndoZOrder : int32_t;

// The widget's context as the model's renderer sees it. The widget binds
// its own framebuffer when made current, so there is no back buffer to
// select.
class CWidgetGLContext : public CGLContext {
public:
    explicit CWidgetGLContext(QOpenGLWidget* widget) : m_widget(widget) {}
    ~CWidgetGLContext() override { Delete(); }
    void SelectBackBuffer() override {}
    POINT GetSurfaceSize() const override;

protected:
    bool OnIsCreated() const override;
    bool OnMakeCurrent() override;
    void OnDoneCurrent() override;
    // The context is the widget's: it goes with the widget, not here.
    void OnDelete() override { m_widget = nullptr; }

private:
    QPointer<QOpenGLWidget> m_widget;
};

class CSceneWnd : public QOpenGLWidget, public CSceneObserver {
    Q_OBJECT

public:
    // Messages raised while the canvas paints wait in reports until the
    // painting has ended.
    CSceneWnd(CSceneManager& scene, CMessageBoxReportSink& reports, QWidget* parent = nullptr);
    ~CSceneWnd() override;

    // Redraws at the next paint.
    void OnSceneUpdate() override { update(); }
    // The frame at the project's output size, rendered off screen as the
    // headless renderer does; null when it could not be rendered.
    const CArgbImage* RenderOutputFrame();
    // Whether the widget's context became the renderer's canvas.
    bool IsAttached() const { return m_attached; }

    // Files dropped on the canvas, in order.
    void DropFiles(const QStringList& paths);
    // A drag in progress ends where it got to, as a release there would:
    // a command about to change the project must not leave the drag's
    // tool holding figures it may remove or replace.
    void EndDrag();

    // The order commands (32784 to 32787) on the current figure: it moves
    // in the z-order as one undo step, and the other windows hear of it.
    void MoveCurrentInZOrder(UndoZOrder operation);

    // The rubber band a tool drags, drawn over the frame; empty hides it.
    void SetRubberBand(std::optional<RECT> band);
    // The frame is drawn in device pixels, and the view, the tools and the
    // handles count in them too: a widget point (Qt's device-independent
    // pixels) in the frame's pixels, and the widget's size in them.
    QPointF FramePoint(const QPointF& point) const;
    POINT FrameSize() const;
    std::optional<RECT> GetRubberBand() const { return m_band; }
    CCanvasInput& Input() { return m_input; }
    // The timer that ticks a drag whose tool acts while the button is held;
    // running only during such a drag.
    QTimer& DragTimer() { return m_dragTimer; }
    // The view this canvas shows the scene through (zoom, zoom centre, pan):
    // its frames are drawn through it and its events carry it.
    CViewTransform& View() { return m_view; }
    const CViewTransform& View() const { return m_view; }
    // The editors hold window pixels: a selected figure whose screen matrix
    // changed since they were loaded (a zoom, a scroll, a keyed figure at
    // another frame) loads them again, unless an edit is under way.
    void ReloadHandles();
    // The colour shown at a frame point: the canvas's own frame inside the
    // window, the screen outside it where the platform lets a program read
    // it. False when it cannot be read.
    bool ReadPixel(int x, int y, uint32_t& rgb);
    // The timer of a tool's drag (the spray): each tick reaches the drag's
    // tool at the cursor's point; 0 stops it.
    void SetToolTimer(int periodMs);
    bool IsToolTimerActive() const { return m_toolTimer.isActive(); }

signals:
    // Dropped files that open as a project (or import through the opening).
    void openRequested(const QString& path);
    // A right click on a figure: the context menu at the global point.
    void contextMenuRequested(const QPoint& globalPos);
    // The wheel asks for one zoom step: in when turned away from the user,
    // else out.
    void zoomStepped(bool in);
    // The arrow keys moved the selected figures.
    void selectionNudged();
    // The pointer's place in the picture of the figure being edited.
    void pointerPosition(const QString& text);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab stays on the canvas: held, it closes feature lines.
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The edit handles of the selected figures and the rubber band, in
    // window pixels over the frame just drawn.
    void DrawOverlay();
    // The outline a creation tool is dragging.
    void DrawCreationPreview();
    // The Painter selection area's outline as marching ants.
    void DrawSelectionAnts();
    // The ants' timer: one dash step further while the selection shows
    // and no drag runs.
    void StepAnts();
    // Starts the drag timer when the drag just begun asks for ticks.
    void StartDragTicks();
    void DragTick();
    // The figure selection of a press no tool took.
    void SelectAt(const CToolEvent& event);
    // The cursor a handled event asked for; none keeps the one shown.
    void ShowCursor(const CToolEvent& input);
    // Arrow keys no tool took: every selected figure in the frame moves one
    // canvas unit and keeps its place as a key at the current frame.
    bool NudgeSelection(int key);
    void Changed(int hint);

    CSceneManager& m_scene;
    CMessageBoxReportSink& m_reports;
    CViewTransform m_view;
    bool m_attached = false;
    CCanvasInput m_input;
    std::optional<RECT> m_band;
    QTimer m_antsTimer;
    QTimer m_dragTimer;
    QTimer m_toolTimer;
    // The ants' dash phase, 0..15.
    int m_antsPhase = 0;
    // The letter keys held down that a press carries (CToolEvent::kTabKey,
    // kMaskKey).
    uint32_t m_heldKeys = 0;
    // The drawn cursor last set and what it was drawn for, so that a
    // passing pointer does not draw it again on every move.
    struct CDrawnCursorKey {
        CursorShape shape = CursorShape::Arrow;
        int width = 0;
        qreal ratio = 0;
        bool operator==(const CDrawnCursorKey&) const = default;
    };
    std::optional<CDrawnCursorKey> m_drawnCursorKey;
    QCursor m_drawnCursor;
};

// The canvas with its scroll bars, which follow the canvas size, the zoom
// and the pan offset of the view; the host the tools draw and scroll
// through.
class CCanvasArea : public QWidget, public ICanvasHost {
    Q_OBJECT

public:
    CCanvasArea(CSceneManager& scene, CMessageBoxReportSink& reports, QWidget* parent = nullptr);

    // ICanvasHost
    POINT GetClientSize() const override;
    CViewTransform& View() override { return m_canvas->View(); }
    void Redraw() override;
    void UpdateScrollBars(bool keepPan) override { UpdateCanvasScrollBars(keepPan); }
    void ZoomChanged() override { emit zoomChanged(); }
    void ShowRubberBand(const RECT* band) override;
    void ShowStatusText(const std::string& text) override;
    bool ReadScreenPixel(int x, int y, uint32_t& rgb) override {
        return m_canvas->ReadPixel(x, y, rgb);
    }
    void SetToolTimer(int periodMs) override { m_canvas->SetToolTimer(periodMs); }
    // The current figure's place in the status bar, as a drag shows it;
    // nothing without a current figure.
    void ShowCurrentBounds();
    // After a change to the project, given what the status bar shows: a
    // figure's place this area put there follows the current figure (its new
    // size after typing, say) and goes when no figure is current (a pasted
    // figure undone). Any other text stays.
    void FollowShownBounds(const QString& shown);

    CSceneWnd* Canvas() const { return m_canvas; }
    // Lays the bars out over the canvas in the view and sets the pan offset:
    // a canvas smaller than the window is centred, a larger one scrolls
    // (recentre: to its middle, else keeping the bars' positions).
    void UpdateCanvasScrollBars(bool recentre);
    // Zoom 1 (32828), or the zoom that fits the canvas in the window
    // (32994); both recentre.
    void SetActualSize();
    void FitCanvas();
    // The zoom and pan offset the view had when the program last ended
    // (the data file "Scene Form"), about the centre of the page now open,
    // with the bars laid out for them. Without a stored view the page is
    // centred.
    void RestoreView();
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }

signals:
    void zoomChanged();
    // A line for the status bar from a tool.
    void statusText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Scrolled();

    CSceneManager& m_scene;
    CSceneWnd* m_canvas;
    QScrollBar* m_hbar;
    QScrollBar* m_vbar;
    bool m_laying = false;
    // The last figure place this area showed; empty when its last text was
    // something else.
    QString m_shownBounds;
};

// The surface format of the canvas, set before the QApplication is made:
// the model draws OpenGL 1.1 fixed function, so a compatibility profile.
void SetCanvasSurfaceFormat();
