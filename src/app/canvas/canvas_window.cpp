#include "app/canvas/canvas_window.h"

#include "app/canvas/pen_input.h"
#include "app/canvas/tool_cursors.h"
#include "app/core/export_output_device.h"
#include "app/core/report_sink.h"
#include "figures/animation/key_mode.h"
#include "figures/editing/figure_edit_state.h"
#include "foundation/geometry/cursor.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "scene/tool_manager.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "tools/curve_tools.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/painter/paint_selection.h"
#include "tools/selection_tools.h"
#include "tools/shape_tools.h"
#include "tools/view_tools.h"

#include <GL/gl.h>

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QScrollBar>
#include <QSurfaceFormat>
#include <QTabletEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An image type of 0 is a movie ("avi"): it opens like a project.
constexpr int kMovieImageType = 0;
// The marching ants' step, milliseconds.
constexpr int kAntsStepMs = 100;

uint32_t ModifierFlags(Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= CToolEvent::kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= CToolEvent::kControl;
    if (modifiers & Qt::AltModifier)
        flags |= CToolEvent::kAlt;
    return flags;
}

// The held keys a press carries to the tools.
uint32_t HeldKeyFlag(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Tab)
        return CToolEvent::kTabKey;
    if (event.key() == Qt::Key_M)
        return CToolEvent::kMaskKey;
    return 0;
}

uint32_t ButtonFlags(Qt::MouseButtons buttons) {
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= CToolEvent::kLeftButton;
    if (buttons & Qt::RightButton)
        flags |= CToolEvent::kRightButton;
    return flags;
}

CToolEvent ToolEvent(const CViewTransform& view, const QPointF& position,
                     Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                     float pressure = 1.0f) {
    CToolEvent event;
    event.view = view;
    event.x = int32_t(std::floor(position.x()));
    event.y = int32_t(std::floor(position.y()));
    event.flags = ModifierFlags(modifiers) | ButtonFlags(buttons);
    event.pressure = pressure;
    return event;
}

// A widget's size in device pixels, rounded as Qt rounds it when it sizes
// an OpenGL widget's framebuffer: on a screen scaled by a fraction, a size
// that falls on half a pixel takes the framebuffer's last row and column,
// which a truncated size would leave out (and the frame, drawn from the
// bottom up, would then sit a row lower than the view puts it).
QSize DevicePixelSize(const QWidget& widget) {
    return widget.size() * widget.devicePixelRatioF();
}

// The pixels of a rectangle's outline, right and bottom edges included, in
// order round it, each once.
std::vector<POINT> FramePixels(const RECT& rect) {
    const int l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
    const int t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
    std::vector<POINT> pixels;
    if (l == r || t == b) {
        // A line: along it once.
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                pixels.push_back(POINT{x, y});
        return pixels;
    }
    for (int x = l; x < r; ++x)
        pixels.push_back(POINT{x, t});
    for (int y = t; y < b; ++y)
        pixels.push_back(POINT{r, y});
    for (int x = r; x > l; --x)
        pixels.push_back(POINT{x, b});
    for (int y = b; y > t; --y)
        pixels.push_back(POINT{l, y});
    return pixels;
}

