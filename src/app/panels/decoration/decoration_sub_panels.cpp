/*
 * Builds the small editing panels for decorations and border parts from tables of fields, so that
 * a kind is described by data and not by its own widget code. A field couples a control id, a
 * range and a label with accessors that read and write one value of the target. The panel's
 * constructor turns the table into widgets; ShowFields carries values from a target to the
 * widgets, and SaveField carries one control's value back. The decoration panel keeps no target,
 * and its caller passes the decoration in for both directions. The border panel edits its own copy
 * of a part and announces each stored change.
 */
#include "app/panels/decoration/decoration_sub_panels.h"

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_part.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

constexpr uint32_t kSpinStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

// A field of the kind K of Base held in one member; integers take the
// edit's value rounded, which the edit already shows without decimals.
template <class Base, class K, class V>
CSubPanelField<Base> Member(int id, SubPanelControl control, QString label, double minimum,
                            double maximum, int decimals, V K::*member,
                            QStringList items = QStringList()) {
    // The accessors capture a pointer to member, not an object, so one table serves whichever
    // target is passed in later. K is the class that declares the member, so a member of CAdron
    // itself works for several kinds.
    CSubPanelField<Base> field;
    field.id = id;
    field.control = control;
    field.label = std::move(label);
    field.minimum = minimum;
    field.maximum = maximum;
    field.decimals = decimals;
    field.items = std::move(items);
    // The cast to a reference throws std::bad_cast for an object that is not a K. The panels
    // therefore compare the kind, and for border parts the class too, before they use the
    // accessors.
    field.get = [member](const Base& target) {
        return double(dynamic_cast<const K&>(target).*member);
    };
    field.set = [member](Base& target, double value) {
        // Rounding matters because a plain conversion would cut 2.9 to 2, while lround gives 3.
        // Floating-point members take the value as it is.
        if constexpr (std::is_integral_v<V>)
            dynamic_cast<K&>(target).*member = V(std::lround(value));
        else
            dynamic_cast<K&>(target).*member = V(value);
    };
    return field;
}

template <class Base, class K, class V>
CSubPanelField<Base> Edit(int id, QString label, double minimum, double maximum, int decimals,
                          V K::*member) {
    return Member<Base>(id, SubPanelControl::Edit, std::move(label), minimum, maximum, decimals,
                        member);
}

template <class Base, class K, class V>
CSubPanelField<Base> Combo(int id, QString label, QStringList items, V K::*member) {
    // The member stores the position of the chosen entry, so the order of the items is part of the
    // data. In the Edge list, for example, "Border" is stored as 2; moving or inserting entries
    // would change the meaning of values already stored.
    return Member<Base>(id, SubPanelControl::Combo, std::move(label), 0, items.size() - 1, 0,
                        member, std::move(items));
}

template <class Base, class K, class V>
CSubPanelField<Base> Check(int id, QString label, V K::*member) {
    // A check box travels the same numeric path as an edit, as 0 or 1.
    return Member<Base>(id, SubPanelControl::Check, std::move(label), 0, 1, 0, member);
}

template <class Base> CSubPanelField<Base> Button(int id, QString label) {
    // Neither pair of accessors is set, which makes ShowFields pass over the button and SaveField
    // return false for it. A click is reported through buttonClicked with this id.
    CSubPanelField<Base> field;
    field.id = id;
    field.control = SubPanelControl::Button;
    field.label = std::move(label);
    return field;
}

// A colour swatch over an ARGB member: it shows a colour fill and stores
// the colour the user chose.
template <class Base, class K>
CSubPanelField<Base> ArgbColour(int id, QString label, uint32_t K::*member) {
    CSubPanelField<Base> field;
    field.id = id;
    field.control = SubPanelControl::Colour;
    field.label = std::move(label);
    // The member holds a bare colour, so a solid fill is made afresh for the swatch each time it
    // is shown.
    field.getFill = [member](const Base& target) {
        CFillStyle fill;
        fill.SetSolidColour(dynamic_cast<const K&>(target).*member);
        return fill;
    };
    // Just the colour of the fill is kept; whatever else the swatch's fill carries has no place in
    // an ARGB member.
    field.setFill = [member](Base& target, const CFillStyle& fill) {
        dynamic_cast<K&>(target).*member = fill.colour;
    };
    return field;
}

