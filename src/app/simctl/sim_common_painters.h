// The live widgets of the common control kinds: Progress (and the message
// box entry, a plain progress bar), the scroll bars, Slider, Spin, Tab
// control, Date time pick control and Month Calendar. Each is the nearest
// Qt widget set from the item's fields, with what Qt does not draw itself
// (the slider's selection range and single tick, the calendar's today
// mark) painted on top. Nothing here reads the wall clock: dates come from
// the item, shown in UTC, so a capture of the same item is the same
// picture every time.
#pragma once

#include <memory>

class CSimControlItem;
class QWidget;

// The widget of a common kind, not sized; null for any other kind.
std::unique_ptr<QWidget> CreateCommonControlWidget(const CSimControlItem& item);

// True when the item asks for the thin black window border (the Slider's
// and the Tab control's "Border").
bool HasWindowBorder(const CSimControlItem& item);
