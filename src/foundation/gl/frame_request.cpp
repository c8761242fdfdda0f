/*
 * Turns a request's pixel size and scale into layout units, a rasterising scale and a ready-made
 * output request.
 */
#include "foundation/gl/frame_request.h"

#include <algorithm>

POINT CFrameRequest::Units() const {
    if (!IsOutput())
        return POINT{width, height};
    // Truncates where Extent keeps the fraction: 1001 pixels at scale 2 give 500 units here, 500.5
    // there.
    const float s = scale > 0 ? 1.0f / scale : 1.0f;
    return POINT{int(float(width) * s), int(float(height) * s)};
}

CFPoint CFrameRequest::Extent() const {
    if (!IsOutput())
        return CFPoint(float(width), float(height));
    const float s = scale > 0 ? scale : 1.0f;
    return CFPoint(float(width) / s, float(height) / s);
}

float CFrameRequest::PictureScale() const {
    // Written as a negated comparison so that a NaN scale also gives 1.
    if (!IsOutput() || !(scale > 0.0f))
        return 1.0f;
    return std::min(scale, kMaxPictureScale);
}

CFrameRequest CFrameRequest::Output(int width, int height, uint32_t background) {
    CFrameRequest request;
    request.width = width;
    request.height = height;
    request.background = background;
    request.page = RECT{0, 0, width, height};
    request.outputPage = POINT{width, height};
    return request;
}
