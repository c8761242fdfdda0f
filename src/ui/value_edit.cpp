/*
 * Lets one bounded number be changed by typing, arrow keys, vertical mouse drags, spin buttons, a
 * popup or a dial. The line edit owns the value and does the clamping and rounding; the outer
 * control arranges the parts around it and forwards its notices to the owner as commands. Values
 * set by code stay quiet, and the paths that step or rewrite the value announce it themselves.
 * Range and format act only on values set or typed later, so they belong before SetValue(). The
 * data exchange functions at the end go through the same control.
 */
#include "ui/value_edit.h"

#include "ui/angle_dial.h"
#include "ui/control_timer.h"
#include "ui/edit_slider_wnd.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

// A step of the mouse drag: this many pixels up or down.
constexpr int kDragStepPixels = 2;

// The height of the edit part the control asks for; its font fills it. The
// dial style adds seven pixels above and below the edit.
constexpr int kEditPixels = 17;
constexpr int kDialEditInset = 7;

QFont EditFont(int pixelHeight) {
    QFont font(QStringLiteral("Times New Roman"));
    // QFont takes only pixel sizes above zero, while a squeezed layout can ask for less.
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

// The number at the start of the text, as the C library's atof reads it
// (whatever follows is ignored); 0 when there is none. Locale-free, so the
// decimal point is always ".".
double ParseValue(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars takes a leading minus but no plus, so the plus is skipped here: "+5" reads
    // as 5.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

// ---------------------------------------------------------------- CValueEdit

CValueEdit::CValueEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    connect(this, &QLineEdit::textChanged, this, &CValueEdit::OnTextChanged);
}

double CValueEdit::Clamp(double value) const {
    // The parser accepts the word "nan", and NaN fails both comparisons below, so it would pass
    // the limits unchanged.
    if (std::isnan(value))
        value = 0.0;
    if (value > m_maximum)
        value = m_maximum;
    // The minimum is tested last and wins if the limits are crossed: with minimum 10 and maximum
    // 5, a 7 first becomes 5 and then 10.
    if (value < m_minimum)
        value = m_minimum;
    return value;
}

QString CValueEdit::FormatValue(double value) const {
    // Left-justified fixed point; the padding is trimmed off again.
    return QString::asprintf("%-*.*f", std::clamp(m_width, 0, 64), std::clamp(m_decimals, 0, 15),
                             value)
        .trimmed();
}

void CValueEdit::SetRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void CValueEdit::SetFormat(int width, int decimals) {
    m_width = width;
    m_decimals = decimals;
}

void CValueEdit::SetTextQuietly(const QString& text) {
    // Raised before setText(), because OnTextChanged() runs inside that call and reads the flag.
    m_settingText = true;
    setText(text);
    // Setting the text it already shows reports no change, which would
    // leave the flag set for the user's next edit.
    m_settingText = false;
}

double CValueEdit::ShownValue(double value) const {
    // Goes through the text so that the stored number is the one the user sees. The outer clamp is
    // needed because rounding can cross a limit: with a maximum of 0.996 and two decimals the text
    // is "1.00", and the value comes back to 0.996.
    return Clamp(ParseValue(FormatValue(Clamp(value))));
}

void CValueEdit::SetValue(double value) {
    SetTextQuietly(FormatValue(Clamp(value)));
    // When the text stays the same, OnTextChanged() does not run, so the value has to be set here
    // as well.
    m_value = ShownValue(value);
}

void CValueEdit::OnTextChanged(const QString& text) {
    // Only the value is clamped while the user types, not the text: with a maximum of 100, "250"
    // stays in the field while the value is already 100. CommitText() brings the two together
    // later.
    m_value = Clamp(ParseValue(text));
    const bool quiet = m_firstChange || m_settingText;
    m_firstChange = false;
    m_settingText = false;
    if (!quiet)
        emit EditNotify(kNotifyChanging);
}

// Common end of every key, drag and spin step. SetValue() is quiet, so the change is announced
// here, even when a limit kept the value where it was. setText() clears the modified mark, so it
// is set afterwards; a later Return or loss of focus then still finds something to commit.
void CValueEdit::ApplyStep(double value) {
    SetValue(value);
    emit EditNotify(kNotifyChanging);
    setModified(true);
}

void CValueEdit::StepUp(int count) {
    // The step is added to the value as rounded for display, so it must be large enough to show in
    // the format: with two decimals, 1.00 plus 0.004 is 1.00 again.
    ApplyStep(std::min(m_value + count * m_step, m_maximum));
}

void CValueEdit::StepDown(int count) {
    ApplyStep(std::max(m_value - count * m_step, m_minimum));
}

// Rewrites pending input in the set format and returns whether there was any; sending the
// completion notice is left to the caller. If the text changes, OnTextChanged() reads it back, so
// "2.349" with two decimals ends as 2.35 in both text and value.
bool CValueEdit::CommitText() {
    if (!isModified())
        return false;
    // The rewrite is a change of the text like any other: it reports.
    m_value = Clamp(ParseValue(text()));
    setText(FormatValue(m_value));
    setModified(false);
    return true;
}

void CValueEdit::Reset() {
    // SetValue() still applies the maximum, so a range of -10 to -5 resets to -5.
    SetValue(m_minimum > 0.0 ? m_minimum : 0.0);
    emit EditNotify(kNotifyChangeComplete);
}

void CValueEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // A held key repeats its press event; the flag limits the begin notice to one for the
        // whole series, until the real release.
        if (!m_keyChanging) {
            m_keyChanging = true;
            emit EditNotify(kNotifyChangeBegin);
        }
        if (key == Qt::Key_Up)
            StepUp(1);
        else
            StepDown(1);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The completion notice goes out before the dialog sees the key, so a default button
        // triggered by Return finds the committed value.
        if (CommitText())
            emit EditNotify(kNotifyChangeComplete);
        // The key goes on to the dialog.
        event->ignore();
        return;
    }
    // Escape types a control character, yet it is the dialog's: Cancel.
    if (key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Ctrl+A types a control character, which the filter below would drop.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys that type nothing (moving the caret, Delete) keep their way.
    if (typed.isEmpty() || key == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.front();
    // Backspace also carries a control character, so it is let through by its key code.
    bool accept = (c >= u'0' && c <= u'9') || key == Qt::Key_Backspace;
    if (c == u'.')
        accept = !text().contains(u'.');
    if (c == u'-') {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        // A minus is taken only where it would become the first character: with "12" in the field
        // it is refused between the digits, but accepted at the front or when the whole text is
        // selected.
        accept = start == 0;
    }
    // The slash is a shortcut for Reset() and never enters the text.
    if (c == u'/') {
        Reset();
        event->accept();
        return;
    }
    if (accept)
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

void CValueEdit::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat can deliver releases between its presses; only the one without the repeat mark
    // ends the series. Selecting the text then lets the next typed digit replace the stepped
    // value.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !event->isAutoRepeat()) {
        selectAll();
        m_keyChanging = false;
        if (m_notifyFlags & kNotifyOnKeyRelease)
            emit EditNotify(kNotifyChangeComplete);
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CValueEdit::mousePressEvent(QMouseEvent* event) {
    // The right button neither moves the caret nor drops the selection; contextMenuEvent()
    // suppresses the menu that would go with it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        m_last = event->position().toPoint();
        m_pressed = true;
        setCursor(Qt::SizeVerCursor);
    }
    QLineEdit::mousePressEvent(event);
}

void CValueEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        // Inside the field's height the movement selects text as usual. The value drag starts once
        // the pointer leaves through the top or bottom, and from then on it continues even if the
        // pointer returns.
        if (pos.y() >= 0 && pos.y() < height()) {
            QLineEdit::mouseMoveEvent(event);
            return;
        }
        m_dragging = true;
        emit EditNotify(kNotifyChangeBegin);
    }
    // One event makes at most one step, however far the pointer went, and the distance then counts
    // from the new position. A press at y 8 followed by a move to y -1 is a rise of 9 and gives a
    // single step up.
    const int rise = m_last.y() - pos.y();
    if (rise >= kDragStepPixels) {
        StepUp(1);
        m_last = pos;
    } else if (rise <= -kDragStepPixels) {
        StepDown(1);
        m_last = pos;
    }
}