using CAdronFields = std::vector<CSubPanelField<CAdron>>;

// The fields every decoration has.
CAdronFields CommonFields(bool softness) {
    // The colour field must stay first in the list: FieldsOfKind replaces the accessors of
    // fields.front() for the Brush kind.
    CAdronFields fields;
    CSubPanelField<CAdron> colour;
    colour.id = CAdronOptionDlg::kColourId;
    colour.control = SubPanelControl::Colour;
    colour.label = QStringLiteral("Color");
    colour.getFill = [](const CAdron& decoration) { return decoration.fill; };
    colour.setFill = [](CAdron& decoration, const CFillStyle& fill) { decoration.fill = fill; };
    // A decoration's fill may carry a texture: its swatch has the button
    // that opens "Texture Effect Setup".
    colour.swatchStyle = CColorIconCtrl::kStyleTextureButton;
    fields.push_back(std::move(colour));
    if (softness) {
        fields.push_back(Edit<CAdron>(CAdronOptionDlg::kSoftnessId, QStringLiteral("Softness"), 0,
                                      30, 0, &CAdron::blur));
    }
    fields.push_back(
        Check<CAdron>(CAdronOptionDlg::kShowId, QStringLiteral("Show"), &CAdron::enabled));
    return fields;
}

// The bound extension of a frame edits both sides of an axis at once.
CSubPanelField<CAdron> FrameExtent(int id, QString label, bool horizontal) {
    // Reading takes the left or top margin alone, while writing sets both sides. A frame with left
    // 4 and right 10 shows 4, and entering 6 makes both 6; until the user edits the field, the
    // unequal margins stay as they are.
    CSubPanelField<CAdron> field;
    field.id = id;
    field.control = SubPanelControl::Edit;
    field.label = std::move(label);
    field.maximum = 256;
    field.get = [horizontal](const CAdron& decoration) {
        const RECT& margins = dynamic_cast<const CFrameAdron&>(decoration).margins;
        return double(horizontal ? margins.left : margins.top);
    };
    field.set = [horizontal](CAdron& decoration, double value) {
        RECT& margins = dynamic_cast<CFrameAdron&>(decoration).margins;
        const auto extent = int32_t(std::lround(value));
        (horizontal ? margins.left : margins.top) = extent;
        (horizontal ? margins.right : margins.bottom) = extent;
    };
    return field;
}

// A float of the decoration's brush.
CSubPanelField<CAdron> BrushValue(int id, QString label, double minimum, double maximum,
                                  int decimals, float CPaintBrush::*member) {
    // Member cannot reach these values, since they lie in the brush object inside the decoration
    // and not in the decoration itself. The pointer to member is therefore one of CPaintBrush,
    // applied after the cast to CBrushAdron.
    CSubPanelField<CAdron> field;
    field.id = id;
    field.control = SubPanelControl::Edit;
    field.label = std::move(label);
    field.minimum = minimum;
    field.maximum = maximum;
    field.decimals = decimals;
    field.get = [member](const CAdron& decoration) {
        return double(dynamic_cast<const CBrushAdron&>(decoration).brush.*member);
    };
    field.set = [member](CAdron& decoration, double value) {
        dynamic_cast<CBrushAdron&>(decoration).brush.*member = float(value);
    };
    return field;
}

