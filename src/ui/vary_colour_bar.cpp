#include "ui/vary_colour_bar.h"

#include "foundation/fill/gradient_renderer.h"
#include "foundation/raster/colour.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The ramp's margins in the client area: room for the mid-point handles
// above it and the stop handles below.
constexpr int kSideMargin = 8;
constexpr int kTopMargin = 12;
constexpr int kBottomMargin = 16;
constexpr int kStopHandle = 16;
constexpr int kMidPointHandle = 12;
constexpr int kStripHeight = 8;

// The checkerboard behind the ramp: 24 x 8 cells of these greys.
constexpr int kCheckColumns = 24;
constexpr int kCheckRows = 8;
constexpr int kDarkCheck = 4;
constexpr int kLightCheck = 250;

// Each channel of the pixel over the cell's grey t: t + (alpha (c - t) >> 8).
uint32_t OverCheck(uint32_t pixel, int t) {
    const int alpha = int(ArgbAlpha(pixel));
    if (alpha == 0)
        return MakeArgb(255, uint32_t(t), uint32_t(t), uint32_t(t));
    if (alpha == 255)
        return pixel;
    const auto over = [&](uint32_t c) { return uint32_t(t + ((alpha * (int(c) - t)) >> 8)); };
    return MakeArgb(255, over(ArgbRed(pixel)), over(ArgbGreen(pixel)), over(ArgbBlue(pixel)));
}

// The gradient laid left to right once, over the checkerboard, as an
// opaque w x h picture.
QImage RampPicture(const CGradientFill& gradient, int w, int h) {
    CGradientFill flat = gradient;
    flat.repeatCount = 1;
    flat.angle = 0.0f;
    flat.shapeKind = 0; // linear
    CLinearGradientRenderer ramp;
    QImage picture(w, h, QImage::Format_RGB32);
    // Nothing to sample: the checkerboard alone.
    const bool sampled = ramp.Build(flat, w, h) != 0;
    for (int row = 0; row < kCheckRows; ++row) {
        for (int y = row * h / kCheckRows; y < (row + 1) * h / kCheckRows; ++y) {
            auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int column = 0; column < kCheckColumns; ++column) {
                const int grey = (row + column) % 2 == 0 ? kDarkCheck : kLightCheck;
                for (int x = column * w / kCheckColumns; x < (column + 1) * w / kCheckColumns; ++x)
                    out[x] = OverCheck(sampled ? ramp.Sample(x, y) : 0u, grey);
            }
        }
    }
    return picture;
}

QColor Opaque(uint32_t argb) {
    return QColor::fromRgb(argb | 0xFF000000u);
}

// A diamond in the handle inset by one pixel, as its left, bottom, right
// and top corners.
QPolygon Diamond(const QRect& handle) {
    const QRect in = handle.adjusted(1, 1, -1, -1);
    const int mx = in.left() + in.width() / 2, my = in.top() + in.height() / 2;
    return QPolygon{{in.left(), my}, {mx, in.bottom() + 1}, {in.right() + 1, my}, {mx, in.top()}};
}

} // namespace

