// The two process-wide render-mode flags every drawing routine consults, and
// the scope that output rendering (export, printing, off-screen pictures)
// holds around its work.
#pragma once

#include "foundation/geometry/transform.h"

struct CRenderFlags {
    // 1: CGLRenderer::SetupFrame clears the frame (and paints the canvas
    // background). A tracker drawing straight onto the shown frame clears it
    // while it draws.
    int clearOnSetup;
    // 1: frames are rendered for output: no view zoom or pan, the viewport
    // follows the view's output scale, the frame is cleared to the background
    // colour or to transparent black.
    int renderForOutput;
};

const CRenderFlags& GetRenderFlags();
void SetRenderClearFlag(int value);
void SetRenderForOutput(int value);
// clearOnSetup 1, renderForOutput 0: the state at start-up.
void InitRenderFlags();

// Sets render-for-output and the view's identity mode for its lifetime and
// restores both afterwards, so that no zoom or pan applies to the frame.
class CRenderForOutputScope {
public:
    CRenderForOutputScope() : m_old(GetRenderFlags().renderForOutput) { SetRenderForOutput(1); }
    ~CRenderForOutputScope() { SetRenderForOutput(m_old); }
    CRenderForOutputScope(const CRenderForOutputScope&) = delete;
    CRenderForOutputScope& operator=(const CRenderForOutputScope&) = delete;

private:
    int m_old;
    CViewIdentityScope m_identity;
};
