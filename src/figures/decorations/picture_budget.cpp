/*
 * Turns the page size into a pixel budget and measures a figure's decorated bounds against it
 * before rendering, so that an oversized figure loses its picture and texture instead of
 * allocating a huge one.
 */
#include "figures/decorations/picture_budget.h"

#include "figures/decorations/graph_object.h"
#include "foundation/io/report.h"

#include <algorithm>

int64_t FigurePictureBudget(POINT page) {
    // A zero or negative side counts as 1. A 1920 x 1080 page gives 33,177,600 pixels; 640 x 480
    // gives 4,915,200, which the floor lifts to 16,777,216.
    const int64_t pagePixels = int64_t(std::max(page.x, 1)) * int64_t(std::max(page.y, 1));
    return std::clamp(pagePixels * kPicturePagesBudget, kMinFigurePicturePixels,
                      kMaxFigurePicturePixels);
}

bool FitsFigurePictureBudget(const RECT& bounds, POINT page, std::string& why) {
    // Widened before subtracting, so far-apart edges cannot overflow 32 bits; an inverted
    // rectangle counts as empty and fits.
    const int64_t width = std::max<int64_t>(int64_t(bounds.right) - bounds.left, 0);
    const int64_t height = std::max<int64_t>(int64_t(bounds.bottom) - bounds.top, 0);
    const int64_t budget = FigurePictureBudget(page);
    if (width * height <= budget)
        return true;
    why = "its picture of " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels exceeds the budget of " + std::to_string(budget) + " pixels for a " +
          std::to_string(page.x) + " x " + std::to_string(page.y) + " page";
    return false;
}

bool PreparePictureWithinBudget(CGraphObject& figure, const CPictureRaster& raster, POINT page,
                                const std::string& name) {
    RECT bounds;
    figure.GetDecoratedBounds(bounds, raster);
    std::string why;
    if (FitsFigurePictureBudget(bounds, page, why))
        return true;
    // Replaces what an earlier render may have left.
    figure.picture = std::make_unique<CArgbImage>();
    figure.texture.Release();
    // An empty rectangle: the form effect draws nothing rather than an
    // untextured quad.
    figure.texture.SetImageRect(RECT{0, 0, 0, 0}, 1);
    ReportMessage("The figure " + name + " is not drawn.", ReportKind::Error, name + ": " + why);
    return false;
}
