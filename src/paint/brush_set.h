// Brush lists and the brush set files (".Sys") of the brush library: an
// int32 count, then the records, with no header or version.
#pragma once

#include "paint/paint_brush.h"

#include <string>
#include <vector>

class CBrushList : public std::vector<CPaintBrush> {
public:
    // Set when the last load stopped on a damaged record: the list holds
    // only the brushes read before it, and must not replace the file.
    bool IsPartial() const { return m_partial; }
    void SetPartial(bool partial) { m_partial = partial; }

private:
    bool m_partial = false;
};

enum class BrushSetResult { Ok, Missing, Damaged, WriteFailed, Refused };

// Path of a set file in the data folder.
std::string GetBrushSetPath(const std::string& setName);

// Reads the set under the program's own document version (the writer always
// writes the newest layout). A missing file leaves the list alone; a damaged
// one keeps the brushes read before the damage, marks the list partial and
// reports the file and the fault.
BrushSetResult LoadBrushSet(CBrushList& list, const std::string& path);
// Writes through a temporary file renamed into place, so a failed write
// keeps the old set. A partial list is refused.
BrushSetResult SaveBrushSet(const CBrushList& list, const std::string& path);

// The same forms on an archive, for memory streams and tests.
bool ReadBrushSet(CArchive& ar, CBrushList& list);
void WriteBrushSet(CArchive& ar, const CBrushList& list);
