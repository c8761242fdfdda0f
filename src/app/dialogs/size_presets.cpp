/*
 * Supplies the stock frame sizes, the text a size is shown with, and the search that matches a
 * canvas to a preset.
 */
#include "app/dialogs/size_presets.h"

#include <algorithm>

std::vector<QSize> DefaultSizePresets() {
    return {{60, 60},   {75, 75},   {120, 90},  {120, 120}, {120, 240}, {180, 150}, {230, 33},
            {234, 60},  {300, 250}, {320, 200}, {320, 240}, {336, 280}, {480, 60},  {512, 482},
            {600, 440}, {640, 480}, {755, 550}, {800, 600}, {1024, 768}};
}

QString SizePresetText(int width, int height) {
    return QStringLiteral("%1 x %2 Pixels").arg(width).arg(height);
}

// Width and height must both match, so 480 x 640 does not find 640 x 480.
int FindSizePreset(const std::vector<QSize>& presets, int width, int height) {
    const auto found = std::find(presets.begin(), presets.end(), QSize(width, height));
    return found == presets.end() ? -1 : int(found - presets.begin());
}