void CValueEdit::EndDrag() {
    m_pressed = false;
    if (!m_dragging)
        return;
    m_dragging = false;
    unsetCursor();
}

void CValueEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // Read first, because EndDrag() clears it.
    const bool dragged = m_dragging;
    EndDrag();
    unsetCursor();
    if (dragged && (m_notifyFlags & kNotifyOnDragEnd)) {
        emit EditNotify(kNotifyChangeComplete);
        // The drag has been reported as complete; without this, losing the focus would commit and
        // report it again. If the drag-end flag is off, the mark stays and the focus loss does the
        // reporting.
        setModified(false);
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CValueEdit::focusOutEvent(QFocusEvent* event) {
    EndDrag();
    unsetCursor();
    // CommitText() stands first so that the text is tidied even when the owner did not ask for
    // this notice. Steps from a drag cut short here are committed too, as they left the text
    // marked as modified.
    if (CommitText() && (m_notifyFlags & kNotifyOnFocusLost))
        emit EditNotify(kNotifyChangeComplete);
    QLineEdit::focusOutEvent(event);
}

void CValueEdit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

// --------------------------------------------------------- CValueArrowButton

CValueArrowButton::CValueArrowButton(QWidget* parent, Kind kind)
    : QAbstractButton(parent), m_kind(kind) {
    // The field keeps the keyboard while its arrows are used.
    setFocusPolicy(Qt::NoFocus);
}

void CValueArrowButton::SetHeld(bool held) {
    m_held = held;
    update();
}

void CValueArrowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), ButtonFaceColour());
    const bool down = isDown();
    // A one-pixel frame: dark at the top left while pressed.
    const QColor topLeft = down ? Qt::black : Qt::white;
    const QColor bottomRight = down ? Qt::white : Qt::black;
    painter.setPen(topLeft);
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(bottomRight);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    // The triangle is left out while the button is down. A 10 by 8 up button has its tip at (5, 2)
    // and its base from (1, 6) to (9, 6); the down button is its mirror image.
    if (!down) {
        QPolygon triangle;
        switch (m_kind) {
        case Kind::Popup: {
            const int tipX = 3 * w / 4 - 1;
            const int half = w / 2 - 1;
            triangle << QPoint(tipX, h / 2) << QPoint(tipX - half, h / 2 - half)
                     << QPoint(tipX - half, h / 2 + half);
            break;
        }
        case Kind::Up:
            triangle << QPoint(w / 2, h / 4) << QPoint(w / 2 - h / 2, h / 4 + h / 2)
                     << QPoint(w / 2 + h / 2, h / 4 + h / 2);
            break;
        case Kind::Down:
            triangle << QPoint(w / 2, h - 1 - h / 4) << QPoint(w / 2 - h / 2, h - 1 - h / 4 - h / 2)
                     << QPoint(w / 2 + h / 2, h - 1 - h / 4 - h / 2);
            break;
        }
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0x60, 0x60, 0x60));
        painter.drawPolygon(triangle);
    }
    // The 3-D edge around the whole button: sunken while the popup it
    // opened is open.
    painter.setBrush(Qt::NoBrush);
    qDrawShadeRect(&painter, rect(), palette(), m_held, 1);
}

