// The swatch, thumbnail list and curve controls placed in typical states,
// for a gallery picture of the colour controls.
#pragma once

class QGridLayout;

// Appends one row per control (a label, then the control) below the rows
// the layout has. The layout should be installed on its widget already.
void AddColourControlsPartB(QGridLayout& grid);
