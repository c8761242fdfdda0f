/*
 * Turns horizontal mouse movement into a number, and a number back into a thumb position. In
 * CSliderBase a jump or drag sets m_thumbX, asks the derived class for the value through
 * ValueFromThumb and then calls a hook that notifies the parent. In the other direction, SetValue
 * and a resize take the value as given and place the thumb through ThumbFromValue. CSliderCtrlEdit
 * also keeps its value edit in step, and takes changes back from it in OnEditCommand.
 */
#include "ui/slider_bar.h"

#include "ui/value_edit.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

// --------------------------------------------------------------- CSliderBase

CSliderBase::CSliderBase(QWidget* parent, int id, uint32_t style, const QString& text,
                         const CSliderThumb& thumb)
    : CCustomControl(parent, id, style, text), m_thumb(thumb), m_thumbX(thumb.width / 2),
      m_captureMode(thumb.captureStyle && (style & kSliderCaptureMode)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_captureMode) {
        m_tracking = true;
        setMouseTracking(true);
    }
}

// The corners are inclusive and reach one pixel past the thumb's half size. The default 12 x 6
// thumb gets dx = 7 and dy = 4, so 15 x 9 pixels, and with cy = height() - 5 it ends on the
// widget's last row.
QRect CSliderBase::ThumbRect() const {
    const int cx = int(m_thumbX);
    const int cy = m_thumb.atTop ? m_thumb.height / 2 : height() - (m_thumb.height / 2 + 2);
    const int dx = m_thumb.width / 2 + 1;
    const int dy = m_thumb.height / 2 + 1;
    return QRect(QPoint(cx - dx, cy - dy), QPoint(cx + dx, cy + dy));
}

// A widget narrower than its thumb has RightEnd() below LeftEnd(), and std::clamp is undefined for
// such bounds; the inner max puts the thumb at the left end instead.
double CSliderBase::ClampThumb(double x) const {
    return std::clamp(x, double(LeftEnd()), double(std::max(LeftEnd(), RightEnd())));
}

void CSliderBase::PaintBar(QPainter& painter, int innerTicks, const QColor& thumbColour) const {
    const QRect thumb = ThumbRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColour);
    const QPolygon triangle{{thumb.right(), thumb.bottom()},
                            {thumb.left(), thumb.bottom()},
                            {thumb.center().x(), thumb.top()}};
    painter.drawPolygon(triangle);
    const int y = height() - (m_thumb.height + 4);
    const int left = LeftEnd();
    const int right = RightEnd();
    painter.setPen(Qt::black);
    painter.drawLine(left, y, right, y);
    painter.drawLine(left, y, left, y - 6);
    painter.drawLine(right, y, right, y - 6);
    // The ticks cut the ruler into innerTicks + 1 parts: 4 ticks between 6 and 106 stand at 26,
    // 46, 66 and 86.
    for (int i = 1; i <= innerTicks; ++i) {
        const int x = left + i * (right - left) / (innerTicks + 1);
        painter.drawLine(x, y, x, y - 4);
    }
}

// Only a visible widget may grab the mouse, so the grab waits for the show. Once a click has ended
// tracking, a later show grabs nothing.
void CSliderBase::showEvent(QShowEvent* event) {
    CCustomControl::showEvent(event);
    if (m_captureMode && m_tracking)
        grabMouse();
}

void CSliderBase::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    ThumbFromValue();
}

void CSliderBase::StopTracking() {
    m_tracking = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

// A press on the thumb starts a drag and leaves the value alone. A press elsewhere moves the thumb
// there at once but leaves m_tracking false, so moving on with the button held does not drag.
void CSliderBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tracking) {
        // The click that ends capture mode completes the change: without it
        // the popup slider would never report one.
        StopTracking();
        OnThumbReleased();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (ThumbRect().contains(pos)) {
        m_tracking = true;
        OnThumbTaken();
        return;
    }
    m_thumbX = ClampThumb(pos.x());
    ValueFromThumb();
    update();
    OnThumbJumped();
}