// Starts from the common fields and appends those of the kind; the order in the list is the order
// of the rows from top to bottom. Ids such as kLengthId and kTypeId recur with different members
// behind them, which works because a panel is made for one kind and looks an id up in its own
// table.
CAdronFields FieldsOfKind(int kind) {
    const auto length = [] {
        return Edit<CAdron>(CAdronOptionDlg::kLengthId, QStringLiteral("Length"), 0, 256, 1,
                            &CEdgeAdron::width);
    };
    // A Brush decoration gets no "Softness" row; the other kinds do.
    CAdronFields fields = CommonFields(kind != CAdron::kBrush);
    switch (kind) {
    case CAdron::kFace:
        break;
    case CAdron::kEdge:
        fields.push_back(Combo<CAdron>(CAdronOptionDlg::kTypeId, QStringLiteral("Type"),
                                       {QStringLiteral("Inner"), QStringLiteral("Outer"),
                                        QStringLiteral("Border"), QStringLiteral("Fill")},
                                       &CEdgeAdron::mode));
        fields.push_back(length());
        break;
    case CAdron::kShadow:
        fields.push_back(Combo<CAdron>(
            CAdronOptionDlg::kTypeId, QStringLiteral("Type"),
            {QStringLiteral("Drop"), QStringLiteral("Offset"), QStringLiteral("Cast")},
            &CShadowAdron::mode));
        fields.push_back(Edit<CAdron>(CAdronOptionDlg::kLengthId, QStringLiteral("Length"), 0, 256,
                                      1, &CShadowAdron::distance));
        fields.push_back(Edit<CAdron>(CAdronOptionDlg::kDirectionId, QStringLiteral("Direction"), 0,
                                      360, 1, &CShadowAdron::angle));
        // This button has no value of its own. UpdateStates enables it while the shadow's mode is
        // 2, the "Cast" entry of the list above.
        fields.push_back(
            Button<CAdron>(CAdronOptionDlg::kCastPointId, QStringLiteral("Cast Point")));
        break;
    case CAdron::kFrame:
        fields.push_back(FrameExtent(1325, QStringLiteral("Bound Extend"), true));
        fields.push_back(FrameExtent(1326, QStringLiteral("X"), false));
        fields.push_back(Edit<CAdron>(1134, QStringLiteral("Arc Radius"), 0, 256, 0,
                                      &CFrameAdron::cornerRadius));
        fields.push_back(Edit<CAdron>(CAdronOptionDlg::kLengthId, QStringLiteral("Thick"), 0, 512,
                                      0, &CFrameAdron::thickness));
        fields.push_back(Check<CAdron>(913, QStringLiteral("Cut"), &CFrameAdron::clip));
        break;
    case CAdron::kBrush:
        // The colour of a Brush decoration is its brush's paint.
        fields.front().getFill = [](const CAdron& decoration) {
            return dynamic_cast<const CBrushAdron&>(decoration).brush.paint;
        };
        // Only the two accessors are exchanged, so the swatch keeps the id, label and texture
        // button it got from CommonFields. Both have to be replaced together, or the panel would
        // show one fill and store into another.
        fields.front().setFill = [](CAdron& decoration, const CFillStyle& fill) {
            dynamic_cast<CBrushAdron&>(decoration).brush.paint = fill;
        };
        fields.push_back(
            Combo<CAdron>(CAdronOptionDlg::kTypeId, QStringLiteral("Type"),
                          {QStringLiteral("Inner"), QStringLiteral("Outer"), QStringLiteral("All")},
                          &CBrushAdron::strokeMode));
        fields.push_back(BrushValue(709, QStringLiteral("Width"), 1, 255, 1, &CPaintBrush::size));
        fields.push_back(
            BrushValue(808, QStringLiteral("Spacing"), 1, 1000, 1, &CPaintBrush::spacing));
        // With two decimals BuildControls gives this edit a step of 0.01, fine enough for a range
        // from 0 to 1.
        fields.push_back(BrushValue(802, QStringLiteral("Aspect"), 0, 1, 2, &CPaintBrush::aspect));
        break;
    case CAdron::kPipe:
        fields.push_back(Edit<CAdron>(CAdronOptionDlg::kLengthId, QStringLiteral("Length"), 0, 256,
                                      1, &CPipeAdron::width));
        break;
    }
    return fields;
}