// The Qt cursor that stands for a shape the tools ask for.
QCursor QtCursor(CursorShape shape) {
    switch (shape) {
    case CursorShape::Arrow:
        return Qt::ArrowCursor;
    case CursorShape::SizeWestEast:
        return Qt::SizeHorCursor;
    case CursorShape::SizeNorthSouth:
        return Qt::SizeVerCursor;
    case CursorShape::SizeNorthEastSouthWest:
        return Qt::SizeBDiagCursor;
    case CursorShape::SizeNorthWestSouthEast:
        return Qt::SizeFDiagCursor;
    case CursorShape::SizeAll:
        return Qt::SizeAllCursor;
    case CursorShape::Rotate:
    case CursorShape::Skirl:
    case CursorShape::Trapezia:
        return Qt::CrossCursor;
    case CursorShape::AddNode:
    case CursorShape::EditPoint:
    case CursorShape::MotionAnchor:
    case CursorShape::MotionHandle:
    case CursorShape::Pivot:
        return Qt::PointingHandCursor;
    case CursorShape::ZoomIn:
    case CursorShape::ZoomOut:
        return Qt::CrossCursor;
    case CursorShape::Pan:
        return Qt::OpenHandCursor;
    case CursorShape::Hidden:
        return Qt::BlankCursor;
    // Drawn by the canvas (tool_cursors.h); the cross stands in.
    case CursorShape::BrushOutline:
    case CursorShape::Crosshair:
    case CursorShape::Eyedropper:
    case CursorShape::Bucket:
        return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

POINT CWidgetGLContext::GetSurfaceSize() const {
    if (!m_widget)
        return POINT{0, 0};
    const QSize size = DevicePixelSize(*m_widget);
    return POINT{size.width(), size.height()};
}

bool CWidgetGLContext::OnIsCreated() const {
    return m_widget && m_widget->context() && m_widget->context()->isValid();
}

bool CWidgetGLContext::OnMakeCurrent() {
    if (!OnIsCreated())
        return false;
    m_widget->makeCurrent();
    return QOpenGLContext::currentContext() == m_widget->context();
}

void CWidgetGLContext::OnDoneCurrent() {
    if (m_widget)
        m_widget->doneCurrent();
}

void SetCanvasSurfaceFormat() {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    QSurfaceFormat::setDefaultFormat(format);
}

CSceneWnd::CSceneWnd(CSceneManager& scene, CMessageBoxReportSink& reports, QWidget* parent)
    : QOpenGLWidget(parent), m_scene(scene), m_reports(reports), m_input(scene) {
    setWindowTitle(QStringLiteral("Scene"));
    setObjectName(QStringLiteral("Scene"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(100, 100);
    Attach(&m_scene);
    // The marching ants crawl a step every 100 ms.
    m_antsTimer.setTimerType(Qt::PreciseTimer);
    m_antsTimer.setInterval(kAntsStepMs);
    connect(&m_antsTimer, &QTimer::timeout, this, &CSceneWnd::StepAnts);
    m_antsTimer.start();
    m_dragTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dragTimer, &QTimer::timeout, this, &CSceneWnd::DragTick);
    connect(&m_toolTimer, &QTimer::timeout, this, [this] {
        const QPointF at = FramePoint(QPointF(mapFromGlobal(QCursor::pos())));
        if (m_input.Timer(ToolEvent(m_view, at, QGuiApplication::keyboardModifiers(),
                                    QGuiApplication::mouseButtons())))
            update();
    });
}

CSceneWnd::~CSceneWnd() {
    // The renderer's canvas context is this widget's: the renderer goes
    // first, while the context can still be made current to free its names.
    if (m_attached && m_scene.GetFrameRenderer()) {
        makeCurrent();
        if (CGLRenderer* renderer = m_scene.GetFrameRenderer()->GetRenderer())
            renderer->Release();
        doneCurrent();
    }
}

void CSceneWnd::initializeGL() {
    if (m_scene.GetFrameRenderer())
        return;
    const POINT size = FrameSize();
    m_attached = m_scene.AttachWindow(std::make_unique<CWidgetGLContext>(this), size.x, size.y);
    // The zoom tools zoom about the page's centre.
    if (m_attached) {
        const POINT canvas = m_scene.GetCanvasSize();
        m_view.SetZoomCenter(CFPoint(float(canvas.x) / 2, float(canvas.y) / 2));
    }
}

void CSceneWnd::paintGL() {
    // Messages the drawing raises open after it.
    const CHeldReports held(m_reports);
    // Handles are drawn in device pixels: scale them for this screen.
    SetHandleScale(devicePixelRatioF());
    CFrameRenderer* renderer = m_scene.GetFrameRenderer();
    if (!m_attached || !renderer) {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The canvas frame is the widget's size now, whatever it was when the
    // renderer was made.
    CFrameRequest request = renderer->CanvasRequest(m_view);
    const POINT size = FrameSize();
    request.width = size.x;
    request.height = size.y;
    // Form effects clip the canvas with the scissor test and leave the box
    // as the context has it: a window's box starts as the window, but this
    // context first drew on a surface of another size.
    glScissor(0, 0, request.width, request.height);
    renderer->Render(request, nullptr);
    DrawOverlay();
    // The window shows the canvas opaque: the inverting outlines of the
    // overlay leave alpha 0 where they pass, which the desktop would let
    // the window's background through.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CSceneWnd::DrawOverlay() {
    if (m_scene.IsPlaying() || m_scene.IsExporting())
        return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    const POINT size = FrameSize();
    const int w = size.x, h = size.y;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    CEditOverlayContext context;
    const CToolManager& tools = m_scene.GetToolManager();
    if (const CTool* tool = tools.GetCurrentTool()) {
        context.toolId = context.currentToolId = tool->GetId();
        const CTool* active = tool;
        if (const auto* group = dynamic_cast<const CToolGroup*>(tool);
            group && group->GetActiveMember()) {
            active = group->GetActiveMember();
            context.currentToolId = active->GetId();
        }
        if (const auto* skirl = dynamic_cast<const CSkirlTool*>(tool))
            context.toolDragging = skirl->IsDragging();
    }
    context.leftButtonDown = m_input.IsDragging();
    ReloadHandles();
    const CGraph* current = m_scene.GetCurrentObject();
    for (int i = 0; i < m_scene.GetObjectCount(); ++i) {
        CGraph* figure = m_scene.GetObjectAt(i);
        if (!figure->IsSelected() || !figure->IsVisible() || !m_scene.IsObjectVisible(figure) ||
            !figure->GetEditState())
            continue;
        context.isCurrentFigure = figure == current;
        context.isTweenStart = IsTweenFigure(figure, 0);
        context.isTweenEnd = IsTweenFigure(figure, 1);
        figure->GetEditState()->DrawHandles(context);
    }

    if (m_band) {
        // A dotted frame that inverts what lies under it: every other pixel
        // of its outline, each drawn once (a pixel inverted twice would show
        // nothing). Points rather than a stippled line loop: some OpenGL
        // drivers (Mesa's software renderer among them) drop the stippled
        // sides drawn up the window, which took the band's right side away.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        glColor4f(1, 1, 1, 1);
        const std::vector<POINT> outline = FramePixels(*m_band);
        glBegin(GL_POINTS);
        for (size_t i = 0; i < outline.size(); i += 2)
            glVertex2f(float(outline[i].x) + 0.5f, float(outline[i].y) + 0.5f);
        glEnd();
        RestoreStraightBlend();
    }
    DrawCreationPreview();
    DrawSelectionAnts();
    // The Extract Object tool's two outlines.
    CTool* tool = m_scene.GetToolManager().GetCurrentTool();
    if (auto* group = dynamic_cast<CToolGroup*>(tool))
        tool = group->GetActiveMember();
    if (auto* extract = dynamic_cast<CExtractObjectTool*>(tool))
        extract->DrawOutlines(m_view);
}

void CSceneWnd::DrawSelectionAnts() {
    auto* selection = dynamic_cast<CPaintSelection*>(m_scene.GetPaintSelectionArea());
    if (!selection || !selection->IsShown() || selection->GetRegions().empty())
        return;
    // No ants over the drawing of tools that show the selection their own
    // way.
    const CTool* tool = m_scene.GetToolManager().GetCurrentTool();
    if (tool && (tool->GetId() == kToolNoOverlay ||
                 (tool->GetId() == kToolPainterMove && m_input.IsDragging())))
        return;
    CMatrix3 toWindow;
    m_view.BuildMatrix(toWindow);
    std::vector<CFPoint> points;
    for (const CFloatPolygon& polygon : selection->GetOutline()) {
        points.clear();
        for (const CFPoint& p : polygon.points)
            points.push_back(toWindow.MapPoint(p));
        if (points.size() > 1)
            GLDrawMarchingAnts(points, 1, m_antsPhase);
    }
    // The selection transform tool's box around the selection.
    if (selection->HandlesShown())
        GLDrawTransformHandles(selection->GetHandles(), toWindow, POINT{0, 0}, &m_view);
    RestoreStraightBlend();
}

void CSceneWnd::StepAnts() {
    auto* selection = dynamic_cast<CPaintSelection*>(m_scene.GetPaintSelectionArea());
    if (!selection || !selection->IsShown() || selection->IsEmpty() || m_input.IsDragging() ||
        !isVisible())
        return;
    m_antsPhase = (m_antsPhase + 1) & 15;
    update();
}

void CSceneWnd::StartDragTicks() {
    const int period = m_input.DragTickPeriod();
    if (period <= 0) {
        m_dragTimer.stop();
        return;
    }
    m_dragTimer.setInterval(period);
    m_dragTimer.start();
}

void CSceneWnd::DragTick() {
    if (!m_input.IsDragging() || m_input.DragTickPeriod() <= 0) {
        m_dragTimer.stop();
        return;
    }
    m_input.Tick();
    update();
}

void CSceneWnd::ReloadHandles() {
    m_input.FollowView(m_view, EditorReload::ScreenChanged);
}

void CSceneWnd::DrawCreationPreview() {
    const CTool* tool = m_scene.GetToolManager().GetCurrentTool();
    if (const auto* group = dynamic_cast<const CToolGroup*>(tool))
        tool = group->GetActiveMember();
    const auto* creator = dynamic_cast<const CCreationTool*>(tool);
    std::vector<CFPoint> line;
    bool closed = false;
    if (!creator || !creator->GetPreview(line, closed))
        return;
    // The outline about to be created, inverting what lies under it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    glColor4f(1, 1, 1, 1);
    glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const CFPoint& p : line)
        glVertex2f(p.x + 0.5f, p.y + 0.5f);
    glEnd();
    RestoreStraightBlend();
}

// Every click reaches the tools through here: the handles they test it
// against take the scale of the screen the canvas is on now.
QPointF CSceneWnd::FramePoint(const QPointF& point) const {
    SetHandleScale(devicePixelRatioF());
    return point * devicePixelRatioF();
}

POINT CSceneWnd::FrameSize() const {
    const QSize size = DevicePixelSize(*this);
    return POINT{size.width(), size.height()};
}

void CSceneWnd::SetRubberBand(std::optional<RECT> band) {
    m_band = band;
    update();
}

const CArgbImage* CSceneWnd::RenderOutputFrame() {
    CFrameRenderer* renderer = m_scene.GetFrameRenderer();
    if (!m_attached || !renderer || !renderer->GetRenderer())
        return nullptr;
    makeCurrent();
    const CArgbImage* picture = nullptr;
    {
        const COwnOutputDevice device(m_scene);
        picture = renderer->RenderCurrentFrame(m_scene.GetCurrentFrame());
        // Back to the canvas, so that no off-screen context stays current
        // under Qt's.
        renderer->GetRenderer()->SelectContext(GLContextSlot::Canvas);
    }
    doneCurrent();
    return picture;
}

void CSceneWnd::Changed(int hint) {
    update();
    NotifyChange(hint);
}

void CSceneWnd::SelectAt(const CToolEvent& event) {
    int code = 0;
    CGraph* hit = m_scene.ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
    if (!hit) {
        m_scene.DeselectAll();
    } else if (event.flags & CToolEvent::kShift) {
        hit->SetSelected(!hit->IsSelected());
    } else if (!hit->IsSelected()) {
        m_scene.SelectOnly(*hit);
    }
    Changed(kHintProject);
}

bool CSceneWnd::NudgeSelection(int key) {
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return false;
    }
    const std::vector<int> selected = m_scene.GetSelectedIndices();
    if (selected.empty())
        return false;
    // Each press is one undo step.
    CTransformKeysCmd(m_scene, selected, false);
    const int frame = m_scene.GetCurrentFrame();
    for (int index : selected) {
        CGraph& figure = *m_scene.GetObjectAt(index);
        figure.GetTransform().position.x += float(dx);
        figure.GetTransform().position.y += float(dy);
        if (figure.IsInSpan(frame))
            figure.ApplyKeys(frame, KeyMode::Record);
        // Selected again, its editors move with it.
        figure.SetSelected(1);
    }
    m_scene.SetModified(1);
    Changed(kHintCanvasEdit);
    emit selectionNudged();
    CTransformKeysCmd(m_scene, selected, true);
    return true;
}

void CSceneWnd::ShowCursor(const CToolEvent& input) {
    if (!input.cursor)
        return;
    const CursorShape shape = *input.cursor;
    if (!IsDrawnCursor(shape)) {
        setCursor(QtCursor(shape));
        return;
    }
    // Widths past the largest outline all show the same crosshair.
    const float width = std::isfinite(input.cursorSize)
                            ? std::clamp(input.cursorSize, 0.0f, kLargestDabOutline + 1)
                            : 0.0f;
    const CDrawnCursorKey key{shape,
                              shape == CursorShape::BrushOutline ? int(std::lround(width)) : 0,
                              devicePixelRatioF()};
    if (key != m_drawnCursorKey) {
        m_drawnCursor = DrawnCursor(shape, float(key.width), key.ratio);
        m_drawnCursorKey = key;
    }
    setCursor(m_drawnCursor);
}

void CSceneWnd::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    CToolEvent input =
        ToolEvent(m_view, FramePoint(event->position()), event->modifiers(), event->buttons());
    input.flags |= m_heldKeys;
    if (event->button() == Qt::RightButton) {
        // The right button ends a drag, as it ends the tools' drags.
        if (m_input.IsDragging()) {
            m_input.Cancel();
            return;
        }
        int code = 0;
        if (m_scene.ObjectFromPoint(POINT{input.x, input.y}, input.view, &code))
            emit contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool taken = m_input.Press(input);
    ShowCursor(input);
    StartDragTicks();
    if (taken)
        return;
    SelectAt(input);
}

void CSceneWnd::mouseMoveEvent(QMouseEvent* event) {
    const CToolEvent input =
        ToolEvent(m_view, FramePoint(event->position()), event->modifiers(), event->buttons());
    // The readout comes first: a drag's own status text then replaces it.
    const std::string position =
        PicturePositionText(m_scene, m_view, CFPoint(float(input.x), float(input.y)));
    if (!position.empty())
        emit pointerPosition(QString::fromStdString(position));
    m_input.Move(input);
    if (!m_input.IsDragging() && !m_input.SetCursor(input)) {
        unsetCursor();
        return;
    }
    ShowCursor(input);
}

void CSceneWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_input.Release(
        ToolEvent(m_view, FramePoint(event->position()), event->modifiers(), event->buttons()));
    m_dragTimer.stop();
}

void CSceneWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_input.DoubleClick(
            ToolEvent(m_view, FramePoint(event->position()), event->modifiers(), event->buttons())))
        Changed(kHintTool);
}

