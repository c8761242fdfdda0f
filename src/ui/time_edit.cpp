/*
 * Shows a time as digits and lets the user change it by key, by dragging a digit or by typing a
 * frame count. The time is held in seconds in m_value; digits and frame numbers are worked out
 * from it when needed, with one frame rate shared by all the controls. Arrow steps, typed digits
 * and drags pass through TryValue, which checks the limits, stores the time, sends the changed
 * notice and marks a change as pending. CommitPending later turns that mark into one complete
 * notice. Frame entry lays a child field over the control, and its notices set m_value directly.
 */
#include "ui/time_edit.h"

#include "ui/value_edit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Values closer than this to a limit, or to zero, count as on it.
constexpr double kTolerance = 1e-6;
// How far the mouse moves from the press before a digit drag starts: the
// usual double-click distance.
constexpr int kDragStartPixels = 4;
// Frame entry without an upper limit still needs one for its field.
constexpr int kNoFrameLimit = INT_MAX / 2;

// Returned by reference so that SetFrameRate can write it. As the controls store seconds, a new
// rate changes the frame numbers they give but not their times.
double& SharedFrameRate() {
    static double rate = 25.0;
    return rate;
}

} // namespace

// The negated test also sends NaN to 0, and the INT_MAX test keeps the conversion to int defined.
// At rate 25, 0.1 s is 2.5 frames and gives 2, while 0.11 s is 2.75 and gives 3.
int SecondsToFrames(double seconds, double rate) {
    const double a = seconds * rate;
    if (!(a >= kTolerance))
        return 0;
    if (a >= double(INT_MAX))
        return INT_MAX;
    const double whole = std::floor(a);
    // An exact half gives the lower count.
    return int(whole) + (a - whole - 0.5 > kTolerance ? 1 : 0);
}

// Zero, negative and NaN times leave the parts as constructed. 3661.5 s at rate 25 becomes 3661500
// ms: 1 hour, 1 minute, 1 second, 500 ms and 12 frames, as the half frame is dropped. Rounding to
// milliseconds can carry 1.9996 s up to 2 s; the rest is then negative and SecondsToFrames gives
// 0.
CTimeParts SplitTime(double seconds, double rate) {
    CTimeParts parts;
    if (!(seconds > 0.0))
        return parts;
    const int64_t ms = int64_t(std::min(seconds, 1e12) * 1000.0 + 0.5);
    parts.milliseconds = int(ms % 1000);
    parts.seconds = int((ms / 1000) % 60);
    parts.minutes = int((ms / 60000) % 60);
    parts.hours = int(std::min<int64_t>(ms / 3600000, INT_MAX / 60));
    parts.frames = SecondsToFrames(seconds - double(ms / 1000), rate);
    return parts;
}

// A colon precedes frames and a point precedes hundredths. With hundredths shown, 3661.5 s reads
// "01:01:01.50" with hours, "61:01.50" with the hours folded into the minutes, and "01:01.50" with
// them simply left out.
QString FormatTimeCode(double seconds, double rate, const CTimeCodeFormat& format) {
    const CTimeParts p = SplitTime(seconds, rate);
    const int last = format.showFrames ? p.frames : p.milliseconds / 10;
    if (format.showHours) {
        return format.showFrames
                   ? QString::asprintf("%02d:%02d:%02d:%02d", p.hours, p.minutes, p.seconds, last)
                   : QString::asprintf("%02d:%02d:%02d.%02d", p.hours, p.minutes, p.seconds, last);
    }
    const int minutes = format.foldHours ? p.hours * 60 + p.minutes : p.minutes;
    return format.showFrames ? QString::asprintf("%02d:%02d:%02d", minutes, p.seconds, last)
                             : QString::asprintf("%02d:%02d.%02d", minutes, p.seconds, last);
}

