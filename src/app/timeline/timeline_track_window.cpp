/*
 * Mouse handlers first have the rows laid out, because hit tests and painting depend on where the
 * rows stand. The session then takes the point and answers with effect bits, which Apply turns
 * into observer notices, signals and repaints. Commands take another path: RunCommand gathers
 * figure indices, opens an undo pair, edits through the selection or the scene, and notifies
 * before it closes the pair. Painting asks the session for scroll, scale and marker frame and
 * keeps no copies of them.
 */
#include "app/timeline/timeline_track_window.h"

#include "figures/animation/key_track.h"
#include "figures/animation/time_code.h"
#include "scene/clipboard.h"
#include "scene/row_stripes.h"
#include "scene/scene_manager.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace {

const QColor kOlive(192, 192, 0);
const QColor kStripeGrey(130, 130, 130);

// The frame rate is read from the project settings on each call, so labels follow a changed rate
// at the next paint.
QString TimeText(const CSceneManager& scene, int frame) {
    return QString::fromStdString(
        CTimeCode(scene.GetProjectSettings()[ProjectWord::FrameRate], frame).Format());
}

POINT ToPoint(const QPoint& p) {
    return POINT{p.x(), p.y()};
}

} // namespace

// The tree, selection and clipboard are held by reference and must outlive the window. The session
// gets the same tree and selection, so a drag and a menu command work on one state.
CTimelineTrackWnd::CTimelineTrackWnd(CTimelineTree& tree, CKeyFrameSelection& selection,
                                     IClipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_selection(selection), m_clipboard(clipboard),
      m_session(tree, selection) {
    setObjectName(QStringLiteral("TimelineTrackWnd"));
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover cursor in
    // mouseMoveEvent would not change.
    setMouseTracking(true);
}

// SyncFrame runs after the new scale is set, so that whatever it works out already uses that
// scale.
void CTimelineTrackWnd::SetScale(int scale) {
    m_session.SetScale(scale);
    m_session.SyncFrame();
    update();
}

// The offset shifts only the background stripes in paintEvent; the rows themselves are drawn at
// the y that the layout gave them.
void CTimelineTrackWnd::SetVerticalOffset(int offset) {
    m_verticalOffset = offset;
    update();
}

void CTimelineTrackWnd::OnSceneUpdate() {
    m_session.SyncFrame();
    update();
}

// With no layout callback set, the rows simply keep the positions they already have.
void CTimelineTrackWnd::LayoutRows() {
    if (m_layoutRows)
        m_layoutRows();
}

// Several bits can be set at once, and each is tested on its own. Observers hear of changed
// figures before they hear of the moved frame, and the signal carries the scene's current frame
// rather than the session's marker frame. The repaint is only queued by update().
void CTimelineTrackWnd::Apply(uint32_t effect) {
    if (effect & kTrackFiguresChanged)
        NotifyChange(kHintProject);
    if (effect & kTrackFrameChanged) {
        NotifyChange(kHintTimeline);
        emit frameChanged(m_tree.Scene().GetCurrentFrame());
    }
    if (effect & kTrackScrolled)
        emit scrolled(m_session.GetScroll());
    if (effect & kTrackRedraw)
        update();
}

void CTimelineTrackWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    LayoutRows();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const uint32_t effect = m_session.Press(ToPoint(event->position().toPoint()), ctrl);
    // The band widget is made at the first need and reused afterwards; as a child of this window
    // it is destroyed with it. Its origin is kept, since each later move rebuilds the rectangle
    // from that corner.
    if (effect & kTrackStartRubberBand) {
        m_rubberOrigin = event->position().toPoint();
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        m_rubberBand->setGeometry(QRect(m_rubberOrigin, QSize()));
        m_rubberBand->show();
    }
    Apply(effect);
}

void CTimelineTrackWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    LayoutRows();
    // While the band shows, moves only resize it and the session hears nothing until the release.
    if (m_rubberBand && m_rubberBand->isVisible()) {
        m_rubberBand->setGeometry(QRect(m_rubberOrigin, at).normalized());
        return;
    }
    // A move event names no button of its own, so the held buttons are asked instead.
    if (event->buttons() & Qt::LeftButton) {
        Apply(m_session.Move(ToPoint(at)));
        return;
    }
    // The cursor shows what a press would grab.
    switch (m_session.HitTest(ToPoint(at)).zone) {
    case TrackZone::SpanStart:
    case TrackZone::SpanEnd:
    case TrackZone::Marker:
        setCursor(Qt::SizeHorCursor);
        break;
    case TrackZone::SpanBar:
    case TrackZone::Key:
        setCursor(Qt::SizeAllCursor);
        break;
    case TrackZone::None:
        unsetCursor();
        break;
    }
}

// The idle test lets a caller end a drag without knowing whether one is running; nothing is laid
// out or notified then.
void CTimelineTrackWnd::EndDrag() {
    if (m_session.GetDrag() == TrackDrag::Idle)
        return;
    LayoutRows();
    Apply(m_session.EndDrag());
}

void CTimelineTrackWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    LayoutRows();
    // A visible band means that the press began a selection, so this release goes to RubberSelect
    // and not to the session's Release.
    if (m_rubberBand && m_rubberBand->isVisible()) {
        m_rubberBand->hide();
        const QRect r = QRect(m_rubberOrigin, event->position().toPoint()).normalized();
        // QRect's right and bottom lie inside the rectangle while RECT's lie just outside, hence
        // the added 1. A drag from (10, 10) to (30, 20) gives RECT{10, 10, 31, 21}, and a click
        // without movement still covers one pixel.
        Apply(m_session.RubberSelect(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}));
        return;
    }
    Apply(m_session.Release(ToPoint(event->position().toPoint())));
}

// --- Commands ----------------------------------------------------------------

bool CTimelineTrackWnd::IsCommandEnabled(int id) {
    // RunCommand does not repeat these tests, so a caller other than the menu has to ask here
    // first. The two commands for all figures fall to the default, as they need no selection.
    switch (id) {
    case kCmdCopyKeys:
    case kCmdCutKeys:
    case kCmdDeleteKeys:
        return m_selection.CountSelectedKeys() > 0;
    case kCmdCutSelectedToLength:
    case kCmdStretchSelectedToLength:
    case kCmdJoinSelected:
        return !m_selection.Spans().empty();
    case kCmdPasteKeys:
        return m_selection.HasClipboardKeys(m_clipboard);
    default:
        return true;
    }
}

// The first switch picks the figures that the undo pair must record, the second makes the edit.
// Copy, cut and paste leave before the pair is opened; the deleting half of a cut comes back in as
// kCmdDeleteKeys and gets its undo pair then.
void CTimelineTrackWnd::RunCommand(int id) {
    CSceneManager& scene = m_tree.Scene();
    if (id == kCmdCopyKeys || id == kCmdCutKeys) {
        CopyKeys(id == kCmdCutKeys);
        return;
    }
    if (id == kCmdPasteKeys) {
        PasteKeys();
        return;
    }
    std::vector<int> indices;
    switch (id) {
    case kCmdStretchAllToLength:
    case kCmdCutAllToLength:
        for (int i = 0; i < scene.GetObjectCount(); ++i)
            indices.push_back(i);
        break;
    case kCmdDeleteKeys:
        indices = m_selection.GetKeyFigureIndices();
        // With no keys selected, the command stops before an undo pair is begun.
        if (indices.empty())
            return;
        break;
    default:
        indices = m_selection.GetSpanFigureIndices();
        break;
    }
    // Begin has to run before the edit, to see the figures as they were, and End after it.
    CTimelineUndoPair undo(scene);
    undo.Begin(indices);
    switch (id) {
    case kCmdStretchAllToLength:
        scene.ScaleObjectsToProjectLength();
        break;
    case kCmdCutAllToLength:
        scene.CutObjectsToProjectLength();
        break;
    case kCmdStretchSelectedToLength:
        m_selection.StretchSelectedToEnd();
        break;
    case kCmdCutSelectedToLength:
        m_selection.ExtendSelectedToEnd();
        break;
    case kCmdJoinSelected:
        m_selection.JoinSelected();
        break;
    case kCmdDeleteKeys:
        m_selection.DeleteSelectedKeys();
        break;
    default:
        break;
    }
    // Spans and keys moved under the current frame: the figures show it
    // anew before the canvas is told.
    scene.RefreshFiguresAtCurrentFrame();
    update();
    NotifyChange(kHintTimeline);
    undo.End();
    setFocus();
}

