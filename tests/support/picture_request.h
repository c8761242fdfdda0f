// The request a test renders a figure's picture for, as the frame renderer
// makes one for an output frame: scale picture pixels per canvas unit
// (output frames above 1 rasterise larger), on a page of the project's
// output size in canvas units, with or without the project's smoothing.
#pragma once

#include "foundation/gl/frame_request.h"

#include <cmath>

inline CFrameRequest PictureRequest(POINT page, float scale = 1.0f, bool smoothing = false) {
    CFrameRequest request = CFrameRequest::Output(int(std::lround(float(page.x) * scale)),
                                                  int(std::lround(float(page.y) * scale)));
    request.scale = scale;
    request.outputPage = page;
    request.smoothing = smoothing;
    return request;
}
