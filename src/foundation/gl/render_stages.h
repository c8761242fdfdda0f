// Where the time of frame rendering goes: the headless renderer's --stats
// and the benchmarks report each stage's share of a frame.
//
// Stages nest: the upload of a texture runs inside a figure's image-effect
// pass, so a scope opened inside another pauses the outer one, and every
// moment counts for one stage only. Totals are kept per thread, so renders
// on several threads do not mix.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

enum class RenderStage : uint8_t {
    // Outlines, fills and decorations into a figure's picture.
    Rasterise,
    // Image effects over the picture.
    Effects,
    // Pictures sent to OpenGL as textures.
    Upload,
    // Form effects drawing the textured meshes, and the frame's set-up.
    Draw,
    // The finished frame read back from OpenGL.
    ReadBack,
};
constexpr size_t kRenderStageCount = 5;

// "rasterise", "effects", "upload", "draw", "read-back".
const char* GetRenderStageName(RenderStage stage);

struct CRenderStageTimes {
    std::array<double, kRenderStageCount> seconds{};

    double Total() const;
    double operator[](RenderStage stage) const { return seconds[size_t(stage)]; }
};

// The calling thread's totals since its last reset.
CRenderStageTimes GetRenderStageTimes();
void ResetRenderStageTimes();

class CRenderStageScope {
public:
    explicit CRenderStageScope(RenderStage stage);
    ~CRenderStageScope();
    CRenderStageScope(const CRenderStageScope&) = delete;
    CRenderStageScope& operator=(const CRenderStageScope&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    void Charge(Clock::time_point now);

    RenderStage m_stage;
    Clock::time_point m_start;
    CRenderStageScope* m_outer;
};
