/*
 * Keeps the keys of one animated attribute sorted by frame, and evaluates, records, edits and
 * archives them. Apply either writes a key's or an interpolated value into the target or captures
 * the target into a key, using hooks that the derived tracks supply for making, capturing,
 * blending and applying keys. The lookups and the merge in InsertKeys depend on the sorted order,
 * so edits that change key times in bulk restore it before they return.
 */
#include "figures/animation/key_track.h"

#include "foundation/geometry/int_conversions.h"

#include <algorithm>
#include <utility>
#include <vector>

CKeyTrack::~CKeyTrack() = default;

CKeyItem* CKeyTrack::GetKey(int index) const {
    if (index < 0 || size_t(index) >= m_keys.size())
        return nullptr;
    return m_keys[size_t(index)].get();
}

// Needs at least one key, which both callers in Apply check first. The result refers to a key or
// to the value in holder, so it is valid only while that lives. With keys at 10, 20 and 30, frame
// 15 blends the first two, frame 5 gives the first key's value and frame 35 the last's.
const CKeyValue& CKeyTrack::ValueBetween(int frame, std::unique_ptr<CKeyValue>& holder) const {
    if (frame < m_keys.front()->GetTime())
        return m_keys.front()->GetValue();
    for (size_t i = 1; i < m_keys.size(); ++i) {
        if (m_keys[i]->GetTime() > frame) {
            holder = Interpolate(*m_keys[i - 1], *m_keys[i], frame);
            return *holder;
        }
    }
    return m_keys.back()->GetValue();
}

int CKeyTrack::Apply(int frame, KeyMode mode) {
    if (!m_enabled || !HasTarget())
        return 0;
    const auto atFrame = std::find_if(m_keys.begin(), m_keys.end(),
                                      [&](const auto& key) { return key->GetTime() == frame; });
    if (mode == KeyMode::Evaluate) {
        if (m_keys.empty())
            return 0;
        if (atFrame != m_keys.end()) {
            ApplyValue((*atFrame)->GetValue());
            return 1;
        }
        std::unique_ptr<CKeyValue> holder;
        ApplyValue(ValueBetween(frame, holder));
        return 1;
    }
    if (atFrame != m_keys.end()) {
        CaptureKey(**atFrame, frame, 1);
        return 1;
    }
    std::unique_ptr<CKeyItem> key = NewKey();
    key->hasControlPoints = m_hasControlPoints;
    key->SetTime(frame);
    CaptureKey(*key, frame, 0);
    // On an empty track there is nothing to compare with, so the first recording stores a key
    // whatever the target holds. Otherwise a value the track already yields here adds no key.
    if (!m_keys.empty()) {
        std::unique_ptr<CKeyValue> holder;
        if (key->GetValue().IsEqual(ValueBetween(frame, holder)))
            return 0;
    }
    InsertKey(std::move(key));
    return 1;
}

CKeyItem* CKeyTrack::InsertKey(std::unique_ptr<CKeyItem> key) {
    if (!key || !IsOwnKind(*key))
        return nullptr;
    const int time = key->GetTime();
    const auto at = std::find_if(m_keys.begin(), m_keys.end(),
                                 [&](const auto& k) { return k->GetTime() >= time; });
    CKeyItem* inserted = key.get();
    if (at != m_keys.end() && (*at)->GetTime() == time) {
        *at = std::move(key);
        return inserted;
    }
    m_keys.insert(at, std::move(key));
    return inserted;
}

void CKeyTrack::InsertKeys(std::vector<std::unique_ptr<CKeyItem>> keys) {
    std::erase_if(keys, [this](const auto& key) { return !key || !IsOwnKind(*key); });
    if (keys.empty())
        return;
    // Stability keeps keys for one frame in the order given, which lets the loop below pick the
    // last of them. Held keys at 10, 20 and 30 merged with new ones at 20 and 25 become 10, 20
    // (new), 25, 30.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
    std::vector<std::unique_ptr<CKeyItem>> merged;
    merged.reserve(m_keys.size() + keys.size());
    size_t held = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const int time = keys[i]->GetTime();
        // Of the keys given for one frame the last stays.
        if (i + 1 < keys.size() && keys[i + 1]->GetTime() == time)
            continue;
        while (held < m_keys.size() && m_keys[held]->GetTime() < time)
            merged.push_back(std::move(m_keys[held++]));
        if (held < m_keys.size() && m_keys[held]->GetTime() == time)
            ++held; // replaced
        merged.push_back(std::move(keys[i]));
    }
    while (held < m_keys.size())
        merged.push_back(std::move(m_keys[held++]));
    m_keys = std::move(merged);
}

void CKeyTrack::RemoveSelectedKeys() {
    std::erase_if(m_keys, [](const auto& key) { return key->selected != 0; });
    if (m_keys.size() == 1 && HasTarget())
        ApplyValue(m_keys.front()->GetValue());
}

