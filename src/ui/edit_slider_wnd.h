// The popup slider of a value edit with one arrow button: a small window
// with a slider bar that opens under the mouse, placed so that the part of
// the bar standing for the current value lies under the cursor, and that
// follows the mouse without a button held until a click.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class CSliderCtrlBar;
class CValueEditCtrl;

// Where the popup of the given size goes for a value in [minimum, maximum],
// opened at anchor (the cursor's x, the bottom of the value edit), kept on
// the screen: never past its right edge, at least 10 pixels from its left,
// and 30 pixels above its bottom.
QPoint PlacePopupSlider(const QPoint& anchor, double value, double minimum, double maximum,
                        const QSize& size, const QRect& screen);
// The bar position (0..1000) of a value; a range of no width gives 0.
int PopupSliderPosition(double value, double minimum, double maximum);

class CEditSliderWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSliderId = 109;
    static constexpr int kSliderRange = 1000;

    explicit CEditSliderWnd(CValueEditCtrl* owner);
    ~CEditSliderWnd() override;

    // Places the popup for the anchor and shows it.
    void Open(const QPoint& anchor);
    CSliderCtrlBar* Slider() const { return m_slider; }

signals:
    void Closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnSliderNotify(int id, int code);
    void ForwardMouse(QMouseEvent* event);

    CValueEditCtrl* m_owner;
    CSliderCtrlBar* m_slider = nullptr;
    bool m_closed = false;
};
