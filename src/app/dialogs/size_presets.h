// The lists of frame sizes offered by the Project Setup dialog and the
// Animation Wizard: the common banner and screen sizes, to which each adds
// the sizes its user typed, kept for the rest of the run.
#pragma once

#include <QSize>
#include <QString>

#include <vector>

// The 19 sizes both lists start with, smallest first.
std::vector<QSize> DefaultSizePresets();
// "640 x 480 Pixels".
QString SizePresetText(int width, int height);
// The index of the size in the list; -1 when it is not there.
int FindSizePreset(const std::vector<QSize>& presets, int width, int height);