// ------------------------------------------------------------ CValueEditCtrl

CValueEditCtrl::CValueEditCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text), m_timer(CreateControlTimer()) {
    m_edit = new CValueEdit(this);
    connect(m_edit, &CValueEdit::EditNotify, this, &CValueEditCtrl::OnEditNotify);
    // The dial takes precedence over the arrow styles, and the spin bit has an effect only
    // together with the arrows bit.
    if (style & kValueEditDial) {
        m_dial = new CAngleDial(this);
        connect(m_dial, &CAngleDial::AngleChanging, this, [this] {
            // Setting the edit is quiet, so the dial's change does not come back through
            // OnEditNotify(); the command below is the one notice the owner gets.
            m_edit->SetValue(m_dial->GetAngle());
            SendCommand(kNotifyChanging);
        });
        connect(m_dial, &CAngleDial::AngleComplete, this, [this] {
            m_edit->SetValue(m_dial->GetAngle());
            SendCommand(kNotifyChangeComplete);
        });
    } else if ((style & kValueEditArrows) && (style & kValueEditSpin)) {
        m_first = new CValueArrowButton(this, CValueArrowButton::Kind::Up);
        m_second = new CValueArrowButton(this, CValueArrowButton::Kind::Down);
        connect(m_first, &QAbstractButton::pressed, this, [this] { OnSpinPressed(true); });
        connect(m_first, &QAbstractButton::released, this, [this] { OnSpinReleased(true); });
        connect(m_second, &QAbstractButton::pressed, this, [this] { OnSpinPressed(false); });
        connect(m_second, &QAbstractButton::released, this, [this] { OnSpinReleased(false); });
    } else if (style & kValueEditArrows) {
        m_first = new CValueArrowButton(this, CValueArrowButton::Kind::Popup);
        connect(m_first, &QAbstractButton::clicked, this, &CValueEditCtrl::OpenPopup);
    }
    setFocusProxy(m_edit);
    // The text grows with the height: layouts give the control more width,
    // never more height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_edit->SetValue(0.0);
    Layout();
}

