// The control items: kinds and names in the registry, defaults, stored
// blocks, copies, animation steps, caption lines and the page binding.
#include "builtins/builtins.h"
#include "foundation/io/archive.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Items go through the same storing path the program uses, so two items count as equal in these
// tests when their stored bytes match.
std::vector<uint8_t> Block(CSimControlItem& item) {
    return StoreToBytes(item);
}

// Succeeds only when the archive reports no failure and the block is used up to its last byte, so
// trailing data counts as a failure too. Pass nullptr for error when the reason does not matter.
bool ReadBlock(CSimControlItem& item, const std::vector<uint8_t>& bytes, std::string* error) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    item.Serialize(ar);
    if (error)
        *error = ar.Error();
    return ar.IsOk() && ar.BytesLeft() == 0;
}

// Copies the value in the machine's own byte order, four bytes each time. The blocks built here
// match the archive's only where the two orders agree.
void PutInt(std::vector<uint8_t>& bytes, int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
}

// Writes a single length byte and then the text, with no terminator. That holds only for strings
// under 255 bytes: 0xFF in the length byte announces a longer form, and larger sizes would be cut
// by the cast.
void PutString(std::vector<uint8_t>& bytes, const std::string& s) {
    bytes.push_back(uint8_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

// The common part of a block written by hand, every field away from its
// default.
std::vector<uint8_t> CommonBlock(const std::string& caption) {
    std::vector<uint8_t> bytes;
    PutInt(bytes, 1);
    PutString(bytes, "Arial");
    // In order: the height, two more ints of the font part, the rectangle as left, top, right,
    // bottom, and five further ints, modelFrame among them. The values have to stay in this order
    // because the block carries no field names.
    for (int32_t v : {-20, 1, 1, 5, 6, 80, 29, 1, 0, 1, 1, 1})
        PutInt(bytes, v);
    PutString(bytes, caption);
    // The second version number. A kind's own fields start right after it.
    PutInt(bytes, 1);
    return bytes;
}

// Reads from the end because the strings in front have varying lengths, while a kind's own ints
// close the block. The block must hold at least 4 * count bytes, or the copy starts before its
// first byte.
std::vector<int32_t> TailInts(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<int32_t> values(count);
    std::memcpy(values.data(), bytes.data() + bytes.size() - 4 * count, 4 * count);
    return values;
}

// Registration runs before every test on the one shared registry, so repeating it must leave a
// single entry per kind; the count of eighteen depends on that.
class SimControlItems : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CSimControlRegistry& registry = GetSimControlRegistry();
};

} // namespace

// Kinds are told apart by number, not by name: 3232 and 18 are both called "Progress".
TEST_F(SimControlItems, RegistryHoldsTheEighteenKinds) {
    const struct {
        unsigned kind;
        const char* name;
    } kinds[] = {{175, "Button"},
                 {3231, "Dialog"},
                 {3232, "Progress"},
                 {3233, "Check Box"},
                 {3234, "RadioBox"},
                 {3235, "ComboBox"},
                 {3236, "List Box"},
                 {3237, "GroupBox"},
                 {3238, "Edit"},
                 {3239, "Static"},
                 {3240, "Horizontal Scroll"},
                 {3241, "Vertical Scroll"},
                 {3242, "Spin"},
                 {3243, "Slider"},
                 {3244, "Tab control"},
                 {3245, "Date time pick control"},
                 {3246, "Month Calendar"},
                 {18, "Progress"}};
    // The equal count, together with each listed kind being found below, shows that nothing else
    // is registered.
    EXPECT_EQ(registry.GetKinds().size(), std::size(kinds));
    for (const auto& k : kinds) {
        ASSERT_NE(registry.Find(k.kind), nullptr) << k.kind;
        EXPECT_EQ(registry.Find(k.kind)->name, k.name);
        std::unique_ptr<CSimControlItem> item = registry.Create(k.kind);
        ASSERT_TRUE(item) << k.kind;
        EXPECT_EQ(unsigned(item->GetKind()), k.kind);
        EXPECT_EQ(item->GetName(), k.name);
    }
    // An unknown number gives a null result from both calls, so callers have to check before using
    // it.
    EXPECT_EQ(registry.Create(12345), nullptr);
    EXPECT_EQ(registry.Find(12345), nullptr);
}

