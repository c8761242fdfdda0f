/*
 * Draws the rows of the shared timeline tree as a label column and turns clicks on them into
 * changes of rows, figures, keys and the current frame. The tree keeps the row positions and this
 * window supplies the origin, the scroll offset and the text widths, so the code lays the rows out
 * anew before it measures, hits or paints them. A press goes through HitTest to a zone, and from
 * there to a toggle, ClickLabel or PressKeyButton. Scene updates end in CheckHeight, whose signal
 * lets the owner adjust its scroll range.
 */
#include "app/timeline/timeline_strip_window.h"

#include "effects/core/effect_table.h"
#include "figures/animation/key_track.h"
#include "figures/animation/time_code.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/figure_text_object.h"
#include "scene/key_frame_selection.h"
#include "scene/row_stripes.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <string_view>

namespace {

// RECT excludes its right and bottom edges, while a QRect built from two points includes them:
// left 10 and right 30 become columns 10 to 29, which is again 20 wide.
QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A label as the user reads it: the rows keep the stored type and effect
// names (the key-frame clipboard names rows by them), a few of which show
// spelt otherwise.
QString ShownLabel(const std::string& label) {
    // Figure kinds are looked up first; a name that comes back unchanged is then tried as an
    // effect name. A label known to neither lookup is expected to show as stored.
    std::string_view shown = FigureKindDisplayName(label);
    if (shown == label)
        shown = EffectDisplayName(label);
    return QString::fromUtf8(shown.data(), qsizetype(shown.size()));
}

} // namespace

CTimelineWnd::CTimelineWnd(CTimelineTree& tree, CKeyFrameSelection& selection, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_selection(selection) {
    setObjectName(QStringLiteral("TimelineWnd"));
    setFocusPolicy(Qt::ClickFocus);
    QFont labelFont = font();
    // A fixed pixel size keeps the text within the 18-pixel rows. The same font is measured for
    // hit testing and for drawing, so both follow a change here.
    labelFont.setPixelSize(12);
    setFont(labelFont);
}

// Measures the spelling shown, not the stored one. The tree takes this as a callback wherever a
// rectangle depends on the width of a label.
int CTimelineWnd::LabelWidth(const std::string& text) const {
    return fontMetrics().horizontalAdvance(ShownLabel(text));
}

QString CTimelineWnd::RowText(const CTCItem& row) const {
    QString text = ShownLabel(row.label);
    if (const CGraph* figure = row.figure ? m_tree.GetOwnerFigure(row) : nullptr) {
        const int rate = m_tree.Scene().GetProjectSettings()[ProjectWord::FrameRate];
        // The end frame is exclusive, as ClickLabel also assumes: a figure from 10 to 40 lasts 30
        // frames, its last being 39. The project's frame rate turns that count into a time code.
        const int duration = figure->GetEndFrame() - figure->GetStartFrame();
        text += QStringLiteral(" [") + QString::fromStdString(CTimeCode(rate, duration).Format()) +
                QStringLiteral(" ]");
    }
    return text;
}

QStringList CTimelineWnd::ShownRowTexts() {
    // The layout also refreshes the root's label, so the texts match what the next paint would
    // show.
    LayoutRows();
    QStringList texts;
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        texts.append(RowText(row));
        return true;
    });
    return texts;
}

void CTimelineWnd::SetVerticalOffset(int offset) {
    // Scrolling does not go through CheckHeight: the pane calls this while it is handling a height
    // change, and moving the rows leaves their total height as it is.
    m_verticalOffset = offset;
    LayoutRows();
    update();
}

void CTimelineWnd::LayoutRows() {
    m_tree.UpdateRootLabel();
    // Scrolling down moves the rows up: with the origin at 9 and an offset of 18, the layout
    // starts at -9.
    m_tree.Layout(m_origin.x(), m_origin.y() - m_verticalOffset);
}

QRect CTimelineWnd::GetRowsBounds() {
    LayoutRows();
    return ToQRect(m_tree.GetRowsBounds([this](const std::string& s) { return LabelWidth(s); }));
}