void CSceneWnd::focusOutEvent(QFocusEvent* event) {
    // A drag that loses the window ends where it got to; keys released
    // elsewhere never come back here.
    m_heldKeys = 0;
    m_input.Cancel();
    QOpenGLWidget::focusOutEvent(event);
}

void CSceneWnd::EndDrag() {
    if (m_input.Cancel())
        update();
}

bool CSceneWnd::focusNextPrevChild(bool next) {
    (void)next;
    return false;
}

void CSceneWnd::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat())
        m_heldKeys &= ~HeldKeyFlag(*event);
    QOpenGLWidget::keyReleaseEvent(event);
}

void CSceneWnd::keyPressEvent(QKeyEvent* event) {
    m_heldKeys |= HeldKeyFlag(*event);
    // Tab is only held for a click: passed on, it would move the focus
    // away and the click would come without it.
    if (event->key() == Qt::Key_Tab) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_input.Cancel())
        return;
    // Keys act on figures only while there is one to act on.
    if (!m_scene.GetCurrentObject()) {
        event->ignore();
        return;
    }
    CToolEvent input;
    input.view = m_view;
    input.flags = ModifierFlags(event->modifiers());
    input.key = event->key();
    if (m_input.Key(input))
        return;
    if (event->key() == Qt::Key_Delete && m_scene.GetToolManager().OnDeleteKey()) {
        m_scene.RemoveSelectedObjects();
        Changed(kHintProject);
        return;
    }
    // The drag owns the selected figures until its release: a nudge in
    // between would split its undo step.
    if (m_input.IsDragging() || !NudgeSelection(event->key()))
        event->ignore();
}

