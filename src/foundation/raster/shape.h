// The system's vector outline: contours of cubic Bezier nodes, open or
// closed, and their bridge to pixels through the outline rasteriser.
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "foundation/geometry/transform.h"
#include "foundation/raster/figure_text_outline.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CBezierPath;
class CByteMask;
class COutlineRaster;
class OutlinePolygon;
class CSegmentGrid;

class CContour {
public:
    // When from and to have the same number of nodes, every anchor and
    // handle this contour has becomes from x (1 - t) + to x t; flag words
    // stay.
    void Interpolate(const CContour& from, const CContour& to, float t);
    // closed, lineWidth, node count, then per node int32 smooth, anchor,
    // inHandle, outHandle (float pairs) and int32 selected; selected is read
    // from document version 57 on.
    void Serialize(CArchive& ar);

    int32_t closed = 1;     // 1: the last node joins the first
    float lineWidth = 1.0f; // of an open contour, pixels
    CBezierNodeArray nodes;
};

// A point of the flattened work list of a contour: type 1 ends a straight
// piece, a type 2 pair is a quadratic piece's control point and end.
struct COutlinePoint {
    CFPoint point;
    int type;
};

// Appends the straight and quadratic pieces that follow the cubic p[0]..p[3]
// (shape units): a piece is straight when the curve's midpoint lies within
// 0.1 of the chord's on each axis, and one quadratic serves where its
// midpoint lies within 0.5 of the cubic's. Returns the number of pieces; a
// straight cubic that ends where it starts adds none, nor does a cubic with
// a point that is not finite or lies beyond kMaxFlattenCoordinate.
constexpr float kMaxFlattenCoordinate = 1e7f;
int FlattenCubicToOutline(const CFPoint* p, std::vector<COutlinePoint>& out);

class CShape {
public:
    CShape();
    virtual ~CShape();
    CShape(const CShape&) = delete;
    CShape& operator=(const CShape&) = delete;

    // Regenerates the contours from a subclass's own source; 1.
    virtual int Rebuild() { return 1; }
    // Integer box of every anchor and handle (the very first anchor
    // truncated, the rest rounded), at least 2 wide and high, united with
    // the raster's outline while it lies in the shape's space, widened by 2;
    // stored and returned.
    virtual RECT CalcBounds();
    // Float box of every anchor and handle; all zero without nodes.
    virtual CFRect GetControlBounds() const;
    virtual RECT GetBounds() const { return bounds; }
    virtual void Offset(float dx, float dy);

    // Appends a contour of the path's nodes relative to its origin.
    void AddPath(const CBezierPath& path, int closed);
    void RemoveAllContours();
    // Deep copy of the other's contours and bounds; transform and raster stay.
    CShape& Copy(const CShape& other);
    void AppendContoursTo(CShape& target) const;
    // A closed contour per contour that runs the outline forward (closing
    // segment included) and back again, enclosing nothing: with a width it
    // rasterises as a band along the outline.
    std::unique_ptr<CShape> CreateStrokeShape() const;
    // Replaces contours and raster by the Figure Text outline; returns the
    // new bounds.
    RECT CreateFromOutline(const CFigureTextOutline& outline);
    // Maps every anchor and handle, and the raster along with them.
    void Transform(const CMatrix3& m);
    // Tapers the nodes (and the raster) inside the stored bounds.
    void ApplyPerspective(const CFPoint& factors);
    // Blends contour by contour when from and to have as many contours.
    void Interpolate(const CShape& from, const CShape& to, float t);

    // A new raster of one polygon per contour, in sixteenths of a pixel.
    COutlineRaster* BuildRaster();
    COutlineRaster* GetRaster() const { return raster.get(); }
    // Fills the mask with the outline moved by the whole pixels of (x, y):
    // mode as the anti-aliased renderer takes it, width grows the outline.
    // An open first contour is stroked with half its line width (plus
    // width). 0 without contours, else 1.
    int RasterizeToMask(CByteMask& mask, int mode, float width, float x, float y, int = 0);
    void StrokeToMask(CByteMask& mask, const int* mode, float width, float x, float y);
    // The average of strokes of widths width, width - 1, ... over the outer
    // strength x width / 100 pixels.
    void SoftStrokeToMask(CByteMask& mask, const int* mode, int strength, float width, float x,
                          float y);
    // Fills the grid (rectangle set, lists empty) with the segments within
    // margin of each pixel, the outline moved by the whole pixels of (x, y);
    // the shape keeps a raster with the segment lists for the distances.
    void BuildSegmentGrid(CSegmentGrid& grid, int margin, float x, float y);

    // Contour count, the contours, the transform.
    void Serialize(CArchive& ar);

    // The contour's nodes from an outline polygon, coordinates as they are.
    static void ContourFromPolygon(const uint8_t* polygon, size_t size, CContour& contour);
    // The contour as an outline polygon in sixteenths of its units (an open
    // contour runs back to its start); false for a contour without nodes.
    static bool ContourToPolygon(const CContour& contour, OutlinePolygon& polygon);

    std::vector<std::unique_ptr<CContour>> contours;
    CTransform2D transform; // kept and stored with the shape; applied by its owner
    RECT bounds{0, 0, 1, 1};
    std::unique_ptr<COutlineRaster> raster;

protected:
    // Calls fn on the anchor and both handles of every node.
    template <class Fn> void ForEachNodePoint(Fn fn) {
        for (const auto& c : contours) {
            for (CBezierNode& n : c->nodes) {
                fn(n.anchor);
                fn(n.inHandle);
                fn(n.outHandle);
            }
        }
    }
    // Pixels per raster unit while the raster follows the shape's nodes: 1
    // for an imported glyph or Figure Text outline, 1/16 for a raster the
    // shape built; 0 once a render has moved it into a mask's space.
    void SetRaster(std::unique_ptr<COutlineRaster> r, float pixelsPerUnit);
    float rasterScale = 0;
};
