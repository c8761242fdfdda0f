/*
 * Reads and writes the block shared by the control kinds, splits captions into entries and carries
 * edits from a property page to its item. Serialize handles the common fields, then follows the
 * pointers from StoredFields, so a kind can add int32 fields without stream code of its own.
 */
#include "simctl/sim_control_item.h"

#include "foundation/io/archive.h"

#include <algorithm>
#include <limits>

namespace {

bool OutsideCoordinates(int32_t v) {
    return v < -kMaxSimControlCoordinate || v > kMaxSimControlCoordinate;
}

} // namespace

int32_t PercentOf(int step, int32_t whole) {
    // The product is taken in 64 bits before it is held to int32; 50 percent of 5 gives 2.
    const int64_t value = int64_t(step) * int64_t(whole) / 100;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

void CSimControlItem::Serialize(CArchive& ar) {
    const std::vector<int32_t*> own = StoredFields();
    if (ar.IsStoring()) {
        ar << int32_t(1) << faceName << height << italic << bold;
        ar << rect.left << rect.top << rect.right << rect.bottom;
        ar << staticEdge << clientEdge << disabled << focused << modelFrame;
        ar << caption << int32_t(1);
        for (const int32_t* field : own)
            ar << *field;
        return;
    }
    // Both versions are 1 in every block written; they are read past.
    int32_t version = 0;
    ar >> version;
    ar.ReadString(faceName, kMaxSimFaceNameBytes, "control font face name");
    ar >> height >> italic >> bold;
    ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
    // The state is tested first so that a short read is not reported as a bad rectangle. On
    // failure the item stays partly filled, so the caller must check the archive before using it.
    if (ar.IsOk() && (OutsideCoordinates(rect.left) || OutsideCoordinates(rect.top) ||
                      OutsideCoordinates(rect.right) || OutsideCoordinates(rect.bottom) ||
                      rect.right < rect.left || rect.bottom < rect.top)) {
        ar.Fail("control item: rectangle (" + std::to_string(rect.left) + ", " +
                std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", " +
                std::to_string(rect.bottom) + ") is inverted or leaves +-" +
                std::to_string(kMaxSimControlCoordinate));
        return;
    }
    ar >> staticEdge >> clientEdge >> disabled >> focused >> modelFrame;
    ar.ReadString(caption, kMaxSimCaptionBytes, "control caption");
    ar >> version;
    // Taken without a range check; the kinds clamp such values when they show them.
    for (int32_t* field : own)
        ar >> *field;
}

std::vector<std::string> SplitCaptionLines(const std::string& caption) {
    std::vector<std::string> lines;
    std::string rest = caption;
    for (;;) {
        // "A\r\nB" breaks at 1, and the rest starts at 3. A caption ending in a break gets an
        // empty last entry.
        const size_t at = rest.find('\r');
        if (at == std::string::npos || at == 0)
            break;
        lines.push_back(rest.substr(0, at));
        // The carriage return and the character after it (the line feed).
        rest = at + 2 <= rest.size() ? rest.substr(at + 2) : std::string();
    }
    lines.push_back(rest);
    return lines;
}

void CSimControlPage::SetItem(CSimControlItem* item) {
    m_item = item;
    // Unbinding keeps the last kind and does not refresh the controls.
    if (!item)
        return;
    m_kind = item->GetKind();
    Refresh();
}

void CSimControlPage::NotifyChanged() {
    if (!m_item)
        return;
    // Stored before the handler runs, so the owner finds the new values in the item.
    StoreControls();
    if (m_changed)
        m_changed();
}