void CSceneWnd::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    setFocus(Qt::MouseFocusReason);
    emit zoomStepped(delta > 0);
    event->accept();
}

bool CSceneWnd::ReadPixel(int x, int y, uint32_t& rgb) {
    const POINT size = FrameSize();
    if (x >= 0 && y >= 0 && x < size.x && y < size.y) {
        const QImage frame = grabFramebuffer();
        if (x < frame.width() && y < frame.height()) {
            rgb = frame.pixel(x, y) & 0x00FFFFFFu;
            return true;
        }
        return false;
    }
    const qreal ratio = devicePixelRatioF();
    const QPoint global = mapToGlobal(QPoint(int(x / ratio), int(y / ratio)));
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return false;
    const QPoint local = global - screen->geometry().topLeft();
    // Under Wayland and the off-screen platforms the grab comes back empty.
    const QImage grabbed = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (grabbed.isNull() || grabbed.width() < 1)
        return false;
    rgb = grabbed.pixel(0, 0) & 0x00FFFFFFu;
    return true;
}

void CSceneWnd::SetToolTimer(int periodMs) {
    if (periodMs <= 0) {
        m_toolTimer.stop();
        return;
    }
    m_toolTimer.setTimerType(Qt::PreciseTimer);
    m_toolTimer.start(periodMs);
}

