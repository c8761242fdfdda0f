// The square field of the cast point and the eye-and-light dialogs: markers
// the user drags inside the client rectangle less 2 pixels on every side.
// A press on a marker's box (its centre grown by 4 pixels each way) takes
// that marker; moves carry it, held to the inner rectangle; the release
// tells the owner. The derived control maps marker positions to its values
// and draws the markers.
#pragma once

#include "foundation/geometry/geometry.h"
#include "ui/custom_control.h"

#include <QPoint>

#include <vector>

class QPainter;

class CPointMarkerCtrl : public CCustomControl {
    Q_OBJECT

public:
    static constexpr int kNotifyMarkerReleased = 57;
    // A marker's box reaches this far from its centre in each direction.
    static constexpr int kMarkerReach = 4;
    static constexpr int kInnerMargin = 2;

    // The client rectangle less kInnerMargin on every side; right and
    // bottom lie just outside, as the markers' mapping counts them.
    RECT InnerRect() const;
    int MarkerCount() const { return int(m_markers.size()); }
    QPoint Marker(int index) const { return m_markers.at(size_t(index)); }
    // The first shown marker whose box holds the point, else -1.
    int HitTest(const QPoint& p) const;
    // The user moved the marker since the values were last set: its value
    // is then read from its place, otherwise the value set stays exact.
    bool IsMoved(int index) const { return m_moved.at(size_t(index)); }
    // The marker being dragged, or -1.
    int DragIndex() const { return m_drag; }

    QSize sizeHint() const override { return {161, 161}; }

signals:
    // The button went up after the marker at index was dragged.
    void MarkerReleased(int index);

protected:
    CPointMarkerCtrl(QWidget* parent, int id, uint32_t style, int markers);

    // Puts every marker where its value says (after a new value, a resize).
    virtual void PlaceMarkers() = 0;
    virtual void DrawMarkers(QPainter& painter) const = 0;

    void SetMarker(int index, const QPoint& p) { m_markers.at(size_t(index)) = p; }
    // A hidden marker is neither drawn nor taken by a press.
    void SetMarkerHidden(int index, bool hidden) { m_hidden.at(size_t(index)) = hidden; }
    bool IsMarkerHidden(int index) const { return m_hidden.at(size_t(index)); }
    // The values were set: no marker counts as moved.
    void ClearMoved();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QPoint> m_markers;
    std::vector<bool> m_moved;
    std::vector<bool> m_hidden;
    int m_drag = -1;
};

// The cast point's marker figure: a red dot of radius 4 and a yellow diamond
// 32 pixels wide and 16 high round it. The eye of the light field has it too.
void DrawCastMarker(QPainter& painter, const QPoint& at);

// Marker and value along one axis of an inner rectangle side [lo, hi): a
// value v of the span [first, first + extent] sits at
// lo + (hi - lo) (v - first) / extent, truncated toward zero; a value
// outside the span shows at its end.
int MarkerFromValue(int lo, int hi, float value, float first, float extent);
float ValueFromMarker(int lo, int hi, int marker, float first, float extent);