template <class T>
std::vector<CSubPanelBase::CControlEntry> EntriesOf(const CFieldTable<T>& table) {
    // Copies what the widgets need and leaves the typed accessors behind. That lets the one
    // BuildControls, which is no template, serve tables of decorations and of border parts alike.
    std::vector<CSubPanelBase::CControlEntry> entries;
    for (const CSubPanelField<T>& field : table.Fields()) {
        entries.push_back({field.id, field.control, field.label, field.minimum, field.maximum,
                           field.decimals, field.items, field.swatchStyle});
    }
    return entries;
}

// The templates of the decoration kinds, by kind.
constexpr int kAdronTemplates[] = {711, 715, 618, 11212, 11165, 11211};

} // namespace

// --- Controls from a table ---

CSubPanelBase::CSubPanelBase(int templateId, QWidget* parent) : CPanelDialog(templateId, parent) {}

// Called from the constructors of the derived panels, because the table is their member and does
// not exist yet while the base class is constructed. It installs the panel's layout, so it is
// meant to run once per panel.
void CSubPanelBase::BuildControls(const std::vector<CControlEntry>& entries) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    for (const CControlEntry& entry : entries) {
        // The row is read once, before anything is added, so that label and control share it. An
        // empty QGridLayout already reports one row, so the first entry lands in row 1 and row 0
        // stays empty.
        const int row = grid->rowCount();
        QWidget* control = nullptr;
        switch (entry.control) {
        case SubPanelControl::Edit: {
            auto* edit = new CValueEditCtrl(this, entry.id, kSpinStyle);
            edit->SetRange(entry.minimum, entry.maximum);
            edit->SetFormat(4, entry.decimals);
            // The step is one unit of the last decimal shown: 1 decimal gives 0.1 and 2 give 0.01.
            // Without decimals the edit keeps its own step.
            if (entry.decimals > 0)
                edit->SetStep(std::pow(10.0, -entry.decimals));
            // Other notifications of the edit are dropped, so listeners hear of a value when its
            // change is complete and not at each stage before that.
            connect(edit, &CCustomControl::Command, this, [this](int id, int code) {
                if (code == kNotifyChangeComplete)
                    emit valueChanged(id);
            });
            control = edit;
            break;
        }
        case SubPanelControl::Combo: {
            auto* combo = new QComboBox(this);
            combo->addItems(entry.items);
            // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
            // filling the panel through ShowNumber does not come back as a change.
            connect(combo, &QComboBox::activated, this,
                    [this, id = entry.id](int) { emit valueChanged(id); });
            control = combo;
            break;
        }
        case SubPanelControl::Check: {
            auto* check = new QCheckBox(entry.label, this);
            // Like activated above, clicked stays silent when the state is set by setChecked,
            // which ShowNumber uses.
            connect(check, &QCheckBox::clicked, this,
                    [this, id = entry.id](bool) { emit valueChanged(id); });
            grid->addWidget(check, row, 0, 1, 2);
            m_controls.emplace_back(entry.id, check);
            // The check box carries its own text and spans both columns, so it must skip the label
            // and control placement after the switch. It has registered itself in m_controls
            // already.
            continue;
        }
        case SubPanelControl::Colour: {
            auto* swatch = new CColorIconCtrl(this, entry.id, entry.swatchStyle, entry.label);
            swatch->setMinimumSize(40, 20);
            // A swatch reports more than its new fill: the start and end of a dialog run are
            // passed on with the id as well, so that the owner can treat the changes in between as
            // one edit.
            connect(swatch, &CColorIconCtrl::FillChanged, this,
                    [this, id = entry.id](int) { emit valueChanged(id); });
            connect(swatch, &CColorIconCtrl::EditRunStarted, this,
                    [this, id = entry.id] { emit swatchRunStarted(id); });
            connect(swatch, &CColorIconCtrl::EditRunFinished, this,
                    [this, id = entry.id] { emit swatchRunFinished(id); });
            control = swatch;
            break;
        }
        case SubPanelControl::Button: {
            auto* button = new QPushButton(entry.label, this);
            // In a dialog, an auto-default button can be pressed by the Enter key. Turning this
            // off keeps Enter in a neighbouring edit from triggering the button.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this,
                    [this, id = entry.id] { emit buttonClicked(id); });
            grid->addWidget(button, row, 0, 1, 2);
            m_controls.emplace_back(entry.id, button);
            continue;
        }
        }
        // Reached by edits, combos and swatches, which need a separate label in the first column.
        grid->addWidget(new QLabel(entry.label, this), row, 0);
        grid->addWidget(control, row, 1);
        m_controls.emplace_back(entry.id, control);
    }
    // Spare width goes to the column of the controls, and the labels keep the width they need.
    grid->setColumnStretch(1, 1);
}

