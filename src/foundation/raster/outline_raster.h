// The outline rasteriser: closed contours of straight and quadratic pieces
// in float outline units, turned into 8-bit coverage masks, optionally grown
// by an offset with round joins and swept along an extrusion vector.
//
// The anti-aliased renderers read outline units as sixteenths of a pixel:
// pixel column p holds sample columns 16p .. 16p + 15 and mask row k holds
// edge rows 16k .. 16k + 15. The aliased renderer reads units as pixels.
// Outlines may reach outside the mask: they are clipped as if the mask went
// on without limit, and nothing is written outside its bytes.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/figure_text_outline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMatrix3;
class CSegmentGrid;
struct CSegmentGridEntry;
class CPerspectiveWarp;
class CQuadWarp;
class COutlineScan;
struct OutlineScanEdge;
namespace outline {
class CEdgeSink;
}

// Record types of an outline polygon.
enum : uint16_t {
    kOutlinePolyline = 1,
    kOutlineQuadSpline = 2,
};

// One closed contour as a self-describing little-endian block:
//   int32 byte size (these 12 header bytes included), float32 start x, y,
//   then records until the size is used up, 4 + 8n bytes each:
//   uint16 type, uint16 count n, n x (float32 x, float32 y).
// A polyline record draws straight pieces from the current point through its
// points. A spline record holds quadratic control points: an on-curve point
// lies midway between two neighbours and the record's last point is on the
// curve, so n points make n - 1 pieces. The last point equals the start.
class OutlinePolygon {
public:
    // A contour of no records at (0, 0).
    OutlinePolygon();

    // Takes a block as a producer wrote it (the size field may be smaller
    // than the buffer). Every record is checked against the bytes left; a
    // malformed block fails with a message naming the byte offset. The
    // accepted block is kept in normal form: records of no points or of an
    // unknown type are left out, a one-point spline record (no piece, but a
    // jump) becomes a polyline record, and an open contour gets a one-point
    // polyline record back to its start.
    static bool FromBytes(const uint8_t* data, size_t size, OutlinePolygon& out,
                          std::string* error = nullptr);

    const uint8_t* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }
    CFPoint Start() const;
    // Points of all records, the start point not counted.
    int PointCount() const;
    // False when any coordinate is a NaN or an infinity; renderers skip
    // such contours.
    bool IsFinite() const;

private:
    friend class COutlineRaster;
    std::vector<uint8_t> m_bytes;
};

// Writes an outline polygon record by record.
class COutlinePolygonBuilder {
public:
    explicit COutlinePolygonBuilder(const CFPoint& start);
    COutlinePolygonBuilder& AddPolyline(const CFPoint* points, int count);
    COutlinePolygonBuilder& AddQuadSpline(const CFPoint* points, int count);
    // The polygon in the normal form of OutlinePolygon::FromBytes.
    OutlinePolygon Finish() const;

private:
    void AddRecord(uint16_t type, const CFPoint* points, int count);
    std::vector<uint8_t> m_bytes;
};

struct OutlineContourEntry {
    int bottomRow = 0; // largest rounded y of the points
    int middleRow = 0; // row where the orientation scan looks at the contour
    int topRow = 0;    // smallest rounded y
    int side = 0;      // 0 unknown, 1 or 2: which normal points outward
    OutlinePolygon polygon;
};

// A straight piece spanning at least one edge row, between integer end
// points. It is active on rows topRow .. endRow - 1.
struct RasterEdge {
    int id = 0; // contour index; -1 fill edge of a grown outline; >= 0 face id
    int topRow = 0;
    int topX = 0; // x of the upper end point
    int endRow = 0;
    int endX = 0;
    int direction = 0; // 1 when the piece runs downward (y grows), 0 upward

    // x change per row.
    double Slope() const { return double(endX - topX) / double(endRow - topRow); }
};