// The seconds that one count of a digit is worth; at rate 25 the frame digits are worth 0.4 and
// 0.04. The callers rely on 0.0 meaning that the number is no digit, as for the places of the
// separators.
double DigitStep(int digit, double rate) {
    switch (digit) {
    case kDigitHoursTens:
        return 36000.0;
    case kDigitHours:
        return 3600.0;
    case kDigitMinutesTens:
        return 600.0;
    case kDigitMinutes:
        return 60.0;
    case kDigitSecondsTens:
        return 10.0;
    case kDigitSeconds:
        return 1.0;
    case kDigitTenths:
        return 0.1;
    case kDigitHundredths:
        return 0.01;
    case kDigitFramesTens:
        return 10.0 / rate;
    case kDigitFrames:
        return 1.0 / rate;
    default:
        return 0.0;
    }
}

CTimeEditCtrl::CTimeEditCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    MakeFont();
}

// Completes a change that was announced but not yet committed, so the parent is not left waiting
// for the end of it.
CTimeEditCtrl::~CTimeEditCtrl() {
    CommitPending();
}

void CTimeEditCtrl::SetFrameRate(double rate) {
    // A rate of no frames would divide by zero in every conversion.
    if (rate > 0.0 && std::isfinite(rate))
        SharedFrameRate() = rate;
}

double CTimeEditCtrl::GetFrameRate() {
    return SharedFrameRate();
}

int CTimeEditCtrl::GetFrames() const {
    return m_off ? -1 : SecondsToFrames(m_value, GetFrameRate());
}

// An off control ignores a frame count, whereas SetSeconds stores its time even then.
void CTimeEditCtrl::SetFrames(int frames) {
    if (m_off)
        return;
    SetSeconds(frames / GetFrameRate());
}

// Neither checks the range nor sends a notice itself; the limits apply to what the user enters.
void CTimeEditCtrl::SetSeconds(double seconds) {
    m_value = seconds;
    if (m_frameEdit)
        m_frameEdit->SetValue(SecondsToFrames(m_value, GetFrameRate()));
    update();
}

double CTimeEditCtrl::GetSeconds() const {
    return m_off ? -1.0 : m_value;
}

// The frame field works in whole frames, so the limits are converted at the current rate. The time
// already held is not changed. ToggleFrameEntry calls this with the control's own limits to pass
// them to a new field.
void CTimeEditCtrl::SetRange(double maximum, double minimum) {
    m_maximum = maximum;
    m_minimum = minimum;
    if (m_frameEdit) {
        const double rate = GetFrameRate();
        m_frameEdit->SetRange(SecondsToFrames(minimum, rate),
                              HasMaximum() ? SecondsToFrames(maximum, rate) : kNoFrameLimit);
    }
}

// Losing the focus runs focusOutEvent, which commits a pending change before the control goes
// quiet.
void CTimeEditCtrl::SetOff(bool off) {
    m_off = off;
    if (off && hasFocus())
        clearFocus();
    update();
}

void CTimeEditCtrl::ToggleLocked() {
    m_locked = !m_locked;
    if (m_locked && hasFocus())
        clearFocus();
}

// The font is stretched to the length of the text, so it must be made again when the hours come or
// go. Switching between frames and hundredths keeps the length and needs no new font.
void CTimeEditCtrl::ToggleShowHours() {
    m_format.showHours = !m_format.showHours;
    MakeFont();
    update();
}

void CTimeEditCtrl::SetShowFrames(bool frames) {
    m_format.showFrames = frames;
    update();
}

void CTimeEditCtrl::SetColours(const QColor& text, const QColor& background) {
    m_textColour = text;
    m_background = background;
    update();
}

QString CTimeEditCtrl::TimeText() const {
    return FormatTimeCode(m_value, GetFrameRate(), m_format);
}

QString CTimeEditCtrl::MeasureText() const {
    const CTimeParts p = SplitTime(m_value, GetFrameRate());
    const int last = m_format.showFrames ? p.frames : p.milliseconds / 10;
    return m_format.showHours
               ? QString::asprintf("%02d:%02d:%02d.%02d", p.hours, p.minutes, p.seconds, last)
               : QString::asprintf("%02d:%02d.%02d", p.minutes, p.seconds, last);
}