void CSceneWnd::tabletEvent(QTabletEvent* event) {
    if (event->type() == QEvent::TabletMove && m_input.IsDragging()) {
        // The pen's pressure reaches the drag's tool with every move.
        const QPointF at = FramePoint(event->position());
        const CToolEvent input =
            ToolEvent(m_view, at, event->modifiers(), event->buttons() | Qt::LeftButton,
                      float(event->pressure()));
        m_input.Move(input);
        event->accept();
        return;
    }
    if (event->type() != QEvent::TabletPress) {
        // Moves and releases of a pen drag reach the tool as mouse events.
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The pen's reading comes with the press itself: the tools never wait
    // for the tablet.
    const QPointF at = FramePoint(event->position());
    const CPenSample pen = PenSampleFromTabletEvent(*event, at);
    const CToolEvent input =
        ToolEvent(m_view, at, event->modifiers(), event->buttons(), pen.pressure);
    const PenButton button = PenButtonOf(pen);
    const bool taken = m_input.PenPress(input, button);
    ShowCursor(input);
    StartDragTicks();
    if (taken) {
        event->accept();
        return;
    }
    event->ignore();
}

void CSceneWnd::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CSceneWnd::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toLocalFile();
    DropFiles(paths);
    event->acceptProposedAction();
}

