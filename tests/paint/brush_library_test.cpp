// The brush library's model: the edits of the library window, switching
// sets, and that a set read only in part is never written over its file.
#include "foundation/io/archive.h"
#include "paint/brush_library.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

CPaintBrush Named(const std::string& name, float size, uint32_t colour = 0xFF0000FF) {
    CPaintBrush brush;
    brush.name = name;
    brush.size = size;
    brush.paint.SetSolidColour(colour);
    return brush;
}

// Saves through SaveBrushSet, so callers declare a CTempHome first to have the path lead into a
// temporary folder. ASSERT_EQ returns from this helper only: a failed save is recorded, but the
// calling test runs on.
void WriteSet(const std::string& set, const std::vector<CPaintBrush>& brushes) {
    CBrushList list;
    list.assign(brushes.begin(), brushes.end());
    ASSERT_EQ(SaveBrushSet(list, GetBrushSetPath(set)), BrushSetResult::Ok);
}

std::vector<std::string> Names(const CBrushList& list) {
    std::vector<std::string> names;
    for (const CPaintBrush& brush : list)
        names.push_back(brush.name);
    return names;
}

TEST(BrushLibrary, RemoveKeepsAtLeastTwoBrushes) {
    CBrushLibrary library;
    library.Append(Named("a", 4));
    library.Append(Named("b", 5));
    // With two brushes left even a valid index is refused, and the count stays at 2. The third
    // brush added below is what makes a removal possible.
    EXPECT_FALSE(library.Remove(0));
    EXPECT_EQ(library.Count(), 2);
    library.Append(Named("c", 6));
    // With three brushes the valid indexes are 0 to 2, so 3 is one past the end. The count would
    // allow a removal here, so the refusal comes from the index alone.
    EXPECT_FALSE(library.Remove(3));
    EXPECT_FALSE(library.Remove(-1));
    EXPECT_TRUE(library.Remove(1));
    EXPECT_EQ(Names(library.List()), (std::vector<std::string>{"a", "c"}));
}

TEST(BrushLibrary, ReplaceKeepsTheNameAndEditKeepsThePaint) {
    CBrushLibrary library;
    library.Append(Named("kept", 4, 0xFF00FF00));
    // ReplaceAt takes the size and paint of the new brush but keeps the name in the slot: "other"
    // is dropped and "kept" stays.
    EXPECT_TRUE(library.ReplaceAt(0, Named("other", 20, 0xFFFF0000)));
    EXPECT_EQ(library.List()[0].name, "kept");
    EXPECT_FLOAT_EQ(library.List()[0].size, 20.0f);
    EXPECT_EQ(library.List()[0].paint.colour, 0xFFFF0000u);

    CPaintBrush edited = library.List()[0];
    edited.size = 33;
    edited.paint.SetSolidColour(0xFF123456);
    // EditAt is the counterpart: the size 33 goes through, while the new colour 0xFF123456 is
    // ignored and the paint set by ReplaceAt survives.
    EXPECT_TRUE(library.EditAt(0, edited));
    EXPECT_FLOAT_EQ(library.List()[0].size, 33.0f);
    EXPECT_EQ(library.List()[0].paint.colour, 0xFFFF0000u);

    EXPECT_TRUE(library.Rename(0, ""));
    EXPECT_EQ(library.List()[0].name, "");
    EXPECT_FALSE(library.ReplaceAt(1, edited));
    EXPECT_FALSE(library.EditAt(-1, edited));
}

TEST(BrushLibrary, SwitchingWritesTheShownSetAndReadsTheOther) {
    CTempHome home;
    WriteSet(kBrushSetFx, {Named("fx1", 7), Named("fx2", 8)});
    CBrushLibrary library;
    // Nothing has been saved for the starting set in this fresh home, so Reload reports Missing
    // and the list stays empty.
    EXPECT_EQ(library.Reload(), BrushSetResult::Missing);
    EXPECT_EQ(library.Count(), 0);
    library.Append(Named("mine", 9));
    // No Save call comes before this. "mine" can only reappear after the switch back below if
    // SwitchTo writes the shown list out before it reads the other set.
    library.SwitchTo(kBrushSetFx);
    EXPECT_EQ(library.CurrentSet(), kBrushSetFx);
    EXPECT_EQ(Names(library.List()), (std::vector<std::string>{"fx1", "fx2"}));
    library.SwitchTo(kBrushSetDefault);
    EXPECT_EQ(Names(library.List()), (std::vector<std::string>{"mine"}));
}

TEST(BrushLibrary, ASetReadInPartIsNeverWrittenBack) {
    CTempHome home;
    CCapturingReportSink reports;
    WriteSet(kBrushSetAir, {Named("air1", 7), Named("air2", 8)});
    std::vector<uint8_t> bytes = ReadFileBytes(GetBrushSetPath(kBrushSetAir));
    // Cut the second record short.
    bytes.resize(bytes.size() - 10);
    WriteFileBytes(GetBrushSetPath(kBrushSetAir), bytes);

    CBrushLibrary library;
    library.SwitchTo(kBrushSetAir);
    EXPECT_EQ(Names(library.List()), (std::vector<std::string>{"air1"}));
    library.SwitchTo(kBrushSetDefault);
    // Leaving a set normally saves it, which here would put a file with only air1 in place of the
    // damaged one. The bytes must still be the cut ones.
    EXPECT_EQ(ReadFileBytes(GetBrushSetPath(kBrushSetAir)), bytes);
    // The refusal belongs to the partly read list, not to the library, so saving works again once
    // another set is shown.
    EXPECT_EQ(library.Save(), BrushSetResult::Ok);

    // An import replaces the Photoshop set even when it was damaged.
    WriteFileBytes(GetBrushSetPath(kBrushSetPhotoshop), bytes);
    library.SwitchTo(kBrushSetPhotoshop);
    // BeginImport empties the list and also lifts the refusal to save. Without that, the Save
    // below would fail, because this set was also loaded from the cut bytes.
    library.BeginImport();
    EXPECT_EQ(library.CurrentSet(), kBrushSetPhotoshop);
    EXPECT_EQ(library.Count(), 0);
    library.Append(Named("Brush_1", 12));
    EXPECT_EQ(library.Save(), BrushSetResult::Ok);
    EXPECT_EQ(library.Reload(), BrushSetResult::Ok);
    EXPECT_EQ(Names(library.List()), (std::vector<std::string>{"Brush_1"}));
}

} // namespace