// A normal drag centres the thumb on the cursor. Capture mode adds the cursor's movement to the
// thumb instead, and its first move only records a start: moves at 300 and then 305 shift the
// thumb 5 pixels right.
void CSliderBase::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking)
        return;
    const int x = event->position().toPoint().x();
    double thumb = x;
    if (m_captureMode) {
        if (!m_hasLast) {
            m_hasLast = true;
            m_lastX = x;
            return;
        }
        thumb = m_thumbX + (x - m_lastX);
        m_lastX = x;
    }
    m_thumbX = ClampThumb(thumb);
    ValueFromThumb();
    update();
    OnThumbMoved();
}

// In capture mode the press has already cleared m_tracking, so the release reports no second
// completion.
void CSliderBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tracking) {
        StopTracking();
        OnThumbReleased();
    }
    if (m_captureMode)
        emit CancelRequested();
}

// ------------------------------------------------------------ CSliderCtrlBar

CSliderCtrlBar::CSliderCtrlBar(QWidget* parent, int id, uint32_t style, const QString& text,
                               const CSliderThumb& thumb)
    : CSliderBase(parent, id, style, text, thumb) {}

void CSliderCtrlBar::SetValue(int value) {
    if (value == m_value)
        return;
    m_value = std::clamp(value, m_minimum, m_maximum);
    ThumbFromValue();
    update();
}

// The value is not clamped again here. minimum must not exceed maximum, since SetValue hands both
// to std::clamp.
void CSliderCtrlBar::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = minimum == maximum ? minimum + 1 : maximum;
}

void CSliderCtrlBar::SetThumbColour(const QColor& colour) {
    m_thumbColour = colour;
    update();
}

// The 64-bit product keeps a wide range from overflowing. At width 112 the track is 100 pixels, so
// a thumb at 56 has offset 50 and gives 255 * 50 / 100 = 127.
void CSliderCtrlBar::ValueFromThumb() {
    const int64_t track = RightEnd() - LeftEnd();
    // A bar no wider than its thumb has no track: it stands at its minimum.
    if (track <= 0) {
        m_value = m_minimum;
        return;
    }
    const int64_t offset = int64_t(ThumbX()) - LeftEnd();
    m_value = int(m_minimum + (int64_t(m_maximum) - m_minimum) * offset / track);
}

// The division drops the fraction, so the way back is not exact: 127 on a 100 pixel track gives
// offset 49, which would read as 124. A resize therefore moves the thumb and keeps the value.
void CSliderCtrlBar::ThumbFromValue() {
    const int64_t span = int64_t(m_maximum) - m_minimum;
    const int64_t track = std::max(0, RightEnd() - LeftEnd());
    const int64_t offset = span > 0 ? track * (int64_t(m_value) - m_minimum) / span : 0;
    SetThumbX(double(LeftEnd() + offset));
}

void CSliderCtrlBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    PaintBar(painter, 4, m_thumbColour);
}

// ----------------------------------------------------------- CSliderCtrlEdit

CSliderCtrlEdit::CSliderCtrlEdit(QWidget* parent, int id, uint32_t style, const QString& text)
    : CSliderBase(parent, id, style, text) {
    m_edit = new CValueEditCtrl(this, kEditId, 0);
    m_edit->SetRange(-100.0, 100.0);
    m_edit->SetValue(m_value);
    // Connected after the starting range and value are set, so that setup cannot reach
    // OnEditCommand.
    connect(m_edit, &CCustomControl::Command, this, &CSliderCtrlEdit::OnEditCommand);
    PlaceEdit();
}

// The last bar splits the text: "A|B|px" is caption "A|B" with unit "px". A bar in first place
// does not count, so "|px" is all caption.
bool CSliderCtrlEdit::HasUnit() const {
    return Text().lastIndexOf(u'|') > 0;
}

QString CSliderCtrlEdit::Caption() const {
    return HasUnit() ? Text().left(Text().lastIndexOf(u'|')) : Text();
}

QString CSliderCtrlEdit::Unit() const {
    return HasUnit() ? Text().mid(Text().lastIndexOf(u'|') + 1) : QString();
}