void CSceneWnd::DropFiles(const QStringList& paths) {
    // The first file that is not a still image opens (projects, movies and
    // animations through the opening by extension) and ends the drop; a
    // still image only makes sure the project has a frame.
    for (const QString& path : paths) {
        const int type = path.isEmpty() ? -1 : ImageTypeFromExtension(path.toStdString());
        if (type < 0 || type == kMovieImageType) {
            emit openRequested(path);
            return;
        }
        if (CFrameRenderer* renderer = m_scene.GetFrameRenderer())
            renderer->EnsureFrameCount(1);
        else
            m_scene.EnsureFrameCount(1);
    }
}

void CSceneWnd::MoveCurrentInZOrder(UndoZOrder operation) {
    CGraph* current = m_scene.GetCurrentObject();
    if (MoveInZOrder(m_scene, current, operation)) {
        Changed(kHintProject);
    } else if (current) {
        // At the end it would move to, it has nowhere to go.
        const bool front = operation == UndoZOrder::Forward || operation == UndoZOrder::ToFront;
        ReportMessage(front ? "The object is in front of every other object already."
                            : "The object is behind every other object already.");
    }
    setFocus();
}

CCanvasArea::CCanvasArea(CSceneManager& scene, CMessageBoxReportSink& reports, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_canvas(new CSceneWnd(scene, reports, this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)), m_vbar(new QScrollBar(Qt::Vertical, this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 0, 0);
    layout->addWidget(m_vbar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);
    m_hbar->hide();
    m_vbar->hide();
    connect(m_hbar, &QScrollBar::valueChanged, this, &CCanvasArea::Scrolled);
    connect(m_vbar, &QScrollBar::valueChanged, this, &CCanvasArea::Scrolled);
    connect(m_canvas, &CSceneWnd::selectionNudged, this, &CCanvasArea::ShowCurrentBounds);
    connect(m_canvas, &CSceneWnd::pointerPosition, this, &CCanvasArea::statusText);
    // The wheel steps the zoom as the zoom tools do.
    connect(m_canvas, &CSceneWnd::zoomStepped, this, [this](bool in) {
        // Zooming asks nothing of the program: no panel, no file.
        CToolServices noServices;
        CToolSite site(m_scene, noServices);
        site.SetHost(this);
        StepCanvasZoom(site, in);
    });
}

POINT CCanvasArea::GetClientSize() const {
    return m_canvas->FrameSize();
}

void CCanvasArea::Redraw() {
    m_canvas->update();
}

void CCanvasArea::ShowRubberBand(const RECT* band) {
    m_canvas->SetRubberBand(band ? std::optional<RECT>(*band) : std::nullopt);
}

void CCanvasArea::ShowStatusText(const std::string& text) {
    // The tools show the current figure's place through here too.
    CGraph* figure = m_scene.GetCurrentObject();
    const bool bounds = figure && !text.empty() && text == BoundsStatusText(*figure);
    m_shownBounds = bounds ? QString::fromStdString(text) : QString();
    emit statusText(QString::fromStdString(text));
}

void CCanvasArea::ShowCurrentBounds() {
    if (CGraph* figure = m_scene.GetCurrentObject())
        ShowStatusText(BoundsStatusText(*figure));
}

void CCanvasArea::FollowShownBounds(const QString& shown) {
    if (m_shownBounds.isEmpty() || shown != m_shownBounds)
        return;
    CGraph* figure = m_scene.GetCurrentObject();
    const QString now = figure ? QString::fromStdString(BoundsStatusText(*figure)) : QString();
    if (now == shown)
        return;
    m_shownBounds = now;
    emit statusText(now);
}

void CCanvasArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateCanvasScrollBars(true);
}

