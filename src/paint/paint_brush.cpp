/*
 * Keeps a brush's settings valid, copyable and storable, and throws away the pictures derived from
 * them when they are replaced. The transparency curve and both pressure tables share one set of
 * point helpers, so edits and count limits behave alike for all three. Copying and interpolation
 * end by dropping the caches, after which the dab has to be prepared again. Reading an archive
 * follows the document version, then checks the finished record as a whole.
 */
#include "paint/paint_brush.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "paint/oil_paint_stamper.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries past the count hold (i/255, 1): never drawn, but stored points
// beyond a shorter count keep them.
template <size_t N> void FillUnusedPoints(std::array<CFPoint, N>& points) {
    for (size_t i = 0; i < N; ++i)
        points[i] = CFPoint(float(i) / 255.0f, 1.0f);
}

// Reads count points after checking it fits the table; fails the archive
// otherwise, so a damaged record never writes past the array.
bool ReadPointCount(CArchive& ar, int32_t& count, const char* what) {
    // Read into a local first: on failure the caller's count keeps its old value, which still fits
    // its table.
    int32_t n = 0;
    ar >> n;
    if (ar.IsBad())
        return false;
    if (n < 0 || n > 256) {
        ar.Fail(std::string(what) + ": point count " + std::to_string(n) + " outside 0..256");
        return false;
    }
    count = n;
    return true;
}

// The first point in use that is not finite, or -1.
int FirstNonFinitePoint(const std::array<CFPoint, 256>& points, int count) {
    for (int i = 0; i < count; ++i) {
        const CFPoint& p = points[size_t(i)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return i;
    }
    return -1;
}

// Shared by all brushes. Both function pointers start null, so callers have to test them before
// use.
CBrushServices g_services;

// The curve edits shared by the transparency curve and the pressure tables.
void ReverseCurveY(std::array<CFPoint, 256>& points, int count) {
    // Only y values trade places; x stays put, so the points keep their left-to-right order.
    // Heights 0, 100, 255 become 255, 100, 0, and with an odd count the middle point is left
    // alone.
    for (int i = 0; i < count / 2; ++i)
        std::swap(points[size_t(i)].y, points[size_t(count - 1 - i)].y);
}

// Mirrors heights about the middle of 0..255 and, unlike reversing, changes every point: 0, 100,
// 255 become 255, 155, 0. It takes no count and runs over the whole table.
void InvertCurveY(std::array<CFPoint, 256>& points) {
    for (CFPoint& p : points)
        p.y = 255.0f - p.y;
}

void LoadCurve(const std::array<CFPoint, 256>& points, int count, int linear, CSplineCurve& curve) {
    curve.linear = linear;
    curve.SetRange(0, 255, 0, 255);
    curve.SetPoints(points.data(), count);
}

// At most 256 of the curve's points; more are cut off.
void TakeCurvePoints(const CToneCurve& curve, std::array<CFPoint, 256>& points, int32_t& count) {
    // The cap keeps the copy inside the array. Entries from n onwards keep what they held.
    const int n = std::min<int>(int(curve.points.size()), 256);
    std::copy_n(curve.points.begin(), n, points.begin());
    count = n;
}

} // namespace

void SetBrushServices(const CBrushServices& services) {
    g_services = services;
}
const CBrushServices& GetBrushServices() {
    return g_services;
}

// --- CBrushCurveTable ---

CBrushCurveTable::CBrushCurveTable() {
    // The fill covers the whole table, entries 0 and 1 included, so it has to run before Reset
    // puts the two end points there.
    FillUnusedPoints(points);
    Reset();
}

void CBrushCurveTable::Reset() {
    points[0] = CFPoint(0, 0);
    points[1] = CFPoint(255, 255);
    count = 2;
}

void CBrushCurveTable::Reverse() {
    ReverseCurveY(points, count);
}

void CBrushCurveTable::Invert() {
    InvertCurveY(points);
}

void CBrushCurveTable::GetCurve(CSplineCurve& curve) const {
    LoadCurve(points, count, linear, curve);
}

// Takes points and count only; the linear flag stays as it was, and Evaluate sees the new points
// only after Rebuild.
void CBrushCurveTable::SetCurve(const CToneCurve& curve) {
    TakeCurvePoints(curve, points, count);
}

void CBrushCurveTable::Rebuild() {
    GetCurve(m_curve);
    // The points are loaded on 0..255 and rescaled afterwards, so the stored table stays untouched
    // while a control point at (255, 255) answers as 100 percent in, 100 percent out.
    m_curve.Rescale(0, 100, 0, 100);
    m_curve.Rebuild();
}

void CBrushCurveTable::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << count;
        for (int i = 0; i < count; ++i)
            ar << points[size_t(i)];
        ar << linear;
        return;
    }
    // The count has to be accepted before the loop below uses it as an index limit.
    if (!ReadPointCount(ar, count, "brush pressure curve"))
        return;
    for (int i = 0; i < count; ++i)
        ar >> points[size_t(i)];
    ar >> linear;
}