QFont CSliderCtrlEdit::CaptionFont() const {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

void CSliderCtrlEdit::SetValue(float value) {
    m_value = std::clamp(value, m_minimum, m_maximum);
    ThumbFromValue();
    update();
    m_edit->SetValue(m_value);
}

void CSliderCtrlEdit::SetRange(int minimum, int maximum) {
    m_minimum = float(minimum);
    m_maximum = float(minimum == maximum ? minimum + 1 : maximum);
    m_edit->SetRange(m_minimum, m_maximum);
}

void CSliderCtrlEdit::ValueFromThumb() {
    const float track = float(RightEnd() - LeftEnd());
    if (track <= 0.0f) {
        m_value = m_minimum;
        return;
    }
    m_value = m_minimum + (m_maximum - m_minimum) * (float(ThumbX()) - LeftEnd()) / track;
}

// The division relies on SetRange moving equal bounds apart. From -100 to 100 on a 200 pixel
// track, -50 stands 50 pixels from the left end.
void CSliderCtrlEdit::ThumbFromValue() {
    const float track = float(std::max(0, RightEnd() - LeftEnd()));
    SetThumbX(LeftEnd() + track * (m_value - m_minimum) / (m_maximum - m_minimum));
}

// A jump starts no drag, so no release notice will follow; the whole begin, changing, complete
// sequence is sent here.
void CSliderCtrlEdit::OnThumbJumped() {
    m_edit->SetValue(m_value);
    SendCommand(kNotifyChangeBegin);
    SendCommand(kNotifyChanging);
    SendCommand(kNotifyChangeComplete);
}

void CSliderCtrlEdit::OnThumbMoved() {
    m_edit->SetValue(m_value);
    SendCommand(kNotifyChanging);
}

// The edit is the source here and is not written back. Its code is passed on only after value and
// thumb agree with it.
void CSliderCtrlEdit::OnEditCommand(int, int code) {
    m_value = std::clamp(float(m_edit->GetValue()), m_minimum, m_maximum);
    ThumbFromValue();
    update();
    SendCommand(code);
}

// The field is 47 x 16 pixels. With a unit it ends 3 pixels left of the unit's text, which holds
// only while paintEvent draws that text in the same CaptionFont.
void CSliderCtrlEdit::PlaceEdit() {
    int right = width() - 8;
    if (HasUnit())
        right -= QFontMetrics(CaptionFont()).horizontalAdvance(Unit()) + 3;
    m_edit->setGeometry(QRect(QPoint(right - 47, height() - 32), QPoint(right - 1, height() - 17)));
}

void CSliderCtrlEdit::resizeEvent(QResizeEvent* event) {
    CSliderBase::resizeEvent(event);
    PlaceEdit();
}

void CSliderCtrlEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    PaintBar(painter, 1, Qt::black);
    painter.setFont(CaptionFont());
    const QFontMetrics metrics(painter.font());
    const int top = height() - metrics.height() - 16;
    painter.setPen(palette().color(QPalette::WindowText));
    if (HasUnit()) {
        const QString unit = Unit();
        painter.drawText(width() - metrics.horizontalAdvance(unit) - 8, top + metrics.ascent(),
                         unit);
    }
    painter.drawText(6, top + metrics.ascent(), Caption());
}

// ------------------------------------------------------------- data exchange

void DDX_SliderCtrlBar(CDataExchange& dx, int id, int& value) {
    auto* bar = FindControlAs<CSliderCtrlBar>(dx.Dialog(), id);
    if (!bar)
        return;
    if (dx.IsSaving())
        value = bar->GetValue();
    else
        bar->SetValue(value);
}

void DDX_SliderCtrlEdit(CDataExchange& dx, int id, float& value) {
    auto* slider = FindControlAs<CSliderCtrlEdit>(dx.Dialog(), id);
    if (!slider)
        return;
    if (dx.IsSaving())
        value = slider->GetValue();
    else
        slider->SetValue(value);
}

// v starts as the caller's number, so a load passes it on and a save without the control does not
// read an unset variable.
void DDX_SliderCtrlEditInt(CDataExchange& dx, int id, int& value) {
    float v = float(value);
    DDX_SliderCtrlEdit(dx, id, v);
    if (dx.IsSaving())
        value = int(std::trunc(v));
}