void CCanvasArea::UpdateCanvasScrollBars(bool recentre) {
    if (m_laying)
        return;
    m_laying = true;
    CViewTransform& view = m_canvas->View();
    const POINT canvas = m_scene.GetCanvasSize();
    RECT shown;
    view.MapRectToScreen(shown, RECT{0, 0, canvas.x, canvas.y});
    const int sw = shown.right - shown.left;
    const int sh = shown.bottom - shown.top;
    // In the frame's pixels, as the view maps the page.
    const qreal ratio = devicePixelRatioF();
    const QSize window = DevicePixelSize(*this);
    const int ww = window.width(), wh = window.height();
    const int barW = int(m_vbar->sizeHint().width() * ratio);
    const int barH = int(m_hbar->sizeHint().height() * ratio);
    // A bar shown for one side takes room from the other.
    bool needH = sw > ww, needV = sh > wh;
    needH = sw > ww - (needV ? barW : 0);
    needV = sh > wh - (needH ? barH : 0);
    const int cw = ww - (needV ? barW : 0);
    const int ch = wh - (needH ? barH : 0);

    const CFPoint centre = view.GetZoomCenter();
    const float zoom = view.GetZoom();
    const CFPoint c{centre.x * (1 - zoom), centre.y * (1 - zoom)};
    CFPoint pan = view.GetPanOffset();
    auto lay = [recentre](QScrollBar* bar, bool need, int size, int page, float c, float& pan) {
        const int most = std::max(0, size - page);
        int position = recentre ? int(-c - pan) : bar->value();
        position = std::clamp(position, 0, most);
        const QSignalBlocker block(bar);
        bar->setRange(0, most);
        bar->setPageStep(std::max(1, page));
        bar->setValue(position);
        bar->setVisible(need);
        pan = page > size ? float(page - size) * 0.5f - c : -c - float(position);
    };
    lay(m_hbar, needH, sw, cw, c.x, pan.x);
    lay(m_vbar, needV, sh, ch, c.y, pan.y);
    view.SetPanOffset(pan);
    m_canvas->ReloadHandles();
    m_canvas->update();
    m_laying = false;
}

