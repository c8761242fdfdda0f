// Glyph outlines as contours of an outline raster.
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"

#include <cstring>

using namespace outline;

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

void COutlineRaster::ClearContours() {
    m_contours.clear();
    FreeSegmentLists();
    m_side = 0;
    m_orientedCount = 0;
}

void COutlineRaster::SetGlyphContours(const std::vector<std::vector<uint8_t>>& blocks) {
    ClearContours();
    for (const std::vector<uint8_t>& block : blocks) {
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
}