// --- CPaintBrush record ---

CPaintBrush::CPaintBrush() {
    // The two sensitivity tables fill themselves in their own constructors; the transparency array
    // has none and would otherwise hold indeterminate values.
    SetDefaultCurvePoints();
    paint.SetSolidColour(0xFF0000FF);
    shapeTexture.amount = 0.5f;
    materialTexture.amount = 50.0f;
    tone.amount = 50.0f;
}

// Defined here because the header only forward-declares COilPaintStamper, and unique_ptr needs the
// complete type to delete it.
CPaintBrush::~CPaintBrush() = default;

CPaintBrush::CPaintBrush(const CPaintBrush& other) {
    CopyAllButPaint(other);
    paint.Copy(other.paint);
}

void CPaintBrush::SetDefaultCurvePoints() {
    FillUnusedPoints(transparencyPoints);
    ResetTransparency();
}

// Copy constructor, assignment and CopySettings all rely on this hand-written list: a setting
// added to the class but not here is silently lost in each of them.
void CPaintBrush::CopyAllButPaint(const CPaintBrush& o) {
    shape = o.shape;
    size = o.size;
    aspect = o.aspect;
    angle = o.angle;
    spacing = o.spacing;
    endTransition = o.endTransition;
    startTransition = o.startTransition;
    transparencyPoints = o.transparencyPoints;
    transparencyCount = o.transparencyCount;
    alphaSensitivity = o.alphaSensitivity;
    sizeSensitivity = o.sizeSensitivity;
    tipResourceId = o.tipResourceId;
    transparencyLinear = o.transparencyLinear;
    trackStrokeDirection = o.trackStrokeDirection;
    pressureSimulation = o.pressureSimulation;
    shapeTexture = o.shapeTexture;
    materialTexture = o.materialTexture;
    tone = o.tone;
    textureScale = o.textureScale;
    style = o.style;
    distribute = o.distribute;
    density = o.density;
    name = o.name;
    DropCaches();
}

CPaintBrush& CPaintBrush::operator=(const CPaintBrush& other) {
    // Without this test, assigning a brush to itself would drop its prepared caches for nothing.
    if (&other == this)
        return *this;
    CopyAllButPaint(other);
    paint.Copy(other.paint);
    return *this;
}

void CPaintBrush::CopySettings(const CPaintBrush& other) {
    if (&other != this)
        CopyAllButPaint(other);
}

void CPaintBrush::Interpolate(const CPaintBrush& a, const CPaintBrush& b, float t) {
    const float u = 1.0f - t;
    // Both operands are read before the field is written, so a or b may be this brush. Sizes 10
    // and 20 at t = 0.25 give 20 x 0.25 + 10 x 0.75 = 12.5.
    auto mix = [&](float CPaintBrush::*field) { this->*field = b.*field * t + a.*field * u; };
    for (float CPaintBrush::*field :
         {&CPaintBrush::size, &CPaintBrush::aspect, &CPaintBrush::angle, &CPaintBrush::spacing,
          &CPaintBrush::endTransition, &CPaintBrush::startTransition, &CPaintBrush::distribute,
          &CPaintBrush::density})
        mix(field);
    // a or b may be this brush: interpolate from copies.
    const CFillStyle from(a.paint), to(b.paint);
    InterpolateFillStyle(from, to, paint, t);
    // Points are paired by index, which only makes sense for equal counts; otherwise this brush
    // keeps its own curve.
    if (a.transparencyCount == b.transparencyCount) {
        for (size_t i = 0; i < transparencyPoints.size(); ++i) {
            const CFPoint& p = a.transparencyPoints[i];
            const CFPoint& q = b.transparencyPoints[i];
            transparencyPoints[i] = CFPoint(p.x * u + q.x * t, p.y * u + q.y * t);
        }
    }
    DropCaches();
}