// The copy must come first, because the deletion takes away the selected keys it reads.
void CTimelineTrackWnd::CopyKeys(bool cut) {
    m_selection.CopyKeys(m_clipboard);
    if (cut)
        RunCommand(kCmdDeleteKeys);
}

void CTimelineTrackWnd::PasteKeys() {
    m_selection.PasteKeys(m_clipboard);
    update();
    NotifyChange(kHintTimeline);
    setFocus();
}

// The order of the table is the order on the menu. Enabled states are worked out once, here, so
// contextMenuEvent builds a new menu each time.
QMenu* CTimelineTrackWnd::BuildContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::pair<int, const char*> items[] = {
        {kCmdStretchAllToLength, "Scale all object's duration to project length"},
        {kCmdStretchSelectedToLength, "Scale the selected object's duration to the project length"},
        {kCmdJoinSelected, "Join the start and tail of the selected object's duration"},
        {kCmdCutAllToLength, "Cut all object's duration to project length"},
        {kCmdCutSelectedToLength, "Cut the selected object's duration to the project length"},
        {kCmdDeleteKeys, "Delete Selected Keyframes "},
        {kCmdCopyKeys, "Copy Selected Keyframes "},
        {kCmdCutKeys, "Cut Selected Keyframes "},
        {kCmdPasteKeys, "Paste Keyframes "},
    };
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(IsCommandEnabled(id));
        // The id is copied into the lambda, which runs long after the loop has ended. Passing this
        // window as context drops the connection if the window goes first.
        connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
    }
    return menu;
}

void CTimelineTrackWnd::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = BuildContextMenu(this);
    // popup() returns at once, so the menu has to outlive this call; the attribute frees it when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Drawing -----------------------------------------------------------------

void CTimelineTrackWnd::DrawSpanBar(QPainter& p, const CTCItem& row, int a, int b, bool root) {
    const int y = row.y;
    // The body fills a + 1 to b - 1, which is empty when the ends are one pixel apart. With a = 10
    // and b = 11, b becomes 12 and the body gets the single column 11.
    if (b == a + 1)
        ++b;
    const QColor face = palette().color(QPalette::Button);
    // A drag of the whole bar tints the body and both handles; a drag of one end tints that handle
    // alone.
    const int zone = row.dragZone;
    // Body and handles, then the outline over them.
    p.fillRect(QRect(QPoint(a + 1, y - 4), QPoint(b - 1, y + 4)),
               zone == kSpanZoneBar ? kOlive : face);
    // The handles are slanted wedges built from nine pixel rows. As i goes from 0 to 8, the left
    // one grows from 1 to 9 pixels wide and the right one from 2 to 10. The root row has no left
    // handle.
    for (int yy = y - 4; yy <= y + 4; ++yy) {
        const int i = yy - (y - 4);
        if (!root) {
            p.setPen(zone == kSpanZoneStart || zone == kSpanZoneBar ? kOlive : face);
            p.drawLine(a - 1 - i, yy, a - 1, yy);
        }
        p.setPen(zone == kSpanZoneBar || zone == kSpanZoneEnd ? kOlive : face);
        p.drawLine(b + 1, yy, b + 2 + i, yy);
    }
    p.setPen(Qt::black);
    // The root's outline is left open on its left side, which the vertical line at a then closes.
    if (root) {
        const QPoint outline[] = {{a, y - 6}, {b, y - 6}, {b + 12, y + 6}, {a, y + 6}};
        p.drawPolyline(outline, 4);
    } else {
        const QPoint outline[] = {
            {a, y - 6}, {b, y - 6}, {b + 12, y + 6}, {a - 12, y + 6}, {a, y - 6}};
        p.drawPolyline(outline, 5);
    }
    p.drawLine(a, y - 6, a, y + 7);
    p.drawLine(b, y - 6, b, y + 6);
    p.setPen(Qt::white);
    p.drawLine(a + 1, y - 5, b, y - 5);
    if (root)
        return;
    // The label shows the end as GetSpan gives it, while paintEvent places the bar's right edge
    // one frame earlier. Text too long for the body is clipped by the rectangle.
    int start = 0, end = 0;
    m_tree.GetSpan(row, start, end);
    const CSceneManager& scene = m_tree.Scene();
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(a + 1, y - 5), QPoint(b - 1, y + 5)), Qt::AlignLeft | Qt::AlignVCenter,
               TimeText(scene, start) + QStringLiteral(" - ") + TimeText(scene, end));
}

