// The Icon Extract tool: its file kept between runs, the thumbnail cells
// fitted to the list, and the drag that places the chosen icon as a new
// Painter with its transparency, one undo step.
#include "../tool_test_scene.h"
#include "figures/kinds/painter_object.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "scene/undo_manager.h"
#include "tools/extract/icon_extract_tool.h"

#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An icon file of one 4 x 4 picture of 32 bits: opaque blue but for a
// transparent top row and a half-transparent pixel.
std::vector<uint8_t> SmallIcon() {
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, 4);
    Put32(dib, 8);
    Put16(dib, 1);
    Put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    for (int row = 3; row >= 0; --row) { // bottom-up
        for (int x = 0; x < 4; ++x) {
            const uint32_t alpha = row == 0 ? 0 : (row == 2 && x == 1 ? 128 : 255);
            Put32(dib, alpha << 24 | 0x0000FFu);
        }
    }
    for (int row = 0; row < 4; ++row)
        Put32(dib, 0); // the mask
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 1);
    file.insert(file.end(), {4, 4, 0, 0});
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, uint32_t(dib.size()));
    Put32(file, 22);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

class IconTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Tools().SelectToolById(kToolIconExtract);
        path = home.Path() + "/small.ico";
        WriteFileBytes(path, SmallIcon());
    }
    CIconExtractTool& Tool() {
        auto* tool = dynamic_cast<CIconExtractTool*>(Tools().FindTool(kToolIconExtract));
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
    std::string path;
};

TEST_F(IconTool, ADragPlacesTheIconAsAPainterWithItsTransparency) {
    std::string error;
    ASSERT_TRUE(Tool().LoadFile(path, error)) << error;
    ASSERT_EQ(Tool().GetSelected(), 0);
    const int before = scene.GetObjectCount();
    Drag(POINT{100, 80}, POINT{150, 120});
    ASSERT_EQ(scene.GetObjectCount(), before + 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    const CArgbImage& block = *painter->GetBlock();
    ASSERT_EQ(block.Width(), 4);
    // Its top-left corner 8 above and left of the rectangle's.
    EXPECT_FLOAT_EQ(painter->GetTransform().position.x, 92 + 2);
    EXPECT_FLOAT_EQ(painter->GetTransform().position.y, 72 + 2);
    EXPECT_EQ(block.Row(0)[0], 0u);
    EXPECT_EQ(block.Row(2)[1], 0x800000FFu);
    EXPECT_EQ(block.Row(3)[3], 0xFF0000FFu);
    // The selection tool takes over.
    EXPECT_EQ(Tools().GetCurrentTool()->GetId(), kToolSelection);
    // One undo step takes it away.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), before);
}

TEST_F(IconTool, AClickWithoutADragStillPlacesIt) {
    std::string error;
    ASSERT_TRUE(Tool().LoadFile(path, error)) << error;
    Replay({{CGestureStep::Press, 60, 50}, {CGestureStep::Release, 60, 50}});
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    EXPECT_FLOAT_EQ(painter->GetTransform().position.x, 52 + 2);
}

TEST_F(IconTool, NoIconChosenCreatesNothing) {
    const int before = scene.GetObjectCount();
    Drag(POINT{100, 80}, POINT{150, 120});
    EXPECT_EQ(scene.GetObjectCount(), before);
    std::string error;
    EXPECT_FALSE(Tool().LoadFile(home.Path() + "/missing.exe", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(IconTool, TheFileIsKeptBetweenRuns) {
    std::string error;
    ASSERT_TRUE(Tool().LoadFile(path, error)) << error;
    Tools().RemoveAll();
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile(kIconFileBlock, block));
    ASSERT_EQ(block.size(), path.size() + 1);
    EXPECT_EQ(block.back(), 0);
    BuildTools(Tools(), site);
    EXPECT_EQ(Tool().GetPath(), path);
    // A block without its terminating zero is not taken.
    ASSERT_TRUE(SaveDataFile(kIconFileBlock, std::vector<uint8_t>{'a', 'b'}));
    std::string text = "kept";
    EXPECT_FALSE(LoadTextBlock(kIconFileBlock, text));
    EXPECT_EQ(text, "kept");
}

TEST(IconCells, AWholeNumberOfCellsFillsTheList) {
    const struct {
        int width, cell, expectedCell, expectedColumns;
    } cases[] = {
        {200, 48, 61, 3}, // 184 / (184 / 48) = 61; 200 / 61 = 3
        {100, 48, 84, 1}, // one cell of the whole width
        {40, 48, 24, 1},  // narrower than a cell: no division by zero
        {16, 48, 48, 1},  // no room at all
        {0, 48, 48, 1},   {200, 0, 184, 1},
    };
    for (const auto& c : cases) {
        int columns = 0;
        EXPECT_EQ(FitIconCells(c.width, c.cell, columns), c.expectedCell) << c.width;
        EXPECT_EQ(columns, c.expectedColumns) << c.width;
    }
}

} // namespace
