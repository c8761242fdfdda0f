// Emission shapes: where particles start and where brush sparkles appear.
// Every draw comes from the caller's generator, in a fixed order per shape,
// so a seeded generator replays the same points.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/io/random_generator.h"

class CPointSource {
public:
    virtual ~CPointSource() = default;
    virtual void GetRandomPoint(CFPoint& out, CRandomGenerator& random) const = 0;
};

// A point on the circle's rim (the centre itself for radius 0). The
// direction comes from a point of the unit square, so directions towards the
// square's corners are more likely than the others.
class CCirclePointSource : public CPointSource {
public:
    CFPoint centre{0, 0};
    float radius = 0;

    void GetRandomPoint(CFPoint& out, CRandomGenerator& random) const override;
};

// The two shapes laid out in a rectangle.
class CBoxPointSource : public CPointSource {
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A point of the rectangle, both edges included.
class CRectPointSource : public CBoxPointSource {
public:
    void GetRandomPoint(CFPoint& out, CRandomGenerator& random) const override;
};

// A point inside the ellipse the rectangle bounds, relative to its centre:
// the caller adds the centre. x and y take separate random radii.
class CEllipsePointSource : public CBoxPointSource {
public:
    void GetRandomPoint(CFPoint& out, CRandomGenerator& random) const override;
};
