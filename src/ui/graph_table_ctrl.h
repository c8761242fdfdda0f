// "GraphTableCtrl": the curve editor of the particle channels. It draws one
// over-life curve on a grid and lets the mouse insert points (a click on
// the curve), drag the selected point up and down, pan the graph (a click
// beside the curve) and zoom its grid; Delete removes the selected point.
// Every change of the curve or of its zoom is reported with Notify code 300.
#pragma once

#include "effects/sfx/over_life_curve.h"
#include "ui/custom_control.h"

#include <QFont>
#include <QPoint>

class CGraphTableCtrl : public CCustomControl {
    Q_OBJECT

public:
    static constexpr int kNotifyCurveChanged = 300;
    // The commands of the control's menu.
    enum Command : int {
        kCommandReset = 32848,
        kCommandDelete = 32849,
        kCommandNormalScale = 32852,
        kCommandZoomInX = 32857,
        kCommandZoomInY = 32858,
        kCommandZoomOutX = 32859,
        kCommandZoomOutY = 32860,
    };

    CGraphTableCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // Copies the curve with its layout, keeps the graph inside the control
    // and repaints.
    void SetCurve(const CCurve& curve);
    // The curve with its layout as edited.
    void GetCurve(CCurve* out) const { *out = m_curve; }
    const CCurve& Curve() const { return m_curve; }
    // A command of the menu; "Normal Scale" does nothing.
    void RunCommand(int command);
    // The window position of a value point.
    QPoint ValueToWindow(const CFPoint& value) const;
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    POINT FromOrigin(const QPoint& p) const;
    void ClampToClient();
    void NotifyChanged() { SendNotify(kNotifyCurveChanged); }
    void UpdateCursor(const QPoint& p);

    CCurve m_curve;
    // Until a curve is set the graph's origin follows the control's height.
    bool m_curveSet = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_last;
    QFont m_font;
};