// Returns the first widget registered under the id, so ids have to be unique within a table. An
// unknown id gives null, which the methods below tolerate because qobject_cast of null is null.
QWidget* CSubPanelBase::Control(int id) const {
    for (const auto& [controlId, widget] : m_controls) {
        if (controlId == id)
            return widget;
    }
    return nullptr;
}

// A combo without a selection yields -1, which SaveField relies on to leave the stored index
// alone. An unknown id, a swatch or a button yields 0, which cannot be told from a real 0.
double CSubPanelBase::NumberOf(int id) const {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<CValueEditCtrl*>(control))
        return edit->GetValue();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? 1 : 0;
    return 0;
}

void CSubPanelBase::ShowNumber(int id, double value) {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<CValueEditCtrl*>(control)) {
        edit->SetValue(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A stored index the list has no entry for shows no entry, and is
        // only replaced when the user picks one.
        const bool listed = value >= 0 && value < combo->count();
        // An index of 3 in a list of three entries is out of range and becomes -1, the value with
        // which QComboBox clears its selection.
        combo->setCurrentIndex(listed ? int(value) : -1);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // Anything but 0 shows as checked. Showing does not normalise the stored value; it becomes
        // 0 or 1 once the user clicks the box and the field is saved.
        check->setChecked(value != 0);
    }
}

CFillStyle CSubPanelBase::FillOf(int id) const {
    // When the id does not belong to a swatch, the caller gets a default-constructed fill and no
    // sign of failure.
    CFillStyle fill;
    if (auto* swatch = qobject_cast<CColorIconCtrl*>(Control(id)))
        swatch->ReadFill(fill);
    return fill;
}

void CSubPanelBase::ShowFill(int id, const CFillStyle& fill) {
    if (auto* swatch = qobject_cast<CColorIconCtrl*>(Control(id)))
        swatch->SetFillStyle(fill);
}

namespace {

// Shows every field of the table from the target.
template <class T>
void ShowFields(CSubPanelBase& panel, const CFieldTable<T>& table, const T& target) {
    // The fill accessor is tried first, as a colour field has no numeric one. Fields with neither,
    // the buttons, are passed over.
    for (const CSubPanelField<T>& field : table.Fields()) {
        if (field.getFill)
            panel.ShowFill(field.id, field.getFill(target));
        else if (field.get)
            panel.ShowNumber(field.id, field.get(target));
    }
}

// The control's value into the target's field; false when the field has
// none to take (a combo left without an entry keeps the stored index).
template <class T>
bool SaveField(const CSubPanelBase& panel, const CSubPanelField<T>& field, T& target) {
    // Colour fields are settled here, before NumberOf, which would return 0 for a swatch.
    if (field.setFill) {
        field.setFill(target, panel.FillOf(field.id));
        return true;
    }
    if (!field.set)
        return false;
    const double value = panel.NumberOf(field.id);
    // The test is limited to combos, where a negative number means "nothing selected". If the
    // index 3 was stored for a list of three entries, the combo shows none and the 3 survives
    // until the user picks an entry.
    if (field.control == SubPanelControl::Combo && value < 0)
        return false;
    field.set(target, value);
    return true;
}

} // namespace

// --- Decoration sub-panels ---

