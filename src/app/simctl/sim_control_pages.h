// The property pages of the simulated control kinds: the small page inside
// the simulated control panel's "Special" group that edits the fields only
// one kind has (a Button's "Flat", a Slider's range and ticks, a Date time
// pick control's format and time...). A page is bound to the item the panel
// edits; a change in any of its controls is stored into that item at once
// and then reported, and the panel writes the item into the current
// control figure.
#pragma once

#include "simctl/sim_control_item.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;

// A page's controls and the item fields they show. Check boxes show int32
// flags, combo boxes an index, value edits an integer within the range the
// page gives, and date pickers a time in seconds since 1970 (UTC).
class CSimControlPageWnd : public QWidget, public CSimControlPage {
    Q_OBJECT

public:
    CSimControlPageWnd(int templateId, QWidget* parent);
    ~CSimControlPageWnd() override;

    int TemplateId() const { return m_templateId; }
    // The controls from the bound item.
    void Refresh() override;

    // The page's controls by their ids; null for an id the page lacks.
    QCheckBox* CheckBox(int id) const;
    QComboBox* ComboBox(int id) const;
    QDateTimeEdit* DatePicker(int id) const;

protected:
    // The controls into the bound item.
    void StoreControls() override;
    // After every exchange, either way.
    virtual void AfterExchange() {}
    // Enter stores and reports the controls, Escape reloads them; neither
    // closes the page.
    void keyPressEvent(QKeyEvent* event) override;

    using FieldOf = std::function<int32_t&(CSimControlItem&)>;
    template <class Item> static FieldOf Field(int32_t Item::*member) {
        return [member](CSimControlItem& item) -> int32_t& {
            return static_cast<Item&>(item).*member;
        };
    }
    void AddCheck(int id, const char* label, FieldOf field);
    void AddCombo(int id, const char* label, std::initializer_list<const char*> entries,
                  FieldOf field);
    // A value edit held to minimum..maximum; beside: on the row of the
    // value edit added before it, without a label of its own.
    void AddValue(int id, const char* label, int minimum, int maximum, FieldOf field,
                  bool beside = false);
    void AddDate(int id, const char* label, FieldOf field);

private:
    enum class Type { Check, Combo, Value, Date };
    struct Binding {
        Type type;
        int id;
        QWidget* control;
        FieldOf field;
    };
    void Exchange(bool saving);
    // A date picker's editing ended: a new time is a change.
    void OnDateEdited(const Binding& binding);

    int m_templateId;
    QGridLayout* m_grid;
    int m_row = 0;
    std::vector<Binding> m_bindings;
};

class CSimButtonPage : public CSimControlPageWnd {
public:
    explicit CSimButtonPage(QWidget* parent);
};
// Check Box and RadioBox share their page.
class CSimCheckBoxPage : public CSimControlPageWnd {
public:
    explicit CSimCheckBoxPage(QWidget* parent);
};
class CSimRadioBoxPage : public CSimCheckBoxPage {
public:
    using CSimCheckBoxPage::CSimCheckBoxPage;
};
class CSimGroupBoxPage : public CSimControlPageWnd {
public:
    explicit CSimGroupBoxPage(QWidget* parent);
};
class CSimStaticPage : public CSimControlPageWnd {
public:
    explicit CSimStaticPage(QWidget* parent);
};
class CSimEditPage : public CSimControlPageWnd {
public:
    explicit CSimEditPage(QWidget* parent);
};
class CSimListBoxPage : public CSimControlPageWnd {
public:
    explicit CSimListBoxPage(QWidget* parent);
};
class CSimComboBoxPage : public CSimControlPageWnd {
public:
    explicit CSimComboBoxPage(QWidget* parent);
};
class CSimDialogPage : public CSimControlPageWnd {
public:
    explicit CSimDialogPage(QWidget* parent);
};
class CSimProgressPage : public CSimControlPageWnd {
public:
    explicit CSimProgressPage(QWidget* parent);
};
// Both scroll bars share their page.
class CSimHScrollPage : public CSimControlPageWnd {
public:
    explicit CSimHScrollPage(QWidget* parent);
};
class CSimVScrollPage : public CSimHScrollPage {
public:
    using CSimHScrollPage::CSimHScrollPage;
};
class CSimSliderPage : public CSimControlPageWnd {
public:
    explicit CSimSliderPage(QWidget* parent);
};
// The Spin has no fields of its own: an empty page.
class CSimSpinPage : public CSimControlPageWnd {
public:
    explicit CSimSpinPage(QWidget* parent);
};
class CSimTabPage : public CSimControlPageWnd {
public:
    explicit CSimTabPage(QWidget* parent);
};
// Its picker shows a time while "Format" is "Time", a date otherwise.
class CSimDateTimePage : public CSimControlPageWnd {
public:
    explicit CSimDateTimePage(QWidget* parent);

protected:
    void AfterExchange() override;
};
class CSimMonthCalendarPage : public CSimControlPageWnd {
public:
    explicit CSimMonthCalendarPage(QWidget* parent);
};
// The message box entry edits nothing on its page.
class CSimMessageBoxPage : public CSimControlPageWnd {
public:
    explicit CSimMessageBoxPage(QWidget* parent);
};

// The page of the item's kind, a child of parent, bound to the item.
std::unique_ptr<CSimControlPageWnd> CreateSimControlPage(CSimControlItem& item, QWidget* parent);
