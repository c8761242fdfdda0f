/*
 * Keeps a figure's motion path and its position keys in step. A change made through the track goes
 * to CPointKeyTrack first and then to RebuildPath, which writes the new keys into the path as
 * nodes; ApplyMotionPath carries an edited path back into the keys. Both directions shift by the
 * pivot.
 */
#include "figures/animation/motion_path_track.h"

#include "figures/animation/point_segment_p.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/int_conversions.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

CFPoint CMotionPathTrack::GetDirectionAt(int frame) const {
    const int count = GetKeyCount();
    if (count < 2)
        return CFPoint(-1, 1);
    // Finds the first key at or after the frame, so a frame on a later key uses the segment that
    // ends there: with keys at 0, 10 and 20, frame 10 gives the segment from 0 to 10 at u = 1.
    int i = 0;
    while (i < count && GetKey(i)->GetTime() < frame)
        ++i;
    if (i == count) {
        i = count - 1;
        frame = GetKey(i)->GetTime();
    } else if (i == 0) {
        i = 1;
        frame = GetKey(0)->GetTime();
    }
    const CPointSegment s = MakePointSegment(*GetTypedKey(i - 1), *GetTypedKey(i), frame);
    const float t = s.straight ? s.u : CurveParamAtLengthFraction(s.p, s.u);
    return BezierTangentAt(s.p, t);
}

CKeyItem* CMotionPathTrack::InsertKey(std::unique_ptr<CKeyItem> key) {
    CKeyItem* inserted = CPointKeyTrack::InsertKey(std::move(key));
    RebuildPath();
    return inserted;
}

void CMotionPathTrack::InsertKeys(std::vector<std::unique_ptr<CKeyItem>> keys) {
    CPointKeyTrack::InsertKeys(std::move(keys));
    RebuildPath();
}

void CMotionPathTrack::RemoveSelectedKeys() {
    CPointKeyTrack::RemoveSelectedKeys();
    RebuildPath();
}

void CMotionPathTrack::MoveSelectedKeys(int delta) {
    CPointKeyTrack::MoveSelectedKeys(delta);
    RebuildPath();
}

void CMotionPathTrack::ShiftKeys(int delta) {
    CPointKeyTrack::ShiftKeys(delta);
    RebuildPath();
}

void CMotionPathTrack::ScaleKeys(float factor) {
    CPointKeyTrack::ScaleKeys(factor);
    RebuildPath();
}

void CMotionPathTrack::ReverseKeys() {
    CPointKeyTrack::ReverseKeys();
    RebuildPath();
}

void CMotionPathTrack::CaptureKey(CKeyItem& key, int frame, int existing) {
    CPointKeyTrack::CaptureKey(key, frame, existing);
    RebuildPath();
}

void CMotionPathTrack::RebuildPath() {
    // The pivot is read at the moment of the rebuild. SetPath and SetPivot do not rebuild, so a
    // new path or pivot shows only at the next one.
    if (m_path)
        RebuildMotionPath(*this, *m_path, m_pivot ? *m_pivot : CFPoint(0, 0));
}

void RebuildMotionPath(const CPointKeyTrack& track, CBezierPath& path, const CFPoint& pivot) {
    const int count = track.GetKeyCount();
    CBezierNodeArray nodes(static_cast<size_t>(count));
    std::vector<CSegmentTiming> timing(static_cast<size_t>(count), CSegmentTiming{});
    for (int i = 0; i < count; ++i) {
        const CPointKey& key = *track.GetTypedKey(i);
        nodes[size_t(i)] = CBezierNode{key.value.point + pivot, key.controlPoints[0].point + pivot,
                                       key.controlPoints[1].point + pivot, key.nodeMode, 0};
        if (i + 1 < count) {
            // Keys at 0, 10 and 25 give 10 and 15 frames; the last record keeps its default, as no
            // segment follows it. Two int32 times can lie further apart than int32 holds, hence
            // the 64 bits.
            const int64_t frames = int64_t(track.GetKey(i + 1)->GetTime()) - key.GetTime();
            timing[size_t(i)].frames = SaturateInt32(frames);
        }
    }
    path.SetRelativeNodes(nodes);
    path.SetShapeType(kShapeMotionPath);
    path.SetSegmentTimes(timing);
}

void ApplyMotionPath(CPointKeyTrack& track, const CBezierPath& path, const CFPoint& pivot) {
    CBezierNodeArray nodes;
    path.GetRelativeNodes(nodes);
    const int count = std::min(track.GetKeyCount(), int(nodes.size()));
    for (int i = 0; i < count; ++i) {
        CPointKey& key = *track.GetTypedKey(i);
        const CBezierNode& node = nodes[size_t(i)];
        // Written straight into the key, with no rebuild, so the path being read stays as it is.
        // The pivot must be the one the nodes were built with, or the keys would shift by the
        // difference.
        key.value.point = node.anchor - pivot;
        key.controlPoints[0].point = node.inHandle - pivot;
        key.controlPoints[1].point = node.outHandle - pivot;
        key.nodeMode = node.smooth;
    }
}

CFPoint BezierTangentAt(const CFPoint ctrl[4], float t) {
    // With both handles on their points the derivative is zero at t = 0 and t = 1 and gives no
    // direction there, so the chord is used.
    if (ctrl[0] == ctrl[1] && ctrl[2] == ctrl[3]) {
        if (ctrl[0].x == ctrl[2].x)
            return CFPoint(0, 1);
        return ctrl[3] - ctrl[0];
    }
    return CFPoint(BezierDerivative(ctrl[0].x, ctrl[1].x, ctrl[2].x, ctrl[3].x, t),
                   BezierDerivative(ctrl[0].y, ctrl[1].y, ctrl[2].y, ctrl[3].y, t));
}

float BezierDerivative(float a, float b, float c, float d, float t) {
    const float s = 1 - t;
    return 3 * (s * s * (b - a) + 2 * t * s * (c - b) + t * t * (d - c));
}