// A digit's number, less that of the first shown digit, is its character index in MeasureText,
// separators included. With the hours hidden, the seconds digit has k = 4, the fifth character of
// "00:00.00". Its edges are the widths of the text before it and up to it, added to the left edge
// of the centred text. Hidden digits and separator places give an empty rectangle.
QRect CTimeEditCtrl::GetDigitRect(int digit) const {
    const bool hoursDigit = digit == kDigitHoursTens || digit == kDigitHours;
    const bool hundredthsDigit = digit == kDigitTenths || digit == kDigitHundredths;
    const bool framesDigit = digit == kDigitFramesTens || digit == kDigitFrames;
    if (DigitStep(digit, 1.0) == 0.0 || (hoursDigit && !m_format.showHours) ||
        (hundredthsDigit && m_format.showFrames) || (framesDigit && !m_format.showFrames))
        return {};
    const int first = m_format.showHours ? kDigitHoursTens : kDigitMinutesTens;
    // The frames share the hundredths' two characters.
    const int position = framesDigit ? digit - (kDigitFramesTens - kDigitTenths) : digit;
    const int k = position - first;
    const QString text = MeasureText();
    const QFontMetrics metrics(m_font);
    const int left = (width() - metrics.horizontalAdvance(text)) / 2;
    const int top = (height() - metrics.height()) / 2;
    const int x0 = left + metrics.horizontalAdvance(text.left(k));
    const int x1 = left + metrics.horizontalAdvance(text.left(k + 1));
    return QRect(x0, top, x1 - x0, metrics.height());
}

// The loop also passes separators and hidden digits; their empty rectangles contain no point, so
// they are never hit.
int CTimeEditCtrl::HitTestDigit(const QPoint& point) const {
    for (int digit = kDigitHoursTens; digit <= kDigitFrames; ++digit) {
        if (GetDigitRect(digit).contains(point))
            return digit;
    }
    return kDigitNone;
}

void CTimeEditCtrl::MakeFont() {
    QFont font(m_faceName);
    font.setStyleHint(QFont::SansSerif);
    if (m_frameEntry) {
        font.setPixelSize(std::max(1, height() - 2));
        font.setWeight(QFont::Light);
    } else {
        font.setPixelSize(std::max(1, height()));
        // Each character gets 9/80 of the width (9/110 with the hours
        // shown): the time text is stretched to that many character widths.
        const QString sample =
            m_format.showHours ? QStringLiteral("00:00:00.00") : QStringLiteral("00:00.00");
        // With the hours hidden and a width of 160, the 8 characters get 160 * 9 * 8 / 80 = 144
        // pixels; a natural width of 96 then needs a stretch of 150 percent. The clamp keeps to
        // the range QFont accepts.
        const int target = width() * 9 * int(sample.size()) / (m_format.showHours ? 110 : 80);
        const int natural = QFontMetrics(font).horizontalAdvance(sample);
        if (target > 0 && natural > 0)
            font.setStretch(std::clamp(100 * target / natural, 1, 4000));
    }
    m_font = font;
    if (m_frameEdit)
        m_frameEdit->setFont(m_font);
}

void CTimeEditCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    MakeFont();
    if (m_frameEdit)
        m_frameEdit->setGeometry(rect());
}

void CTimeEditCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    painter.setPen(m_textColour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, TimeText());
    if (hasFocus() && !m_off && !m_frameEntry) {
        const QRect digit = GetDigitRect(m_caret);
        // The caret can stand on a digit that has since been hidden, which has no rectangle to
        // draw in.
        if (!digit.isEmpty()) {
            const int caretWidth = std::max(1, digit.height() / 16);
            painter.fillRect(QRect(digit.left(), digit.top(), caretWidth, digit.height()),
                             m_textColour);
        }
    }
}

void CTimeEditCtrl::focusInEvent(QFocusEvent* event) {
    CCustomControl::focusInEvent(event);
    if (m_off)
        return;
    // A locked control does not keep the focus but hands it to the next widget, without a focus
    // notice.
    if (m_locked) {
        focusNextChild();
        return;
    }
    SendCommand(kTimeNotifyFocus);
    update();
}

void CTimeEditCtrl::focusOutEvent(QFocusEvent* event) {
    CCustomControl::focusOutEvent(event);
    CommitPending();
    SendCommand(kTimeNotifyFocusLost);
    update();
}

