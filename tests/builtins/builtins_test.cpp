/*
 * Registers the built-ins twice and compares what the registries hold after each run. The first
 * run is checked against lists written out here, so adding or removing an effect or figure kind
 * means editing them; the second is checked against the first.
 */
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/graph.h"
#include "paint/paint_brush.h"
#include "simctl/sim_control_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds copies rather than references, so the first snapshot stays as it was while registration
// runs again.
struct CRegistries {
    std::vector<int> formIds;
    std::vector<int> imageIds;
    std::vector<std::string> figureKinds;
    std::vector<unsigned> controlKinds;
    bool brushServices;
};

CRegistries Snapshot() {
    CRegistries r;
    for (const CEffectRegistry::CEntry& e : GetFormEffectRegistry().List())
        r.formIds.push_back(e.id);
    for (const CEffectRegistry::CEntry& e : GetImageEffectRegistry().List())
        r.imageIds.push_back(e.id);
    r.figureKinds = GetFigureKindNames();
    r.controlKinds = GetSimControlRegistry().GetKinds();
    const CBrushServices& services = GetBrushServices();
    // One missing callback is enough to make this false.
    r.brushServices = services.loadTextureImage && services.renderFillToImage;
    return r;
}

TEST(RegisterBuiltins, FillsEveryRegistryAndAgainChangesNothing) {
    RegisterBuiltins();
    const CRegistries first = Snapshot();
    // Vectors compare element by element, so the order of the ids counts as well as their
    // presence.
    EXPECT_EQ(
        first.formIds,
        (std::vector<int>{-1,   0,    1,    2,    3,    4,    5,    6,    7,     10,    15,   20,
                          22,   30,   35,   36,   200,  203,  204,  302,  303,   1000,  1001, 1005,
                          1200, 1201, 3007, 3008, 3009, 3010, 5000, 5001, 10000, 10001, 20000}));
    EXPECT_EQ(first.imageIds, (std::vector<int>{-1, 100, 101, 102, 103, 200, 201, 202, 203, 205,
                                                300, 3000, 3001, 3002, 3003}));
    // The names stand in byte order, which puts lowercase "star" after "Text".
    EXPECT_EQ(
        first.figureKinds,
        (std::vector<std::string>{"Compound", "Curver", "Elipse", "Figure Text", "Graph", "Image",
                                  "Movie", "Painter", "Simulate Control", "Text", "star"}));
    EXPECT_EQ(first.controlKinds.size(), 18u);
    EXPECT_TRUE(first.brushServices);
    // A listed name must also create a figure; EXPECT lets the loop go on and report each kind
    // that fails.
    for (const std::string& kind : first.figureKinds)
        EXPECT_NE(CreateObjectByType(kind), nullptr) << kind;

    // An entry added twice would lengthen its list, for example 19 control kinds against 18, and
    // fail below.
    RegisterBuiltins();
    const CRegistries second = Snapshot();
    EXPECT_EQ(second.formIds, first.formIds);
    EXPECT_EQ(second.imageIds, first.imageIds);
    EXPECT_EQ(second.figureKinds, first.figureKinds);
    EXPECT_EQ(second.controlKinds, first.controlKinds);
    EXPECT_TRUE(second.brushServices);
}

} // namespace
