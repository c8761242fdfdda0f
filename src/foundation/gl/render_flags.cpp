/*
 * Keeps one unsynchronised pair of mode flags for the whole process; GetRenderFlags returns a
 * reference, so later changes show through it.
 */
#include "foundation/gl/render_flags.h"

namespace {

CRenderFlags g_renderFlags{1, 0};

} // namespace

const CRenderFlags& GetRenderFlags() {
    return g_renderFlags;
}
void SetRenderClearFlag(int value) {
    g_renderFlags.clearOnSetup = value;
}
void SetRenderForOutput(int value) {
    g_renderFlags.renderForOutput = value;
}
void InitRenderFlags() {
    g_renderFlags = CRenderFlags{1, 0};
}
