// "TimeEdit": a time shown as a time code (minutes, seconds and frames by
// default), changed digit by digit with the keyboard, by dragging a digit up
// or down, or by typing a frame number after a double click. The value is
// held in seconds; frame numbers go through one frame rate shared by every
// time edit.
#pragma once

#include "ui/custom_control.h"

#include <QFont>
#include <QPoint>

class CValueEdit;

// The frames of a time: the nearest whole frame, an exact half going down.
int SecondsToFrames(double seconds, double rate);

struct CTimeParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    int frames = 0;
};
CTimeParts SplitTime(double seconds, double rate);

struct CTimeCodeFormat {
    bool showFrames = true;
    bool showHours = false;
    // Hours hidden: the minutes count the hours too.
    bool foldHours = true;
};
QString FormatTimeCode(double seconds, double rate, const CTimeCodeFormat& format);

// Digit positions of the time text: 10-11 hours, 13-14 minutes, 16-17
// seconds, 19-20 tenths and hundredths, 22-23 frames (19-20 and 22-23 share
// their two characters); the others are separators or past the end.
enum TimeDigit : int {
    kDigitNone = 0,
    kDigitHoursTens = 10,
    kDigitHours = 11,
    kDigitMinutesTens = 13,
    kDigitMinutes = 14,
    kDigitSecondsTens = 16,
    kDigitSeconds = 17,
    kDigitTenths = 19,
    kDigitHundredths = 20,
    kDigitFramesTens = 22,
    kDigitFrames = 23,
};
// Seconds one unit of the digit stands for; 0 for positions without one.
double DigitStep(int digit, double rate);

class CTimeEditCtrl : public CCustomControl {
    Q_OBJECT

public:
    // Window style bit: no frame entry on a double click.
    static constexpr uint32_t kNoFrameEntry = 0x1;
    static constexpr int kFrameEditId = 1;

    CTimeEditCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});
    ~CTimeEditCtrl() override;

    // The rate of every time edit, in frames per second (25 at first).
    static void SetFrameRate(double rate);
    static double GetFrameRate();

    // The value as a frame count; -1 while off.
    int GetFrames() const;
    // Ignored while off.
    void SetFrames(int frames);
    void SetSeconds(double seconds);
    // -1.0 while off.
    double GetSeconds() const;
    // Limits in seconds; a limit not above 1e-6 is none.
    void SetRange(double maximum, double minimum);

    void SetMaySwitchOff(bool may) { m_maySwitchOff = may; }
    bool IsOff() const { return m_off; }
    void SetOff(bool off);
    void ToggleLocked();
    bool IsLocked() const { return m_locked; }
    void ToggleShowHours();
    void SetShowFrames(bool frames);
    const CTimeCodeFormat& Format() const { return m_format; }
    void SetColours(const QColor& text, const QColor& background);

    QString TimeText() const;
    // The caret's digit (kDigitNone when it stands on none).
    int CaretDigit() const { return m_caret; }
    void SetCaretDigit(int digit) { m_caret = digit; }
    bool IsChangePending() const { return m_changePending; }
    // The rectangle of a digit's character in client pixels; empty for a
    // digit not shown.
    QRect GetDigitRect(int digit) const;
    int HitTestDigit(const QPoint& point) const;
    bool InFrameEntry() const { return m_frameEntry; }
    CValueEdit* FrameEdit() const { return m_frameEdit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Character(QChar c);
    void ArrowKey(int key);
    void StepDigit(bool up);
    void TypeDigit(int digit);
    // Accepts a new value within the limits; reports 263 when it changed.
    bool TryValue(double value);
    void CommitPending();
    int NextDigit(int digit) const;
    int PreviousDigit(int digit) const;
    int DigitValue(int digit) const;
    bool HasMinimum() const { return m_minimum > 1e-6; }
    bool HasMaximum() const { return m_maximum > 1e-6; }
    void MakeFont();
    void ToggleFrameEntry();
    void OnFrameEditNotify(int code);
    QString MeasureText() const;

    double m_maximum = -1.0;
    double m_minimum = -1.0;
    bool m_maySwitchOff = false;
    bool m_off = false;
    bool m_locked = false;
    CTimeCodeFormat m_format;
    bool m_frameEntry = false;
    CValueEdit* m_frameEdit = nullptr;
    QString m_faceName = QStringLiteral("MS Sans Serif");
    QColor m_textColour = Qt::black;
    QColor m_background = Qt::white;
    double m_value = 0.0;
    QFont m_font;
    bool m_changePending = false;
    int m_caret = kDigitNone;
    // The mouse drag on a digit.
    bool m_pressed = false;
    bool m_dragStarted = false;
    QPoint m_pressPos;
    int m_lastY = 0;
    int m_firstDigit = kDigitNone;
    int m_dragDigit = kDigitNone;
};

// Exchanges a frame count.
void DDX_TimeEdit(CDataExchange& dx, int id, int& frames);
