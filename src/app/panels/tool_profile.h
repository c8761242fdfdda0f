// The line widths of the curve and free-hand tools, kept in the profile's
// "Paint" section from one run to the next, and the Fill, Spray Gun and
// Blur tools' settings ("Paint" and "Blur Tool" sections).
#pragma once

class CToolManager;
class QSettings;

void LoadToolLineWidths(CToolManager& tools, QSettings& profile);
void SaveToolLineWidths(const CToolManager& tools, QSettings& profile);
void LoadPaintToolSettings(CToolManager& tools, QSettings& profile);
void SavePaintToolSettings(const CToolManager& tools, QSettings& profile);