CValueEditCtrl::~CValueEditCtrl() {
    // The popup's closing notice must not reach a control half gone.
    if (m_popup) {
        disconnect(m_popup, nullptr, this, nullptr);
        delete m_popup;
    }
}

CEditSliderWnd* CValueEditCtrl::PopupSlider() const {
    return m_popup;
}

void CValueEditCtrl::SetValue(double value) {
    m_edit->SetValue(value);
    // The dial gets the value read back from the edit, which is already clamped and rounded.
    if (m_dial)
        m_dial->SetAngle(m_edit->GetValue());
}

double CValueEditCtrl::GetValue() const {
    return m_edit->GetValue();
}

void CValueEditCtrl::SetRange(double minimum, double maximum) {
    m_edit->SetRange(minimum, maximum);
}

void CValueEditCtrl::GetRange(double& minimum, double& maximum) const {
    minimum = m_edit->GetMinimum();
    maximum = m_edit->GetMaximum();
}

void CValueEditCtrl::SetFormat(int width, int decimals) {
    m_edit->SetFormat(width, decimals);
}

void CValueEditCtrl::SetStep(double step) {
    m_edit->SetStep(step);
}

void CValueEditCtrl::SetNotifyFlags(int flags) {
    m_edit->SetNotifyFlags(flags);
}

int CValueEditCtrl::GetNotifyFlags() const {
    return m_edit->GetNotifyFlags();
}