std::unique_ptr<CAdronOptionDlg> CAdronOptionDlg::Create(int kind, QWidget* parent) {
    // Keeps the kind inside the template table that is indexed below. A new kind needs an entry
    // there and a case in FieldsOfKind, as well as a raised kLastKind; without the case it would
    // show just the common fields.
    if (kind < 0 || kind > CAdron::kLastKind)
        return nullptr;
    return std::unique_ptr<CAdronOptionDlg>(
        new CAdronOptionDlg(kind, kAdronTemplates[kind], FieldsOfKind(kind), parent));
}

CAdronOptionDlg::CAdronOptionDlg(int kind, int templateId,
                                 std::vector<CSubPanelField<CAdron>> fields, QWidget* parent)
    : CSubPanelBase(templateId, parent), m_kind(kind), m_table(std::move(fields)) {
    // The table has been moved into the member by now, so the entries are taken from m_table and
    // not from the emptied parameter.
    BuildControls(EntriesOf(m_table));
}

// Fills the controls from the decoration without keeping a reference to it. A decoration of
// another kind is ignored and the panel goes on showing its former values; the check also keeps
// the casts in the accessors from throwing.
void CAdronOptionDlg::SetDecoration(const CAdron& decoration) {
    if (decoration.kind != m_kind)
        return;
    ShowFields(*this, m_table, decoration);
    UpdateStates(decoration);
}

// Writes one control's value and returns whether anything was stored. The decoration stays
// untouched for an unknown id, another kind, a button or a combo without a selection. The state of
// the "Cast Point" button is not refreshed here, even when the type of a shadow changes; that is
// the work of UpdateStates.
bool CAdronOptionDlg::SaveControl(int id, CAdron& decoration) const {
    const CSubPanelField<CAdron>* field = m_table.Find(id);
    return field && decoration.kind == m_kind && SaveField(*this, *field, decoration);
}

void CAdronOptionDlg::UpdateStates(const CAdron& decoration) {
    // Panels of the other kinds have no such button, so Control returns null and nothing happens.
    // Mode 2 is the third entry, "Cast", of the shadow's type list.
    if (auto* castPoint = Control(kCastPointId)) {
        const auto* shadow = dynamic_cast<const CShadowAdron*>(&decoration);
        castPoint->setEnabled(shadow && shadow->mode == 2);
    }
}

// --- Border sub-panels ---

int BorderIndexOfPart(int partKind) {
    // Both concave-convex kinds share one panel and one entry. The range test below relies on the
    // kinds from kNone to kEmboss being consecutive; whatever lies outside gives -1.
    if (partKind == CAdronPart::kConcaveConvexAlt)
        return CAdronPart::kConcaveConvex;
    return partKind >= CAdronPart::kNone && partKind <= CAdronPart::kEmboss ? partKind : -1;
}