CVaryColorBar::CVaryColorBar(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CVaryColorBar::LoadGradient(const CGradientFill& gradient) {
    const QSignalBlocker quiet(this);
    m_stops.Load(gradient);
    // The page loads the gradient back after each edit: a selection the new
    // stops still have stays, so the page can go on recolouring it.
    const int mid = m_selection - kMidPointSelection;
    if (!SelectionIsStop() && !(mid >= 1 && mid < m_stops.Count()))
        m_selection = kNoSelection;
    update();
}

void CVaryColorBar::StoreGradient(CGradientFill& gradient) const {
    m_stops.Store(gradient);
}

void CVaryColorBar::SetSelectedColour(uint32_t argb) {
    const QSignalBlocker quiet(this);
    if (!SelectionIsStop())
        return;
    m_stops.SetColour(m_selection, argb);
    update();
}

uint32_t CVaryColorBar::SelectedStopColour() const {
    return SelectionIsStop() ? m_stops.Stop(m_selection).colour : 0;
}

// ------------------------------------------------------------------ geometry

QRect CVaryColorBar::Ramp() const {
    return QRect(QPoint(kSideMargin, kTopMargin),
                 QPoint(width() - kSideMargin - 1, height() - kBottomMargin - 1));
}

int CVaryColorBar::StopX(int i) const {
    const QRect r = Ramp();
    return r.left() + int(float(r.width()) * m_stops.Stop(i).position);
}

int CVaryColorBar::MidPointX(int i) const {
    const QRect r = Ramp();
    const float from = m_stops.Stop(i - 1).position, to = m_stops.Stop(i).position;
    return r.left() + int((from + (to - from) * m_stops.Stop(i).midPoint) * float(r.width()));
}

QRect CVaryColorBar::StopHandle(int i) const {
    return QRect(StopX(i) - kStopHandle / 2, Ramp().bottom() + 1, kStopHandle, kStopHandle);
}

QRect CVaryColorBar::MidPointHandle(int i) const {
    return QRect(MidPointX(i) - kMidPointHandle / 2, Ramp().top() - kMidPointHandle,
                 kMidPointHandle, kMidPointHandle);
}

QRect CVaryColorBar::InsertionStrip() const {
    const QRect r = Ramp();
    return QRect(r.left(), r.bottom() + 1, r.width(), kStripHeight);
}

int CVaryColorBar::HitTest(QPoint pos) const {
    for (int i = 0; i < m_stops.Count(); ++i) {
        if (StopHandle(i).contains(pos))
            return i;
        if (i > 0 && MidPointHandle(i).contains(pos))
            return kMidPointSelection + i;
    }
    return kNoSelection;
}

bool CVaryColorBar::RampPlace(int x, float& t) const {
    const QRect r = Ramp();
    // A control narrower than its margins has no ramp to place anything on.
    if (r.width() <= 0)
        return false;
    t = float(std::clamp(x, r.left(), r.left() + r.width()) - r.left()) / float(r.width());
    return true;
}

// ------------------------------------------------------------------ painting

void CVaryColorBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    const QRect r = Ramp();
    if (r.width() > 0 && r.height() > 0)
        painter.drawImage(r.topLeft(), RampPicture(m_stops.Gradient(), r.width(), r.height()));
    for (int i = 0; i < m_stops.Count(); ++i) {
        const QColor colour = Opaque(m_stops.Stop(i).colour);
        const QPolygon diamond = Diamond(StopHandle(i));
        // Corners: left, bottom, right, top.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon{diamond[0], diamond[1], diamond[2]});
        if (i == m_selection) {
            painter.setBrush(Qt::red);
            painter.drawPolygon(QPolygon{diamond[2], diamond[3], diamond[0]});
        }
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(diamond);
    }
    for (int i = 1; i < m_stops.Count(); ++i) {
        uint32_t blend = m_stops.Stop(i - 1).colour;
        LerpColor(blend, m_stops.Stop(i).colour, blend, m_stops.Stop(i).midPoint);
        const QColor colour = Opaque(blend);
        painter.setPen(colour);
        painter.setBrush(m_selection == kMidPointSelection + i ? QBrush(colour) : QBrush());
        painter.drawPolygon(Diamond(MidPointHandle(i)));
    }
}

// --------------------------------------------------------------------- input

void CVaryColorBar::Send(uint32_t colour, int index, GradientEdit edit) {
    emit GradientEdited(m_stops.Gradient(), colour, index, edit);
}

void CVaryColorBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int hit = HitTest(pos);
    if (hit == kNoSelection) {
        float t = 0.0f;
        if (!InsertionStrip().contains(pos) || !RampPlace(pos.x(), t))
            return;
        const int index = m_stops.Insert(t);
        if (index >= 0) {
            m_selection = index;
            Send(m_stops.Stop(index).colour, index, GradientEdit::StopInserted);
        }
        // Sent even when the list is full, so the page always hears the
        // click end.
        Send(SelectedStopColour(), -1, GradientEdit::ChangeEnded);
        update();
        return;
    }
    m_selection = hit;
    if (SelectionIsStop())
        Send(m_stops.Stop(hit).colour, hit, GradientEdit::StopSelected);
    update();
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
}

void CVaryColorBar::mouseMoveEvent(QMouseEvent* event) {
    float t = 0.0f;
    if (!m_dragging || !RampPlace(event->position().toPoint().x(), t))
        return;
    // The edit goes into the gradient before the repaint, so the picture
    // and the gradient both follow this very event.
    if (m_selection >= kMidPointSelection)
        m_stops.MoveMidPoint(m_selection - kMidPointSelection, t);
    else
        m_stops.MoveStop(m_selection, t);
    update();
}

void CVaryColorBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    Send(SelectedStopColour(), -1, GradientEdit::ChangeEnded);
}

void CVaryColorBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Delete) {
        CCustomControl::keyPressEvent(event);
        return;
    }
    if (!SelectionIsStop())
        return;
    const int removed = m_selection;
    const uint32_t colour = m_stops.Stop(removed).colour;
    if (!m_stops.Remove(removed))
        return;
    // The stop that followed takes the removed one's index; after the last,
    // the new last stop is selected.
    m_selection = std::min(removed, m_stops.Count() - 1);
    Send(colour, removed, GradientEdit::StopDeleted);
    update();
}

// ------------------------------------------------------------- data exchange

void DDX_VaryColorBar(CDataExchange& dx, int id, CGradientFill& gradient) {
    auto* bar = FindControlAs<CVaryColorBar>(dx.Dialog(), id);
    if (!bar)
        return;
    if (dx.IsSaving())
        bar->StoreGradient(gradient);
    else
        bar->LoadGradient(gradient);
}
