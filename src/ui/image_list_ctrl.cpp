/*
 * Shows a grid of equal-sized pictures that scrolls by pixels, and turns mouse input into
 * selection, notifications to the owner and drags of a fill. Painting and hit testing both place
 * cells through CellRect, which takes off the offset m_scroll, so they agree. Changes to the
 * number of pictures, the columns or the control's size pass through SetupScrollBar, which fits
 * the bar and the offset to the new content. A press arms a drag, a move far enough fires it, and
 * StartDrag asks the owner for the fill.
 */
#include "ui/image_list_ctrl.h"

#include "foundation/fill/fill_style.h"
#include "ui/fill_drag.h"
#include "ui/picture_button.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <qdrawutil.h>

#include <algorithm>

namespace {

const QColor kCellFrame(206, 206, 206);
// The picture a drag shows under the pointer.
constexpr int kDragPictureSize = 32;

} // namespace

CImageListCtrl::CImageListCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
    // A pencil where the installation has no picture of its own.
    m_editButton = MakeDataPictureButton(
        kEditButtonId, "IDB_EDIT_BTN_U.bmp", QStringLiteral("Edit"), kBarWidth,
        [](QPainter& painter, const QRect& r) {
            painter.setPen(QPen(QColor(40, 40, 40), 2.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(r.left() + 4.5, r.bottom() - 3.5),
                             QPointF(r.right() - 2.5, r.top() + 2.5));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 40, 40));
            const QPointF tip(r.left() + 2.5, r.bottom() - 1.5);
            painter.drawPolygon(
                QPolygonF({tip, tip + QPointF(1.5, -3.5), tip + QPointF(3.5, -1.5)}));
        },
        this);
    m_editButton->setVisible((style & kStyleBorder) == 0);
    connect(m_editButton, &CBmpBtn::clicked, this, [this] { SendNotify(kNotifyEditButton); });
    LayoutChildren();
    SetupScrollBar();
}

QRect CImageListCtrl::ListArea() const {
    const int border = (Style() & kStyleBorder) != 0 ? 1 : 0;
    return QRect(border, border, std::max(width() - kBarWidth - 2 * border, 0),
                 std::max(height() - 2 * border, 0));
}

int CImageListCtrl::ContentHeight() const {
    if (m_images.empty())
        return 0;
    // Rounds up, so a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 = 3
    // rows, 69 pixels at a cell height of 23.
    const int rows = (Count() + m_columns - 1) / m_columns;
    return rows * m_cellSize.height();
}

int CImageListCtrl::MaxScroll() const {
    return std::max(ContentHeight() - ListArea().height(), 0);
}

void CImageListCtrl::LayoutChildren() {
    const QRect list = ListArea();
    const int top = (Style() & kStyleBorder) != 0 ? 0 : kBarWidth;
    const int border = (Style() & kStyleBorder) != 0 ? 1 : 0;
    // right() is the last pixel inside the list, hence the + 1. With a border the button is hidden
    // and top is 0, so the bar starts where the button would.
    m_editButton->setGeometry(list.right() + 1, border, kBarWidth, kBarWidth);
    m_scrollBar->setGeometry(list.right() + 1, border + top, kBarWidth,
                             std::max(list.height() - top, 0));
}

// Has to follow each change of the content's or the list's height. It does not repaint; that is
// left to the caller.
void CImageListCtrl::SetupScrollBar() {
    const int page = ListArea().height();
    // Set from code: the bar's own signal would scroll a second time.
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(0, MaxScroll());
    m_scrollBar->setPageStep(std::max(page, 1));
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setEnabled(page < ContentHeight());
    // Fewer rows or a taller control can leave the offset past the end: at 46 with a new maximum
    // of 23 it drops to 23.
    m_scroll = std::clamp(m_scroll, 0, MaxScroll());
    m_scrollBar->setValue(m_scroll);
}

void CImageListCtrl::ScrollTo(int position) {
    m_scroll = std::clamp(position, 0, MaxScroll());
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setValue(m_scroll);
    update();
}

void CImageListCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    LayoutChildren();
    SetupScrollBar();
}

void CImageListCtrl::SetCellSize(int width, int height) {
    m_cellSize = QSize(std::max(width, 1), std::max(height, 1));
    m_images.clear();
    m_selection = -1;
    m_scroll = 0;
    SetupScrollBar();
    update();
}

void CImageListCtrl::SetColumns(int columns) {
    // At least 1, since ContentHeight and CellRect divide by it.
    m_columns = std::max(columns, 1);
    SetupScrollBar();
    update();
}

void CImageListCtrl::SetCurSel(int index) {
    m_selection = m_images.empty() ? -1 : std::clamp(index, 0, Count() - 1);
    update();
}

