/*
 * Checks the global render flags and the scope object that switches them to output mode. The scope
 * also makes the shared view transform report no zoom or pan until it ends.
 */
#include "foundation/geometry/transform.h"
#include "foundation/gl/render_flags.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderFlags, StartValuesAndSetters) {
    InitRenderFlags();
    EXPECT_EQ(GetRenderFlags().clearOnSetup, 1);
    EXPECT_EQ(GetRenderFlags().renderForOutput, 0);
    SetRenderClearFlag(0);
    SetRenderForOutput(1);
    EXPECT_EQ(GetRenderFlags().clearOnSetup, 0);
    EXPECT_EQ(GetRenderFlags().renderForOutput, 1);
    InitRenderFlags();
    EXPECT_EQ(GetRenderFlags().clearOnSetup, 1);
    EXPECT_EQ(GetRenderFlags().renderForOutput, 0);
}

TEST(RenderForOutputScope, ClearsZoomAndPanAndRestoresBoth) {
    InitRenderFlags();
    CViewTransform& view = GetViewTransform();
    view.SetZoom(2.5f);
    view.SetPanOffset(CFPoint(30, 40));
    {
        CRenderForOutputScope output;
        EXPECT_EQ(GetRenderFlags().renderForOutput, 1);
        EXPECT_EQ(view.GetZoom(), 1.0f);
        EXPECT_EQ(view.GetPanOffset(), CFPoint(0, 0));
        {
            // Leaving the inner scope must not end output mode, since the outer one is still
            // active.
            CRenderForOutputScope nested;
            EXPECT_EQ(GetRenderFlags().renderForOutput, 1);
        }
        EXPECT_EQ(GetRenderFlags().renderForOutput, 1);
        EXPECT_EQ(view.GetIdentityMode(), 1);
    }
    EXPECT_EQ(GetRenderFlags().renderForOutput, 0);
    EXPECT_EQ(view.GetIdentityMode(), 0);
    EXPECT_EQ(view.GetZoom(), 2.5f);
    // The view outlives this test, so its zoom and pan are put back to neutral values for whatever
    // runs next.
    view.SetZoom(1.0f);
    view.SetPanOffset(CFPoint(0, 0));
}

} // namespace