std::unique_ptr<CBorderPartDlg> CBorderPartDlg::Create(int borderKind, QWidget* parent) {
    std::vector<CSubPanelField<CAdronPart>> fields;
    // Each border kind with fields starts with a default part, so that the panel has values to
    // show before SetPart is called. For kNone it stays null, and the panel has no controls; a
    // kind not listed gives no panel at all.
    std::unique_ptr<CAdronPart> part;
    int templateId = 328;
    switch (borderKind) {
    case CAdronPart::kNone:
        break;
    case CAdronPart::kConcaveConvex:
        templateId = 229;
        part = std::make_unique<CConcaveConvexPart>();
        fields.push_back(
            Edit<CAdronPart>(222, QStringLiteral("Height"), 1, 256, 0, &CConcaveConvexPart::depth));
        fields.push_back(Edit<CAdronPart>(224, QStringLiteral("Softness"), 0, 256, 0,
                                          &CConcaveConvexPart::blur));
        fields.push_back(Edit<CAdronPart>(129, QStringLiteral("Direction"), 0, 360, 0,
                                          &CConcaveConvexPart::angle));
        fields.push_back(ArgbColour<CAdronPart>(kColourId, QStringLiteral("Color"),
                                                &CConcaveConvexPart::colour));
        fields.push_back(
            Check<CAdronPart>(1324, QStringLiteral("Bright"), &CConcaveConvexPart::mode));
        break;
    case CAdronPart::kStyle3D:
    case CAdronPart::kDrill:
    case CAdronPart::kEmboss:
        templateId = 11183;
        // The three relief kinds use one class and one set of fields, and differ in the kind
        // handed to the constructor. SetPart must therefore compare kinds too, as the class alone
        // would not tell them apart.
        part = std::make_unique<CReliefPart>(borderKind);
        fields.push_back(
            Combo<CAdronPart>(915, QStringLiteral("Style"),
                              {QStringLiteral("Linear"), QStringLiteral("Circle Up"),
                               QStringLiteral("Circle Down"), QStringLiteral("Smooth")},
                              &CReliefPart::profile));
        fields.push_back(
            Edit<CAdronPart>(224, QStringLiteral("Width"), 1, 99, 1, &CReliefPart::softness));
        fields.push_back(
            Edit<CAdronPart>(222, QStringLiteral("Height"), 1, 200, 1, &CReliefPart::depth));
        fields.push_back(
            Edit<CAdronPart>(1291, QStringLiteral("Focus"), 1, 100, 1, &CReliefPart::exponent));
        fields.push_back(ArgbColour<CAdronPart>(kColourId, QStringLiteral("Specular Color"),
                                                &CReliefPart::specularColour));
        fields.push_back(Button<CAdronPart>(kLightId, QStringLiteral("Light")));
        break;
    default:
        return nullptr;
    }
    return std::unique_ptr<CBorderPartDlg>(
        new CBorderPartDlg(borderKind, templateId, std::move(part), std::move(fields), parent));
}

CBorderPartDlg::CBorderPartDlg(int borderKind, int templateId, std::unique_ptr<CAdronPart> part,
                               std::vector<CSubPanelField<CAdronPart>> fields, QWidget* parent)
    : CSubPanelBase(templateId, parent), m_borderKind(borderKind), m_part(std::move(part)),
      m_table(std::move(fields)) {
    BuildControls(EntriesOf(m_table));
    // The panel listens to its own signal, so a change first reaches m_part and is then announced
    // as partChanged. Listeners of partChanged thus find the part up to date.
    connect(this, &CSubPanelBase::valueChanged, this, &CBorderPartDlg::OnValueChanged);
    // Shows the values of the default part, since the widgets were built without any.
    Reload();
}

void CBorderPartDlg::SetPart(const CAdronPart& part) {
    // A panel without a part takes none, and a part that belongs to another border kind is
    // ignored. The comparison goes through BorderIndexOfPart so that the panel for kConcaveConvex
    // accepts the alternative kind as well.
    if (!m_part || BorderIndexOfPart(part.kind) != m_borderKind)
        return;
    // The panel works on a copy, so its edits do not reach the caller's part until someone carries
    // them over.
    std::unique_ptr<CAdronPart> clone = part.Clone();
    // The fields are read through the class the panel was made for.
    if (typeid(*clone) != typeid(*m_part))
        return;
    // The whole part is replaced, not just the fields shown, so values without a control, and the
    // alternative kind, survive an edit. Nothing is announced, because this is not a change by the
    // user.
    m_part = std::move(clone);
    Reload();
}

void CBorderPartDlg::Reload() {
    // The panel for kNone has no part to dereference, and the constructor calls this for it too.
    if (!m_part)
        return;
    ShowFields(*this, m_table, *m_part);
}

void CBorderPartDlg::OnValueChanged(int id) {
    // Handles the changes of edits, combos, check boxes and swatches; buttons arrive through
    // buttonClicked instead. When SaveField stores nothing, no partChanged follows, so the owner
    // is not told of a change that did not happen.
    const CSubPanelField<CAdronPart>* field = m_table.Find(id);
    if (m_part && field && SaveField(*this, *field, *m_part))
        emit partChanged();
}
