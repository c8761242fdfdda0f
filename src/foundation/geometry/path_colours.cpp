/*
 * Holds the two path overlay colours for the whole process; a setter replaces the value that later
 * reads return, without checking it.
 */
#include "foundation/geometry/path_colours.h"

namespace {

uint32_t g_pathLineColor = kDefaultPathLineColor;
uint32_t g_pathSelectedColor = kDefaultPathSelectedColor;

} // namespace

uint32_t GetPathLineColor() {
    return g_pathLineColor;
}
void SetPathLineColor(uint32_t argb) {
    g_pathLineColor = argb;
}
uint32_t GetPathSelectedColor() {
    return g_pathSelectedColor;
}
void SetPathSelectedColor(uint32_t argb) {
    g_pathSelectedColor = argb;
}