// The edges of one contour, in the order the builder made them.
struct RasterEdgeTable {
    int rows = 0;
    std::vector<RasterEdge> edges;

    void Reset(int rowCount) {
        rows = rowCount;
        edges.clear();
    }
};

// One outline piece of a contour: kind 1 line (start, end), kind 2
// quadratic (start, control point, end).
struct OutlineSegment {
    int kind = 0;
    CFPoint start{0, 0};
    CFPoint second{0, 0};
    CFPoint third{0, 0};
};

// A contour reaches the scan on its start row and leaves it after
// endRow - 1.
struct OutlineStartNode {
    int contour = 0;
    int startRow = 0;
    int endRow = 0;
};

// What DrawOutline draws on: the pen positions of a drawing surface.
class COutlineDrawTarget {
public:
    virtual ~COutlineDrawTarget() = default;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
};

// Where the polyline points of a glyph's outline polygon block double back so
// that two straight pieces two points apart cross, the two points between
// them change places (the start follows a moved closing point). Spline
// points never move.
void UncrossGlyphPolylines(std::vector<uint8_t>& block);

class COutlineRaster {
public:
    COutlineRaster();
    virtual ~COutlineRaster();
    COutlineRaster(const COutlineRaster&) = delete;
    COutlineRaster& operator=(const COutlineRaster&) = delete;

    // Contours, bounds, side code and oriented count; no segment lists.
    virtual std::unique_ptr<COutlineRaster> Clone() const;
    // Box-filtered coverage of 16 x 16 samples per pixel. Mode 0 grows the
    // outline by 0.3 pixel more, mode 2 sharpens the result. offset grows
    // the outline (pixels), depth and angle (degrees) sweep it; orient lets
    // the scan settle the contours' direction. Writes mask rows 0 .. H - 2
    // only, and only the columns the outline reaches: pass a cleared mask.
    virtual void RenderAntialiased(CByteMask& mask, int mode, float offset, float depth,
                                   float angle, int orient);
    // Disc-weighted coverage centred on pixel corners; writes rows 0 .. H - 3.
    virtual void RenderSmooth(CByteMask& mask, float offset, float depth, float angle, int orient);
    // One sample row per pixel row, outline units read as pixels; covered
    // bytes become 255.
    virtual void RenderAliased(CByteMask& mask, float offset, float depth, float angle, int orient);
    // Straight lines through the contours, scaled by scale / 16 and moved to
    // origin.
    virtual void DrawOutline(COutlineDrawTarget& target, POINT origin, float scale) const;
    virtual int GetOuterSide() const { return m_side; }
    // (0, 0, 0, 0) while the bounds are empty.
    virtual RECT GetBounds(RECT& out) const;
    virtual void SetBounds(int left, int top, int right, int bottom);
    virtual void ReverseContour(int contour);
    virtual void ReverseAllContours();
    // Settles the side code from the first contour the scan can decide and
    // reverses the outermost contours that run the other way.
    virtual void OrientContours();
    virtual void SetOuterSide(int code);
    virtual void Offset(float dx, float dy);
    virtual void Transform(const CMatrix3& m);

    // Edge builders for one contour. offset and depth are outline units,
    // angle whole degrees; faceId hands out the ids of the swept faces.
    virtual void BuildOffsetExtrudedEdges(int contour, int rows, int offset, int depth, int angle,
                                          int& faceId, RasterEdgeTable& table) const;
    virtual void BuildExtrudedEdges(int contour, int rows, int depth, int angle, int& faceId,
                                    RasterEdgeTable& table) const;
    virtual void BuildOffsetEdges(int contour, int rows, int offset, RasterEdgeTable& table) const;
    // Also stores the contour's middle row.
    virtual void BuildEdges(int contour, int rows, RasterEdgeTable& table);

