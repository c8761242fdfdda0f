// Geometry value types: integer and float points, 3-D vectors, mesh vertices,
// float rectangles, and the free functions on them that the path, shape,
// triangulation and rasteriser code share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

class CArchive;

// Integer point and rectangle, laid out as the stored records expect.
struct POINT {
    int32_t x;
    int32_t y;
};

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline int32_t RectWidth(const RECT& r) {
    return r.right - r.left;
}
inline int32_t RectHeight(const RECT& r) {
    return r.bottom - r.top;
}
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// Right and bottom edges lie outside, as a pixel rectangle's do.
inline bool PtInRect(const RECT& r, const POINT& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// Intersection of two rectangles; false (and an empty out) when they do not overlap.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b);
// Smallest rectangle holding both; an empty rectangle adds nothing. False
// (and an all-zero out) when both are empty.
bool UnionRect(RECT& out, const RECT& a, const RECT& b);

class CFPoint {
public:
    float x;
    float y;

    // Left uninitialised on purpose: every user assigns both before reading.
    CFPoint() = default;
    CFPoint(float px, float py) : x(px), y(py) {}

    CFPoint& operator+=(const CFPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    CFPoint& operator-=(const CFPoint& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    CFPoint& operator*=(float f) {
        x *= f;
        y *= f;
        return *this;
    }
    CFPoint& operator/=(float f) {
        const float r = 1.0f / f;
        x *= r;
        y *= r;
        return *this;
    }
    CFPoint operator*(float f) const { return CFPoint(x * f, y * f); }
    bool operator==(const CFPoint& p) const { return x == p.x && y == p.y; }
    float Length() const;
    void Normalize();
};

inline CFPoint operator+(const CFPoint& a, const CFPoint& b) {
    return CFPoint(a.x + b.x, a.y + b.y);
}
inline CFPoint operator-(const CFPoint& a, const CFPoint& b) {
    return CFPoint(a.x - b.x, a.y - b.y);
}
inline CFPoint operator/(const CFPoint& a, float f) {
    CFPoint r = a;
    r /= f;
    return r;
}
inline float FPointDot(const CFPoint& a, const CFPoint& b) {
    return a.x * b.x + a.y * b.y;
}

class CVector3 {
public:
    float x;
    float y;
    float z;
    // Padding word: never compared, copied by assignment or archived.
    float w;

    CVector3() = default;
    CVector3(float px, float py, float pz) : x(px), y(py), z(pz), w(0.0f) {}
    CVector3(const CVector3& v) = default;

    CVector3& operator=(const CVector3& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }
    CVector3& operator+=(const CVector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    CVector3& operator-=(const CVector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    CVector3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    CVector3& operator/=(float f) {
        const float r = 1.0f / f;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }
    CVector3 operator*(float f) const { return CVector3(x * f, y * f, z * f); }
    bool operator==(const CVector3& v) const;
    // Inline: the relief shades every pixel through it.
    void Normalize() {
        const float sq = x * x + y * y + z * z;
        if (!(sq > 1e-16f))
            return;
        const float r = 1.0f / std::sqrt(sq);
        x *= r;
        y *= r;
        z *= r;
    }
};

// The results carry the left operand's w.
inline CVector3 operator+(const CVector3& a, const CVector3& b) {
    CVector3 r(a);
    r += b;
    return r;
}
inline CVector3 operator-(const CVector3& a, const CVector3& b) {
    CVector3 r(a);
    r -= b;
    return r;
}
inline float Vector3Dot(const CVector3& a, const CVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
void Vector3Cross(const CVector3& a, const CVector3& b, CVector3& out);
float Vector3Distance(const CVector3& a, const CVector3& b);

struct CMeshVertex {
    CVector3 position;
    CVector3 normal;
    CFPoint texCoord;

    CMeshVertex() = default;
    CMeshVertex(const CMeshVertex&) = default;
    CMeshVertex& operator=(const CMeshVertex& v) {
        position = v.position;
        normal = v.normal;
        texCoord = v.texCoord;
        return *this;
    }
};

// out = (1 - t) a + t b; the w words of out are left as they were.
void InterpolateMeshVertex(const CMeshVertex& a, const CMeshVertex& b, CMeshVertex& out, float t);

// Edges are stored (and archived) left, right, top, bottom.
class CFRect {
public:
    float left;
    float right;
    float top;
    float bottom;

    CFRect() = default;
    explicit CFRect(const RECT& r);

    void SetRect(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    int PtInRect(float x, float y) const;
    int PtInRect(int x, int y) const { return PtInRect(float(x), float(y)); }
    bool operator==(const CFRect& r) const;
    CFPoint CenterPoint() const;
    void InflateRect(float dx, float dy);
    void OffsetRect(const CFPoint& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(float dx, float dy);
    POINT TopLeft() const;
    POINT BottomRight() const;
    RECT ToRect() const;
    void Lerp(const CFRect& a, const CFRect& b, float t);
    void NormalizeRect();
};

// Smallest rectangle holding the points; count must be at least 1.
CFRect BoundingRectOfPoints(const CFPoint* points, int count);

CArchive& operator<<(CArchive& ar, const CFPoint& p);
CArchive& operator>>(CArchive& ar, CFPoint& p);
CArchive& operator<<(CArchive& ar, const CVector3& v);
CArchive& operator>>(CArchive& ar, CVector3& v);
CArchive& operator<<(CArchive& ar, const CFRect& r);
CArchive& operator>>(CArchive& ar, CFRect& r);

POINT FPointToPoint(const CFPoint& p);
CFPoint PointToFPoint(const POINT& p);
void ScaleRect(RECT& r, float factor);
void ScalePoint(POINT& p, int factor);
float PointDistance(const POINT& a, const POINT& b);
float PointFPointDistance(const POINT& a, const CFPoint& b);
float FPointDistance(const CFPoint& a, const CFPoint& b);
float SqrtFloat(float v);

float NearestPointOnSegment(const CFPoint& p, const CFPoint& a, const CFPoint& b, CFPoint& out);
float ProjectPointOnLine(const CFPoint& p, const CFPoint& a, const CFPoint& b, CFPoint& out);
int IntersectLines(const CFPoint& p1, const CFPoint& p2, const CFPoint& p3, const CFPoint& p4,
                   CFPoint& out);
int SegmentCrossPoint(float ax, float ay, float bx, float by, const CFPoint& c, const CFPoint& d,
                      CFPoint& out);
int SegmentIntersection(const CFPoint& p1, const CFPoint& p2, const CFPoint& p3, const CFPoint& p4,
                        CFPoint& out);
int SegmentIntersectParams(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFPoint& d,
                           float& s, float& u);
int IsTurnNonPositive(float ax, float ay, float bx, float by, float cx, float cy);
int IsPointInSegmentBox(float px, float py, float ex, float ey, float fx, float fy);
int CollinearOverlap(float ax, float ay, float cx, float cy, float ex, float ey, float gx,
                     float gy);
int IsPointInTriangle(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFPoint& p);
int IsXYInTriangle(const CFPoint* triangle, float x, float y);

void SplitCubicBezierHead(const CFPoint* in, CFPoint* out, float t);
void SplitCubicBezierTail(const CFPoint* in, CFPoint* out, float t);
// Control points hold (parameter, value) pairs of an explicit cubic; returns
// a parameter where the value crosses 0, or -1.
float FindCubicRoot(const CFPoint* curve, float lo, float hi);
float QuadBezierDistance(const CFPoint& p, const CFPoint& p0, const CFPoint& p1, const CFPoint& p2,
                         CFPoint& out);
