// "CurverCtrl": the small curve editor of the brush editor's sensitivity
// curves and the Curve Adjust dialog. The user drags control points up and
// down, clicks on the curve to add a point, and drags an inner point out of
// the area or presses Delete to remove it; after every edit the owner gets
// Notify code 300 and reads the curve back with GetCurve.
//
// "TLCurverCtrl" adds a vertical source line over the curve that the mouse
// or the arrow keys move through count positions (Notify code 301, and
// SourceMoved with the new index).
//
// Inside the control the curve lives in pixel coordinates over the curve
// rectangle (larger values higher up); SetCurve and GetCurve convert from
// and to the caller's value coordinates.
#pragma once

#include "foundation/geometry/tone_curve.h"
#include "ui/custom_control.h"

#include <QFont>
#include <QPoint>

#include <optional>
#include <vector>

class CCurverCtrl : public CCustomControl {
    Q_OBJECT

public:
    static constexpr int kNotifyCurveChanged = 300;
    // How far outside the curve rectangle a dragged inner point may go
    // before it is taken off the curve.
    static constexpr int kDragOutMargin = 4;

    CCurverCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // The curve in value coordinates (its own x and y ranges). Setting it
    // from code sends no notice.
    void SetCurve(const CToneCurve& curve);
    // The curve back in value coordinates of the ranges it was set with.
    void GetCurve(CToneCurve* out) const;
    // Removes the selected point unless it is the first or the last.
    void DeleteSelectedPoint();
    int SelectedPoint() const { return m_model.selected; }
    bool IsDragging() const { return m_dragging; }
    // The rectangle the curve is drawn over, in client pixels.
    virtual RECT CurveRect() const;
    // The pixel position of a point of the curve as the control holds it.
    QPoint PointPosition(int index) const;
    int PointCount() const { return int(m_model.curve.points.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The background, caption and grid; the curve is drawn over them.
    virtual void DrawControl(QPainter& painter);
    void DrawCurve(QPainter& painter) const;
    void DrawGrid(QPainter& painter, int rows, int columns) const;
    void DrawCaption(QPainter& painter) const;
    // Selects the point under p, or inserts one where p is on the curve;
    // true when a point drag starts.
    bool BeginPointDrag(const QPoint& p);
    // Moves the selected point to y; notifies.
    void DragPointTo(const QPoint& p);
    void UpdateCursor(const QPoint& p);
    virtual Qt::CursorShape CursorFor(const QPoint& p) const;
    void NotifyCurve() { SendNotify(kNotifyCurveChanged); }
    // Follows a new curve rectangle; a rectangle too small to hold the
    // curve is not taken, so that a control squeezed for a moment by its
    // layout gives its curve back unchanged when it grows again.
    void FitCurveToRect();
    void RemovePoint(int index);

    CCurveEditModel m_model;
    // The value ranges of the curve last set, which GetCurve maps back to.
    CToneCurve m_valueRanges;
    // Per point, its value as set when it has not been edited since: those
    // come back exactly, not through two float rescales.
    std::vector<std::optional<CFPoint>> m_setValues;
    bool m_dragging = false;
    QPoint m_last;
    QFont m_captionFont;
};

class CTLCurverCtrl : public CCurverCtrl {
    Q_OBJECT

public:
    static constexpr int kNotifySourceMoved = 301;
    // How close to the source line a press must be to grab it.
    static constexpr int kLineGrab = 4;

    CTLCurverCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    RECT CurveRect() const override;
    int SourceIndex() const { return m_sourceIndex; }
    int SourceCount() const { return m_sourceCount; }
    // Clamped to 0 .. count - 1; from code, without a notice.
    void SetSource(int index, int count);
    int SourceLineX() const { return m_lineX; }
    void SetBackground(const QColor& colour);

signals:
    void SourceMoved(int index);

protected:
    void DrawControl(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    Qt::CursorShape CursorFor(const QPoint& p) const override;

private:
    void PlaceLineFromIndex();
    void MoveSource(int index);

    int m_sourceIndex = 0;
    int m_sourceCount = 100;
    QColor m_background{192, 192, 192};
    bool m_lineDragging = false;
    int m_lineX = 10;
    QFont m_labelFont;
};