// A registry of its own keeps the made-up kind 7 out of the shared one that other tests count.
TEST_F(SimControlItems, ALaterRegistrationReplacesTheEntry) {
    CSimControlRegistry own;
    own.Register(7, "first", [] { return std::unique_ptr<CSimControlItem>(new CSimEditItem); });
    own.Register(7, "second", [] { return std::unique_ptr<CSimControlItem>(new CSimSpinItem); });
    EXPECT_EQ(own.GetKinds(), std::vector<unsigned>{7});
    EXPECT_EQ(own.Find(7)->name, "second");
    // The item reports the kind of its class, not the 7 it was registered under; the registry does
    // not make the two agree.
    EXPECT_EQ(own.Create(7)->GetKind(), kSimSpin);
}

// An untouched item stores these values, so changing a default also changes the bytes new items
// write. Check and radio boxes start checked while a button starts unpushed, and a spin starts
// with the caption "Button".
TEST_F(SimControlItems, NewItemsHaveTheirDefaults) {
    CSimCheckBoxItem check;
    CSimRadioBoxItem radio;
    CSimButtonItem button;
    EXPECT_EQ(check.checked, 1);
    EXPECT_EQ(radio.checked, 1);
    EXPECT_EQ(button.pushed, 0);
    EXPECT_EQ(button.caption, "Button");
    EXPECT_EQ(button.faceName, "MS Sans Serif");
    EXPECT_EQ(button.height, -13);
    EXPECT_EQ(check.caption, "Check Box");
    EXPECT_EQ(CSimSpinItem().caption, "Button");
    EXPECT_EQ(CSimSliderItem().caption, "");
    EXPECT_EQ(CSimProgressItem().position, 50);
    EXPECT_EQ(CSimEditItem().multiline, 1);
    EXPECT_EQ(CSimListBoxItem().noIntegralHeight, 1);
    EXPECT_EQ(CSimComboBoxItem().noIntegralHeight, 1);
    EXPECT_EQ(CSimMonthCalendarItem().noToday, 1);
}

// Every kind's block, written by hand with every field set, reads and is
// written again byte for byte; any cut of it fails.
TEST_F(SimControlItems, EveryKindsBlockRoundTrips) {
    const struct {
        unsigned kind;
        // Number of ints the kind stores after the second version; a spin has none, so its block
        // is the common part alone.
        int ownFields;
    } kinds[] = {{175, 4},  {3231, 7},  {3232, 1}, {3233, 4}, {3234, 4}, {3235, 5},
                 {3236, 5}, {3237, 2},  {3238, 5}, {3239, 5}, {3240, 3}, {3241, 3},
                 {3242, 0}, {3243, 11}, {3244, 7}, {3245, 4}, {3246, 5}};
    for (const auto& k : kinds) {
        std::vector<uint8_t> bytes = CommonBlock("one\r\ntwo");
        // Distinct values expose a field that is dropped, doubled or read in another order than it
        // is written. They lie far outside 0 and 1, so even flags have to be kept as read, without
        // clamping.
        for (int i = 0; i < k.ownFields; ++i)
            PutInt(bytes, 100 + i);
        std::unique_ptr<CSimControlItem> item = registry.Create(k.kind);
        std::string error;
        ASSERT_TRUE(ReadBlock(*item, bytes, &error)) << k.kind << ": " << error;
        EXPECT_EQ(item->faceName, "Arial");
        EXPECT_EQ(item->height, -20);
        EXPECT_EQ(item->rect, (RECT{5, 6, 80, 29}));
        EXPECT_EQ(item->caption, "one\r\ntwo");
        EXPECT_EQ(item->modelFrame, 1);
        EXPECT_EQ(Block(*item), bytes) << k.kind;
        // A block one int short, or one int long, is not this kind's.
        std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 4);
        // A spin has no fields of its own, so here the cut takes away its second version.
        EXPECT_FALSE(ReadBlock(*registry.Create(k.kind), shorter, nullptr)) << k.kind;
        std::vector<uint8_t> longer = bytes;
        PutInt(longer, 9);
        // Even if Serialize is content with what it read, the four bytes left over make ReadBlock
        // fail.
        EXPECT_FALSE(ReadBlock(*registry.Create(k.kind), longer, nullptr)) << k.kind;
    }
    // The message box entry stores nothing at all.
    std::unique_ptr<CSimControlItem> box = registry.Create(kSimMessageBox);
    EXPECT_TRUE(Block(*box).empty());
}

