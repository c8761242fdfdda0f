/*
 * Adds elapsed time to per-thread stage totals through a chain of open scopes linked by m_outer.
 * Scopes must close in reverse order of opening, on the thread that opened them.
 */
#include "foundation/gl/render_stages.h"

namespace {

thread_local CRenderStageTimes t_times;
thread_local CRenderStageScope* t_innermost = nullptr;

constexpr const char* kStageNames[kRenderStageCount] = {
    "rasterise", "effects", "upload", "draw", "read-back",
};

} // namespace

const char* GetRenderStageName(RenderStage stage) {
    return kStageNames[size_t(stage)];
}

double CRenderStageTimes::Total() const {
    double total = 0;
    for (double s : seconds)
        total += s;
    return total;
}

CRenderStageTimes GetRenderStageTimes() {
    return t_times;
}

void ResetRenderStageTimes() {
    t_times = {};
}

CRenderStageScope::CRenderStageScope(RenderStage stage)
    : m_stage(stage), m_start(Clock::now()), m_outer(t_innermost) {
    // Outer open from 0 s to 6 s, inner from 2 s to 5 s: the outer is charged 2 + 1, the inner 3.
    if (m_outer)
        m_outer->Charge(m_start);
    t_innermost = this;
}

CRenderStageScope::~CRenderStageScope() {
    const Clock::time_point now = Clock::now();
    Charge(now);
    t_innermost = m_outer;
    // The outer stage goes on from here.
    if (m_outer)
        m_outer->m_start = now;
}

void CRenderStageScope::Charge(Clock::time_point now) {
    t_times.seconds[size_t(m_stage)] += std::chrono::duration<double>(now - m_start).count();
    // The next charge of this scope counts only from here.
    m_start = now;
}
