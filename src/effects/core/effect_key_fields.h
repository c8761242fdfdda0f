// Effect keys that list their fields once. A key class derives from
// CEffectKeyT<TKey> and gives a static Fields() that returns its fields in
// record order; copying, comparing, blending, storing and the presets all
// walk that one list:
//
//   static auto Fields() {
//       return std::tuple{KeyCheckedId(kGrayEffectId),
//                         KeyField(&CGrayParam::value).Presets(100, 100, 0)};
//   }
//
// The order of the list is the order of the stored record: every field
// stores as its little-endian 4-byte words, whatever the order of the
// members in the class.
#pragma once

#include "effects/core/effect_param.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

// The other key as the class, or null when it is of another class: keys of
// different effects never copy, compare or blend.
template <class TKey> const TKey* SameKeyClass(const CEffectParam& other) {
    return typeid(other) == typeid(TKey) ? static_cast<const TKey*>(&other) : nullptr;
}

// How a float field goes from key a to key b at t. Other fields go by their
// type: an int32_t count blends as a float and is truncated toward zero; a
// uint32_t is a 0xAARRGGBB colour whose red, green and blue each blend as
// floats and are truncated, its alpha staying as the blended key had it;
// points and vectors blend weighted, coordinate by coordinate.
enum class EKeyBlend {
    // (1 - t) a + t b.
    Weighted,
    // a + (b - a) t: the wave record's floats, blended as the water
    // effects blend them.
    Offset,
};

// The values a field takes for SetPreset's kinds; an empty one keeps the
// field's value.
template <class TValue> struct CKeyPresets {
    std::optional<TValue> enter;
    std::optional<TValue> leave;
    std::optional<TValue> full;

    std::optional<TValue> For(int kind) const {
        if (kind == kPresetEnter)
            return enter;
        if (kind == kPresetLeave)
            return leave;
        if (kind == kPresetFull)
            return full;
        return std::nullopt;
    }
};

// A field that the key animates: copied, compared, blended, stored and set
// by the presets. access is a member pointer or a function that gives the
// member of a key.
template <class TAccess, class TValue> struct CKeyField {
    TAccess access;
    EKeyBlend blend = EKeyBlend::Weighted;
    // Keys whose values lie closer than this are equal (for points and
    // vectors, the distance between them); 0 compares exactly.
    float tolerance = 0;
    CKeyPresets<TValue> presets{};
    // The document version from which a record holds the field; an older
    // record leaves it as it was. Records are always stored with it.
    uint16_t since = 0;

    CKeyField Blend(EKeyBlend b) const { return With(&CKeyField::blend, b); }
    CKeyField Within(float t) const { return With(&CKeyField::tolerance, t); }
    CKeyField Presets(std::optional<TValue> enter, std::optional<TValue> leave,
                      std::optional<TValue> full) const {
        return With(&CKeyField::presets, CKeyPresets<TValue>{enter, leave, full});
    }
    CKeyField Presets(const CKeyPresets<TValue>& p) const { return With(&CKeyField::presets, p); }
    CKeyField Since(uint16_t version) const { return With(&CKeyField::since, version); }

private:
    template <class TMember>
    CKeyField With(TMember CKeyField::*member, std::type_identity_t<TMember> value) const {
        CKeyField f = *this;
        f.*member = value;
        return f;
    }
};

template <class TClass, class TValue>
CKeyField<TValue TClass::*, TValue> KeyField(TValue TClass::*m) {
    return {m};
}
// A field reached through a function, for a member of a member:
// KeyFieldOf<float>([](auto& k) -> auto& { return k.wave.strength; }).
template <class TValue, class TAccess> CKeyField<TAccess, TValue> KeyFieldOf(TAccess access) {
    return {access};
}

// An id that the record holds and a load takes as it finds it, so that the
// record stores back byte for byte; it is not copied, compared or blended.
template <class TAccess> struct CKeyStoredId { TAccess access; };
template <class TClass> CKeyStoredId<int32_t TClass::*> KeyStoredId(int32_t TClass::*m) {
    return {m};
}

// The key's own id at the head of its record: a record with another id
// fails the archive, since the id chose the key's class.
struct CKeyCheckedId {
    int32_t id;
};
inline CKeyCheckedId KeyCheckedId(int32_t id) {
    return {id};
}

// Reads a record's leading id; another than the expected one fails the
// archive.
void ReadKeyId(CArchive& ar, int32_t expected);

// A float result truncated toward zero and held to a byte; NaN gives 0.
uint32_t TruncToByte(float v);