// Kinds whose stored order is not their field order.
TEST_F(SimControlItems, FieldsGoInTheKindsStoredOrder) {
    // Each value gives the field's place in the stored tail: horizontalScroll comes first with 11
    // and sort fourth with 14. A round trip alone would miss two fields swapped in both reading
    // and writing.
    CSimListBoxItem list;
    list.sort = 14;
    list.horizontalScroll = 11;
    list.verticalScroll = 12;
    list.scrollBarOnLeft = 13;
    list.noIntegralHeight = 15;
    EXPECT_EQ(TailInts(Block(list), 5), (std::vector<int32_t>{11, 12, 13, 14, 15}));
    // Loading has to follow the same order, or sort would come back with another field's value.
    CSimListBoxItem listBack;
    ASSERT_TRUE(ReadBlock(listBack, Block(list), nullptr));
    EXPECT_EQ(listBack.sort, 14);
    EXPECT_EQ(listBack.horizontalScroll, 11);

    // Numbered by stored place again: sort goes fourth, after verticalScroll and spare.
    CSimComboBoxItem combo;
    combo.type = 1;
    combo.sort = 4;
    combo.verticalScroll = 2;
    combo.spare = 3;
    combo.noIntegralHeight = 5;
    EXPECT_EQ(TailInts(Block(combo), 5), (std::vector<int32_t>{1, 2, 3, 4, 5}));

    CSimDialogItem dialog;
    dialog.toolWindow = 7;
    dialog.rightToLeft = 6;
    EXPECT_EQ(TailInts(Block(dialog), 2), (std::vector<int32_t>{6, 7}));

    // The position closes the slider's block, directly after the border.
    CSimSliderItem slider;
    slider.position = 77;
    slider.border = 0;
    EXPECT_EQ(TailInts(Block(slider), 2), (std::vector<int32_t>{0, 77}));

    // Both versions are 1, and the block begins with the first one.
    CSimButtonItem button;
    const std::vector<uint8_t> bytes = Block(button);
    // Cutting the block to its first four bytes turns the tail reader into a head reader.
    EXPECT_EQ(TailInts(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), 1)[0], 1);
    // A button has four ints of its own, so the fifth from the end is the second version.
    EXPECT_EQ(TailInts(bytes, 5)[0], 1);
}

