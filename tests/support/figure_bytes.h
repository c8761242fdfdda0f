// The stored bytes of one figure (its type name and record, as the undo
// snapshots and the project file hold them), for tests that compare a
// figure before and after an edit, an undo or a redo.
#pragma once

#include "foundation/io/archive.h"
#include "scene/undo_command.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> FigureBytes(CGraph& figure) {
    CProgramVersionScope version;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    StoreFigureSnapshot(ar, figure);
    return file.Detach();
}
