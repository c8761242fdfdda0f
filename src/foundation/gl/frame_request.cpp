#include "foundation/gl/frame_request.h"

POINT CFrameRequest::Units() const {
    if (!IsOutput())
        return POINT{width, height};
    const float s = scale > 0 ? 1.0f / scale : 1.0f;
    return POINT{int(float(width) * s), int(float(height) * s)};
}

POINT CFrameRequest::Viewport() const {
    const POINT units = Units();
    if (!IsOutput())
        return units;
    // The units were truncated from the target: covering the target needs
    // up to one more pixel, and rounding the scaled side down one more.
    if (scale < 1.0f)
        return POINT{int(float(units.x) * scale + 1.0f), int(float(units.y) * scale + 1.0f)};
    if (scale > 1.0f)
        return POINT{int(float(units.x) * scale + 2.0f), int(float(units.y) * scale + 2.0f)};
    return units;
}

CFrameRequest CFrameRequest::Output(int width, int height, uint32_t background) {
    CFrameRequest request;
    request.width = width;
    request.height = height;
    request.background = background;
    request.page = RECT{0, 0, width, height};
    return request;
}