TEST_F(SimControlItems, DamagedBlocksFailWithTheirReason) {
    struct Case {
        const char* what;
        std::vector<int32_t> rect;
    };
    // The first two have an edge past its opposite, such as left 50 with right 10. The last two
    // are in proper order but have a coordinate two million units out, so order alone is not
    // enough to pass.
    const Case cases[] = {{"inverted", {50, 6, 10, 29}},
                          {"upside down", {5, 60, 80, 29}},
                          {"far left", {-2000000, 6, 80, 29}},
                          {"far down", {5, 6, 80, 2000000}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        // Everything except the rectangle is well formed, so a failure can only come from there,
        // and the reason has to say so.
        PutInt(bytes, 1);
        PutString(bytes, "Arial");
        for (int32_t v : {-20, 1, 1})
            PutInt(bytes, v);
        for (int32_t v : c.rect)
            PutInt(bytes, v);
        for (int i = 0; i < 5; ++i)
            PutInt(bytes, 0);
        PutString(bytes, "x");
        PutInt(bytes, 1);
        for (int i = 0; i < 4; ++i)
            PutInt(bytes, 0);
        CSimButtonItem item;
        std::string error;
        EXPECT_FALSE(ReadBlock(item, bytes, &error)) << c.what;
        EXPECT_NE(error.find("rectangle"), std::string::npos) << c.what << ": " << error;
    }
    // A face name longer than its bound is refused before it is read.
    std::vector<uint8_t> bytes;
    PutInt(bytes, 1);
    // 0xFF says that a two-byte length follows, low byte first, so 00 10 reads as 0x1000. None of
    // the claimed bytes are present, yet the error must name the face name.
    bytes.push_back(0xFF);
    bytes.push_back(0x00);
    bytes.push_back(0x10); // 4096 bytes claimed
    CSimButtonItem item;
    std::string error;
    EXPECT_FALSE(ReadBlock(item, bytes, &error));
    EXPECT_NE(error.find("face name"), std::string::npos) << error;
}

TEST_F(SimControlItems, ClonesAreEqualAndIndependent) {
    CSimListBoxItem list;
    list.rect = RECT{1, 2, 30, 40};
    list.caption = "a\r\nb";
    list.sort = 1;
    std::unique_ptr<CSimControlItem> copy = list.Clone();
    EXPECT_EQ(copy->GetKind(), kSimListBox);
    EXPECT_EQ(Block(*copy), Block(list));
    // Changes are made on both sides in turn, since a shared caption or rectangle could show up in
    // either direction.
    list.rect.right = 99;
    list.caption = "changed";
    EXPECT_EQ(copy->rect, (RECT{1, 2, 30, 40}));
    EXPECT_EQ(copy->caption, "a\r\nb");
    copy->caption = "other";
    EXPECT_EQ(list.caption, "changed");
    // Every registered kind clones to its own kind and block.
    for (unsigned kind : registry.GetKinds()) {
        std::unique_ptr<CSimControlItem> item = registry.Create(kind);
        // Moves the caption off its default, so a clone built as a fresh item would differ. The
        // message box stores nothing, so for it only the kind and name comparisons tell anything.
        item->caption = "x";
        std::unique_ptr<CSimControlItem> clone = item->Clone();
        EXPECT_EQ(clone->GetKind(), item->GetKind());
        EXPECT_EQ(clone->GetName(), item->GetName());
        EXPECT_EQ(Block(*clone), Block(*item)) << kind;
    }
}

// Toggling kinds take the step's parity, odd for on and even for off, while the others take the
// step as a percentage of their range. The return value tells whether the kind animates at all.
TEST_F(SimControlItems, AnimationSteps) {
    CSimButtonItem button;
    EXPECT_TRUE(button.IsToggleAnimation());
    EXPECT_TRUE(button.Animate(3));
    EXPECT_EQ(button.pushed, 1);
    EXPECT_TRUE(button.Animate(4));
    EXPECT_EQ(button.pushed, 0);
    // In C++ -1 % 2 is -1, so a plain remainder would not give the 1 expected here.
    EXPECT_TRUE(button.Animate(-1));
    EXPECT_EQ(button.pushed, 1);

    CSimSliderItem slider;
    EXPECT_FALSE(slider.IsToggleAnimation());
    EXPECT_TRUE(slider.Animate(50));
    EXPECT_EQ(slider.position, 50);
    slider.range = 7;
    slider.Animate(50);
    // Half of 7 is 3.5, and the fraction is dropped.
    EXPECT_EQ(slider.position, 3);

    CSimEditItem edit;
    const std::vector<uint8_t> before = Block(edit);
    // A kind without animation returns false and leaves its fields untouched.
    EXPECT_FALSE(edit.Animate(50));
    EXPECT_EQ(Block(edit), before);

    CSimCheckBoxItem check;
    // The box starts checked, so the even step visibly clears it.
    check.Animate(2);
    EXPECT_EQ(check.checked, 0);
    CSimRadioBoxItem radio;
    radio.Animate(2);
    EXPECT_EQ(radio.checked, 0);
    CSimDialogItem dialog;
    dialog.Animate(5);
    EXPECT_EQ(dialog.focused, 1);
    CSimProgressItem progress;
    progress.Animate(80);
    EXPECT_EQ(progress.position, 80);
    CSimHScrollItem scroll;
    scroll.Animate(25);
    // 25 percent of the default maximum of 1000.
    EXPECT_EQ(scroll.position, 250);
    EXPECT_FALSE(scroll.IsToggleAnimation());
    // Percentages of huge maxima do not wrap.
    scroll.maximum = 2000000000;
    // 2000000000 * 100 is far beyond 32 bits, so the product needs a wider type. The stored
    // position reaches the full maximum; the page size does not hold it back.
    scroll.Animate(100);
    EXPECT_EQ(scroll.position, 2000000000);
    for (unsigned kind : {kSimStatic, kSimListBox, kSimComboBox, kSimGroupBox, kSimSpin, kSimTab})
        EXPECT_FALSE(registry.Create(kind)->Animate(1)) << kind;
}

// There is always at least one line, even for an empty caption, and a closing break adds an empty
// one. A break at the very start of the remaining text does not split: "a\r\n\r\nb" gives "a",
// then keeps "\r\nb" whole. A lone "\r" at the end still counts as a break.
TEST_F(SimControlItems, CaptionLines) {
    const struct {
        const char* caption;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two", ""}},
        {"\r\nwhole", {"\r\nwhole"}},
        {"a\r\n\r\nb", {"a", "\r\nb"}},
        {"end\r", {"end", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCaptionLines(c.caption), c.lines) << c.caption;
}

TEST_F(SimControlItems, ComboBoxSelectsTheMiddleEntry) {
    CSimComboBoxItem combo;
    combo.caption = "a\r\nb\r\nc";
    // The index is the number of lines halved and rounded down: 3 gives 1, and 4 gives 2, the
    // later of the two middle entries.
    EXPECT_EQ(combo.SelectedIndex(), 1);
    combo.caption = "a\r\nb\r\nc\r\nd";
    EXPECT_EQ(combo.SelectedIndex(), 2);
    // "Dropdown" (0) is the simple style, "Simple" (1) the drop-down one.
    const std::pair<int32_t, SimComboStyle> styles[] = {{0, SimComboStyle::Simple},
                                                        {1, SimComboStyle::DropDown},
                                                        {2, SimComboStyle::DropList},
                                                        {3, SimComboStyle::Plain},
                                                        {-1, SimComboStyle::Plain}};
    // Types outside 0 to 2 can come from a stored block, since loading keeps them, and they fall
    // back to Plain.
    for (const auto& [type, style] : styles) {
        combo.type = type;
        EXPECT_EQ(combo.Style(), style) << type;
    }
}

namespace {

// A page with one pretend control: Refresh carries the item's state to it and StoreControls
// carries it back. Both cast without checking, so the item has to be a button and must not be null
// when they run.
class CCheckPage : public CSimControlPage {
public:
    int shown = -1; // the control
    int refreshes = 0;
    void Refresh() override {
        ++refreshes;
        shown = static_cast<CSimButtonItem*>(GetItem())->pushed;
    }

protected:
    void StoreControls() override { static_cast<CSimButtonItem*>(GetItem())->pushed = shown; }
};

} // namespace

TEST_F(SimControlItems, APageStoresBeforeItTells) {
    CCheckPage page;
    int told = 0;
    int seen = -1;
    CSimButtonItem item;
    // Reading the item inside the handler is what proves the order: seen can only become 1 if the
    // page stored its control first.
    page.SetChangedHandler([&] {
        ++told;
        seen = item.pushed;
    });
    page.NotifyChanged(); // no item: nothing
    EXPECT_EQ(told, 0);
    page.SetItem(&item);
    EXPECT_EQ(page.GetKind(), kSimButton);
    // Setting an item refreshes the page once but does not call the handler, as told is still only
    // 1 after the later change.
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.shown, 0);
    page.shown = 1; // the user clicks "Pushed"
    page.NotifyChanged();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(seen, 1);
    // Detaching must not refresh, because Refresh would read through a null item. Later
    // notifications are dropped although the handler is still set.
    page.SetItem(nullptr);
    EXPECT_EQ(page.GetItem(), nullptr);
    page.NotifyChanged();
    EXPECT_EQ(told, 1);
}
