/*
 * Binds seven key tracks to one figure's transform, opacity and effect parameters, and passes
 * evaluation, recording, edits and archiving on to them. BuildTracks has to run first, as until
 * then there are no tracks to work on. The vector m_tracks owns the tracks, while the named
 * pointers only borrow them and are cleared together with it. Timeline rows are built from the
 * same borrowed pointers, so they too depend on the tracks staying alive.
 */
#include "figures/animation/key_track_set.h"

#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_owner.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"

namespace {

// A null result becomes the track's target, and a track without a target neither evaluates nor
// records.
CEffectParam* FormParamKey(IKeyTrackOwner& figure) {
    CFormEffect* effect = figure.GetFormEffect();
    return effect ? effect->GetParamKey() : nullptr;
}

CEffectParam* ImageParamKey(IKeyTrackOwner& figure) {
    CImageEffect* effect = figure.GetImageEffect();
    return effect ? effect->GetParamKey() : nullptr;
}

std::unique_ptr<CTCItem> TrackRow(const std::string& label, CKeyTrack* track) {
    return std::make_unique<CTCItem>(label, 1, track, kTimelineRowTrack);
}

} // namespace

CKeyTrackSet::CKeyTrackSet() = default;

CKeyTrackSet::~CKeyTrackSet() {
    DeleteTracks();
}

// The tracks keep raw pointers into the figure's attributes, so the figure has to outlive them or
// the set be rebuilt. A null figure leaves the set without tracks.
void CKeyTrackSet::BuildTracks(IKeyTrackOwner* figure) {
    DeleteTracks();
    m_owner = figure;
    if (!figure)
        return;
    CTransform2D& t = figure->GetTransform();
    auto position = std::make_unique<CMotionPathTrack>(&t.position, &t.pivot);
    auto pivot = std::make_unique<CPointKeyTrack>(&t.pivot);
    auto scale = std::make_unique<CPointKeyTrack>(&t.scale);
    auto angle = std::make_unique<CFloatKeyTrack>(&t.angle);
    auto opacity = std::make_unique<CFloatKeyTrack>(&figure->GetOpacity());
    auto form = std::make_unique<CEffectKeyTrack>(EEffectKind::Form, FormParamKey(*figure));
    auto image = std::make_unique<CEffectKeyTrack>(EEffectKind::Image, ImageParamKey(*figure));
    m_position = position.get();
    m_pivot = pivot.get();
    m_scale = scale.get();
    m_angle = angle.get();
    m_opacity = opacity.get();
    m_formEffect = form.get();
    m_imageEffect = image.get();
    // Serialize walks the tracks in this order, so changing it changes the archive's layout.
    m_tracks.push_back(std::move(position));
    m_tracks.push_back(std::move(pivot));
    m_tracks.push_back(std::move(scale));
    m_tracks.push_back(std::move(angle));
    m_tracks.push_back(std::move(opacity));
    m_tracks.push_back(std::move(form));
    m_tracks.push_back(std::move(image));
}

void CKeyTrackSet::DeleteTracks() {
    m_tracks.clear();
    m_position = nullptr;
    m_pivot = nullptr;
    m_scale = nullptr;
    m_angle = nullptr;
    m_opacity = nullptr;
    m_formEffect = nullptr;
    m_imageEffect = nullptr;
}

CKeyTrack* CKeyTrackSet::GetTrack(int index) const {
    if (index < 0 || size_t(index) >= m_tracks.size())
        return nullptr;
    return m_tracks[size_t(index)].get();
}

void CKeyTrackSet::ApplyTrack(CKeyTrack* track, int frame, KeyMode mode) {
    if (track)
        track->Apply(frame, mode);
}

void CKeyTrackSet::ApplyTransform(int frame, KeyMode mode) {
    if (!m_position)
        return;
    m_position->Apply(frame, mode);
    // The rebuild comes after the position track has recorded, so the path is made from the
    // updated keys. Evaluation leaves the keys alone and needs no rebuild.
    if (mode == KeyMode::Record && m_owner) {
        if (CBezierPath* path = m_owner->GetMotionPath())
            RebuildMotionPath(*m_position, *path, m_owner->GetTransform().pivot);
    }
    ApplyTrack(m_scale, frame, mode);
    ApplyTrack(m_angle, frame, mode);
}

void CKeyTrackSet::ApplyOpacity(int frame, KeyMode mode) {
    ApplyTrack(m_opacity, frame, mode);
}

