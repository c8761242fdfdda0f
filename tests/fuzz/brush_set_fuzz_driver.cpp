// libFuzzer entry around the brush set reader: the bytes as a ".Sys" set.
// Whatever the bytes, the reader must refuse or read them without a crash,
// a set that reads whole must be written again, and every brush it holds
// must make its dab, a stamp and short strokes in bounded memory.
#include "foundation/io/archive.h"
#include "paint/brush_set.h"
#include "paint/brush_stroke.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CBrushList list;
    if (!ReadBrushSet(ar, list))
        return 0;
    CMemFile out;
    CArchive store(&out, CArchive::store);
    WriteBrushSet(store, list);
    for (size_t i = 0; i < list.size(); ++i) {
        CPaintBrush& brush = list[i];
        // Larger tips are allowed but only slow the run down: their pictures
        // are the same code at a larger size.
        if (std::fabs(brush.size) > 512.0f)
            continue;
        // The paint tools switch simulated pressure on for a stroke.
        brush.pressureSimulation = int32_t(i % 2);
        brush.PrepareDab();
        CRandomGenerator stampRandom{uint32_t(i)};
        brush.ApplyStampEffects(CStampParams{3, -2, 30.0f, 0.5f}, stampRandom);
        // A short stroke of each kind over a small canvas.
        CArgbImage canvas(RECT{0, 0, 24, 24});
        canvas.Fill(0xFF808080);
        const float pressures[2] = {0.2f, 1.0f};
        CStrokeContext stroke;
        stroke.Begin(CFPoint(2, 3));
        PaintBrushSegment(BlockOf(canvas), brush, POINT{2, 3}, POINT{20, 17}, false, true, 0.0f,
                          pressures, stroke);
        stroke.Begin(CFPoint(1.5f, 20.25f));
        PaintStrokeSegment(BlockOf(canvas), brush, CFPoint(1.5f, 20.25f), CFPoint(22, 4), true,
                           false, 0.0f, false, pressures, stroke);
    }
    return 0;
}
