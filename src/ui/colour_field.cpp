#include "ui/colour_field.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QRgb Opaque(const CHsvColour& hsv) {
    return HsvToRgbColour(hsv) | 0xFF000000u;
}

} // namespace

// ------------------------------------------------------------- CColourPicker

CColourPicker::CColourPicker(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void CColourPicker::SetColour(uint32_t rgb, bool keepIndicator) {
    // The page relays each control's picks to the others; a setter that
    // reported would bounce a colour between them.
    const QSignalBlocker quiet(this);
    m_colour = rgb & 0x00FFFFFFu;
    m_hasColour = true;
    m_hsv = RgbToHsvColour(m_colour);
    if (!keepIndicator)
        PlaceIndicator();
    BuildPicture();
    update();
}

void CColourPicker::SetMode(ColourFieldMode mode, uint32_t rgb) {
    m_mode = mode;
    SetColour(rgb, false);
}

void CColourPicker::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    if (m_hasColour)
        PlaceIndicator();
    BuildPicture();
}

void CColourPicker::mousePressEvent(QMouseEvent* event) {
    // Nothing is picked until the mouse moves: a click alone only ends
    // with ColourPicked.
    if (event->button() == Qt::LeftButton)
        m_picking = true;
}

void CColourPicker::mouseMoveEvent(QMouseEvent* event) {
    if (!m_picking || width() <= 0 || height() <= 0)
        return;
    m_hsv = PickAt(event->position().toPoint());
    m_colour = HsvToRgbColour(m_hsv);
    update();
    emit ColourPicking(m_colour);
}

void CColourPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_picking)
        return;
    m_picking = false;
    emit ColourPicked();
}

// ------------------------------------------------------------- CColorPalCtrl

CColorPalCtrl::CColorPalCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CColourPicker(parent, id, style, text) {
    // Red at value 0.9: the fixed value the field starts with, placed at
    // the indicator's first place.
    m_hsv = CHsvColour{0.0f, 1.0f, m_fixed};
}

void CColorPalCtrl::PlaceIndicator() {
    m_fixed = FixedComponent(m_mode, m_hsv);
    int x = 0, y = 0;
    FieldPlace(m_mode, m_hsv, width(), height(), x, y);
    m_indicator = QPoint(x, y);
}

void CColorPalCtrl::BuildPicture() {
    m_fixed = FixedComponent(m_mode, m_hsv);
    const int w = width(), h = height();
    m_picture = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    if (w <= 0 || h <= 0)
        return;
    // The same fractions as a pick at the pixel, so the picture shows
    // exactly the colour a pick there reports.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
        const float fy = float(y) / float(h);
        for (int x = 0; x < w; ++x)
            row[x] = Opaque(FieldColourAt(m_mode, m_fixed, float(x) / float(w), fy));
    }
}

CHsvColour CColorPalCtrl::PickAt(QPoint pos) {
    m_indicator = QPoint(std::clamp(pos.x(), 0, width()), std::clamp(pos.y(), 0, height()));
    return FieldColourAt(m_mode, m_fixed, float(m_indicator.x()) / float(width()),
                         float(m_indicator.y()) / float(height()));
}

void CColorPalCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    // A ring 12 pixels across, from 7 left of and above the indicator to 5
    // right of and below it.
    painter.drawEllipse(QRect(m_indicator - QPoint(7, 7), QSize(11, 11)));
}

void CColorPalCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        CColourPicker::mousePressEvent(event);
        return;
    }
    // The menu only asks: the page answers with SetMode for field and bar.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    const std::pair<const char*, ColourFieldMode> items[] = {
        {QT_TR_NOOP("Hue vs Saturation"), ColourFieldMode::HueSaturation},
        {QT_TR_NOOP("Saturation vs Value"), ColourFieldMode::SaturationValue},
        {QT_TR_NOOP("Hue vs Value"), ColourFieldMode::HueValue},
    };
    for (const auto& [name, mode] : items) {
        QAction* action = menu->addAction(tr(name));
        action->setCheckable(true);
        action->setChecked(mode == m_mode);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode = mode] { emit ModeChosen(mode); });
    }
    menu->popup(event->globalPosition().toPoint());
}

// ------------------------------------------------------------- CColorBarCtrl

CColorBarCtrl::CColorBarCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CColourPicker(parent, id, style, text) {}

void CColorBarCtrl::PlaceIndicator() {
    m_indicatorY = BarPlace(m_mode, m_hsv, height());
}

void CColorBarCtrl::BuildPicture() {
    const int w = width(), h = height();
    m_picture = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    if (w <= 0 || h <= 0)
        return;
    // The colours run along the longer side.
    const bool rows = h >= w;
    const int length = rows ? h : w;
    for (int i = 0; i < length; ++i) {
        const QRgb colour = Opaque(BarColourAt(m_mode, m_hsv, float(i) / float(length)));
        if (rows) {
            std::fill_n(reinterpret_cast<QRgb*>(m_picture.scanLine(i)), w, colour);
            continue;
        }
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb*>(m_picture.scanLine(y))[i] = colour;
    }
}

CHsvColour CColorBarCtrl::PickAt(QPoint pos) {
    m_indicatorY = std::clamp(pos.y(), 0, height());
    return BarColourAt(m_mode, m_hsv, float(m_indicatorY) / float(height()));
}

void CColorBarCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    painter.setPen(Qt::white);
    // Two ticks, from each edge a third of the way in, leave the colour at
    // the indicator visible between them.
    const int w = width(), y = m_indicatorY;
    if (w >= 3) {
        painter.drawLine(0, y, w / 3 - 1, y);
        painter.drawLine(2 * w / 3 + 1, y, w - 1, y);
    }
}
