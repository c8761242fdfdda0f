// "EditCtrl": the numeric field of every dialog. A one-line edit for a real
// number with a range, a step and a fixed number of decimals; by its style
// word also spin arrows that repeat while held, one arrow that opens a popup
// slider, or an angle dial. The value also changes by dragging the mouse
// vertically out of the field and with the Up and Down keys.
#pragma once

#include "ui/custom_control.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

#include <memory>

class CAngleDial;
class CEditSliderWnd;
class IControlTimer;

// Style bits of "EditCtrl".
enum ValueEditStyle : uint32_t {
    // Arrow buttons at the right; alone, one button opening the popup slider.
    kValueEditArrows = 0x0100,
    // A sunken two-pixel border.
    kValueEditBorder = 0x0400,
    // Without kValueEditBorder: the parts inset one pixel.
    kValueEditInset = 0x0800,
    // With kValueEditArrows: two spin buttons that repeat while held.
    kValueEditSpin = 0x1000,
    // An angle dial at the right; before the arrow styles.
    kValueEditDial = 0x2000,
};

// Which commits send the change-complete notice.
enum ValueEditNotifyFlag : int {
    kNotifyOnFocusLost = 1,
    kNotifyOnKeyRelease = 2,
    kNotifyOnDragEnd = 4,
};

// The edit part: typing, clamping, stepping and the mouse drag. It reports
// to its composite through EditNotify with the change codes.
class CValueEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CValueEdit(QWidget* parent);

    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    // Clamps, formats and shows the value without a change notice; the
    // value becomes what the text shows.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    // printf field width and digits after the point.
    void SetFormat(int width, int decimals);
    int GetWidth() const { return m_width; }
    int GetDecimals() const { return m_decimals; }
    void SetStep(double step) { m_step = step; }
    double GetStep() const { return m_step; }
    void SetNotifyFlags(int flags) { m_notifyFlags = flags; }
    int GetNotifyFlags() const { return m_notifyFlags; }

    // Adds (subtracts) count steps, stopping at the bound; reports changing
    // once and marks the text modified.
    void StepUp(int count);
    void StepDown(int count);

    QString FormatValue(double value) const;
    double Clamp(double value) const;
    // The value SetValue(value) would leave: clamped and rounded as shown.
    double ShownValue(double value) const;
    bool IsDragging() const { return m_dragging; }

signals:
    void EditNotify(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    void SetTextQuietly(const QString& text);
    void ApplyStep(double value);
    // Parses, clamps and rewrites a modified text; true when it was modified.
    bool CommitText();
    void Reset();
    void EndDrag();

    double m_value = 0.0;
    double m_maximum = 1000.0;
    double m_minimum = -1000.0;
    double m_step = 1.0;
    int m_width = 10;
    int m_decimals = 0;
    int m_notifyFlags = kNotifyOnFocusLost | kNotifyOnKeyRelease | kNotifyOnDragEnd;
    // The text set at creation is no change of the user's.
    bool m_firstChange = true;
    bool m_settingText = false;
    bool m_keyChanging = false;
    // The mouse drag: pressed in the field, then dragging once the cursor
    // leaves the field's height; steps count from the last position.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_last;
};

// One of the owner-drawn arrow buttons: the popup button or a spin button.
class CValueArrowButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Popup, Up, Down };
    CValueArrowButton(QWidget* parent, Kind kind);

    Kind GetKind() const { return m_kind; }
    // Shown sunken while the popup slider it opened is open.
    void SetHeld(bool held);
    bool IsHeld() const { return m_held; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    bool m_held = false;
};

class CValueEditCtrl : public CCustomControl {
    Q_OBJECT

public:
    // Timer ids and repeat delays of the spin buttons.
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 30;

    CValueEditCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});
    ~CValueEditCtrl() override;

    // Sets and formats the value (clamped), and the dial's angle.
    void SetValue(double value);
    double GetValue() const;
    void SetRange(double minimum, double maximum);
    void GetRange(double& minimum, double& maximum) const;
    void SetFormat(int width, int decimals);
    void SetStep(double step);
    void SetNotifyFlags(int flags);
    int GetNotifyFlags() const;
    void FocusEdit();
    // Replaces the spin buttons' repeat timer, which runs on QTimer: a test
    // drives the repeats with a clock of its own.
    void SetRepeatTimer(std::unique_ptr<IControlTimer> timer);

    CValueEdit* Edit() const { return m_edit; }
    CValueArrowButton* FirstButton() const { return m_first; }
    CValueArrowButton* SecondButton() const { return m_second; }
    CAngleDial* Dial() const { return m_dial; }
    CEditSliderWnd* PopupSlider() const;

    // The popup slider's reports: a value moved to, a change ended.
    void OnPopupChanging();
    void OnPopupComplete();

    // Tall enough for a readable number and, in dial style, the whole dial;
    // wide enough for a few digits beside the buttons or the dial.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRect InnerRect() const;
    QMargins InnerMargins() const;
    // The size that shows the sample number and the style's buttons or dial.
    QSize SizeFor(const QString& sample) const;
    void Layout();
    void OnEditNotify(int code);
    void OnSpinPressed(bool up);
    void OnSpinReleased(bool up);
    void OnSpinTick(bool up);
    void OpenPopup();
    void OnPopupClosed();

    CValueEdit* m_edit = nullptr;
    CValueArrowButton* m_first = nullptr;
    CValueArrowButton* m_second = nullptr;
    CAngleDial* m_dial = nullptr;
    QPointer<CEditSliderWnd> m_popup;
    std::unique_ptr<IControlTimer> m_timer;
    bool m_accelerated = false;
    bool m_upPressed = false;
    bool m_downPressed = false;
};

// Data exchange of a value edit found by id.
void DDX_EditCtrl(CDataExchange& dx, int id, float& value);
// Saving truncates toward zero.
void DDX_EditCtrlInt(CDataExchange& dx, int id, int& value);
void DDX_EditCtrlByte(CDataExchange& dx, int id, uint8_t& value);
void DDX_EditCtrlDouble(CDataExchange& dx, int id, double& value);
