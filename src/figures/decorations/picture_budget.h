// How large a picture a figure may rasterise.
//
// A figure draws its outline, fill and decorations into one picture in the
// coordinates of the output page (the project's output size), and the frame
// renderer maps that picture through the figure's transform. The outline
// may reach past the page (a band that scrolls through it, a figure that
// grows into view), but not without end: one damaged node a million pixels
// away makes a picture of gigabytes that no frame can show.
//
// The budget is kPicturePagesBudget pages of pixels, never less than
// kMinFigurePicturePixels and never more than kMaxFigurePicturePixels.
// Sixteen pages hold a figure four pages wide and four tall, or a credits
// roll sixteen pages tall; the floor keeps a 4096 x 4096 picture open to
// the smallest pages; the ceiling, two of the largest pages (16384 x 16384),
// is already more than the largest texture shows unscaled. No figure of a
// real title comes near: they fit their page or a few pages of scrolling.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <string>

class CGraphObject;
struct CPictureRaster;

inline constexpr int64_t kPicturePagesBudget = 16;
inline constexpr int64_t kMinFigurePicturePixels = int64_t(1) << 24;
inline constexpr int64_t kMaxFigurePicturePixels = int64_t(1) << 29;

// The most pixels a figure's picture may hold on a page of the given size.
int64_t FigurePictureBudget(POINT page);

// False, with the picture's size and the budget in why, when a picture of
// the rectangle holds more pixels than FigurePictureBudget(page).
bool FitsFigurePictureBudget(const RECT& bounds, POINT page, std::string& why);

// Checks the figure's decorated bounds, laid on its picture by raster,
// against the budget before its picture is rendered. Over the budget the
// figure keeps no picture and no texture (it draws nothing), an error
// naming the figure is reported, and false is returned.
bool PreparePictureWithinBudget(CGraphObject& figure, const CPictureRaster& raster, POINT page,
                                const std::string& name);
