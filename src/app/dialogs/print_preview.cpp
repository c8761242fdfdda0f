/*
 * Draws the printer's page scaled into a view with the frame on it, and lets a drag and a zoom bar
 * change where and how large it prints. The placement is held by CVornixDoc, not by the widgets:
 * PrintRect turns it into device units, and FrameRect scales that to view pixels. The drag and the
 * bar each read the whole placement, change one field and write it back, so neither loses what the
 * other set. Painting reads the placement afresh, so a change needs only an update().
 */
#include "app/dialogs/print_preview.h"

#include "ui/slider_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kMargin = 12.0;

} // namespace

CMyPreviewView::CMyPreviewView(QPrinter& printer, QImage frame, QWidget* parent)
    : QWidget(parent), m_printer(printer), m_frame(std::move(frame)) {
    setObjectName(QStringLiteral("PreviewView"));
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// One factor serves both directions, which keeps the page's shape. A device page of 2000 x 3000 in
// a 520 x 600 view has 496 x 576 inside the margins, so the fit is min(0.248, 0.192) and the page
// is 384 x 576 at (68, 12).
QRectF CMyPreviewView::PageRect() const {
    const double pageWidth = std::max(1, m_printer.width());
    const double pageHeight = std::max(1, m_printer.height());
    const double fit =
        std::min((width() - 2 * kMargin) / pageWidth, (height() - 2 * kMargin) / pageHeight);
    // In a view narrower or lower than its two margins the fit is negative; holding it at 0 gives
    // an empty page, which mouseMoveEvent tests for before it divides.
    const QSizeF size(pageWidth * std::max(fit, 0.0), pageHeight * std::max(fit, 0.0));
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF CMyPreviewView::FrameRect() const {
    const QRectF page = PageRect();
    const double fx = page.width() / std::max(1, m_printer.width());
    const double fy = page.height() / std::max(1, m_printer.height());
    const QRect device =
        PrintRect(m_frame.width(), m_frame.height(), CVornixDoc::GetPrintPlacement());
    return QRectF(page.left() + device.left() * fx, page.top() + device.top() * fy,
                  device.width() * fx, device.height() * fy);
}

void CMyPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the widget first, so this fill has to cover the
    // whole of it.
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF page = PageRect();
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
    painter.drawLine(page.topRight() + QPointF(2, 2), page.bottomRight() + QPointF(2, 2));
    painter.drawLine(page.bottomLeft() + QPointF(2, 2), page.bottomRight() + QPointF(2, 2));
    painter.fillRect(page, Qt::white);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(page);
    painter.save();
    // A frame moved or scaled past the paper is cut at the page's edge.
    painter.setClipRect(page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FrameRect(), m_frame);
    painter.restore();
}

void CMyPreviewView::mousePressEvent(QMouseEvent* event) {
    // A right press ends the drag early; the offset reached so far stays.
    if (event->button() == Qt::RightButton && m_dragging) {
        m_dragging = false;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_last = event->position().toPoint();
}

// The move on screen becomes a move on the page: view pixels times the
// printer's device units per view pixel.
void CMyPreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    const QRectF page = PageRect();
    if (page.width() <= 0 || page.height() <= 0)
        return;
    CPrintPlacement placement = CVornixDoc::GetPrintPlacement();
    const double unitsX = m_printer.width() / page.width();
    const double unitsY = m_printer.height() / page.height();
    // Each position is truncated on its own before the subtraction, so the steps of a drag add up
    // without drift. At 2.5 units per pixel, moving from 10 to 11 to 12 gives 27 - 25 and 30 - 27,
    // together the same 5 as one move from 10 to 12.
    placement.offset += QPoint(int(at.x() * unitsX) - int(m_last.x() * unitsX),
                               int(at.y() * unitsY) - int(m_last.y() * unitsY));
    CVornixDoc::SetPrintPlacement(placement);
    m_last = at;
    update();
    emit placementChanged();
}

void CMyPreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

CPrintPreviewDlg::CPrintPreviewDlg(QPrinter& printer, QImage frame,
                                   std::function<void(QPrinter&)> print, QWidget* parent)
    : QDialog(parent), m_printer(printer), m_print(std::move(print)) {
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QVBoxLayout(this);
    m_view = new CMyPreviewView(printer, std::move(frame), this);
    layout->addWidget(m_view, 1);
    auto* bar = new QHBoxLayout;
    auto* printButton = new QPushButton(QStringLiteral("Print"), this);
    printButton->setObjectName(QStringLiteral("Print"));
    printButton->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setAutoDefault(false);
    m_zoom = new CSliderCtrlEdit(this, kZoomId, 0, QStringLiteral("Zoom|( X 0.1 )"));
    m_zoom->SetRange(1, 300);
    // Set before the Command connection below, so loading the bar does not write the placement
    // back.
    m_zoom->SetValue(float(CVornixDoc::GetPrintPlacement().scale));
    // Room for the caption above the bar.
    m_zoom->setMinimumHeight(2 * fontMetrics().height() + 12);
    bar->addWidget(printButton);
    bar->addWidget(close);
    bar->addWidget(m_zoom, 1);
    layout->addLayout(bar);
    connect(printButton, &QPushButton::clicked, this, &CPrintPreviewDlg::Print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zoom, &CCustomControl::Command, this, [this](int, int code) {
        if (code != kNotifyChanging && code != kNotifyChangeComplete)
            return;
        CPrintPlacement placement = CVornixDoc::GetPrintPlacement();
        placement.scale = m_zoom->GetValue();
        CVornixDoc::SetPrintPlacement(placement);
        m_view->update();
    });
}

// Declining the print dialog leaves the preview open with its placement.
void CPrintPreviewDlg::Print() {
    const bool print =
        m_ask ? m_ask(m_printer) : QPrintDialog(&m_printer, this).exec() == QDialog::Accepted;
    if (!print)
        return;
    if (m_print)
        m_print(m_printer);
    accept();
}
