// "Ripple": drops fall at random onto a simulated water surface, two
// integer height fields, and the waves spread and fade; every output pixel
// is taken from the source at an offset given by the local slope and made
// brighter or darker by it.
//
// The surface at a frame is a function of the frame: the simulation is
// built from the picture size and the settings, warmed up by five steps,
// and advanced by one step per frame of the figure's life. The effect keeps
// the surface of the last frame it rendered, so playing forward costs one
// step a frame and drawing the same frame again costs none; a frame before
// it replays the simulation from the latest copy kept at or before it (one
// every few dozen steps passed, thinned out to stay within a memory bound)
// or, without one, from the figure's first frame.
#pragma once

#include "foundation/io/random_generator.h"
#include "imagefx/image_fx_effect.h"

#include <cstdint>
#include <vector>

inline constexpr CSingleValueRule kRippleRule{kRippleEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};

// Degree in percent: keyed and stored like any value; the ripples do not
// read it.
class CRippleParam final : public CSingleValueParamT<CRippleParam, kRippleRule> {};

// Stream: the key alone; the five settings are not stored.
class CRippleEffect final : public CImageFxEffectT<CRippleParam> {
public:
    // Settings, held to the page's ranges when the simulation is built.
    int32_t number = 5;  // drop slots, 0..100
    int32_t speed = 5;   // base interval between drops in steps, 0..100
    int32_t radius = 3;  // drop radius in pixels, 0..100
    int32_t weight = 70; // a drop adds weight x 5, 0..200
    int32_t density = 5; // damping shift (mod 32), 0..100

    // One drop slot: where and when it falls next.
    struct CDrop {
        int32_t x, y, radius, depth;
        uint32_t time;
    };

    CRippleEffect() : CImageFxEffectT(kRippleEffectId) {}
    // Drops and waves are sized and move in pixels.
    bool MeasuresInPicturePixels() const override { return true; }
    void SetFrame(int frame) override { m_frame = frame > 0 ? frame : 0; }
    // Builds the simulation again when the size changed or a setting did
    // (DiscardSimulation).
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    // The picture through the surface at the frame set last.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    void DiscardSimulation() { m_rebuild = true; }

    // What the tests and the benchmarks look at: the steps begun since the
    // build (the five warm-up steps included), the height field that the
    // picture is drawn through, and the drop slots.
    uint32_t StepsBegun() const { return m_passes; }
    const std::vector<int32_t>& Surface() const { return m_fieldA; }
    const std::vector<CDrop>& Drops() const { return m_drops; }
    // How many times the simulation was built (replays included).
    int Builds() const { return m_builds; }
    // The steps at which copies of the simulation are kept.
    std::vector<uint32_t> KeptSteps() const;

private:
    // The first frame is drawn in the step after the five warm-up steps.
    static constexpr uint32_t kWarmUpSteps = 5;
    // Copies are first kept every kKeepEvery steps; when they would pass
    // kKeptBytes, every other one goes and the spacing doubles.
    static constexpr uint32_t kKeepEvery = 32;
    static constexpr size_t kKeptBytes = size_t(32) << 20;

    // The whole simulation after a step ended.
    struct CKept {
        uint32_t passes;
        uint32_t schedule;
        int page;
        std::vector<int32_t> fieldA, fieldB;
        std::vector<CDrop> drops;
        CRandomGenerator random;
    };
    void Keep();
    // The latest copy from before step n back in place; false without one.
    bool Restore(uint32_t n);

    void Build(CPixelSize size);
    // A step is a drop (BeginStep), the picture drawn through the surface,
    // and the wave moved on (EndStep); between the two halves the surface
    // is the one the frame shows.
    void BeginStep();
    void EndStep();
    // The surface of step n, reached forward or replayed from the build.
    void SeekStep(uint32_t n);
    void Refract(const uint32_t* source, uint32_t* destination) const;

    bool m_rebuild = true;
    int m_frame = 0;
    CPixelSize m_size{0, 0};
    int m_damping = 5;
    int m_interval = 5;
    uint32_t m_schedule = 0;
    uint32_t m_passes = 0;
    bool m_midStep = false;
    int m_page = 0;
    std::vector<int32_t> m_fieldA;
    std::vector<int32_t> m_fieldB;
    std::vector<CDrop> m_drops;
    CRandomGenerator m_random;
    int m_builds = 0;
    std::vector<CKept> m_kept; // ascending steps
    uint32_t m_keepEvery = kKeepEvery;
};
