// The colour controls in typical states, one labelled row each, for a
// gallery picture a person looks at. Rows are added below what the grid
// holds; the grid must already be set on its page.
#pragma once

class QGridLayout;

// The HSV field and bar in their three modes, the four channel sliders, the
// gradient bar and the histogram.
void AddColourControlsPartA(QGridLayout& grid);