void CValueEditCtrl::FocusEdit() {
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CValueEditCtrl::SetRepeatTimer(std::unique_ptr<IControlTimer> timer) {
    m_timer = std::move(timer);
}

void CValueEditCtrl::focusInEvent(QFocusEvent* event) {
    CCustomControl::focusInEvent(event);
    FocusEdit();
}

void CValueEditCtrl::OnEditNotify(int code) {
    // The begin notice comes before any change, so the dial has nothing to follow yet.
    if (m_dial && code != kNotifyChangeBegin)
        m_dial->SetAngle(m_edit->GetValue());
    SendCommand(code);
}

// The first step happens on the press itself, and repeats follow after the initial delay for as
// long as the button is held. The changing notices come from the edit's own steps.
void CValueEditCtrl::OnSpinPressed(bool up) {
    if (up) {
        m_edit->StepUp(1);
        m_upPressed = true;
    } else {
        m_edit->StepDown(1);
        m_downPressed = true;
    }
    m_accelerated = false;
    m_timer->Start(kFirstRepeatMs, [this, up] { OnSpinTick(up); });
}

void CValueEditCtrl::OnSpinTick(bool up) {
    // The first tick swaps the initial delay for the repeat interval, and the flag keeps later
    // ticks from restarting the timer. Start() is called here from inside the timer's own
    // callback, which any IControlTimer has to allow.
    if (!m_accelerated) {
        m_accelerated = true;
        m_timer->Start(kRepeatMs, [this, up] { OnSpinTick(up); });
    }
    if (up)
        m_edit->StepUp(1);
    else
        m_edit->StepDown(1);
}

void CValueEditCtrl::OnSpinReleased(bool up) {
    m_timer->Stop();
    m_accelerated = false;
    bool& pressed = up ? m_upPressed : m_downPressed;
    const bool wasPressed = pressed;
    pressed = false;
    // Spin buttons share the flag of the arrow keys, and a release without a matching press
    // completes nothing.
    if (wasPressed && (m_edit->GetNotifyFlags() & kNotifyOnKeyRelease))
        SendCommand(kNotifyChangeComplete);
}

void CValueEditCtrl::OpenPopup() {
    if (m_popup)
        return;
    m_first->SetHeld(true);
    SendCommand(kNotifyChangeBegin);
    m_popup = new CEditSliderWnd(this);
    // Connected before Open(), so that no closing notice is missed.
    connect(m_popup, &CEditSliderWnd::Closed, this, &CValueEditCtrl::OnPopupClosed);
    // The popup is anchored at the pointer's x and the control's lower edge.
    const QPoint anchor(QCursor::pos().x(), mapToGlobal(QPoint(0, height())).y());
    m_popup->Open(anchor);
}

void CValueEditCtrl::OnPopupClosed() {
    if (m_first)
        m_first->SetHeld(false);
    // This runs inside the popup's own signal, so the deletion waits for the event loop. Clearing
    // the pointer at once lets the next click open a new popup.
    if (m_popup)
        m_popup->deleteLater();
    m_popup = nullptr;
}

void CValueEditCtrl::OnPopupChanging() {
    SendCommand(kNotifyChanging);
}

void CValueEditCtrl::OnPopupComplete() {
    SendCommand(kNotifyChangeComplete);
}

QMargins CValueEditCtrl::InnerMargins() const {
    if (Style() & kValueEditBorder)
        return {2, 2, 3, 3};
    if (Style() & kValueEditInset)
        return {1, 1, 1, 1};
    return {};
}

QRect CValueEditCtrl::InnerRect() const {
    return rect().marginsRemoved(InnerMargins());
}

// Works Layout() backwards: the widths reserved here must match what it takes from the edit. At h
// = 17 an arrow part needs 11 + 1 = 12 pixels; with a dial, h is 17 + 14 = 31 and the part takes
// 33.
QSize CValueEditCtrl::SizeFor(const QString& sample) const {
    // The inner height h that Layout() turns into an edit of kEditPixels.
    const int h = m_dial ? kEditPixels + 2 * kDialEditInset : kEditPixels;
    // The part at the right of the edit, with its one-pixel gap.
    int parts = 0;
    if (m_dial)
        parts = h + 2;
    else if (m_first)
        parts = 2 * h / 3 + 1;
    const QMargins margins = InnerMargins() + m_edit->textMargins();
    // The line edit keeps a couple of pixels free at either side.
    const int text = QFontMetrics(EditFont(kEditPixels)).horizontalAdvance(sample) + 4;
    return {text + parts + margins.left() + margins.right(),
            h + InnerMargins().top() + InnerMargins().bottom()};
}

QSize CValueEditCtrl::sizeHint() const {
    return SizeFor(QStringLiteral("-0000.00"));
}

QSize CValueEditCtrl::minimumSizeHint() const {
    return SizeFor(QStringLiteral("000"));
}

void CValueEditCtrl::Layout() {
    const QRect inner = InnerRect();
    const int left = inner.left();
    const int top = inner.top();
    // Edges are computed as position plus size, one past the last pixel, because QRect::right()
    // and bottom() name the last pixel itself.
    const int right = inner.left() + inner.width();
    const int bottom = inner.top() + inner.height();
    const int h = inner.height();
    QRect edit = inner;
    if (m_dial) {
        // The dial begins where the edit ends and is larger than the inner rectangle. At 90 by 31
        // without margins the edit is 57 wide and 17 high from y 7, and the dial covers 35 by 37
        // from (57, -3), cut off at the control's edges.
        m_dial->setGeometry(right - h - 2, top - 3, h + 4, h + 6);
        edit = QRect(left, top + kDialEditInset, std::max(0, right - h - 2 - left),
                     std::max(1, h - 2 * kDialEditInset));
    } else if (m_first && m_second) {
        const int buttonWidth = 2 * h / 3 - 1;
        const int x = right - 2 * h / 3;
        m_first->setGeometry(x, top, buttonWidth, std::max(1, h / 2 - 1));
        // Placed from the bottom edge, so an odd height widens the gap between the buttons: at h =
        // 17 they take rows 0 to 6 and 9 to 15.
        m_second->setGeometry(x, bottom - h / 2, buttonWidth, std::max(1, h / 2 - 1));
        edit = QRect(left, top, std::max(0, x - 1 - left), h);
    } else if (m_first) {
        const int x = right - 2 * h / 3;
        m_first->setGeometry(x, top, 2 * h / 3 - 1, std::max(1, h - 1));
        edit = QRect(left, top, std::max(0, x - 1 - left), h);
    }
    // The lower bounds above keep the sizes from going negative when the control is narrower than
    // its parts.
    m_edit->setGeometry(edit);
    // The edit's font fills its height.
    m_edit->setFont(EditFont(edit.height()));
}

void CValueEditCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    Layout();
}

void CValueEditCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    QRect frame = rect();
    if (m_dial) {
        const int h = InnerRect().height();
        // With a dial the frame goes around the edit alone, using the same inset as Layout().
        frame = QRect(0, kDialEditInset, std::max(0, width() - h),
                      std::max(0, height() - 2 * kDialEditInset));
    }
    const int l = frame.left();
    const int t = frame.top();
    // Here the inclusive right() and bottom() are wanted: lines drawn on them still lie inside the
    // frame.
    const int r = frame.right();
    const int b = frame.bottom();
    auto ring = [&painter](int l, int t, int r, int b, QColor topLeft, QColor bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(l, t, r, t);
        painter.drawLine(l, t, l, b);
        painter.setPen(bottomRight);
        painter.drawLine(l, b, r, b);
        painter.drawLine(r, t, r, b);
    };
    if (!m_dial && (Style() & kValueEditBorder)) {
        ring(l, t, r, b, QColor(0x98, 0x98, 0x98), Qt::white);
        ring(l + 1, t + 1, r - 1, b - 1, Qt::black, QColor(0xC0, 0xC0, 0xC0));
        return;
    }
    ring(l, t, r, b, QColor(0x0A, 0x0A, 0x0A), QColor(0xF0, 0xF0, 0xF0));
}

// ------------------------------------------------------------- data exchange

namespace {

// Moves one value between a dialog variable and its control, in the direction dx gives. If the
// dialog has no such control, the variable keeps its value. Loading is quiet in the edit, so
// filling a dialog does not look like user input.
template <class T> void ExchangeValue(CDataExchange& dx, int id, T& value) {
    auto* control = FindControlAs<CValueEditCtrl>(dx.Dialog(), id);
    if (!control)
        return;
    if (!dx.IsSaving()) {
        control->SetValue(double(value));
        return;
    }
    const double v = control->GetValue();
    // Whole-number types drop the fraction and are limited before the cast, since converting an
    // out-of-range double is undefined: for a byte, 255.9 gives 255, 300 gives 255 and -0.5 gives
    // 0.
    if constexpr (std::is_same_v<T, uint8_t>)
        value = uint8_t(std::clamp(std::trunc(v), 0.0, 255.0));
    else if constexpr (std::is_same_v<T, int>)
        value = int(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
    else
        value = T(v);
}

} // namespace

void DDX_EditCtrl(CDataExchange& dx, int id, float& value) {
    ExchangeValue(dx, id, value);
}

void DDX_EditCtrlInt(CDataExchange& dx, int id, int& value) {
    ExchangeValue(dx, id, value);
}

void DDX_EditCtrlByte(CDataExchange& dx, int id, uint8_t& value) {
    ExchangeValue(dx, id, value);
}

void DDX_EditCtrlDouble(CDataExchange& dx, int id, double& value) {
    ExchangeValue(dx, id, value);
}