void CKeyTrack::MoveKey(CKeyItem* key, int delta) {
    const auto at =
        std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& k) { return k.get() == key; });
    if (at == m_keys.end())
        return;
    // Ownership is taken before the erase, which would otherwise destroy the key. The emptied slot
    // must be gone before InsertKey runs, because its search dereferences every pointer it passes.
    std::unique_ptr<CKeyItem> moved = std::move(*at);
    m_keys.erase(at);
    moved->ShiftTime(delta);
    InsertKey(std::move(moved));
}

void CKeyTrack::MoveSelectedKeys(int delta) {
    // Each key's place in the one-by-one order: unmoved keys 0, moved keys
    // counted from 1 in the order they would move.
    const int count = int(m_keys.size());
    std::vector<std::pair<int, std::unique_ptr<CKeyItem>>> ranked;
    ranked.reserve(m_keys.size());
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CKeyItem>& key = m_keys[size_t(i)];
        int rank = 0;
        if (key->selected) {
            key->ShiftTime(delta);
            // Selected keys at 3 and 5 moved by -10 both land on 0 with ranks 1 and 2, so the one
            // from 5 stays, while an unmoved key at 0 has rank 0 and gives way.
            rank = delta > 0 ? count - i : i + 1;
        }
        ranked.emplace_back(rank, std::move(key));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        const int ta = a.second->GetTime(), tb = b.second->GetTime();
        return ta != tb ? ta < tb : a.first < b.first;
    });
    // Of each run of keys on one frame the last moved stays.
    m_keys.clear();
    for (size_t i = 0; i < ranked.size(); ++i) {
        if (i + 1 < ranked.size() && ranked[i + 1].second->GetTime() == ranked[i].second->GetTime())
            continue;
        m_keys.push_back(std::move(ranked[i].second));
    }
}

void CKeyTrack::ShiftKeys(int delta) {
    for (const auto& key : m_keys)
        key->ShiftTime(delta);
    RestoreTimeOrder();
}

void CKeyTrack::ScaleKeys(float factor) {
    for (const auto& key : m_keys)
        key->ScaleTime(factor);
    RestoreTimeOrder();
}

// Stable sorting leaves keys of one time in their earlier order, so the survivor is the one that
// was later. Keys at 10 and 11 scaled by 0.5 both truncate to 5, and the one from 11 stays.
void CKeyTrack::RestoreTimeOrder() {
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
    // Of each run of keys on one frame only the last stays.
    std::vector<std::unique_ptr<CKeyItem>> kept;
    kept.reserve(m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (i + 1 < m_keys.size() && m_keys[i + 1]->GetTime() == m_keys[i]->GetTime())
            continue;
        kept.push_back(std::move(m_keys[i]));
    }
    m_keys = std::move(kept);
}

void CKeyTrack::ReverseKeys() {
    if (m_keys.empty())
        return;
    int latest = m_keys.front()->GetTime();
    for (const auto& key : m_keys)
        latest = std::max(latest, key->GetTime());
    // Stored times may be negative: mirror in 64 bits and saturate.
    for (const auto& key : m_keys)
        key->SetTime(SaturateInt32(int64_t(latest) - key->GetTime()));
    // Mirroring turns ascending times into descending ones: 10, 20, 40 become 30, 20, 0, and
    // reversing the vector restores the order.
    std::reverse(m_keys.begin(), m_keys.end());
}

CKeyItem* CKeyTrack::AddKeyAt(int frame) {
    if (!HasTarget())
        return nullptr;
    std::unique_ptr<CKeyItem> key = NewKey();
    key->hasControlPoints = m_hasControlPoints;
    key->SetTime(frame);
    CaptureKey(*key, frame, 0);
    return InsertKey(std::move(key));
}

void CKeyTrack::ClearKeys() {
    m_keys.clear();
}

void CKeyTrack::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(m_keys.size());
        for (const auto& key : m_keys) {
            // The flag is not part of the key's record, so the track's setting has to decide the
            // layout on both saving and loading.
            key->hasControlPoints = m_hasControlPoints;
            key->Serialize(ar);
        }
        return;
    }
    ClearKeys();
    int32_t count = 0;
    ar >> count;
    // Checked before the reserve, so a damaged count cannot ask for a huge allocation.
    if (!ar.CheckCount(count, MinKeyRecordSize(), "key track"))
        return;
    m_keys.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CKeyItem> key = NewKey();
        key->hasControlPoints = m_hasControlPoints;
        key->Serialize(ar);
        if (ar.IsBad())
            break;
        m_keys.push_back(std::move(key));
    }
    // Stored keys are sorted with one key per frame; damaged ones are
    // brought back to that, which every lookup relies on.
    RestoreTimeOrder();
}
