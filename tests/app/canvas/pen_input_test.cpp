// The canvas's pen samples from Qt tablet events: pressure, tilt and turn,
// which end touches and which button is held, and so where the press goes.
#include "app/canvas/pen_input.h"

#include <QPointingDevice>
#include <QTabletEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row gives the event's inputs and the route expected from them; the name labels a failed
// check.
struct PenCase {
    const char* name;
    QPointingDevice::PointerType end;
    qreal pressure;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    // Degrees; it goes into the event and is also the lean expected of the rotation axis.
    float xTilt;
    PenButton route;
};

TEST(PenInput, TabletPressesBecomePenSamples) {
    const PenCase cases[] = {
        {"half pressure on the tip", QPointingDevice::PointerType::Pen, 0.5, Qt::LeftButton,
         Qt::LeftButton, 0, PenButton::Tip},
        {"the eraser end", QPointingDevice::PointerType::Eraser, 0.25, Qt::LeftButton,
         Qt::LeftButton, 0, PenButton::Eraser},
        {"the barrel button alone", QPointingDevice::PointerType::Pen, 0, Qt::MiddleButton,
         Qt::MiddleButton, 0, PenButton::Barrel},
        {"tilted 45 degrees toward +x", QPointingDevice::PointerType::Pen, 1, Qt::LeftButton,
         Qt::LeftButton, 45, PenButton::Tip},
    };
    for (const PenCase& c : cases) {
        // The end that touches belongs to the device, not the event, so each row builds its own;
        // the event keeps a pointer to it, so the device must outlive it.
        const QPointingDevice device(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
                                     c.end, QInputDevice::Capability::Pressure, 1, 3);
        const QTabletEvent event(QEvent::TabletPress, &device, QPointF(12.5, 30), QPointF(12.5, 30),
                                 c.pressure, c.xTilt, 0, 0, 90, 0, Qt::NoModifier, c.button,
                                 c.held);
        // The point passed in is half the event's own (12.5, 30), so the checks on x and y show
        // that the sample takes the argument and not the event's position.
        const CPenSample sample = PenSampleFromTabletEvent(event, QPointF(6.25, 15));
        EXPECT_FLOAT_EQ(sample.pressure, float(c.pressure)) << c.name;
        EXPECT_EQ(sample.x, 6.25f) << c.name;
        EXPECT_EQ(sample.y, 15.0f) << c.name;
        EXPECT_EQ(PenButtonOf(sample), c.route) << c.name;
        EXPECT_FLOAT_EQ(sample.rotationAngle, 90.0f) << c.name;
        // The axis leans by the tilt toward +x and stays a unit vector.
        const float* axis = sample.rotationAxis;
        // 57.29578 turns radians into degrees: at 45 degrees x and z are equal, about 0.707 each,
        // and upright x is 0, giving 0.
        EXPECT_NEAR(std::atan2(axis[0], axis[2]) * 57.29578f, c.xTilt, 1e-3) << c.name;
        EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0, 1e-6);
    }
}

} // namespace
