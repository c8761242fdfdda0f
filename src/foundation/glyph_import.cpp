// Glyph outlines into an outline raster.
#include "glyph_font.h"
#include "outline_raster.h"
#include "outline_raster_p.h"

#include <cmath>
#include <cstring>

using namespace outline;

namespace {

int32_t RoundToInt(float v) {
    return RoundHalfAway(double(v));
}

} // namespace

// Works on the record points of the block: the start excluded, the closing
// point included.
void UncrossGlyphPolylines(std::vector<uint8_t>& block) {
    struct Slot {
        uint8_t* at;
        bool line;
    };
    std::vector<Slot> slots;
    for (size_t at = 12; at + 4 <= block.size();) {
        uint16_t type, count;
        std::memcpy(&type, block.data() + at, 2);
        std::memcpy(&count, block.data() + at + 2, 2);
        at += 4;
        for (int i = 0; i < count && at + 8 <= block.size(); ++i, at += 8)
            slots.push_back({block.data() + at, type == kOutlinePolyline});
    }
    const size_t n = slots.size();
    if (n <= 3)
        return;
    for (size_t i = 2; i <= n + 1; ++i) {
        const Slot& a = slots[(i - 2) % n];
        const Slot& b = slots[(i - 1) % n];
        const Slot& c = slots[i % n];
        const Slot& d = slots[(i + 1) % n];
        if (!a.line || !c.line)
            continue;
        CFPoint crossing;
        const CFPoint pb = ReadPoint(b.at), pc = ReadPoint(c.at);
        if (!SegmentIntersection(ReadPoint(a.at), pb, pc, ReadPoint(d.at), crossing))
            continue;
        WritePoint(b.at, pc);
        WritePoint(c.at, pb);
        // The last point closes the contour: the start follows it.
        if ((i - 1) % n == n - 1 || i % n == n - 1)
            std::memcpy(block.data() + 4, slots[n - 1].at, 8);
    }
}

void CellFromWidths(float a, float b, float c, RECT& metrics) {
    float width;
    if (a > 0) {
        metrics.left = 0;
        width = a + b + c;
    } else {
        metrics.left = -SaturateInt(std::trunc(double(a) - 0.5));
        width = b + c;
    }
    metrics.right = RoundToInt(width);
}

bool COutlineRaster::ImportGlyph(char32_t code, const CFont& font, RECT& metrics, int turned) {
    metrics.top = -font.GetAscent();
    metrics.bottom = font.GetDescent();
    CGlyphOutline glyph;
    const bool loaded = font.GetGlyphOutline(code, turned, glyph);
    if (!loaded || glyph.contours.empty()) {
        CellFromWidths(glyph.abcA, glyph.abcB, glyph.abcC, metrics);
        SetBounds(0, 0, 0, 0);
        return false;
    }

    m_contours.clear();
    FreeSegmentLists();
    m_side = 0;
    m_orientedCount = 0;
    for (std::vector<uint8_t>& block : glyph.contours) {
        OutlinePolygon polygon;
        // Normal form closes a contour that does not end on its start.
        if (!OutlinePolygon::FromBytes(block.data(), block.size(), polygon))
            continue;
        std::vector<uint8_t> bytes(polygon.Data(), polygon.Data() + polygon.Size());
        UncrossGlyphPolylines(bytes);
        OutlinePolygon fixed;
        OutlinePolygon::FromBytes(bytes.data(), bytes.size(), fixed);
        AddContour(std::move(fixed));
    }
    RecalcBounds();

    RECT bounds;
    GetBounds(bounds);
    metrics.left = bounds.left <= 0 ? -bounds.left : 0;
    if (!turned) {
        // A glyph that does not advance (a combining mark) has an empty cell
        // rather than the turned glyph's rules.
        metrics.right = std::max(RoundToInt(glyph.advance), 0);
        return true;
    }
    // On its side: across the column from the descent to the ascent, down
    // it from the glyph's top to its advance.
    metrics.left = -metrics.bottom;
    metrics.right = -metrics.top;
    metrics.top = bounds.top <= 0 ? -bounds.top : 0;
    const int32_t advance = RoundToInt(glyph.advance);
    if (advance > 0)
        metrics.bottom = advance;
    return true;
}