void CKeyTrackSet::ApplyFormEffect(int frame, KeyMode mode) {
    ApplyTrack(m_formEffect, frame, mode);
}

void CKeyTrackSet::ApplyImageEffect(int frame, KeyMode mode) {
    ApplyTrack(m_imageEffect, frame, mode);
}

void CKeyTrackSet::ResetEffectTrack(CEffectKeyTrack* track, CEffectParam* target,
                                    const CEffectTiming* durations) {
    // The target must be set before the presets are laid, since AddKeyAt captures from it and adds
    // nothing without one. Without durations or a target the track ends up empty.
    track->ClearKeys();
    track->SetTarget(target);
    if (durations && target) {
        LayEffectPresetKeys(*target, m_owner->GetStartFrame(), *durations,
                            [&](int32_t frame) { track->AddKeyAt(frame); });
    }
    SetSceneModified(1);
}

// The guard is needed because ResetEffectTrack uses both the track and m_owner unchecked. The
// target is looked up afresh, as the figure's effect may have changed since BuildTracks.
void CKeyTrackSet::ResetFormEffectTrack(const CEffectTiming* durations) {
    if (m_formEffect && m_owner)
        ResetEffectTrack(m_formEffect, FormParamKey(*m_owner), durations);
}

void CKeyTrackSet::ResetImageEffectTrack(const CEffectTiming* durations) {
    if (m_imageEffect && m_owner)
        ResetEffectTrack(m_imageEffect, ImageParamKey(*m_owner), durations);
}

// The form track stands for the whole set here, since BuildTracks and DeleteTracks set and clear
// all the track pointers together.
void CKeyTrackSet::NotifyChanged() {
    if (m_formEffect && m_owner)
        SetSceneModified(1);
}

void CKeyTrackSet::ShiftKeys(int delta) {
    for (const auto& track : m_tracks)
        track->ShiftKeys(delta);
    SetSceneModified(1);
}

void CKeyTrackSet::ScaleKeys(float factor) {
    for (const auto& track : m_tracks)
        track->ScaleKeys(factor);
    SetSceneModified(1);
}

void CKeyTrackSet::Serialize(CArchive& ar) {
    // An unbuilt set fails the archive in both directions; skipping it quietly would leave a saved
    // stream without the tracks a loader reads.
    if (m_tracks.size() != size_t(kTrackCount)) {
        ar.Fail("key tracks: the figure's tracks are not built");
        return;
    }
    for (const auto& track : m_tracks) {
        track->Serialize(ar);
        if (ar.IsBad())
            return;
    }
}

std::unique_ptr<CTCItem> CKeyTrackSet::BuildTimelineItem(IKeyTrackOwner* figure) {
    if (!figure)
        return nullptr;
    auto row = std::make_unique<CTCItem>();
    row->figure = figure;
    row->kind = figure->GetKindNumber();
    row->label = figure->GetTypeName();
    CFormEffect* form = figure->GetFormEffect();
    CImageEffect* image = figure->GetImageEffect();
    std::vector<std::unique_ptr<CTCItem>> rows;
    rows.push_back(std::make_unique<CTCItem>("Transform", 0, nullptr, kTimelineRowGroup));
    rows.push_back(TrackRow("Transparency", m_opacity));
    // Without an effect the row is still added, with an empty label, so rows[2] below is the form
    // effect's row in either case.
    rows.push_back(TrackRow(form ? form->GetName() : std::string(), m_formEffect));
    rows.push_back(TrackRow(image ? image->GetName() : std::string(), m_imageEffect));
    // These raw pointers are taken before the vector is moved; the move hands over the owning
    // pointers but leaves the rows at their addresses. m_formEffectRow therefore points into the
    // returned tree and must not be used once that is destroyed.
    CTCItem* transform = rows[0].get();
    m_formEffectRow = rows[2].get();
    row->SetChildren(std::move(rows));
    BuildTransformRows(transform);
    return row;
}

void CKeyTrackSet::BuildTransformRows(CTCItem* transformRow) {
    if (!transformRow)
        return;
    std::vector<std::unique_ptr<CTCItem>> rows;
    rows.push_back(TrackRow("Position", m_position));
    rows.push_back(TrackRow("Rotate", m_angle));
    rows.push_back(TrackRow("Scale", m_scale));
    transformRow->SetChildren(std::move(rows));
}