    // Appends a contour; its rows come from its points and its side code is
    // 0. The bounds are left as they are (RecalcBounds).
    void AddContour(OutlinePolygon polygon);
    int ContourCount() const { return int(m_contours.size()); }
    const OutlineContourEntry& Contour(int index) const { return m_contours[size_t(index)]; }
    OutlineContourEntry& Contour(int index) { return m_contours[size_t(index)]; }
    int OrientedCount() const { return m_orientedCount; }

    void RecalcBounds();
    void ApplyPerspective(const CPerspectiveWarp& warp);
    void ApplyWarp(const CQuadWarp& warp);
    // Start rows of the contours for a scan that grows them by offset and
    // sweeps them depthExtent rows down (up when negative), by start row.
    std::vector<OutlineStartNode> BuildStartTable(int offset, int depthExtent) const;
    // Legs of the contour's control polygon moved out by the width: one
    // start and one end per leg.
    void BuildOffsetLegs(int contour, int width, std::vector<CFPoint>& starts,
                         std::vector<CFPoint>& ends) const;
    // Glyph and Figure Text outlines (outline_glyphs.cpp, figure_text_outline.cpp).
    // No contours, no segment lists; the direction is unknown again.
    void ClearContours();
    // The contours become the glyph's outline polygon blocks (blocks that do
    // not read as polygons are left out), each with its crossed polyline
    // points put right; the bounds follow them.
    void SetGlyphContours(const std::vector<std::vector<uint8_t>>& blocks);
    void FromFigureTextOutline(const CFigureTextOutline& outline);
    // One segment per contour: every record point, the start left out.
    void ToFigureTextOutline(CFigureTextOutline& outline) const;
    // Segment lists and the per-pixel segment grid (outline_segments.cpp).
    // The grid's pixels must be in the raster's units, relative to its
    // top-left corner; strokes reaching past it are clipped.
    void FillSegmentGrid(CSegmentGrid& grid, int width);
    void BuildSegmentLists();
    void FreeSegmentLists();
    // Null until the lists are built, or for a contour the raster lacks.
    const std::vector<OutlineSegment>* GetSegmentList(int contour) const;
    // Distance from (x, y) to the entry's segment, its nearest point in
    // out; FLT_MAX for an entry that names no segment of this raster.
    float DistanceToSegment(int x, int y, const CSegmentGridEntry& entry, CFPoint& out) const;
    // One segment run there and back, so that its outline grown by width is
    // the stroke around it.
    static std::unique_ptr<COutlineRaster> FromLineSegment(float x0, float y0, float x1, float y1,
                                                           int width);
    static std::unique_ptr<COutlineRaster> FromQuadSegment(const CFPoint& p0, const CFPoint& p1,
                                                           const CFPoint& p2, int width);
    // 3 x 3 sharpening in place, 15 at the centre and -1 around, / 7.
    static void SharpenMask(uint8_t* bytes, int width, int height);

private:
    friend class COutlineScan;
    void ScanIntoGrid(CSegmentGrid& grid, int width, int32_t contour, int32_t segment);

    // The edges of BuildEdges, written into the sink.
    void BuildPlainEdges(int contour, outline::CEdgeSink& sink);
    template <class Map> void MapAllPoints(const Map& map);
    // map(out, in) over every point, then RecalcBounds.
    template <class Map> void MapPointsAndBounds(const Map& map);
    // Into `nodes`, whose room a scan keeps from one render to the next.
    void BuildStartTable(int offset, int extentLow, int extentHigh,
                         std::vector<OutlineStartNode>& nodes) const;
    // 1 when the active edges (standing on the row) decide every contour
    // they cross that is still unknown, 0 when the row cannot tell.
    int CheckOrientation(const std::vector<OutlineScanEdge>& active, int row);

    std::vector<OutlineContourEntry> m_contours;
    RECT m_bounds;
    int m_side = 0;
    int m_orientedCount = 0;
    // Per contour, its pieces for the distance lookups; built on request.
    std::unique_ptr<std::vector<std::vector<OutlineSegment>>> m_segmentLists;
};
