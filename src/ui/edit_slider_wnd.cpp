/*
 * Lets a value edit be set through a popup slider. The constructor loads the owner's value into a
 * bar of 0 to 1000, Open places and shows the window, and mouse events are passed on to the bar. A
 * notice from the bar is turned back into a value of the owner's range and stored there before the
 * owner hears of it. Closed goes out at most once, on the first hide or else on destruction.
 */
#include "ui/edit_slider_wnd.h"

#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

// The popup's size: the slider bar of 84 x 11 dialog units.
constexpr QSize kPopupSize(126, 18);

} // namespace

QPoint PlacePopupSlider(const QPoint& anchor, double value, double minimum, double maximum,
                        const QSize& size, const QRect& screen) {
    const double span = maximum - minimum;
    // The popup is moved left by the value's share of its width: 25 in 0..100 with a width of 126
    // gives 31.5, cut to 31, so an anchor at 500 puts the left edge at 469.
    const double offset = span > 0.0 ? (value - minimum) * size.width() / span : 0.0;
    int x = anchor.x() - int(offset);
    int y = anchor.y();
    const int screenRight = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    if (x + size.width() > screenRight)
        x = screenRight - size.width();
    // Applied after the right-edge limit, so the left margin wins on a screen too narrow for both.
    x = std::max(x, screen.left() + 10);
    if (y + size.height() > screenBottom - 30)
        y = screenBottom - size.height() - 30;
    return {x, y};
}

int PopupSliderPosition(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    if (span <= 0.0)
        return 0;
    // The clamp holds a value outside the range at the nearer end of the bar.
    return std::clamp(int((value - minimum) / span * CEditSliderWnd::kSliderRange), 0,
                      CEditSliderWnd::kSliderRange);
}

CEditSliderWnd::CEditSliderWnd(CValueEditCtrl* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    resize(kPopupSize);
    m_slider = new CSliderCtrlBar(this, kSliderId, 0x7, QStringLiteral("Transparency"));
    m_slider->setGeometry(rect());
    m_slider->SetRange(0, kSliderRange);
    double minimum = 0.0;
    double maximum = 0.0;
    owner->GetRange(minimum, maximum);
    // Set before the signals are connected, so loading the start value is not reported to the
    // owner as an edit.
    m_slider->SetValue(PopupSliderPosition(owner->GetValue(), minimum, maximum));
    connect(m_slider, &CCustomControl::Notify, this, &CEditSliderWnd::OnSliderNotify);
    connect(m_slider, &CSliderBase::CancelRequested, this, &QWidget::close);
}

CEditSliderWnd::~CEditSliderWnd() {
    if (!m_closed)
        emit Closed();
}

void CEditSliderWnd::Open(const QPoint& anchor) {
    double minimum = 0.0;
    double maximum = 0.0;
    m_owner->GetRange(minimum, maximum);
    QScreen* screen = QApplication::screenAt(anchor);
    // screenAt gives null for a point that lies on no screen.
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(PlacePopupSlider(anchor, m_owner->GetValue(), minimum, maximum, size(), area));
    show();
}

void CEditSliderWnd::OnSliderNotify(int, int code) {
    double minimum = 0.0;
    double maximum = 0.0;
    m_owner->GetRange(minimum, maximum);
    // The inverse of PopupSliderPosition: bar position 250 in a range of -100..100 gives -100 +
    // 200 * 0.25 = -50.
    m_owner->SetValue(minimum + (maximum - minimum) * m_slider->GetValue() * 0.001);
    if (code == kSliderNotifyComplete)
        m_owner->OnPopupComplete();
    else
        m_owner->OnPopupChanging();
}

void CEditSliderWnd::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_closed)
        return;
    // Set before the signal, so a further hide or the destructor, reached from a listener, does
    // not emit it again.
    m_closed = true;
    emit Closed();
}

// A popup receives the mouse wherever it is; what lands outside the bar is
// the bar's all the same, for it follows relative motion.
void CEditSliderWnd::ForwardMouse(QMouseEvent* event) {
    const QPointF local = m_slider->mapFrom(this, event->position());
    QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QApplication::sendEvent(m_slider, &forwarded);
}

void CEditSliderWnd::mouseMoveEvent(QMouseEvent* event) {
    ForwardMouse(event);
}

void CEditSliderWnd::mousePressEvent(QMouseEvent* event) {
    // Outside the popup a click closes it, as losing activation does.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    ForwardMouse(event);
}

void CEditSliderWnd::mouseReleaseEvent(QMouseEvent* event) {
    ForwardMouse(event);
}