CLabelHit CTimelineWnd::HitTest(const QPoint& point) {
    LayoutRows();
    // The tree's own test comes first, so that a button wins over the text. It measures the bare
    // label and knows nothing of the duration behind it.
    CLabelHit hit = m_tree.HitTestLabel(POINT{point.x(), point.y()},
                                        [this](const std::string& s) { return LabelWidth(s); });
    if (hit.row)
        return hit;
    // A figure's row shows its duration after the label: the name is the
    // whole text drawn, and a click anywhere on it takes the row.
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        if (!row.figure || !RowTextRect(row).contains(point))
            return true;
        // The -1 stands for no button. Returning false ends the walk at the first row that
        // matches; true goes on to the next.
        hit = {&row, -1, LabelZone::Label};
        return false;
    });
    return hit;
}

QRect CTimelineWnd::RowTextRect(const CTCItem& row) const {
    const POINT o = m_tree.GetLabelOrigin(row);
    // The label origin lies on the row's middle line: at y = 100 the rectangle covers 91 to 108.
    // The 2 extra pixels leave the measured text a little room.
    return QRect(o.x, o.y - 9, fontMetrics().horizontalAdvance(RowText(row)) + 2, 18);
}

QString CTimelineWnd::ToolTipText(LabelZone zone) {
    switch (zone) {
    case LabelZone::Expand:
        return QStringLiteral("Extend/Collapse attribute");
    case LabelZone::Show:
        return QStringLiteral("Show/Hide object(attributes)");
    case LabelZone::KeysShown:
        return QStringLiteral("Show/Hide keyframes");
    case LabelZone::PreviousKey:
        return QStringLiteral("Go to previous keyframe");
    case LabelZone::NextKey:
        return QStringLiteral("Go to next keyframe");
    case LabelZone::AddKey:
        return QStringLiteral("Add keyframe");
    case LabelZone::DeleteKeys:
        return QStringLiteral("Delete all keyframes of this attribute");
    case LabelZone::Label:
    case LabelZone::None:
        break;
    }
    return {};
}

bool CTimelineWnd::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Over a label or an empty spot the text is empty, and a tip still open from a button is
        // hidden. The event counts as handled either way.
        const QString text = ToolTipText(HitTest(help->pos()).zone);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void CTimelineWnd::OnSceneUpdate() {
    LayoutRows();
    update();
    CheckHeight();
}

void CTimelineWnd::CheckHeight() {
    const int height = GetRowsBounds().height();
    if (height == m_rowsHeight)
        return;
    // The height is stored before the signal goes out, so a slot that leads back here finds it
    // unchanged and the exchange ends.
    m_rowsHeight = height;
    emit rowsHeightChanged(height);
}

// A plain click selects the row's figure alone, Ctrl adds it to the selection, and Shift extends
// the selection up to it. A row without an owner figure ends after the row marks are dealt with.
void CTimelineWnd::ClickLabel(CTCItem& row, Qt::KeyboardModifiers modifiers) {
    CSceneManager& scene = m_tree.Scene();
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (!ctrl)
        m_tree.ClearRowSelection();
    // Track rows carry their own mark. A figure's row takes its mark from the figure when it is
    // painted, so it is not set here.
    if (row.track)
        row.selected = 1;
    CGraph* figure = m_tree.GetOwnerFigure(row);
    if (!figure)
        return;
    if (modifiers & Qt::ShiftModifier)
        scene.SelectRangeTo(figure);
    else if (!ctrl)
        scene.DeselectAll();
    figure->SetSelected(1);
    // A figure not alive at the current frame brings the frame into its span.
    const int frame = scene.GetCurrentFrame();
    // For a figure from 10 to 40, frame 5 moves to 10 and frame 40 moves to 39, the last one
    // inside the span; frame 25 stays.
    if (frame < figure->GetStartFrame())
        scene.SetCurrentFrame(figure->GetStartFrame(), true);
    else if (frame >= figure->GetEndFrame())
        scene.SetCurrentFrame(figure->GetEndFrame() - 1, true);
    NotifyChange(kHintProject);
}

