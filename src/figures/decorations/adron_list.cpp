#include "figures/decorations/adron_list.h"

#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <algorithm>
#include <utility>

namespace {

// A clone that starts (or ends) a fade: no width for an edge, no distance
// for a shadow, a transparent fill colour for the other kinds.
std::unique_ptr<CAdron> InvisibleClone(const CAdron& adron) {
    std::unique_ptr<CAdron> clone = adron.Clone();
    if (auto* edge = dynamic_cast<CEdgeAdron*>(clone.get()))
        edge->width = 0.0f;
    else if (auto* shadow = dynamic_cast<CShadowAdron*>(clone.get()))
        shadow->distance = 0.0f;
    else
        clone->fill.colour &= 0x00FFFFFFu;
    return clone;
}

// A stored picture path found in its resource folder; a picture that is
// not there keeps its stored path, so that saving the list again does not
// lose the reference.
void ResolvePicture(std::string& path, const char* folder) {
    if (path.empty())
        return;
    std::string found = ResolveResourcePath(path, folder);
    if (!found.empty())
        path = std::move(found);
}

} // namespace

CAdronList::CAdronList() {
    fill.kind = 0;
    fill.colour = 0;
}

CAdronList::~CAdronList() {
    DeleteAll();
}

void CAdronList::DeleteAll() {
    decorations.clear();
}

int CAdronList::RemoveAt(int index) {
    if (index < 0 || size_t(index) >= decorations.size())
        return 0;
    decorations.erase(decorations.begin() + index);
    return 1;
}

void CAdronList::MoveUp(int index) {
    if (index < 1 || size_t(index) >= decorations.size())
        return;
    std::swap(decorations[size_t(index)], decorations[size_t(index) - 1]);
}

void CAdronList::MoveDown(int index) {
    if (index < 0 || size_t(index) + 1 >= decorations.size())
        return;
    std::swap(decorations[size_t(index)], decorations[size_t(index) + 1]);
}

void CAdronList::Copy(const CAdronList& other) {
    if (&other == this)
        return;
    DeleteAll();
    for (const auto& adron : other.decorations)
        decorations.push_back(adron->Clone());
    fill.Copy(other.fill);
    rasterMode = other.rasterMode;
}

void CAdronList::Interpolate(const CAdronList& a, const CAdronList& b, float t) {
    if (&a == this || &b == this) {
        // Blend from a snapshot: the decorations below change as they blend.
        CAdronList snapshot;
        snapshot.Copy(*this);
        Interpolate(&a == this ? snapshot : a, &b == this ? snapshot : b, t);
        return;
    }
    {
        const CFillStyle from(a.fill), to(b.fill);
        InterpolateFillStyle(from, to, fill, t);
    }
    const size_t countA = a.decorations.size(), countB = b.decorations.size();
    if (std::max(countA, countB) - std::min(countA, countB) > 1)
        return;

    // The blend sets this list's decoration i from a's i and b's i, so this
    // list holds a's decorations; a list of another length is made a copy
    // of a's first.
    if (decorations.size() != countA) {
        DeleteAll();
        for (const auto& adron : a.decorations)
            decorations.push_back(adron->Clone());
    }
    std::vector<const CAdron*> fromList, toList;
    for (const auto& adron : a.decorations)
        fromList.push_back(adron.get());
    for (const auto& adron : b.decorations)
        toList.push_back(adron.get());

    std::unique_ptr<CAdron> invisible;
    if (countB == countA + 1) {
        invisible = InvisibleClone(*b.decorations.back());
        fromList.push_back(invisible.get());
        decorations.push_back(invisible->Clone()); // fades in
    } else if (countA == countB + 1) {
        invisible = InvisibleClone(*a.decorations.back());
        toList.push_back(invisible.get()); // this list's last fades out
    }
    for (size_t i = 0; i < decorations.size(); ++i)
        decorations[i]->Interpolate(*fromList[i], *toList[i], t);
}

void CAdronList::GetReversed(std::vector<CAdron*>& out) const {
    out.clear();
    for (auto it = decorations.rbegin(); it != decorations.rend(); ++it)
        out.push_back(it->get());
}

bool CAdronList::UsesImage(const std::string& path) const {
    if (fill.UsesImageFile(path))
        return true;
    return std::any_of(decorations.begin(), decorations.end(),
                       [&](const auto& adron) { return adron->fill.UsesImageFile(path); });
}

void CAdronList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(decorations.size());
        for (const auto& adron : decorations) {
            ar << adron->kind;
            adron->Serialize(ar);
        }
        fill.Serialize(ar);
        ar << rasterMode;
        mask.Serialize(ar);
        material.Serialize(ar);
        return;
    }
    DeleteAll();
    int32_t count = 0;
    ar >> count;
    // Each decoration takes at least its tag, the base fields, the part's
    // kind and a fill's kind, colour and three flags: 44 bytes.
    if (!ar.CheckCount(count, 44, "decorations"))
        return;
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        int32_t kind = 0;
        ar >> kind;
        std::unique_ptr<CAdron> adron = CreateAdron(kind);
        if (!adron) {
            if (ar.IsOk())
                ar.Fail("decoration " + std::to_string(i) + ": kind " + std::to_string(kind) +
                        " is not one of 0 to " + std::to_string(CAdron::kLastKind));
            break;
        }
        adron->Serialize(ar);
        decorations.push_back(std::move(adron));
    }
    if (ar.IsBad()) {
        DeleteAll();
        return;
    }
    fill.Serialize(ar);
    if (GetDocumentVersion() >= kDecorationRasterModeSince)
        ar >> rasterMode;
    mask.Serialize(ar);
    material.Serialize(ar);
    if (ar.IsBad())
        return;
    ResolvePicture(mask.path, "\\Mask\\");
    ResolvePicture(material.path, "\\Material\\");
}
