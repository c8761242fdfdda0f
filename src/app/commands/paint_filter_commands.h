// The Paint Filter menu: a command per paint filter (ids 30000 and up, in
// the filter table's order), enabled while the current figure is a
// Painter; the "Color" sub-menu holds the colour filters.
#pragma once

class CCommandTable;
class IAppWindow;
class QMenu;

void AddPaintFilterCommands(CCommandTable& table, IAppWindow& window);
// Puts the "Color" sub-menu with the colour filters' commands first in the
// "Paint Fi&lter" menu, which holds the other filters.
void BuildPaintFilterMenu(QMenu& menu, const CCommandTable& table);
// Runs the filter of the command on the current Painter: at once when it
// has no dialog, else with its dialog and the live preview; OK is one undo
// step, Cancel leaves the Painter as it was. False when there is no
// Painter or no such filter.
bool RunPaintFilter(IAppWindow& window, int commandId);
