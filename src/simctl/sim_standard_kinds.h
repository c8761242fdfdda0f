// The classic window controls: Button, Check Box, RadioBox, GroupBox,
// Static, Edit, List Box, ComboBox and Dialog. Each class lists its own
// fields in declaration order with their defaults; StoredFields gives the
// order of the stored kind block, which differs for some kinds.
#pragma once

#include "simctl/sim_control_item.h"

class CSimButtonItem : public CSimControlItem {
public:
    CSimButtonItem();
    std::string GetName() const override { return "Button"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    // Pushed on odd steps.
    bool Animate(int step) override;

    int32_t pushed = 0;
    int32_t defaultButton = 0;
    int32_t flat = 0;
    int32_t multiLine = 0;

protected:
    std::vector<int32_t*> StoredFields() override;
};

// Check Box and RadioBox share their fields and page.
class CSimCheckItem : public CSimControlItem {
public:
    // Checked on odd steps.
    bool Animate(int step) override;

    int32_t checked = 1;
    int32_t textOnLeft = 0;
    int32_t flat = 0;
    int32_t multiLine = 0;

protected:
    CSimCheckItem(int32_t kindId, const char* name);
    std::vector<int32_t*> StoredFields() override;
};

class CSimCheckBoxItem : public CSimCheckItem {
public:
    CSimCheckBoxItem() : CSimCheckItem(kSimCheckBox, "Check Box") {}
    std::string GetName() const override { return "Check Box"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
};

class CSimRadioBoxItem : public CSimCheckItem {
public:
    CSimRadioBoxItem() : CSimCheckItem(kSimRadioBox, "RadioBox") {}
    std::string GetName() const override { return "RadioBox"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
};

class CSimGroupBoxItem : public CSimControlItem {
public:
    CSimGroupBoxItem();
    std::string GetName() const override { return "GroupBox"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t align = 0; // 0 default, 1 left, 2 right, 3 centre
    int32_t flat = 0;

protected:
    std::vector<int32_t*> StoredFields() override;
};

class CSimStaticItem : public CSimControlItem {
public:
    CSimStaticItem();
    std::string GetName() const override { return "Static"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t align = 0; // 0 left, 1 centred, 2 right
    int32_t centerVertically = 0;
    int32_t noPrefix = 0;
    int32_t sunken = 0;
    int32_t border = 0;

protected:
    std::vector<int32_t*> StoredFields() override;
};

class CSimEditItem : public CSimControlItem {
public:
    CSimEditItem();
    std::string GetName() const override { return "Edit"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t align = 0; // 0 left, 1 centred, 2 right
    int32_t multiline = 1;
    int32_t horizontalScroll = 0;
    int32_t verticalScroll = 0;
    int32_t scrollBarOnLeft = 0;

protected:
    std::vector<int32_t*> StoredFields() override;
};

class CSimListBoxItem : public CSimControlItem {
public:
    CSimListBoxItem();
    std::string GetName() const override { return "List Box"; }
    std::unique_ptr<CSimControlItem> Clone() const override;

    int32_t sort = 0;
    int32_t horizontalScroll = 0;
    int32_t verticalScroll = 0;
    int32_t scrollBarOnLeft = 0;
    int32_t noIntegralHeight = 1;

protected:
    std::vector<int32_t*> StoredFields() override;
};

// How a combo box shows its list; the page's "Type" index maps "Dropdown"
// to the simple style and "Simple" to the drop-down one.
enum class SimComboStyle { Simple, DropDown, DropList, Plain };

class CSimComboBoxItem : public CSimControlItem {
public:
    CSimComboBoxItem();
    std::string GetName() const override { return "ComboBox"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    SimComboStyle Style() const;
    // The entry shown selected: count / 2 of the caption's lines.
    int SelectedIndex() const;

    int32_t type = 0;
    int32_t sort = 0;
    int32_t verticalScroll = 0;
    int32_t spare = 0; // stored and copied only
    int32_t noIntegralHeight = 1;

protected:
    std::vector<int32_t*> StoredFields() override;
};

class CSimDialogItem : public CSimControlItem {
public:
    CSimDialogItem();
    std::string GetName() const override { return "Dialog"; }
    std::unique_ptr<CSimControlItem> Clone() const override;
    // Focused (an active caption) on odd steps.
    bool Animate(int step) override;

    int32_t captionBar = 1;
    int32_t systemMenu = 1;
    int32_t minimizeBox = 1;
    int32_t maximizeBox = 1;
    int32_t contextHelp = 1;
    int32_t toolWindow = 0;
    int32_t rightToLeft = 0;

protected:
    std::vector<int32_t*> StoredFields() override;
};
