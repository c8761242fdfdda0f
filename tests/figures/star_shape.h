// The test figure: a five-pointed star outline built from straight nodes,
// and decorations of a solid colour added to a list.
#pragma once

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/raster/shape.h"

#include <cmath>
#include <memory>

// A five-pointed star centred on the origin, first point straight up:
// outer radius R, inner radius r, straight edges.
inline void BuildStarPath(CBezierPath& path, float outer, float inner, CFPoint centre = {0, 0}) {
    path.Reset();
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + double(i) * M_PI / 5;
        path.AddNode(centre.x + radius * float(std::cos(a)),
                     centre.y + radius * float(std::sin(a)));
    }
    path.SetClosed(1);
}

inline std::unique_ptr<CShape> MakeStar(float outer, float inner, CFPoint centre = {0, 0}) {
    CBezierPath path;
    BuildStarPath(path, outer, inner, centre);
    auto shape = std::make_unique<CShape>();
    shape->AddPath(path, 1);
    shape->CalcBounds();
    return shape;
}

// Appends a decoration of kind T filled with a solid colour.
template <class T> T& AddDecoration(CAdronList& list, uint32_t colour) {
    auto adron = std::make_unique<T>();
    adron->fill.kind = 0;
    adron->fill.colour = colour;
    T& ref = *adron;
    list.decorations.push_back(std::move(adron));
    return ref;
}