void CImageListCtrl::InsertImage(int index, const QImage& image) {
    // Kept as given: a white pixel is a white pixel, not a hole.
    QImage cell = image.convertToFormat(QImage::Format_ARGB32);
    if (cell.size() != m_cellSize)
        cell = cell.scaled(m_cellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool atEnd = index < 0 || index >= Count();
    m_images.insert(atEnd ? m_images.end() : m_images.begin() + index, std::move(cell));
    if (m_selection < 0)
        m_selection = 0;
    SetupScrollBar();
    // Only -1 scrolls to the end; an index past the end appends without moving the view. The bar's
    // range has to be widened first, as the bar would cut a value beyond its old maximum.
    if (index == -1)
        ScrollTo(MaxScroll());
    update();
}

void CImageListCtrl::InsertImageFromPixels(int index, const uint32_t* pixels) {
    if (!pixels)
        return;
    // The view only borrows the caller's pixels, so copy() gives the list an image that outlives
    // them. The caller must supply width times height pixels of the current cell size.
    const QImage view(reinterpret_cast<const uchar*>(pixels), m_cellSize.width(),
                      m_cellSize.height(), m_cellSize.width() * 4, QImage::Format_ARGB32);
    InsertImage(index, view.copy());
}

void CImageListCtrl::ReplaceImage(int index, const QImage& image) {
    if (index < 0 || index >= Count())
        return;
    QImage cell = image.convertToFormat(QImage::Format_ARGB32);
    if (cell.size() != m_cellSize)
        cell = cell.scaled(m_cellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images[size_t(index)] = std::move(cell);
    update();
}

void CImageListCtrl::RemoveImage(int index) {
    if (index < 0 || index >= Count())
        return;
    // Compared before the erase, while Count() still includes the picture. With the last of 5
    // selected, removing any picture moves the selection from 4 to 3; removing the only one gives
    // -1, no selection. A selection further up keeps its number.
    const bool wasLast = m_selection == Count() - 1;
    m_images.erase(m_images.begin() + index);
    if (wasLast)
        m_selection = Count() - 1;
    SetupScrollBar();
    update();
    SendNotify(kNotifyClick);
}

void CImageListCtrl::RemoveAll() {
    m_images.clear();
    m_selection = -1;
    SetupScrollBar();
    update();
    SendNotify(kNotifyClick);
}

// Index 7 in 3 columns of 23-pixel cells lies in column 1, row 2: 23 right of and 46 below the
// list's corner, less the scroll offset. The index is not checked.
QRect CImageListCtrl::CellRect(int index) const {
    const QRect list = ListArea();
    return QRect(list.left() + (index % m_columns) * m_cellSize.width(),
                 list.top() + (index / m_columns) * m_cellSize.height() - m_scroll,
                 m_cellSize.width(), m_cellSize.height());
}

int CImageListCtrl::CellAt(const QPoint& p) const {
    // A cell scrolled partly out still has a rectangle reaching past the list, so points outside
    // the list are turned away first.
    if (!ListArea().contains(p))
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (CellRect(i).contains(p))
            return i;
    }
    return -1;
}

void CImageListCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    if ((Style() & kStyleBorder) != 0) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect list = ListArea();
    // Keeps cells cut by the scrolling off the border line.
    painter.setClipRect(list);
    for (int i = 0; i < Count(); ++i) {
        const QRect cell = CellRect(i);
        if (!cell.intersects(list))
            continue;
        painter.drawImage(cell.topLeft(), m_images[size_t(i)]);
        painter.setPen(QPen(kCellFrame, 0));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QRect inner = cell.adjusted(1, 1, -1, -1);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        qDrawWinPanel(&painter, inner, palette(), i == m_selection);
    }
}

void CImageListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CCustomControl::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const int cell = CellAt(p);
    // A press beside the cells keeps the selection but is still reported.
    if (cell >= 0)
        m_selection = cell;
    update();
    SendNotify(kNotifyClick);
    // Armed only after the owner has heard of the click; its handler may change the list, so
    // StartDrag checks the index again.
    m_dragArmed = dragFill && cell >= 0;
    m_dragCell = cell;
    m_pressAt = p;
}

void CImageListCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Mouse tracking sends moves with no button down too; those must not start a drag.
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton))
        return;
    if ((p - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed first: the drag may run its own event loop, and one press is to start one drag at
    // most.
    m_dragArmed = false;
    StartDrag();
}

void CImageListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragArmed = false;
    CCustomControl::mouseReleaseEvent(event);
}

void CImageListCtrl::StartDrag() {
    CFillStyle fill;
    if (m_dragCell < 0 || m_dragCell >= Count() || !dragFill(m_dragCell, fill))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeFillMimeData(fill));
    drag->setPixmap(QPixmap::fromImage(m_images[size_t(m_dragCell)].scaled(
        kDragPictureSize, kDragPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    drag->setHotSpot(QPoint(kDragPictureSize / 2, kDragPictureSize / 2));
    // The list takes no drops itself, so a drag let go over it drops
    // nothing.
    if (runDrag)
        runDrag(*drag);
    else
        drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

void CImageListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SendNotify(kNotifyDoubleClick);
    CCustomControl::mouseDoubleClickEvent(event);
}

void CImageListCtrl::wheelEvent(QWheelEvent* event) {
    // One cell per wheel event, whatever its size.
    const int step = event->angleDelta().y() > 0 ? -m_cellSize.height() : m_cellSize.height();
    // Overshooting is fine, as ScrollTo clamps: from 10 with 23-pixel cells a step up asks for -13
    // and lands on 0.
    ScrollTo(m_scroll + step);
    event->accept();
}

bool CImageListCtrl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && (Style() & kStyleToolTips) != 0) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = CellAt(help->pos());
        // Off the cells the owner's tipText is still called, with -1.
        const QString text = tipText ? tipText(cell) : QStringLiteral("Double Click to apply it");
        ShowTip(*help, text);
        return true;
    }
    return CCustomControl::event(event);
}
