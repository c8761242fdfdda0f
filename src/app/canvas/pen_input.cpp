#include "app/canvas/pen_input.h"

#include <QPointingDevice>
#include <QTabletEvent>

namespace {

// The pen's cursor indices as tablets number them: the tip end, the eraser
// end; pucks and mice are 0.
constexpr int32_t kPenTipCursor = 1;

// Tip, barrel and second barrel button as the bits 1, 2 and 4.
int32_t PenButtons(Qt::MouseButtons buttons) {
    int32_t bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= 1;
    if (buttons & Qt::MiddleButton)
        bits |= kPenBarrelButtons;
    if (buttons & Qt::RightButton)
        bits |= 4;
    return bits;
}

} // namespace

CPenSample PenSampleFromTabletEvent(const QTabletEvent& event, const QPointF& position) {
    CPenSample sample;
    sample.x = float(position.x());
    sample.y = float(position.y());
    sample.z = float(event.z());
    sample.pressure = float(event.pressure());
    sample.tangentPressure = float(event.tangentialPressure());
    SetPenOrientation(sample, float(event.xTilt()), float(event.yTilt()), float(event.rotation()));
    // A press reports the button that went down as well as those held.
    sample.buttons = PenButtons(event.buttons() | event.button());
    switch (event.pointerType()) {
    case QPointingDevice::PointerType::Eraser:
        sample.cursorIndex = kPenEraserCursor;
        break;
    case QPointingDevice::PointerType::Pen:
        sample.cursorIndex = kPenTipCursor;
        break;
    default:
        sample.cursorIndex = 0;
        break;
    }
    if (const QPointingDevice* device = event.pointingDevice())
        sample.physicalCursorId = int32_t(device->uniqueId().numericId());
    return sample;
}