void CPaintBrush::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Storing writes every field in the newest layout without looking at the version. The
        // order must match the reading half below exactly.
        ar << shape << size << aspect << spacing << angle << endTransition << startTransition;
        ar << transparencyCount << tipResourceId;
        for (int i = 0; i < transparencyCount; ++i)
            ar << transparencyPoints[size_t(i)];
        ar << transparencyLinear << trackStrokeDirection;
        shapeTexture.Serialize(ar);
        materialTexture.Serialize(ar);
        tone.Serialize(ar);
        ar << style << textureScale << distribute << density << name;
        alphaSensitivity.Serialize(ar);
        sizeSensitivity.Serialize(ar);
        paint.Serialize(ar);
        return;
    }
    // Fields newer than the document are skipped and keep their current values. Version 44, for
    // example, has the linear flag but no transitions, stroke direction, material, tone or
    // sensitivities.
    const uint16_t version = GetDocumentVersion();
    ar >> shape >> size >> aspect >> spacing >> angle;
    if (version >= kBrushTransitionsSince)
        ar >> endTransition >> startTransition;
    if (!ReadPointCount(ar, transparencyCount, "brush transparency curve"))
        return;
    // The tip id sits between the count and the points, so it cannot be moved next to either
    // neighbouring group.
    ar >> tipResourceId;
    for (int i = 0; i < transparencyCount; ++i)
        ar >> transparencyPoints[size_t(i)];
    if (version >= kBrushTransparencyLinearSince)
        ar >> transparencyLinear;
    if (version >= kBrushStrokeDirectionSince)
        ar >> trackStrokeDirection;
    shapeTexture.Serialize(ar);
    if (version >= kBrushMaterialSince) {
        materialTexture.Serialize(ar);
        tone.Serialize(ar);
    }
    ar >> style >> textureScale >> distribute >> density >> name;
    if (version >= kBrushSensitivitySince) {
        alphaSensitivity.Serialize(ar);
        sizeSensitivity.Serialize(ar);
    }
    paint.Serialize(ar);
    // Checked last, when all fields are in, and only on a healthy archive, so an earlier failure
    // keeps its own message. The rejected values remain in the brush.
    if (std::string why; ar.IsOk() && !CheckSettings(why))
        ar.Fail("brush " + why);
}

bool CPaintBrush::CheckSettings(std::string& why) const {
    const struct {
        const char* field;
        float value;
    } numbers[] = {{"size", size},
                   {"aspect", aspect},
                   {"angle", angle},
                   {"spacing", spacing},
                   {"end transition", endTransition},
                   {"start transition", startTransition},
                   {"distribute", distribute},
                   {"density", density}};
    // This has to come before the range tests: comparisons with NaN are false, so a NaN size would
    // pass them. Angle, spacing and the transitions have no other check.
    for (const auto& n : numbers) {
        if (!std::isfinite(n.value)) {
            why = std::string(n.field) + " " + std::to_string(n.value) + " is not a finite number";
            return false;
        }
    }
    // Returns false so that each range test can report and leave in one statement. The limits
    // themselves are accepted: a size of exactly 4096 passes.
    auto outside = [&why](const char* field, float value, const char* range) {
        why = std::string(field) + " " + std::to_string(value) + " outside " + range;
        return false;
    };
    if (std::fabs(size) > kMaxStoredSize)
        return outside("size", size, "-4096..4096");
    // The dab is size x aspect high.
    if (std::fabs(aspect) > 1.0f)
        return outside("aspect", aspect, "-1..1");
    if (density < 0.0f || density > 1.0f)
        return outside("density", density, "0..1");
    if (distribute < 0.0f || distribute > 1.0f)
        return outside("distribute", distribute, "0..1");
    const struct {
        const char* what;
        const std::array<CFPoint, 256>& points;
        int count;
    } curves[] = {{"transparency curve", transparencyPoints, transparencyCount},
                  {"alpha sensitivity", alphaSensitivity.points, alphaSensitivity.count},
                  {"size sensitivity", sizeSensitivity.points, sizeSensitivity.count}};
    // Only points in use are examined; the count must already lie within 0..256.
    for (const auto& c : curves) {
        if (const int i = FirstNonFinitePoint(c.points, c.count); i >= 0) {
            why = std::string(c.what) + " point " + std::to_string(i) + " is not a finite number";
            return false;
        }
    }
    return true;
}

void CPaintBrush::ReverseTransparency() {
    ReverseCurveY(transparencyPoints, transparencyCount);
}

// Falls from 255 to 0, the opposite of a fresh pressure table. Entries from the third on are not
// restored.
void CPaintBrush::ResetTransparency() {
    transparencyPoints[0] = CFPoint(0, 255);
    transparencyPoints[1] = CFPoint(255, 0);
    transparencyCount = 2;
}

void CPaintBrush::InvertTransparency() {
    InvertCurveY(transparencyPoints);
}

void CPaintBrush::GetTransparencyCurve(CSplineCurve& curve) const {
    LoadCurve(transparencyPoints, transparencyCount, transparencyLinear, curve);
}

void CPaintBrush::SetTransparencyCurve(const CToneCurve& curve) {
    TakeCurvePoints(curve, transparencyPoints, transparencyCount);
}

void CPaintBrush::DropDerivedCaches() {
    m_outline.clear();
    m_iconScale = 1.0f;
}

// Settings are untouched. Afterwards the mask and dab getters return null, as does GetOilBuffer,
// which treats an empty buffer as absent.
void CPaintBrush::DropCaches() {
    m_toneMask.reset();
    m_tipMask.reset();
    m_textureMask.reset();
    m_dab.reset();
    m_pristine.reset();
    m_scaled.reset();
    m_oilBuffer.clear();
    m_oilStamper.reset();
    m_crayonTable.clear();
    DropDerivedCaches();
}