// Selects the row and its figure first, then runs the button's action at once, on the press. The
// release merely lets the button spring back.
void CTimelineWnd::PressKeyButton(CTCItem& row, LabelZone zone, int button) {
    CSceneManager& scene = m_tree.Scene();
    m_tree.ClearRowSelection();
    if (row.track)
        row.selected = 1;
    if (CGraph* figure = m_tree.GetOwnerFigure(row))
        scene.SelectOnly(*figure);
    NotifyChange(kHintProject);
    // Button 0 of a track row is the key display toggle, so the four push buttons 1 to 4 use
    // states 0 to 3. State 0 means pressed and 1 means up.
    if (button >= 1 && button <= 4)
        row.buttonStates[button - 1] = 0;
    // The row is remembered because the mouse may be released elsewhere, and the button that went
    // down is the one that must come up.
    m_pressedRow = &row;
    m_pressedButton = button;

    // Read after SelectOnly, so that the index passed to the undo commands is that of the object
    // current after the new selection. It is -1 without a current object, and no command is built
    // then.
    CGraph* current = scene.GetCurrentObject();
    const int index = current ? scene.FindObject(current) : -1;
    switch (zone) {
    case LabelZone::PreviousKey:
    case LabelZone::NextKey:
        scene.SetCurrentFrame(m_tree.NeighbourKeyFrame(zone == LabelZone::NextKey
                                                           ? KeyDirection::Next
                                                           : KeyDirection::Previous,
                                                       scene.GetCurrentFrame()),
                              true);
        break;
    case LabelZone::AddKey: {
        if (index >= 0) {
            // The two commands bracket the change: this one, built with false, has to come before
            // the first key is touched, and its partner with true after the last.
            CKeyTrackChangeCmd before(scene, index, false);
            current->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
        }
        m_selection.AddKeysToSelectedRows(scene.GetCurrentFrame());
        if (index >= 0)
            CKeyTrackChangeCmd after(scene, index, true);
        break;
    }
    case LabelZone::DeleteKeys:
        if (index >= 0 && row.track) {
            CKeyTrackChangeCmd before(scene, index, false);
            row.track->ClearKeys();
            if (CGraph* figure = m_tree.GetOwnerFigure(row)) {
                // The key selection may still mark keys that ClearKeys has just removed, so the
                // figure is taken out of it.
                m_selection.RemoveObject(*figure);
                // Not every figure has an edit state. One that has loads its motion path again,
                // now that the keys of this track are gone.
                if (figure->GetEditState())
                    figure->GetEditState()->LoadMotionPath();
            }
            CKeyTrackChangeCmd after(scene, index, true);
        }
        break;
    default:
        break;
    }
    update();
}

void CTimelineWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const CLabelHit hit = HitTest(event->position().toPoint());
    if (!hit.row)
        return;
    CTCItem& row = *hit.row;
    switch (hit.zone) {
    case LabelZone::Expand:
        m_tree.ToggleExpanded(row);
        // Opening or closing a row changes the total height, and the scroll range has to follow at
        // once.
        CheckHeight();
        NotifyChange(kHintPicture);
        break;
    case LabelZone::Show:
        // On a figure's own row the switch goes to the figure itself. Rows below it, and rows
        // without an owner figure, keep the state in the row.
        if (CGraph* figure = m_tree.GetOwnerFigure(row); figure && row.figure)
            figure->SetVisible(row.visible ? 0 : 1);
        else
            row.visible = row.visible ? 0 : 1;
        NotifyChange(kHintPicture);
        break;
    case LabelZone::KeysShown:
        row.flag = row.flag ? 0 : 1;
        NotifyChange(kHintPicture);
        setFocus();
        break;
    case LabelZone::Label:
        ClickLabel(row, event->modifiers());
        setFocus();
        break;
    case LabelZone::PreviousKey:
    case LabelZone::NextKey:
    case LabelZone::AddKey:
    case LabelZone::DeleteKeys:
        PressKeyButton(row, hit.zone, hit.button);
        setFocus();
        break;
    case LabelZone::None:
        break;
    }
    update();
}

void CTimelineWnd::mouseReleaseEvent(QMouseEvent*) {
    // Null unless a key button was pressed, so releases after a label click or a toggle end here.
    // It also guards m_pressedButton, which keeps its old value between presses.
    if (!m_pressedRow)
        return;
    // The button springs back up on release: no loop waits for it.
    if (m_pressedButton >= 1 && m_pressedButton <= 4)
        m_pressedRow->buttonStates[m_pressedButton - 1] = 1;
    m_pressedRow = nullptr;
    update();
    NotifyChange(kHintPicture);
}

