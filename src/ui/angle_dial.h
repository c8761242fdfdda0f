// The circular dial of a value edit with the dial style: an angle in
// degrees, 0 pointing right and growing counter-clockwise, set by pressing
// and dragging the mouse around the dial's centre.
#pragma once

#include <QWidget>

#include <optional>

// The angle in degrees (0 <= angle < 360) of the point (dx, dy) from the
// centre, y growing downward; none at the centre itself, which points
// nowhere.
std::optional<double> AngleFromOffset(int dx, int dy);

class CAngleDial : public QWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 1002;

    explicit CAngleDial(QWidget* parent);

    // Stores and repaints at once.
    void SetAngle(double angle);
    double GetAngle() const { return m_angle; }
    int Radius() const { return width() / 2 - 5; }

signals:
    // While the angle follows the mouse, and when the button is released.
    void AngleChanging();
    void AngleComplete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TrackTo(const QPoint& point);

    double m_angle = 0.0;
    bool m_buttonDown = false;
};
