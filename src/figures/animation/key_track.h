// Key-frame tracks: the keys of one animated attribute of a figure, sorted by
// frame, with evaluation (the attribute's value at a frame) and recording
// (the attribute's value stored as a key when it differs from what the track
// already yields). The kinds differ in their target, their key class and
// their interpolation: point_key_track.h, motion_path_track.h,
// float_key_track.h, effect_key_track.h.
#pragma once

#include "figures/animation/key_item.h"
#include "figures/animation/key_mode.h"
#include "foundation/io/archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CKeyTrack : public CObject {
public:
    ~CKeyTrack() override;
    CKeyTrack(const CKeyTrack&) = delete;
    CKeyTrack& operator=(const CKeyTrack&) = delete;

    int GetKeyCount() const { return int(m_keys.size()); }
    // Null when index is not a key's.
    CKeyItem* GetKey(int index) const;
    // A disabled track neither evaluates nor records.
    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }
    // Whether the keys' control points are archived; copied into every key
    // the track makes and into every key before it is archived.
    int HasControlPoints() const { return m_hasControlPoints; }

    // Evaluate: writes the value at frame into the target: the nearest key's
    // before the first and after the last key, a key's own on its frame,
    // the interpolation between the keys around it otherwise. Record: stores
    // the target's value into the key at frame, or as a new key when it
    // differs from what the track yields at frame. Returns 1 when the target
    // (Evaluate) or the keys (Record) were written. A track without a
    // target, or disabled, does nothing; evaluating a track without keys does
    // nothing.
    int Apply(int frame, KeyMode mode);
    // Takes the key and inserts it in time order; a key already at its time
    // is destroyed and replaced. A key of another kind is destroyed and null
    // returned.
    virtual CKeyItem* InsertKey(std::unique_ptr<CKeyItem> key);
    // Inserts the keys with the outcome of InsertKey on each of them in
    // turn: a key replaces the one at its time, and of the given keys on one
    // frame the last stays; keys of another kind (or null) are destroyed.
    // The keys are put in order once, whatever their number.
    virtual void InsertKeys(std::vector<std::unique_ptr<CKeyItem>> keys);
    // Destroys the selected keys, keeping the others in order; when exactly
    // one key is left its value is written into the target.
    virtual void RemoveSelectedKeys();
    // Shifts the key (of this track; another is ignored) by delta and
    // inserts it again, replacing a key at its new time.
    void MoveKey(CKeyItem* key, int delta);
    // Shifts every selected key by delta with the outcome of MoveKey on each
    // of them in turn, the key nearest the direction of travel first: a
    // moved key replaces an unmoved one at its new time, and of moved keys
    // meeting on one frame the one moved last stays. The keys are put in
    // order once, whatever their number.
    virtual void MoveSelectedKeys(int delta);
    // Shift or scale every key's times (clamped at 0, truncated). Keys that
    // land on one frame merge: the latest of them stays, so the track shows
    // from that frame on what it showed after the last of them before.
    virtual void ShiftKeys(int delta);
    virtual void ScaleKeys(float factor);
    // Mirrors the key times about the latest one and reverses their order:
    // the latest key moves to frame 0.
    virtual void ReverseKeys();
    // Always inserts a new key at frame holding the target's value; the key
    // stays the track's. Null without a target.
    virtual CKeyItem* AddKeyAt(int frame);
    void ClearKeys();
    // int32 key count, then each key's record. Loading replaces the keys; a
    // count beyond the bytes left or a damaged key fails the archive and
    // keeps only the keys read before it.
    void Serialize(CArchive& ar) override;

    // Copies the target's value into key (of this track's kind) at frame:
    // point and float keys move their control points with the value.
    virtual void CaptureKey(CKeyItem& key, int frame, int existing) = 0;
    // The value between two keys of this track's kind at frame, its time
    // unset. Null for keys of another kind.
    virtual std::unique_ptr<CKeyValue> Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                                   int frame) const = 0;

protected:
    explicit CKeyTrack(int hasControlPoints) : m_hasControlPoints(hasControlPoints) {}

    // A new key of the track's kind holding the default values.
    virtual std::unique_ptr<CKeyItem> NewKey() const = 0;
    virtual bool IsOwnKind(const CKeyItem& key) const = 0;
    virtual bool HasTarget() const = 0;
    virtual void ApplyValue(const CKeyValue& value) = 0;
    // The smallest record of one key, for checking a stored count.
    virtual size_t MinKeyRecordSize() const = 0;

private:
    // The value the keys yield at a frame without a key of its own; holder
    // keeps an interpolated value alive.
    const CKeyValue& ValueBetween(int frame, std::unique_ptr<CKeyValue>& holder) const;
    // Sorts by time and merges keys of one time, the later one staying.
    void RestoreTimeOrder();

    std::vector<std::unique_ptr<CKeyItem>> m_keys;
    int32_t m_hasControlPoints;
    int32_t m_enabled = 1;
};

// The common body of the track kinds over their key class and the type of
// the attribute they animate.
template <class TKey, class TTarget> class CKeyTrackT : public CKeyTrack {
public:
    // Not owned; the attribute must outlive the track or be replaced first.
    void SetTarget(TTarget* target) { m_target = target; }
    TTarget* GetTarget() const { return m_target; }
    TKey* GetTypedKey(int index) const { return static_cast<TKey*>(GetKey(index)); }

    void CaptureKey(CKeyItem& key, int frame, int existing) override {
        (void)existing;
        auto* k = dynamic_cast<TKey*>(&key);
        if (!k || !m_target)
            return;
        k->value.CaptureFrom(*m_target, k->controlPoints);
        k->SetTime(frame);
    }

protected:
    CKeyTrackT(TTarget* target, int hasControlPoints)
        : CKeyTrack(hasControlPoints), m_target(target) {}

    std::unique_ptr<CKeyItem> NewKey() const override { return std::make_unique<TKey>(); }
    bool IsOwnKind(const CKeyItem& key) const override {
        return dynamic_cast<const TKey*>(&key) != nullptr;
    }
    bool HasTarget() const override { return m_target != nullptr; }
    // Values reach here from the track's own keys and interpolations only.
    void ApplyValue(const CKeyValue& value) override {
        static_cast<const decltype(TKey::value)&>(value).ApplyTo(*m_target);
    }
    size_t MinKeyRecordSize() const override { return TKey::MinRecordSize(HasControlPoints()); }

    TTarget* m_target;
};
