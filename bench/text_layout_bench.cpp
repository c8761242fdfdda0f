// Text layout: a 200-character paragraph at 48 pixels laid out into glyph
// outlines and rasterised into its mask, as a Text figure does after every
// edit. Glyphs per second, with the glyph-outline cache warm and with it off
// (every glyph read and converted from the font again).
#include "figures/text/text_model.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/text/glyph_font.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 200 characters in five lines of 39 and the line breaks between them.
std::string Paragraph() {
    const std::string line = "Motion titles move across the canvas. ";
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += line + (i < 4 ? "\n" : "");
    text.resize(200, 'x');
    return text;
}

void LayOut(benchmark::State& state, bool cache, bool rasterise) {
    SetGlyphCacheEnabled(cache);
    CTextAttrib attrib;
    attrib.text = Paragraph();
    attrib.fontStyle.height = 48;
    attrib.fontStyle.width = 48;
    CTextModel model;
    model.SetTextAttrib(attrib);
    model.Rebuild(); // warms the cache when it is on
    int glyphs = 0;
    for (auto _ : state) {
        model.Rebuild();
        if (rasterise) {
            const RECT b = model.GetBounds();
            CByteMask mask(RectWidth(b), RectHeight(b));
            mask.left = b.left;
            mask.top = b.top;
            model.RasterizeToMask(mask, 1, 0, 0, 0);
            benchmark::DoNotOptimize(mask.Data());
        }
        glyphs = 0;
        for (const auto& line : model.GetLines())
            glyphs += int(line->glyphs.size());
    }
    state.counters["glyphs_per_second"] = benchmark::Counter(
        double(glyphs) * double(state.iterations()), benchmark::Counter::kIsRate);
    SetGlyphCacheEnabled(true);
}

void BM_TextLayoutAndRasterCached(benchmark::State& state) {
    LayOut(state, true, true);
}
void BM_TextLayoutAndRasterUncached(benchmark::State& state) {
    LayOut(state, false, true);
}
// The layout alone, where the cache's share shows.
void BM_TextLayoutCached(benchmark::State& state) {
    LayOut(state, true, false);
}
void BM_TextLayoutUncached(benchmark::State& state) {
    LayOut(state, false, false);
}

BENCHMARK(BM_TextLayoutAndRasterCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutAndRasterUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutUncached)->Unit(benchmark::kMillisecond);

} // namespace
