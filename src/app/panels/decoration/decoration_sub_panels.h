// The small panels the decoration page shows under its list: one for the
// selected decoration, chosen by the decoration's kind, and one for the
// border kind chosen in the "Border" combo box.
//
// A sub-panel shows values and reports which control the user changed; it
// keeps no pointer into the figure. The page, which owns the figure's
// binding, writes that one value into the decoration (or the border part)
// inside one undo step, so that a value shown and not touched is never
// written back rounded.
#pragma once

#include "foundation/fill/fill_style.h"
#include "ui/panel_dialog.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CAdron;
class CAdronPart;

// What a control of a sub-panel shows.
enum class SubPanelControl { Edit, Combo, Check, Colour, Button };

// One control of a sub-panel and the field of T it shows. Numbers, combo
// indexes and check states travel as double; fills as CFillStyle.
template <class T> struct CSubPanelField {
    int id = 0;
    SubPanelControl control = SubPanelControl::Edit;
    QString label;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    QStringList items;
    std::function<double(const T&)> get;
    std::function<void(T&, double)> set;
    std::function<CFillStyle(const T&)> getFill;
    std::function<void(T&, const CFillStyle&)> setFill;
    // The style bits of a colour swatch (CColorIconCtrl).
    uint32_t swatchStyle = 0;
};

// The controls of a sub-panel, built from a table, and the user's changes
// reported by control id.
class CSubPanelBase : public CPanelDialog {
    Q_OBJECT

public:
    CSubPanelBase(int templateId, QWidget* parent);

    // The widget of the control id (a CCustomControl, a QComboBox, a
    // QCheckBox or a QPushButton); null when the panel has none.
    QWidget* Control(int id) const;
    // The number a control shows: an edit's value, a combo's index (-1
    // without an entry), a check box's 0 or 1.
    double NumberOf(int id) const;
    void ShowNumber(int id, double value);
    // The fill a swatch gives back, as the user chose it.
    CFillStyle FillOf(int id) const;
    void ShowFill(int id, const CFillStyle& fill);

    // What a control is built from.
    struct CControlEntry {
        int id;
        SubPanelControl control;
        QString label;
        double minimum;
        double maximum;
        int decimals;
        QStringList items;
        uint32_t swatchStyle;
    };

signals:
    // The user completed a change of the control's value.
    void valueChanged(int id);
    // A button of the panel was clicked.
    void buttonClicked(int id);
    // A dialog run on the colour swatch of that id begins and ends.
    void swatchRunStarted(int id);
    void swatchRunFinished(int id);

protected:
    void BuildControls(const std::vector<CControlEntry>& entries);

private:
    std::vector<std::pair<int, QWidget*>> m_controls;
};

// The table's controls bound to the fields of one kind of target.
template <class T> class CFieldTable {
public:
    explicit CFieldTable(std::vector<CSubPanelField<T>> fields) : m_fields(std::move(fields)) {}

    const std::vector<CSubPanelField<T>>& Fields() const { return m_fields; }
    const CSubPanelField<T>* Find(int id) const {
        for (const CSubPanelField<T>& field : m_fields) {
            if (field.id == id)
                return &field;
        }
        return nullptr;
    }

private:
    std::vector<CSubPanelField<T>> m_fields;
};

// The base of the six decoration sub-panels: colour, "Show" and
// "Softness", and the fields of the kind.
class CAdronOptionDlg : public CSubPanelBase {
    Q_OBJECT

public:
    static constexpr int kColourId = 606;
    static constexpr int kShowId = 912;
    static constexpr int kSoftnessId = 714;
    static constexpr int kTypeId = 915;
    static constexpr int kLengthId = 813;
    static constexpr int kDirectionId = 610;
    static constexpr int kCastPointId = 1298;

    // The panel of a decoration kind (CAdron::Kind); null outside 0..5.
    static std::unique_ptr<CAdronOptionDlg> Create(int kind, QWidget* parent);

    int Kind() const { return m_kind; }
    // The decoration's values into the controls; nothing goes back.
    void SetDecoration(const CAdron& decoration);
    // The value of control id into the decoration; false when the panel has
    // no such control or the decoration is of another kind.
    bool SaveControl(int id, CAdron& decoration) const;

private:
    CAdronOptionDlg(int kind, int templateId, std::vector<CSubPanelField<CAdron>> fields,
                    QWidget* parent);
    // What the kind enables after a load ("Cast Point" only for a cast
    // shadow).
    void UpdateStates(const CAdron& decoration);

    int m_kind;
    CFieldTable<CAdron> m_table;
};

// The border sub-panels: "None" (no controls and no part), "Concave
// Convex" and the lit reliefs. Each edits its own copy of a border part.
class CBorderPartDlg : public CSubPanelBase {
    Q_OBJECT

public:
    static constexpr int kColourId = 606;
    static constexpr int kLightId = 1146;

    // The panel of a border kind, the index of the "Border" combo box:
    // 0 "None", 1 "Concave Convex", 2 "3D Style", 3 "Drill", 4 "Emboss";
    // null outside 0..4. Its part starts with the kind's defaults.
    static std::unique_ptr<CBorderPartDlg> Create(int borderKind, QWidget* parent);

    int BorderKind() const { return m_borderKind; }
    // The panel's part; null for "None".
    const CAdronPart* Part() const { return m_part.get(); }
    CAdronPart* Part() { return m_part.get(); }
    // Takes a clone of the part and shows it. A part of another class than
    // the panel edits (a stored kind the combo has no entry for) is not
    // taken: the panel keeps its own.
    void SetPart(const CAdronPart& part);
    // Shows the panel's part again after it was changed from outside.
    void Reload();

signals:
    // The user changed the panel's part.
    void partChanged();

private:
    CBorderPartDlg(int borderKind, int templateId, std::unique_ptr<CAdronPart> part,
                   std::vector<CSubPanelField<CAdronPart>> fields, QWidget* parent);
    void OnValueChanged(int id);

    int m_borderKind;
    std::unique_ptr<CAdronPart> m_part;
    CFieldTable<CAdronPart> m_table;
};

// The border combo's index for a stored part kind: the older tag of the
// concave-convex part shows as "Concave Convex"; kinds the combo has no
// entry for give -1.
int BorderIndexOfPart(int partKind);
