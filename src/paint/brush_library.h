// The brush library's model: the five brush set files, the list of the set
// shown, and the changes the library window makes to it. The list is kept
// in memory and written back when another set is shown, before an import
// and when the library closes.
#pragma once

#include "paint/brush_set.h"

#include <string>

// The sets, by file name in the data folder.
inline constexpr const char* kBrushSetDefault = "BrushDefault.Sys";
inline constexpr const char* kBrushSetAir = "BrushAir.Sys";
inline constexpr const char* kBrushSetFx = "BrushFX.Sys";
inline constexpr const char* kBrushSetSolid = "BrushSolid.Sys";
inline constexpr const char* kBrushSetPhotoshop = "BrushPhotoshop.Sys";

class CBrushLibrary {
public:
    // A set keeps at least this many brushes: Remove does nothing below it.
    static constexpr int kMinimumForRemove = 3;

    const std::string& CurrentSet() const { return m_set; }
    CBrushList& List() { return m_list; }
    const CBrushList& List() const { return m_list; }
    int Count() const { return int(m_list.size()); }

    // Reads the current set from its file: empty when the file is missing;
    // a damaged file gives the brushes before the damage, and the list is
    // then never written over the file.
    BrushSetResult Reload();
    // Writes the list to the current set's file.
    BrushSetResult Save();
    // Writes the list shown and shows the named set.
    void SwitchTo(const std::string& setName);
    // Writes the list shown, makes the Photoshop set current and empties
    // it: the brushes an import adds replace it.
    void BeginImport();

    // Removes brush index when the set holds at least kMinimumForRemove.
    bool Remove(int index);
    // Brush index becomes a full copy of brush, paint included, keeping
    // its own name.
    bool ReplaceAt(int index, const CPaintBrush& brush);
    // Brush index takes the edited settings and keeps its own paint.
    bool EditAt(int index, const CPaintBrush& edited);
    bool Rename(int index, const std::string& name);
    void Append(const CPaintBrush& brush);

private:
    bool Has(int index) const { return index >= 0 && index < Count(); }

    std::string m_set = kBrushSetDefault;
    CBrushList m_list;
};

// The brushes the default set starts with on a machine that has no set file
// yet: round tips of a few sizes and one brush of each textured style.
CBrushList StarterBrushSet();

// A library brush made from a grey picture (an imported Photoshop brush):
// a square, fully opaque tip named "Brush_<number + 1>" whose shape texture
// is the picture, as large as the picture (at most 128 pixels), spacing 50.
CPaintBrush MakeTextureBrush(int number, const std::string& imagePath);
