// Fills dragged between the colour controls (from an image list's cell onto
// a colour icon, or from one program window to another): a private MIME
// type whose bytes are the fill style's transfer record.
#pragma once

#include <QString>

class CFillStyle;
class QMimeData;

inline constexpr char kFillStyleMimeType[] = "application/x-quorvane-fill-style";

// New mime data carrying the fill; the caller (or the drag) owns it.
QMimeData* MakeFillMimeData(const CFillStyle& fill);
// Whether the data offers a fill at all, before its bytes are read.
bool OffersFill(const QMimeData* mime);
// The fill the data carries. False when it carries none or its bytes do not
// read as a fill; error then says why, and fill is left as it was.
bool ReadFillMimeData(const QMimeData* mime, CFillStyle& fill, QString* error = nullptr);
