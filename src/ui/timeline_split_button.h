// The thin bar between the timeline's label column and its tracks. Dragging
// it sideways moves the border: it reports the distance dragged on release,
// the drag kept 5 pixels short of either side of its parent, with a ghost
// line showing where the border will be meanwhile.
#pragma once

#include <QWidget>

class QRubberBand;

class CTimelineSplitButton : public QWidget {
    Q_OBJECT

public:
    explicit CTimelineSplitButton(QWidget* parent = nullptr);

signals:
    // Pixels dragged, negative to the left; 0 for a click without motion.
    void dragged(int dx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The drag distance with the pointer kept inside the parent, 5 pixels
    // from either side.
    int ClampedDistance(int globalX) const;

    QRubberBand* m_ghost = nullptr;
    int m_pressX = 0;
    bool m_dragging = false;
};
