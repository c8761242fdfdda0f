// The two horizontal sliders with a triangular thumb on a tick ruler:
// "CSliderCtrlBar", an integer slider (0..255 by default), and
// "CSliderCtrlEdit", the parameter row of the effect pages and panels: a
// real-valued slider with a caption, a value edit and a unit, taken from its
// text "Caption|Unit".
#pragma once

#include "ui/custom_control.h"

class CValueEditCtrl;

// Style bit of both sliders: the slider follows relative mouse motion from
// its creation without a button held; a click ends that, and the release
// asks the parent to cancel (the value edit's popup slider closes on it).
enum SliderStyle : uint32_t {
    kSliderCaptureMode = 0x2,
};

// The size of a slider's thumb and where it rides. The ruler sliders carry
// their thumb pointing up at the bottom; the colour channel sliders carry a
// smaller one pointing down at the top, above their colour strip, and use
// the style bit of capture mode to name their channel.
struct CSliderThumb {
    int width = 12;
    int height = 6;
    bool atTop = false;
    bool captureStyle = true; // the style word's kSliderCaptureMode applies
};

// Thumb geometry, the ruler and the mouse handling the sliders share.
// Positions are client pixels; the value mapping is the derived slider's.
class CSliderBase : public CCustomControl {
    Q_OBJECT

public:
    static constexpr int kThumbWidth = CSliderThumb().width;
    static constexpr int kThumbHeight = CSliderThumb().height;

    CSliderBase(QWidget* parent, int id, uint32_t style, const QString& text,
                const CSliderThumb& thumb = {});

    int LeftEnd() const { return m_thumb.width / 2; }
    int RightEnd() const { return width() - m_thumb.width / 2; }
    double ThumbX() const { return m_thumbX; }
    QRect ThumbRect() const;
    bool IsTracking() const { return m_tracking; }

signals:
    // Capture mode: the click that ends it was released.
    void CancelRequested();

protected:
    // The value the thumb position stands for becomes the value.
    virtual void ValueFromThumb() = 0;
    // The thumb moves to where the value stands.
    virtual void ThumbFromValue() = 0;
    // The notices of the derived slider: the thumb was taken, jumped to a
    // click, followed the mouse, was released.
    virtual void OnThumbTaken() {}
    virtual void OnThumbJumped() = 0;
    virtual void OnThumbMoved() = 0;
    virtual void OnThumbReleased() = 0;

    void SetThumbX(double x) { m_thumbX = x; }
    double ClampThumb(double x) const;
    // The ruler with its end ticks and the inner ticks, and the thumb.
    void PaintBar(QPainter& painter, int innerTicks, const QColor& thumbColour) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StopTracking();

    CSliderThumb m_thumb;
    double m_thumbX = kThumbWidth / 2;
    bool m_tracking = false;
    bool m_captureMode = false;
    // Capture mode: the previous cursor position; none before the first
    // move.
    bool m_hasLast = false;
    int m_lastX = 0;
};

class CSliderCtrlBar : public CSliderBase {
    Q_OBJECT

public:
    CSliderCtrlBar(QWidget* parent, int id, uint32_t style, const QString& text = {},
                   const CSliderThumb& thumb = {});

    // Clamps to the range and moves the thumb; the current value changes
    // nothing.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    // Equal bounds give a maximum of minimum + 1. The thumb stays.
    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    void SetThumbColour(const QColor& colour);

protected:
    void ValueFromThumb() override;
    void ThumbFromValue() override;
    void OnThumbJumped() override { SendNotify(kSliderNotifyChanging); }
    void OnThumbMoved() override { SendNotify(kSliderNotifyChanging); }
    void OnThumbReleased() override { SendNotify(kSliderNotifyComplete); }
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 255;
    QColor m_thumbColour = Qt::black;
};

class CSliderCtrlEdit : public CSliderBase {
    Q_OBJECT

public:
    static constexpr int kEditId = 1100;

    CSliderCtrlEdit(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // Clamps, moves the thumb and sets the edit.
    void SetValue(float value);
    float GetValue() const { return m_value; }
    // Equal bounds give a maximum of minimum + 1; the edit takes the same
    // range. The thumb stays.
    void SetRange(int minimum, int maximum);
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }

    CValueEditCtrl* Edit() const { return m_edit; }
    // The caption and the unit of the text; the unit is null without one.
    QString Caption() const;
    QString Unit() const;
    bool HasUnit() const;

protected:
    void ValueFromThumb() override;
    void ThumbFromValue() override;
    void OnThumbTaken() override { SendCommand(kNotifyChangeBegin); }
    void OnThumbJumped() override;
    void OnThumbMoved() override;
    void OnThumbReleased() override { SendCommand(kNotifyChangeComplete); }
    void OnTextChanged() override { PlaceEdit(); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnEditCommand(int id, int code);
    void PlaceEdit();
    QFont CaptionFont() const;

    float m_value = 0.0f;
    float m_minimum = -100.0f;
    float m_maximum = 100.0f;
    CValueEditCtrl* m_edit = nullptr;
};

void DDX_SliderCtrlBar(CDataExchange& dx, int id, int& value);
void DDX_SliderCtrlEdit(CDataExchange& dx, int id, float& value);
// Saving truncates toward zero.
void DDX_SliderCtrlEditInt(CDataExchange& dx, int id, int& value);
