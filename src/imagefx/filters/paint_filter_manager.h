// The Paint Filter menu's filters: one table in menu-command order. An
// entry's index plus 30000 is its command id; its kind puts it into the
// "Paint Fi&lter" menu (0) or the "Color" sub-menu (1).
#pragma once

#include "imagefx/filters/paint_filter.h"

#include <memory>
#include <span>

struct CPaintFilterEntry {
    int menuKind;
    const char* name;
    std::unique_ptr<CPaintFilter> (*create)();
};

class CPaintFilterManager {
public:
    static constexpr int kBaseCommandId = 30000;
    // The command range the main window routes here.
    static constexpr int kLastCommandId = 30030;

    int GetBaseCommandId() const { return kBaseCommandId; }
    std::span<const CPaintFilterEntry> Entries() const;
    // The entry of a command id, or null.
    const CPaintFilterEntry* Find(int commandId) const;
    // A new filter object for the command, or null.
    std::unique_ptr<CPaintFilter> Create(int commandId) const;
};

const CPaintFilterManager& GetPaintFilterManager();
