/*
 * Reads, writes and blends the point segments of a Figure Text outline. Both archive entry points
 * share ReadSegment and WriteSegment, so a lone segment and one inside an outline have the same
 * layout. Segments with 3 and 1 points take 4 + (4 + 48) + (4 + 16) = 76 bytes as an outline.
 */
#include "figures/kinds/figure_text_points.h"

#include "foundation/io/archive.h"

#include <utility>

namespace {

void ReadSegment(CArchive& ar, CFigureTextSegment& segment) {
    segment.clear();
    int32_t count = 0;
    ar >> count;
    // Checked before the resize, so that a damaged count cannot ask for a huge allocation. With 48
    // bytes left, at most 3 points are accepted.
    if (!ar.CheckCount(count, kFigureTextPointBytes, "Figure Text segment points"))
        return;
    segment.resize(size_t(count));
    for (CFigureTextPoint& p : segment)
        ar >> p.selected >> p.control >> p.pos.x >> p.pos.y;
    // A read that broke off part way would leave some points unread, so the whole segment is
    // dropped.
    if (ar.IsBad())
        segment.clear();
}

void WriteSegment(CArchive& ar, const CFigureTextSegment& segment) {
    ar << int32_t(segment.size());
    for (const CFigureTextPoint& p : segment)
        ar << p.selected << p.control << p.pos.x << p.pos.y;
}

} // namespace

void SerializeFigureTextSegment(CArchive& ar, CFigureTextSegment& segment) {
    if (ar.IsStoring()) {
        WriteSegment(ar, segment);
        return;
    }
    ReadSegment(ar, segment);
}

void SerializeFigureTextOutline(CArchive& ar, CFigureTextOutline& outline) {
    if (ar.IsStoring()) {
        ar << int32_t(outline.size());
        for (const CFigureTextSegment& segment : outline)
            WriteSegment(ar, segment);
        return;
    }
    outline.clear();
    int32_t count = 0;
    ar >> count;
    // Every segment holds at least its point count.
    if (!ar.CheckCount(count, sizeof(int32_t), "Figure Text segments"))
        return;
    // Segments are gathered in a local and moved over only when every one has been read. An early
    // return thus leaves outline empty, as cleared above.
    CFigureTextOutline read(static_cast<size_t>(count));
    for (CFigureTextSegment& segment : read) {
        ReadSegment(ar, segment);
        if (ar.IsBad())
            return;
    }
    outline = std::move(read);
}

void InterpolateFigureTextPoint(const CFigureTextPoint& from, const CFigureTextPoint& to,
                                CFigureTextPoint& out, float t) {
    // The flags do not blend: they stay those of from even at t = 1. For positions, 10 and 30 at t
    // = 0.25 give 7.5 + 7.5 = 15.
    out.selected = from.selected;
    out.control = from.control;
    out.pos.x = from.pos.x * (1 - t) + to.pos.x * t;
    out.pos.y = from.pos.y * (1 - t) + to.pos.y * t;
}

void InterpolateFigureTextOutline(const CFigureTextOutline& a, const CFigureTextOutline& b,
                                  CFigureTextOutline& out, float t) {
    // out may be a or b.
    CFigureTextOutline result = a;
    if (a.size() == b.size()) {
        for (size_t s = 0; s < a.size(); ++s) {
            const CFigureTextSegment& from = a[s];
            const CFigureTextSegment& to = b[s];
            // Result began as a copy of a, so skipping keeps a's points. With sizes 4, 3 against
            // 4, 5 the first segment is blended and the second is kept.
            if (from.empty() || from.size() != to.size())
                continue;
            for (size_t i = 0; i < from.size(); ++i)
                InterpolateFigureTextPoint(from[i], to[i], result[s][i], t);
        }
    }
    out = std::move(result);
}
