// The position track of a figure. Its keys hold positions; the figure's
// motion path shows them as nodes (position + pivot, the handles around
// them) and is kept in step with the keys, so that dragging the path edits
// the keys and every key change redraws the path.
#pragma once

#include "figures/animation/point_key_track.h"

#include <memory>
#include <vector>

class CBezierPath;

class CMotionPathTrack : public CPointKeyTrack {
public:
    explicit CMotionPathTrack(CFPoint* position = nullptr, CFPoint* pivot = nullptr)
        : CPointKeyTrack(position, 1), m_pivot(pivot) {}

    // Neither is owned; without a path the keys change alone, without a
    // pivot the path shows the positions as they are.
    void SetPath(CBezierPath* path) { m_path = path; }
    CBezierPath* GetPath() const { return m_path; }
    void SetPivot(CFPoint* pivot) { m_pivot = pivot; }

    // The direction of motion at frame (not normalised): the tangent of the
    // segment around the frame, the first segment before it and the last
    // after it; (-1, 1) with fewer than two keys.
    CFPoint GetDirectionAt(int frame) const;

    // Each does the point track's work, then rebuilds the path.
    CKeyItem* InsertKey(std::unique_ptr<CKeyItem> key) override;
    void InsertKeys(std::vector<std::unique_ptr<CKeyItem>> keys) override;
    void RemoveSelectedKeys() override;
    void MoveSelectedKeys(int delta) override;
    void ShiftKeys(int delta) override;
    void ScaleKeys(float factor) override;
    void ReverseKeys() override;
    void CaptureKey(CKeyItem& key, int frame, int existing) override;

private:
    void RebuildPath();

    CBezierPath* m_path = nullptr;
    CFPoint* m_pivot;
};

// Rebuilds path from the track's keys: one node per key at key point +
// pivot with the control points + pivot as its handles and the key's node
// mode as its smooth flag; shape type 11 (motion path); one timing record
// per key, record i holding the frames from key i to key i + 1.
void RebuildMotionPath(const CPointKeyTrack& track, CBezierPath& path, const CFPoint& pivot);
// Writes the path's nodes back into the keys (node - pivot); times stay.
// Keys beyond the path's nodes keep their values.
void ApplyMotionPath(CPointKeyTrack& track, const CBezierPath& path, const CFPoint& pivot);

// The tangent of a cubic Bezier segment at t. A straight segment (both
// handles on their points) gives its chord, or (0, 1) when its ends share
// their x.
CFPoint BezierTangentAt(const CFPoint ctrl[4], float t);
// d/dt of one coordinate in Bernstein form:
// 3((1 - t)^2 (b - a) + 2t(1 - t)(c - b) + t^2 (d - c)).
float BezierDerivative(float a, float b, float c, float d, float t);
