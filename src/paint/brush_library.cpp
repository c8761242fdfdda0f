/*
 * Holds one brush set in memory and moves it to and from the file chosen by the current set name.
 * Edits change only the list until Save writes it, so changing sets saves the old list before the
 * name moves on. Calls that take an index check it and return false when it is out of range. Two
 * free functions build brushes from a picture and a starter list.
 */
#include "paint/brush_library.h"

#include <algorithm>

BrushSetResult CBrushLibrary::Reload() {
    m_list.clear();
    m_list.SetPartial(false);
    return LoadBrushSet(m_list, GetBrushSetPath(m_set));
}

BrushSetResult CBrushLibrary::Save() {
    return SaveBrushSet(m_list, GetBrushSetPath(m_set));
}

void CBrushLibrary::SwitchTo(const std::string& setName) {
    // Must come before the name changes: Save writes to the path of m_set, so the old brushes
    // would otherwise overwrite the new set.
    Save();
    m_set = setName;
    Reload();
}

void CBrushLibrary::BeginImport() {
    Save();
    m_set = kBrushSetPhotoshop;
    // Starts empty instead of loading, so the next Save replaces what that set held.
    m_list.clear();
    m_list.SetPartial(false);
}

bool CBrushLibrary::Remove(int index) {
    if (Count() < kMinimumForRemove || !Has(index))
        return false;
    m_list.erase(m_list.begin() + index);
    return true;
}

bool CBrushLibrary::ReplaceAt(int index, const CPaintBrush& brush) {
    if (!Has(index))
        return false;
    CPaintBrush& target = m_list[size_t(index)];
    // Copied first, because the assignment overwrites the name along with the settings.
    const std::string name = target.name;
    target = brush;
    target.name = name;
    return true;
}

bool CBrushLibrary::EditAt(int index, const CPaintBrush& edited) {
    if (!Has(index))
        return false;
    m_list[size_t(index)].CopySettings(edited);
    return true;
}

bool CBrushLibrary::Rename(int index, const std::string& name) {
    if (!Has(index))
        return false;
    m_list[size_t(index)].name = name;
    return true;
}

void CBrushLibrary::Append(const CPaintBrush& brush) {
    m_list.push_back(brush);
}

CPaintBrush MakeTextureBrush(int number, const std::string& imagePath) {
    CPaintBrush brush;
    brush.shape = 1;
    // Two points at the same height ask for even opacity over the square tip, leaving the picture
    // to shape it.
    brush.transparencyPoints[0] = CFPoint(0.0f, 255.0f);
    brush.transparencyPoints[1] = CFPoint(255.0f, 255.0f);
    brush.transparencyCount = 2;
    brush.name = "Brush_" + std::to_string(number + 1);
    brush.shapeTexture.path = imagePath;
    brush.FitSizeToShapeTexture();
    brush.spacing = 50.0f;
    // Capped after the fit: a picture of 200 by 100 fits to 150 and ends at 128.
    brush.size = std::min(brush.size, 128.0f);
    return brush;
}

CBrushList StarterBrushSet() {
    const struct {
        const char* name;
        float size;
        int style;
    } starters[] = {{"Round 4", 4, CPaintBrush::kPaintBrush},
                    {"Round 10", 10, CPaintBrush::kPaintBrush},
                    {"Round 24", 24, CPaintBrush::kPaintBrush},
                    {"Bristle", 24, CPaintBrush::kBristle},
                    {"Chalk", 20, CPaintBrush::kChalk},
                    {"Chinese Brush", 30, CPaintBrush::kChineseBrush},
                    {"Charcoal", 16, CPaintBrush::kCharCoal}};
    CBrushList list;
    for (const auto& starter : starters) {
        CPaintBrush brush;
        brush.name = starter.name;
        brush.size = starter.size;
        brush.style = starter.style;
        list.push_back(brush);
    }
    return list;
}