void CTimeEditCtrl::CommitPending() {
    if (!m_changePending)
        return;
    // Cleared before the notice goes out, so a handler that leads back here, for instance by
    // moving the focus, does not send a second one.
    m_changePending = false;
    SendCommand(kTimeNotifyComplete);
}

// The gate for steps, typed digits and drags. The limits are tested with a small tolerance, so
// rounding left by repeated steps does not refuse a value that is meant to sit on a limit. False
// means that nothing was stored and no notice was sent.
bool CTimeEditCtrl::TryValue(double value) {
    if (HasMaximum() && value > m_maximum + kTolerance)
        return false;
    if (HasMinimum() && value < m_minimum - kTolerance)
        return false;
    if (value < -kTolerance)
        return false;
    // Without hours on show, and without folding, one hour is taken off: 3590 s plus a minute is
    // 3650 s and becomes 50 s. Exactly 3600 s stays.
    if (!m_format.showHours && !m_format.foldHours && value > 3600.0)
        value -= 3600.0;
    if (value == m_value)
        return false;
    m_value = value;
    if (m_frameEdit)
        m_frameEdit->SetValue(SecondsToFrames(m_value, GetFrameRate()));
    SendCommand(kTimeNotifyChanged);
    m_changePending = true;
    update();
    return true;
}

// Digit numbers leave a place for each separator, so leaving the hours or minutes skips one
// number. The last digit of either form returns itself, which stops the caret there.
int CTimeEditCtrl::NextDigit(int digit) const {
    switch (digit) {
    case kDigitHoursTens:
    case kDigitMinutesTens:
    case kDigitSecondsTens:
    case kDigitTenths:
    case kDigitFramesTens:
        return digit + 1;
    case kDigitHours:
    case kDigitMinutes:
        return digit + 2;
    case kDigitSeconds:
        return m_format.showFrames ? kDigitFramesTens : kDigitTenths;
    default:
        return digit;
    }
}

int CTimeEditCtrl::PreviousDigit(int digit) const {
    switch (digit) {
    case kDigitHours:
    case kDigitMinutes:
    case kDigitSeconds:
    case kDigitHundredths:
        return digit - 1;
    case kDigitMinutesTens:
        // The hours' digits are no stop while they are hidden.
        return m_format.showHours ? kDigitHours : digit;
    case kDigitSecondsTens:
    case kDigitTenths:
        return digit - 2;
    case kDigitFramesTens:
        return kDigitSeconds;
    case kDigitFrames:
        return kDigitFramesTens;
    default:
        return digit;
    }
}

// Must split the minutes as FormatTimeCode does, or TypeDigit would work from a digit other than
// the one shown. With folded hours, 125 minutes give tens 2 and ones 5.
int CTimeEditCtrl::DigitValue(int digit) const {
    const CTimeParts p = SplitTime(m_value, GetFrameRate());
    const int minutes =
        !m_format.showHours && m_format.foldHours ? p.hours * 60 + p.minutes : p.minutes;
    switch (digit) {
    case kDigitHoursTens:
        return p.hours / 10 % 10;
    case kDigitHours:
        return p.hours % 10;
    case kDigitMinutesTens:
        return minutes / 10 % 10;
    case kDigitMinutes:
        return minutes % 10;
    case kDigitSecondsTens:
        return p.seconds / 10;
    case kDigitSeconds:
        return p.seconds % 10;
    case kDigitTenths:
        return p.milliseconds / 100;
    case kDigitHundredths:
        // The thousandths are dropped.
        return p.milliseconds % 100 / 10;
    case kDigitFramesTens:
        return p.frames / 10 % 10;
    case kDigitFrames:
        return p.frames % 10;
    default:
        return 0;
    }
}

// Stepping carries into the other digits, since it adds to the whole time. At 5 s, a step down on
// the tens of seconds would give -5 s, so the time stays and the caret moves to the seconds, where
// the next step down gives 4 s.
void CTimeEditCtrl::StepDigit(bool up) {
    const double step = DigitStep(m_caret, GetFrameRate());
    if (step == 0.0)
        return;
    const bool frames = m_caret == kDigitFramesTens || m_caret == kDigitFrames;
    double value = up ? m_value + step : m_value - step;
    if (!up && value < -1e-9 && !frames) {
        // The value stays; the caret goes to the next finer digit.
        m_caret = NextDigit(m_caret);
        update();
        return;
    }
    // Frames stop at zero; what the steps leave of a frame is zero too.
    if (!up && frames && value < kTolerance)
        value = 0.0;
    if (m_caret == kDigitFramesTens)
        m_caret = kDigitFrames;
    TryValue(value);
    update();
}

