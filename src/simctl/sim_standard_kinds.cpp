/*
 * Gives each classic control its starting values, its copy, its stored field order and, for some,
 * a two-state animation. Clone copies the whole object through the copy constructor, so a field
 * added to a class is copied without further work. StoredFields is different: it returns pointers
 * into the item itself in a hand-written order, so a new field is missing from that list until it
 * is added there. The pointers are valid only while the item lives.
 */
#include "simctl/sim_standard_kinds.h"

CSimButtonItem::CSimButtonItem() : CSimControlItem(kSimButton) {}

std::unique_ptr<CSimControlItem> CSimButtonItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimButtonItem(*this));
}

bool CSimButtonItem::Animate(int step) {
    // The state is set from the step number, not flipped from its last value, so giving the same
    // step twice does not toggle the button.
    pushed = OddStep(step);
    return true;
}

std::vector<int32_t*> CSimButtonItem::StoredFields() {
    return {&pushed, &defaultButton, &flat, &multiLine};
}

CSimCheckItem::CSimCheckItem(int32_t kindId, const char* name) : CSimControlItem(kindId) {
    // Both derived classes pass the same text here that their GetName returns, so a new item shows
    // its kind's name.
    caption = name;
}

bool CSimCheckItem::Animate(int step) {
    checked = OddStep(step);
    return true;
}

std::vector<int32_t*> CSimCheckItem::StoredFields() {
    return {&checked, &textOnLeft, &flat, &multiLine};
}

std::unique_ptr<CSimControlItem> CSimCheckBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimCheckBoxItem(*this));
}

std::unique_ptr<CSimControlItem> CSimRadioBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimRadioBoxItem(*this));
}

CSimGroupBoxItem::CSimGroupBoxItem() : CSimControlItem(kSimGroupBox) {
    caption = "GroupBox";
}

std::unique_ptr<CSimControlItem> CSimGroupBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimGroupBoxItem(*this));
}

std::vector<int32_t*> CSimGroupBoxItem::StoredFields() {
    return {&align, &flat};
}

CSimStaticItem::CSimStaticItem() : CSimControlItem(kSimStatic) {
    caption = "Static";
}

std::unique_ptr<CSimControlItem> CSimStaticItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimStaticItem(*this));
}

std::vector<int32_t*> CSimStaticItem::StoredFields() {
    return {&align, &centerVertically, &noPrefix, &sunken, &border};
}

CSimEditItem::CSimEditItem() : CSimControlItem(kSimEdit) {
    caption = "Edit";
}

std::unique_ptr<CSimControlItem> CSimEditItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimEditItem(*this));
}

std::vector<int32_t*> CSimEditItem::StoredFields() {
    return {&align, &multiline, &horizontalScroll, &verticalScroll, &scrollBarOnLeft};
}

CSimListBoxItem::CSimListBoxItem() : CSimControlItem(kSimListBox) {
    caption = "List Box";
}

std::unique_ptr<CSimControlItem> CSimListBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimListBoxItem(*this));
}

std::vector<int32_t*> CSimListBoxItem::StoredFields() {
    // The sort flag is declared first but stored fourth. Reordering this list would make items
    // already stored read back into the wrong fields.
    return {&horizontalScroll, &verticalScroll, &scrollBarOnLeft, &sort, &noIntegralHeight};
}

CSimComboBoxItem::CSimComboBoxItem() : CSimControlItem(kSimComboBox) {
    caption = "ComboBox";
}

std::unique_ptr<CSimControlItem> CSimComboBoxItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimComboBoxItem(*this));
}

SimComboStyle CSimComboBoxItem::Style() const {
    switch (type) {
    case 0:
        return SimComboStyle::Simple;
    case 1:
        return SimComboStyle::DropDown;
    case 2:
        return SimComboStyle::DropList;
    // A type outside 0 to 2, negative ones included, ends here, so each value of the field has a
    // style.
    default:
        return SimComboStyle::Plain;
    }
}

int CSimComboBoxItem::SelectedIndex() const {
    // The integer division picks the middle entry: 5 lines give index 2, 4 lines also give 2, and
    // 1 line gives 0. No lines would give 0 as well, so the index alone does not prove that an
    // entry exists.
    return int(SplitCaptionLines(caption).size() / 2);
}

std::vector<int32_t*> CSimComboBoxItem::StoredFields() {
    return {&type, &verticalScroll, &spare, &sort, &noIntegralHeight};
}

CSimDialogItem::CSimDialogItem() : CSimControlItem(kSimDialog) {
    caption = "Dialog";
}

std::unique_ptr<CSimControlItem> CSimDialogItem::Clone() const {
    return std::unique_ptr<CSimControlItem>(new CSimDialogItem(*this));
}

bool CSimDialogItem::Animate(int step) {
    focused = OddStep(step);
    return true;
}

std::vector<int32_t*> CSimDialogItem::StoredFields() {
    // Here rightToLeft comes before toolWindow, the reverse of their declaration.
    return {&captionBar,  &systemMenu,  &minimizeBox, &maximizeBox,
            &contextHelp, &rightToLeft, &toolWindow};
}
