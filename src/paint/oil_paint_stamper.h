// The "Oil Paint" pattern: each stamp is the pristine dab with its colour
// pulled toward the paint the brush picked up from the canvas (the work
// buffer that wet stamping fills) and its opacity broken by a jitter.
#pragma once

#include "paint/paint_brush.h"

#include <vector>

class COilPaintStamper {
public:
    virtual ~COilPaintStamper() = default;
    virtual void Init(int width, int height);
    // 0..1: higher densities give more even, less mixed paint.
    void SetDensity(float density) { m_density = density; }
    // stamp takes the pristine dab's size; work holds one cell per pixel.
    void Apply(CArgbImage& stamp, const CArgbImage& pristine, const std::vector<COilCell>& work,
               CRandomGenerator& random) const;

private:
    int m_width = 0;
    int m_height = 0;
    float m_density = 0.9f;
};