// Replaces one digit by adding the difference: at 12.34 s, typing 7 on the seconds adds (7 - 2) *
// 1 and gives 17.34 s. The caret moves on even when TryValue refuses the result.
void CTimeEditCtrl::TypeDigit(int digit) {
    const double step = DigitStep(m_caret, GetFrameRate());
    if (step == 0.0)
        return;
    TryValue(m_value + (digit - DigitValue(m_caret)) * step);
    m_caret = NextDigit(m_caret);
    update();
}

void CTimeEditCtrl::Character(QChar c) {
    if (m_off)
        return;
    if (c == u'o' || c == u'O') {
        // The reset does not go through TryValue, so it sends the changed notice even when the
        // time was already there.
        m_value = HasMinimum() ? m_minimum : 0.0;
        if (m_frameEdit)
            m_frameEdit->SetValue(SecondsToFrames(m_value, GetFrameRate()));
        update();
        SendCommand(kTimeNotifyChanged);
        m_changePending = true;
        return;
    }
    if (c >= u'0' && c <= u'9')
        TypeDigit(c.unicode() - u'0');
}

void CTimeEditCtrl::ArrowKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        m_caret = PreviousDigit(m_caret);
        update();
        break;
    case Qt::Key_Right:
        m_caret = NextDigit(m_caret);
        update();
        break;
    case Qt::Key_Up:
        StepDigit(true);
        break;
    case Qt::Key_Down:
        StepDigit(false);
        break;
    default:
        break;
    }
}

void CTimeEditCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_off) {
        CCustomControl::keyPressEvent(event);
        return;
    }
    // A locked control changes nothing but still tells the parent that input was tried.
    if (m_locked && !m_frameEntry) {
        SendCommand(kTimeNotifyInputBegin);
        event->accept();
        return;
    }
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    const bool letter = key == Qt::Key_H || key == Qt::Key_O;
    // The keypad's divide key resets, as "o" does.
    const bool divide = keypad && key == Qt::Key_Slash;
    if (arrow || digit || letter || divide) {
        // Sent before the key takes effect, so the parent can still read the old time.
        SendCommand(kTimeNotifyInputBegin);
        if (arrow)
            ArrowKey(key);
        else if (digit)
            Character(QChar(u'0' + (key - Qt::Key_0)));
        else if (key == Qt::Key_O || divide)
            Character(u'o');
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CommitPending();
        event->accept();
        return;
    }
    CCustomControl::keyPressEvent(event);
}

// A held key repeats, and Qt reports a release for each repeat. Skipping those gives many changed
// notices but a single complete notice, at the real release.
void CTimeEditCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat())
        CommitPending();
    CCustomControl::keyReleaseEvent(event);
}

