// The toolbox's 24 entries, in their fixed order, built into the scene's
// tool manager.
#pragma once

#include "tools/tool.h"

class CToolManager;

// The entry made current when no profile value says otherwise (the IMAGE
// group; the selection tool replaces it at once).
constexpr int kDefaultToolIndex = 9;
constexpr int kToolboxEntryCount = 24;

// Empties the manager and fills it with the toolbox entries (groups with their
// members), makes the entry at profileIndex current, then the selection
// tool, with which the program always starts.
void BuildTools(CToolManager& manager, CToolSite& site, int profileIndex = kDefaultToolIndex);
