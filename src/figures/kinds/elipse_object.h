// The "Elipse" figure: an ellipse, an elliptical arc closed by its chord,
// or a pie.
#pragma once

#include "figures/kinds/curver_object.h"

// Document version from which the record holds the square flag.
constexpr uint16_t kElipseSquareSince = 62;
// Largest side a stored ellipse may have, in pixels.
constexpr int32_t kMaxElipseSide = 65536;

class CElipseObject : public CCurverObject {
public:
    CElipseObject();

    // With a rectangle its size becomes the ellipse's and the timeline row
    // is made sure to exist; the outline is built again either way.
    void RebuildPath(const RECT* rect);
    // Position = point, pivot at the origin.
    void SetPosition(const CFPoint& point);

    // float32 start angle, float32 end angle, int32 arc flag, int32 width,
    // int32 height, int32 square flag (read from version 62 on), then the
    // figure's base record. Sides beyond kMaxElipseSide fail the archive.
    void Serialize(CArchive& ar) override;
    // The figure's blend, and between two ellipses the angles and sizes:
    // the outline is built again from them (without the square flag).
    void Tween(CGraph& from, CGraph& to, float t, int frame) override;

    float startAngle = 0.0f; // degrees
    float endAngle = 360.0f;
    int32_t arcFlag = 0; // 1: an arc is closed through the centre (pie)
    int32_t squareFlag = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    void BuildOutline(int32_t square);
};