// Runs a command from the context menu or from another caller. The z-order commands share the
// repaint, notification and focus at the end; the others return from their own case.
void CTimelineWnd::RunCommand(int id) {
    CSceneManager& scene = m_tree.Scene();
    CGraph* current = scene.GetCurrentObject();
    switch (id) {
    case kCmdStripDelete:
        // The marked keys are dropped while their figures still exist; afterwards the selection
        // could refer to keys of removed objects.
        m_selection.ClearAll();
        scene.RemoveAllSelectedObjects();
        return;
    case kCmdStripConvertText:
        if (current) {
            ConvertTextToFigureText(*current);
            NotifyChange(kHintProject);
        }
        return;
    case kCmdStripConvertPainter:
        // Tested here as well as in the menu, because a caller can run the command without going
        // through the menu's disabled entry.
        if (current && current->GetTypeName() != "Movie")
            scene.ConvertToPainter(*current);
        NotifyChange(kHintProject);
        return;
    case kCmdAlignTime:
        emit alignTimeRequested();
        return;
    case kCmdStripForward:
        MoveInZOrder(scene, current, UndoZOrder::Forward);
        break;
    case kCmdStripBackward:
        MoveInZOrder(scene, current, UndoZOrder::Backward);
        break;
    case kCmdStripToFront:
        MoveInZOrder(scene, current, UndoZOrder::ToFront);
        break;
    case kCmdStripToBack:
        MoveInZOrder(scene, current, UndoZOrder::ToBack);
        break;
    default:
        return;
    }
    update();
    NotifyChange(kHintProject);
    setFocus();
}

// The entries are enabled according to the object current at this moment and do not follow later
// changes, which is why a right click builds a new menu.
QMenu* CTimelineWnd::BuildContextMenu(QWidget* parent) {
    CSceneManager& scene = m_tree.Scene();
    const CGraph* current = scene.GetCurrentObject();
    auto* menu = new QMenu(parent);
    auto add = [&](int id, const char* text, bool enabled) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
        // The id is captured by value: the action fires long after this function and its locals
        // are gone.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    const bool isText = current && current->GetTypeName() == "Text";
    const bool canPaint =
        current && current->GetTypeName() != "Movie" && current->GetTypeName() != "Painter";
    add(kCmdStripDelete, "Delete", true);
    menu->addSeparator();
    add(kCmdStripConvertText, "Convert Text Object to Figure Text Object", isText);
    // The part after the tab is shown in the shortcut column; it does not bind the key.
    add(kCmdStripConvertPainter, "Convert Object to Paint Object\tF10", canPaint);
    menu->addSeparator();
    add(kCmdStripForward, "Bring Object Forward", current != nullptr);
    add(kCmdStripBackward, "Send Object Backward", current != nullptr);
    add(kCmdStripToFront, "Bring Object to Front", current != nullptr);
    add(kCmdStripToBack, "Send Object to Back", current != nullptr);
    menu->addSeparator();
    add(kCmdAlignTime, "Align Objects Time", true);
    return menu;
}

void CTimelineWnd::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = BuildContextMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself. Without
    // this, closed menus would pile up as children of the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Drawing -----------------------------------------------------------------

