/*
 * Reads single Bezier nodes from an archive and appends the polyline of an open node path to a
 * caller's list.
 */
#include "effects/sfx/bezier_nodes.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

CArchive& ReadBezierNode(CArchive& ar, CBezierNode& node) {
    ar >> node.smooth >> node.anchor >> node.inHandle >> node.outHandle;
    if (GetDocumentVersion() >= kNodeSelectedSince)
        ar >> node.selected;
    return ar;
}

void FlattenBezierNodes(const CBezierNodeArray& nodes, std::vector<CFPoint>& out) {
    const size_t n = nodes.size();
    if (n < 4)
        return;
    for (size_t i = 0; i + 1 < n; ++i) {
        const CFPoint segment[4] = {nodes[i].anchor, nodes[i].outHandle, nodes[i + 1].inHandle,
                                    nodes[i + 1].anchor};
        out.push_back(segment[0]);
        FlattenBezierSegment(segment, out);
    }
    // Each pass adds its segment's start anchor but not its end, so the last one is added here: 4
    // nodes make 3 passes.
    out.push_back(nodes[n - 1].anchor);
}