namespace key_fields {

uint32_t BlendColourBytes(uint32_t keep, uint32_t a, uint32_t b, float t);

inline float Weighted(float a, float b, float t) {
    return (1.0f - t) * a + t * b;
}
inline CFPoint Weighted(const CFPoint& a, const CFPoint& b, float t) {
    return a * (1 - t) + b * t;
}
inline CVector3 Weighted(const CVector3& a, const CVector3& b, float t) {
    return a * (1 - t) + b * t;
}
inline float Offset(float a, float b, float t) {
    return a + (b - a) * t;
}

inline bool Equal(float a, float b, float tolerance) {
    return tolerance > 0 ? std::fabs(a - b) < tolerance : a == b;
}
inline bool Equal(int32_t a, int32_t b, float) {
    return a == b;
}
inline bool Equal(uint32_t a, uint32_t b, float) {
    return a == b;
}
inline bool Equal(const CFPoint& a, const CFPoint& b, float tolerance) {
    if (tolerance > 0)
        return std::hypot(a.x - b.x, a.y - b.y) < tolerance;
    return a.x == b.x && a.y == b.y;
}
inline bool Equal(const CVector3& a, const CVector3& b, float tolerance) {
    if (tolerance > 0)
        return Vector3Distance(a, b) < tolerance;
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

template <class TValue>
TValue Blend(EKeyBlend blend, const TValue& keep, const TValue& a, const TValue& b, float t) {
    if constexpr (std::is_same_v<TValue, uint32_t>) {
        (void)blend;
        return BlendColourBytes(keep, a, b, t);
    } else if constexpr (std::is_same_v<TValue, int32_t>) {
        // Counts blend as floats and are truncated toward zero.
        (void)blend;
        (void)keep;
        return TruncToInt32(Weighted(float(a), float(b), t));
    } else if constexpr (std::is_same_v<TValue, float>) {
        (void)keep;
        return blend == EKeyBlend::Offset ? Offset(a, b, t) : Weighted(a, b, t);
    } else {
        (void)blend;
        (void)keep;
        return Weighted(a, b, t);
    }
}

// Every value as its little-endian 4-byte words.
template <class TValue>
requires std::is_arithmetic_v<TValue>
void Transfer(CArchive& ar, TValue& v) {
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}
inline void Transfer(CArchive& ar, CFPoint& v) {
    Transfer(ar, v.x);
    Transfer(ar, v.y);
}
inline void Transfer(CArchive& ar, CVector3& v) {
    Transfer(ar, v.x);
    Transfer(ar, v.y);
    Transfer(ar, v.z);
}

template <class TKey, class TAccess> decltype(auto) Member(TKey& key, const TAccess& access) {
    return std::invoke(access, key);
}

// The operations on one entry of a field list; ids take part only in the
// record.
template <class TKey, class A, class V>
void Copy(const CKeyField<A, V>& f, TKey& self, const TKey& other) {
    Member(self, f.access) = Member(other, f.access);
}
template <class TKey, class A> void Copy(const CKeyStoredId<A>&, TKey&, const TKey&) {}
template <class TKey> void Copy(const CKeyCheckedId&, TKey&, const TKey&) {}

template <class TKey, class A, class V>
bool Same(const CKeyField<A, V>& f, const TKey& self, const TKey& other) {
    return Equal(Member(self, f.access), Member(other, f.access), f.tolerance);
}
template <class TKey, class A> bool Same(const CKeyStoredId<A>&, const TKey&, const TKey&) {
    return true;
}
template <class TKey> bool Same(const CKeyCheckedId&, const TKey&, const TKey&) {
    return true;
}

template <class TKey, class A, class V>
void Mix(const CKeyField<A, V>& f, TKey& self, const TKey& a, const TKey& b, float t) {
    V& v = Member(self, f.access);
    v = Blend<V>(f.blend, v, Member(a, f.access), Member(b, f.access), t);
}
template <class TKey, class A>
void Mix(const CKeyStoredId<A>&, TKey&, const TKey&, const TKey&, float) {}
template <class TKey> void Mix(const CKeyCheckedId&, TKey&, const TKey&, const TKey&, float) {}

template <class TKey, class A, class V>
void Record(const CKeyField<A, V>& f, TKey& self, CArchive& ar) {
    if (ar.IsLoading() && f.since > 0 && GetDocumentVersion() < f.since)
        return;
    Transfer(ar, Member(self, f.access));
}
template <class TKey, class A> void Record(const CKeyStoredId<A>& f, TKey& self, CArchive& ar) {
    Transfer(ar, Member(self, f.access));
}
template <class TKey> void Record(const CKeyCheckedId& f, TKey&, CArchive& ar) {
    if (ar.IsStoring())
        ar << f.id;
    else
        ReadKeyId(ar, f.id);
}

template <class TKey, class A, class V>
void Preset(const CKeyField<A, V>& f, TKey& self, int kind) {
    if (const std::optional<V> v = f.presets.For(kind))
        Member(self, f.access) = *v;
}
template <class TKey, class A> void Preset(const CKeyStoredId<A>&, TKey&, int) {}
template <class TKey> void Preset(const CKeyCheckedId&, TKey&, int) {}

// The number with the range its presets and its value span.
template <class V> CKeyNumber KeyNumber(V& v, std::initializer_list<std::optional<V>> presets) {
    CKeyNumber number;
    if constexpr (std::is_same_v<V, float>)
        number.real = &v;
    else
        number.count = &v;
    for (const std::optional<V>& bound : presets) {
        if (!bound || !std::isfinite(float(*bound)))
            continue;
        number.low = std::min(number.low, float(*bound));
        number.high = std::max(number.high, float(*bound));
    }
    return number;
}

template <class TKey, class A, class V>
void Collect(const CKeyField<A, V>& f, TKey& self, std::vector<CKeyNumber>& out) {
    if constexpr (std::is_same_v<V, CFPoint>) {
        CFPoint& p = Member(self, f.access);
        const auto part = [](const std::optional<CFPoint>& q, float CFPoint::*axis) {
            return q ? std::optional<float>((*q).*axis) : std::nullopt;
        };
        const auto& presets = f.presets;
        for (float CFPoint::*axis : {&CFPoint::x, &CFPoint::y})
            out.push_back(
                KeyNumber<float>(p.*axis, {part(presets.enter, axis), part(presets.leave, axis),
                                           part(presets.full, axis), p.*axis}));
    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, int32_t>) {
        V& v = Member(self, f.access);
        out.push_back(KeyNumber<V>(v, {f.presets.enter, f.presets.leave, f.presets.full, v}));
    } else {
        (void)f;
        (void)self;
        (void)out;
    }
}
template <class TKey, class A>
void Collect(const CKeyStoredId<A>&, TKey&, std::vector<CKeyNumber>&) {}
template <class TKey> void Collect(const CKeyCheckedId&, TKey&, std::vector<CKeyNumber>&) {}

} // namespace key_fields

// The bodies of a key class from its field list. TBase is CEffectParam or
// a base that several key classes share (whose members the lists name).
template <class TKey, class TBase = CEffectParam> class CEffectKeyT : public TBase {
public:
    using TBase::TBase;

    std::unique_ptr<CEffectParam> CreateNew() const override { return std::make_unique<TKey>(); }
    void CopyFrom(const CEffectParam& other) override {
        if (const TKey* o = SameKeyClass<TKey>(other))
            ForEachField([&](const auto& f) { key_fields::Copy(f, Self(), *o); });
    }
    int IsEqual(const CEffectParam& other) const override {
        const TKey* o = SameKeyClass<TKey>(other);
        if (!o)
            return 0;
        bool same = true;
        ForEachField([&](const auto& f) { same = same && key_fields::Same(f, Self(), *o); });
        return same ? 1 : 0;
    }
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override {
        const TKey* x = SameKeyClass<TKey>(a);
        const TKey* y = SameKeyClass<TKey>(b);
        if (x && y)
            ForEachField([&](const auto& f) { key_fields::Mix(f, Self(), *x, *y, t); });
    }
    void Serialize(CArchive& ar) override {
        ForEachField([&](const auto& f) { key_fields::Record(f, Self(), ar); });
    }
    void SetPreset(int kind) override {
        ForEachField([&](const auto& f) { key_fields::Preset(f, Self(), kind); });
    }
    std::vector<CKeyNumber> Numbers() override {
        std::vector<CKeyNumber> out;
        ForEachField([&](const auto& f) { key_fields::Collect(f, Self(), out); });
        return out;
    }

private:
    TKey& Self() { return static_cast<TKey&>(*this); }
    const TKey& Self() const { return static_cast<const TKey&>(*this); }
    template <class TVisit> static void ForEachField(TVisit&& visit) {
        std::apply([&](const auto&... field) { (visit(field), ...); }, TKey::Fields());
    }
};