void CTimelineTrackWnd::DrawRuler(QPainter& p) {
    const int bottom = height() - 1;
    const CSceneManager& scene = m_tree.Scene();
    p.setPen(Qt::black);
    for (const CRulerTick& tick :
         RulerMajorTicks(m_session.GetScroll(), m_session.GetScale(), width())) {
        p.drawText(QRect(tick.x - 30, height() - kRulerHeight, 60, 12),
                   Qt::AlignHCenter | Qt::AlignTop, TimeText(scene, tick.frame));
        // Minor steps are added to the tick's x, so they are pixels and not frames.
        p.drawLine(tick.x, bottom - 8, tick.x, bottom);
        for (int minor = kRulerMinorStep; minor <= kRulerMajorStep; minor += kRulerMinorStep)
            p.drawLine(tick.x + minor, bottom - 5, tick.x + minor, bottom);
    }
    // The marker: a line across the rows under a downward triangle.
    const int m =
        FrameToX(m_session.GetMarkerFrame(), m_session.GetScale()) - m_session.GetScroll();
    // The line starts at y 4, inside the triangle; the triangle is filled afterwards and hides
    // that upper end.
    p.drawLine(m, 4, m, bottom);
    const QPoint triangle[] = {{m - 8, 0}, {m + 8, 0}, {m, 8}};
    p.setBrush(QColor(192, 192, 192));
    p.drawPolygon(triangle, 3);
    p.setBrush(Qt::NoBrush);
}

// Stripes go down first and the ruler last, so that the marker line crosses over bars and keys.
void CTimelineTrackWnd::paintEvent(QPaintEvent*) {
    LayoutRows();
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    FillRowStripes(
        RECT{0, 0, width(), height()}, m_verticalOffset, face.rgba(),
        [&p](const RECT& band, uint32_t colour) {
            p.fillRect(QRect(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1)),
                       QColor::fromRgba(colour));
        });
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const int scroll = m_session.GetScroll();
    const int scale = m_session.GetScale();
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (row.kind == kTimelineRowGroup)
            return true;
        if (row.kind == kTimelineRowTrack) {
            if (!row.track || !row.flag)
                return true;
            // Holds the previous key's x for the dotted line between neighbours. The line stops 3
            // pixels short of each centre, which keeps it out of the squares.
            int previous = 0;
            for (int i = 0; i < row.track->GetKeyCount(); ++i) {
                const CKeyItem* key = row.track->GetKey(i);
                const int x = FrameToX(key->GetTime(), scale) - scroll;
                if (i > 0) {
                    p.setPen(QPen(kStripeGrey, 1, Qt::DotLine));
                    p.drawLine(previous + 3, row.y, x - 3, row.y);
                }
                const QRect square(x - 3, row.y - 3, 6, 6);
                if (key->selected) {
                    p.fillRect(square, Qt::red);
                } else {
                    // An outline drawn with a one-pixel pen is one pixel larger than its rectangle
                    // each way, so the rectangle is shrunk to match the 6 by 6 size of a filled
                    // key.
                    p.setPen(Qt::black);
                    p.drawRect(square.adjusted(0, 0, -1, -1));
                }
                previous = x;
            }
            return true;
        }
        // The end is exclusive, so the bar's right edge goes at end - 1. The root is recognised by
        // address, which works only while the walk hands out the tree's own items.
        int start = 0, end = 0;
        if (m_tree.GetSpan(row, start, end))
            DrawSpanBar(p, row, FrameToX(start, scale) - scroll, FrameToX(end - 1, scale) - scroll,
                        &row == &m_tree.Root());
        return true;
    });
    DrawRuler(p);
}