void CTimelineWnd::DrawButton(QPainter& p, const CTCItem& row, int index) {
    const QRect square = ToQRect(
        m_tree.GetButtonRect(row, index, [this](const std::string& s) { return LabelWidth(s); }));
    const QRect inner = square.adjusted(3, 3, -3, -3);
    const QPoint c = inner.center();
    bool on = false;
    // The buttons of a track row begin two places further on in LabelZone: index 1 draws
    // LabelZone(3) and reads buttonStates[0]. Other rows use the index as it is.
    const int picture = row.kind == kTimelineRowTrack ? index + 2 : index;
    switch (LabelZone(picture)) {
    case LabelZone::Expand:
        on = row.expanded;
        break;
    case LabelZone::Show:
        on = row.visible;
        break;
    case LabelZone::KeysShown:
        on = row.flag;
        break;
    default:
        on = row.buttonStates[index - 1] == 0;
        break;
    }
    // The pen, brush and antialiasing set for the symbol must not leak into the label text and the
    // buttons drawn after it; restore() also gives the edge lines below their crisp look.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(32, 32, 32), 1));
    p.setBrush(QColor(32, 32, 32));
    switch (LabelZone(picture)) {
    case LabelZone::Expand:
        if (on) {
            const QPoint t[] = {inner.topLeft(), inner.topRight(), {c.x(), inner.bottom()}};
            p.drawPolygon(t, 3);
        } else {
            const QPoint t[] = {inner.topLeft(), inner.bottomLeft(), {inner.right(), c.y()}};
            p.drawPolygon(t, 3);
        }
        break;
    case LabelZone::Show:
        // A default QBrush paints nothing, so the switched-off state shows as an outline.
        p.setBrush(on ? QBrush(QColor(32, 32, 32)) : QBrush());
        p.drawEllipse(inner.adjusted(1, 2, -1, -2));
        break;
    case LabelZone::KeysShown: {
        p.setBrush(on ? QBrush(Qt::red) : QBrush());
        const QPoint d[] = {{c.x(), inner.top()},
                            {inner.right(), c.y()},
                            {c.x(), inner.bottom()},
                            {inner.left(), c.y()}};
        p.drawPolygon(d, 4);
        break;
    }
    case LabelZone::PreviousKey: {
        const QPoint t[] = {
            {inner.right(), inner.top()}, {inner.right(), inner.bottom()}, {inner.left(), c.y()}};
        p.drawPolygon(t, 3);
        break;
    }
    case LabelZone::NextKey: {
        const QPoint t[] = {inner.topLeft(), inner.bottomLeft(), {inner.right(), c.y()}};
        p.drawPolygon(t, 3);
        break;
    }
    case LabelZone::AddKey:
        p.drawLine(c.x(), inner.top(), c.x(), inner.bottom());
        p.drawLine(inner.left(), c.y(), inner.right(), c.y());
        break;
    case LabelZone::DeleteKeys:
        p.drawLine(inner.topLeft(), inner.bottomRight());
        p.drawLine(inner.topRight(), inner.bottomLeft());
        break;
    default:
        break;
    }
    p.restore();
    // Index 0 of a track row is a toggle that shows its state by its fill, so it gets no raised
    // edge.
    if (row.kind == kTimelineRowTrack && index >= 1) {
        // Raised while up, sunken while pressed.
        const QRect edge = square.adjusted(2, 2, -2, -2);
        p.setPen(on ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
        p.drawLine(edge.topLeft(), edge.topRight());
        p.drawLine(edge.topLeft(), edge.bottomLeft());
        p.setPen(on ? palette().color(QPalette::Light) : palette().color(QPalette::Dark));
        p.drawLine(edge.bottomLeft(), edge.bottomRight());
        p.drawLine(edge.topRight(), edge.bottomRight());
    }
}

void CTimelineWnd::paintEvent(QPaintEvent*) {
    LayoutRows();
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    // The stripes get the scroll offset too, so that they move along with the rows.
    FillRowStripes(RECT{0, 0, width(), height()}, m_verticalOffset, face.rgba(),
                   [&p](const RECT& band, uint32_t colour) {
                       p.fillRect(ToQRect(band), QColor::fromRgba(colour));
                   });
    m_tree.DropMarksOfDeselectedFigures();
    // From here on the name width means this lambda and hides QWidget::width(), so the widget's
    // own width has to be read above this line.
    const auto width = [this](const std::string& s) { return LabelWidth(s); };
    m_tree.ForEachVisibleRow([&](CTCItem& row) {
        const QRect bounds = ToQRect(m_tree.GetBounds(row, width));
        // Rows scrolled out of view are skipped, and true keeps the walk going, since later rows
        // may be visible.
        if (!bounds.intersects(rect()))
            return true;
        CGraph* figure = row.figure ? m_tree.GetOwnerFigure(row) : nullptr;
        // The figure decides whether its row is marked, so a selection made elsewhere shows here
        // at the next paint. Track rows keep the mark that a click gave them.
        if (figure)
            row.selected = figure->IsSelected();
        p.setPen(row.selected ? QColor(255, 0, 0) : QColor(32, 32, 32));
        p.drawText(RowTextRect(row), Qt::AlignLeft | Qt::AlignVCenter, RowText(row));
        for (int i = 0; i < m_tree.GetButtonCount(row); ++i)
            DrawButton(p, row, i);
        return true;
    });
}