void CCanvasArea::Scrolled() {
    CViewTransform& view = m_canvas->View();
    const CFPoint centre = view.GetZoomCenter();
    const float zoom = view.GetZoom();
    CFPoint pan = view.GetPanOffset();
    if (m_hbar->isVisible())
        pan.x = -centre.x * (1 - zoom) - float(m_hbar->value());
    if (m_vbar->isVisible())
        pan.y = -centre.y * (1 - zoom) - float(m_vbar->value());
    view.SetPanOffset(pan);
    m_canvas->ReloadHandles();
    m_canvas->update();
}

void CCanvasArea::SetActualSize() {
    m_canvas->View().SetZoom(1.0f);
    UpdateCanvasScrollBars(true);
    emit zoomChanged();
}

void CCanvasArea::FitCanvas() {
    const POINT canvas = m_scene.GetCanvasSize();
    const QSize window = DevicePixelSize(*this);
    const float w = float(window.width()), h = float(window.height());
    if (canvas.x <= 0 || canvas.y <= 0 || w <= 0 || h <= 0)
        return;
    const float zoom = std::min(w / float(canvas.x), h / float(canvas.y));
    m_canvas->View().SetZoom(zoom);
    UpdateCanvasScrollBars(true);
    emit zoomChanged();
}

void CCanvasArea::RestoreView() {
    CViewTransform& view = m_canvas->View();
    const POINT canvas = m_scene.GetCanvasSize();
    const CFPoint centre{float(canvas.x) * 0.5f, float(canvas.y) * 0.5f};
    // Without a stored view the page's centre comes to the window's.
    const POINT client = GetClientSize();
    const CFPoint centred{float(client.x) * 0.5f - centre.x, float(client.y) * 0.5f - centre.y};
    view.LoadSceneForm(centred);
    // A zoom no zoom tool reaches would show nothing useful: 1:1 instead.
    if (!(view.GetZoom() >= kZoomSteps[0] && view.GetZoom() <= kMaxRectZoom))
        view.SetZoom(1.0f);
    const CFPoint pan = view.GetPanOffset();
    if (!std::isfinite(pan.x) || !std::isfinite(pan.y))
        view.SetPanOffset(centred);
    // The stored pan was taken about the page's centre, where the zoom tools
    // and the attached canvas put the zoom centre; the bars follow the pan.
    view.SetZoomCenter(centre);
    UpdateCanvasScrollBars(true);
    emit zoomChanged();
}
