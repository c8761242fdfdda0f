// The seven key tracks of a figure, in the order of their array and of the
// archive: position (on the motion path), pivot, scale, angle, opacity,
// form-effect parameters, image-effect parameters.
#pragma once

#include "effects/core/effect_keys.h"
#include "figures/animation/key_mode.h"
#include "foundation/io/archive.h"

#include <memory>
#include <vector>

class CEffectKeyTrack;
class CFloatKeyTrack;
class CKeyTrack;
class CMotionPathTrack;
class CPointKeyTrack;
class CTCItem;
class IKeyTrackOwner;

class CKeyTrackSet : public CObject {
public:
    enum : int {
        kPositionTrack,
        kPivotTrack,
        kScaleTrack,
        kAngleTrack,
        kOpacityTrack,
        kFormEffectTrack,
        kImageEffectTrack,
        kTrackCount,
    };

    CKeyTrackSet();
    ~CKeyTrackSet() override;
    CKeyTrackSet(const CKeyTrackSet&) = delete;
    CKeyTrackSet& operator=(const CKeyTrackSet&) = delete;

    // Replaces the tracks by seven empty ones bound to the figure's
    // transform, opacity and effects' parameter keys. The figure then gives
    // the position track its motion path (CMotionPathTrack::SetPath).
    void BuildTracks(IKeyTrackOwner* figure);
    void DeleteTracks();

    // Evaluate or record at frame. Recording the transform also rebuilds
    // the motion path of the owner's edit state. The pivot track is neither
    // evaluated nor recorded here.
    void ApplyTransform(int frame, KeyMode mode);
    void ApplyOpacity(int frame, KeyMode mode);
    void ApplyFormEffect(int frame, KeyMode mode);
    void ApplyImageEffect(int frame, KeyMode mode);

    // After the figure's effect was replaced: empties the effect's track,
    // binds it to the new effect's parameter key and, given the in, stay
    // and out durations, lays the effect's preset keys from the figure's
    // first frame; marks the project modified.
    void ResetFormEffectTrack(const CEffectTiming* durations);
    void ResetImageEffectTrack(const CEffectTiming* durations);
    // Marks the project modified once the set is built.
    void NotifyChanged();

    // The same on all seven tracks, then the project is marked modified.
    void ShiftKeys(int delta);
    void ScaleKeys(float factor);

    // The seven track records in array order; no count, no version. A set
    // that was not built fails the archive.
    void Serialize(CArchive& ar) override;

    // A new row for the figure: labelled with its type name and carrying its
    // kind number, with the rows "Transform" ("Position", "Rotate",
    // "Scale" below it), "Transparency" and the two effects' names.
    std::unique_ptr<CTCItem> BuildTimelineItem(IKeyTrackOwner* figure);
    void BuildTransformRows(CTCItem* transformRow);

    int GetTrackCount() const { return int(m_tracks.size()); }
    // Null when index is not a track's.
    CKeyTrack* GetTrack(int index) const;
    CMotionPathTrack* GetPositionTrack() const { return m_position; }
    CPointKeyTrack* GetPivotTrack() const { return m_pivot; }
    CPointKeyTrack* GetScaleTrack() const { return m_scale; }
    CFloatKeyTrack* GetAngleTrack() const { return m_angle; }
    CFloatKeyTrack* GetOpacityTrack() const { return m_opacity; }
    CEffectKeyTrack* GetFormEffectTrack() const { return m_formEffect; }
    CEffectKeyTrack* GetImageEffectTrack() const { return m_imageEffect; }
    IKeyTrackOwner* GetOwner() const { return m_owner; }
    // The form effect's row of the last row tree built; it belongs to the
    // tree, which the timeline owns.
    CTCItem* GetFormEffectRow() const { return m_formEffectRow; }

private:
    void ResetEffectTrack(CEffectKeyTrack* track, CEffectParam* target,
                          const CEffectTiming* durations);
    static void ApplyTrack(CKeyTrack* track, int frame, KeyMode mode);

    std::vector<std::unique_ptr<CKeyTrack>> m_tracks;
    IKeyTrackOwner* m_owner = nullptr;
    CMotionPathTrack* m_position = nullptr;
    CPointKeyTrack* m_pivot = nullptr;
    CFloatKeyTrack* m_angle = nullptr;
    CPointKeyTrack* m_scale = nullptr;
    CFloatKeyTrack* m_opacity = nullptr;
    CEffectKeyTrack* m_imageEffect = nullptr;
    CEffectKeyTrack* m_formEffect = nullptr;
    CTCItem* m_formEffectRow = nullptr;
};