void CTimeEditCtrl::mousePressEvent(QMouseEvent* event) {
    // Handled before the test of m_off, as the right button must be able to switch an off control
    // on again.
    if (event->button() == Qt::RightButton) {
        if (m_maySwitchOff)
            SetOff(!m_off);
        update();
        return;
    }
    if (event->button() != Qt::LeftButton || m_off)
        return;
    if (m_locked && !m_frameEntry) {
        SendCommand(kTimeNotifyInputBegin);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int digit = HitTestDigit(pos);
    if (digit == kDigitNone)
        return;
    setFocus(Qt::MouseFocusReason);
    m_caret = digit;
    m_pressed = true;
    m_dragStarted = false;
    m_pressPos = pos;
    m_lastY = pos.y();
    m_firstDigit = digit;
    m_dragDigit = digit;
    setCursor(Qt::SizeVerCursor);
    update();
}

// The move that passes the threshold only starts the drag and resets m_lastY. After that each move
// up or down counts as one step, however many pixels it covers. Moving up returns to the digit
// first pressed, even after finer digits have taken over on the way down.
void CTimeEditCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_dragStarted) {
        if (std::abs(pos.x() - m_pressPos.x()) < kDragStartPixels &&
            std::abs(pos.y() - m_pressPos.y()) < kDragStartPixels)
            return;
        m_dragStarted = true;
        m_lastY = pos.y();
        return;
    }
    const int dy = pos.y() - m_lastY;
    m_lastY = pos.y();
    // Sideways moves change nothing.
    if (dy == 0)
        return;
    double value = m_value;
    if (dy < 0) {
        m_dragDigit = m_firstDigit;
        value += DigitStep(m_dragDigit, GetFrameRate());
    } else {
        const double step = DigitStep(m_dragDigit, GetFrameRate());
        if (value - step < -kTolerance) {
            // The value stays; finer digits take over until the mouse goes
            // up again. The frames' digits move past the last one and stop.
            switch (m_dragDigit) {
            case kDigitHoursTens:
            case kDigitMinutesTens:
            case kDigitSecondsTens:
            case kDigitTenths:
                ++m_dragDigit;
                break;
            case kDigitHundredths:
                break;
            default:
                m_dragDigit += 2;
                break;
            }
            return;
        }
        value -= step;
    }
    TryValue(value);
}

void CTimeEditCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    setCursor(Qt::IBeamCursor);
    CommitPending();
}

// Qt sends an ordinary press and release before the double click, so the first click may already
// have moved the focus and the caret.
void CTimeEditCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_off || (Style() & kNoFrameEntry))
        return;
    ToggleFrameEntry();
}

// The flag changes first because MakeFont chooses the font by it. The field is created at the
// first use and afterwards only hidden, so leaving frame entry can count on it. Giving it the
// focus takes the focus from this control, and focusOutEvent then commits a pending change.
void CTimeEditCtrl::ToggleFrameEntry() {
    m_frameEntry = !m_frameEntry;
    MakeFont();
    const double rate = GetFrameRate();
    if (m_frameEntry) {
        if (!m_frameEdit) {
            m_frameEdit = new CValueEdit(this);
            m_frameEdit->setGeometry(rect());
            SetRange(m_maximum, m_minimum);
            connect(m_frameEdit, &CValueEdit::EditNotify, this, &CTimeEditCtrl::OnFrameEditNotify);
            m_frameEdit->installEventFilter(this);
        }
        m_frameEdit->SetValue(SecondsToFrames(m_value, rate));
        m_frameEdit->setFont(m_font);
        m_frameEdit->show();
        m_frameEdit->setFocus(Qt::OtherFocusReason);
        m_frameEdit->selectAll();
        return;
    }
    m_frameEdit->hide();
    setFocus(Qt::OtherFocusReason);
    update();
}

// The field covers the whole control, so the double click that ends frame entry arrives there and
// has to be caught by this filter.
bool CTimeEditCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the frame field leaves frame entry.
    if (watched == m_frameEdit && event->type() == QEvent::MouseButtonDblClick) {
        ToggleFrameEntry();
        return true;
    }
    return CCustomControl::eventFilter(watched, event);
}

// Frames become seconds, 37 at rate 25 giving 1.48 s, and any part of a frame held before is lost.
// The limits are those SetRange gave the field, so TryValue is not used. The field's own notices
// mark begin and end, so m_changePending stays untouched.
void CTimeEditCtrl::OnFrameEditNotify(int code) {
    m_value = m_frameEdit->GetValue() / GetFrameRate();
    update();
    switch (code) {
    case kNotifyChangeBegin:
        SendCommand(kTimeNotifyInputBegin);
        break;
    case kNotifyChanging:
        SendCommand(kTimeNotifyChanged);
        break;
    case kNotifyChangeComplete:
        SendCommand(kTimeNotifyComplete);
        break;
    default:
        break;
    }
}

// An off control saves -1 and ignores a load; without the control, frames keeps its value.
void DDX_TimeEdit(CDataExchange& dx, int id, int& frames) {
    auto* edit = FindControlAs<CTimeEditCtrl>(dx.Dialog(), id);
    if (!edit)
        return;
    if (dx.IsSaving())
        frames = edit->GetFrames();
    else
        edit->SetFrames(frames);
}
