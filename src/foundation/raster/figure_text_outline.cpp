#include "foundation/raster/figure_text_outline.h"

#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"

#include <utility>

using namespace outline;

int CountOutlineRecords(const CFigureTextSegment& segment) {
    const size_t h = segment.size();
    if (h == 0)
        return 0;
    int records = 1;
    bool control = segment[0].control != 0;
    for (size_t i = 1; i < h; ++i) {
        const bool pointControl = segment[i].control != 0;
        if (!control || pointControl) {
            if (pointControl != control) {
                ++records;
                control = pointControl;
            }
            continue;
        }
        // An on-curve point ends the spline record; its successor starts the
        // next record.
        if (i + 1 < h) {
            ++records;
            control = segment[i + 1].control != 0;
        }
    }
    return records;
}

void COutlineRaster::FromFigureTextOutline(const CFigureTextOutline& source) {
    // The outline may belong to this raster's owner and change under us.
    const CFigureTextOutline outline = source;
    // A new outline: its direction is unknown until a render settles it.
    ClearContours();
    for (const CFigureTextSegment& segment : outline) {
        if (segment.empty()) {
            // An empty segment keeps its place as a contour without records.
            AddContour(OutlinePolygon());
            continue;
        }
        // The start is the segment's last point, which closes the contour.
        COutlinePolygonBuilder builder(segment.back().pos);
        std::vector<CFPoint> run;
        auto flush = [&](bool spline) {
            if (run.empty())
                return;
            if (spline)
                builder.AddQuadSpline(run.data(), int(run.size()));
            else
                builder.AddPolyline(run.data(), int(run.size()));
            run.clear();
        };
        bool control = segment[0].control != 0;
        for (size_t i = 0; i < segment.size(); ++i) {
            const bool pointControl = segment[i].control != 0;
            run.push_back(segment[i].pos);
            if (pointControl == control)
                continue;
            if (control) {
                // An on-curve point ends the spline as its last point; the
                // next point starts a record of its own kind.
                flush(true);
                if (i + 1 < segment.size())
                    control = segment[i + 1].control != 0;
                continue;
            }
            run.pop_back();
            flush(false);
            control = pointControl;
            run.push_back(segment[i].pos);
        }
        flush(control);
        AddContour(builder.Finish());
    }
    RecalcBounds();
}

void COutlineRaster::ToFigureTextOutline(CFigureTextOutline& outline) const {
    outline.resize(m_contours.size());
    for (size_t c = 0; c < m_contours.size(); ++c) {
        CFigureTextSegment& segment = outline[c];
        segment.clear();
        CPolygonReader reader(m_contours[c].polygon);
        int type, count;
        const uint8_t* points;
        while (reader.Next(type, count, points)) {
            for (int i = 0; i < count; ++i) {
                CFigureTextPoint p;
                p.control = type == kOutlineQuadSpline && i + 1 < count ? 1 : 0;
                p.pos = ReadPoint(points + 8 * size_t(i));
                segment.push_back(p);
            }
        }
    }
}
