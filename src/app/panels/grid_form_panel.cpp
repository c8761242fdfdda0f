/*
 * Builds the Grid Form page and connects its count edits, tool buttons and reset button to the
 * bound CGridFormEffect. The exchange carries the counts between edits and members, and the tool
 * between toolValue and the effect. Saving does not resize the grid; OnCountChanged does that once
 * an edit is complete. A tool click must set toolValue before it saves, because the exchange does
 * not read the buttons.
 */
#include "app/panels/grid_form_panel.h"

#include "effects/core/effect_ids.h"
#include "effects/grid_form.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace {

// Ties a button's command id to its tip and to the tool it selects.
struct CToolButtonInfo {
    int command;
    const char* tip;
    EGridTool tool;
};

// The constructor makes the buttons from this table, in this order, and both the click handler and
// the exchange look up tools in it.
constexpr CToolButtonInfo kTools[] = {
    {CGridFormPanel::kMoveCommand, "Move Points Tool", EGridTool::Move},
    {CGridFormPanel::kScaleCommand, "Scale Points Tool", EGridTool::Scale},
    {CGridFormPanel::kRotateCommand, "Rotate Points Tool", EGridTool::Rotate},
};

// Both edits take their limits from the effect's own constants, so the page offers the range the
// effect declares.
CValueEditCtrl* CountEdit(QWidget* parent, int id) {
    auto* edit =
        new CValueEditCtrl(parent, id, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    edit->SetFormat(2, 0);
    edit->SetStep(1);
    edit->SetRange(CGridFormEffect::kMinCount, CGridFormEffect::kMaxCount);
    return edit;
}

} // namespace

CGridFormPanel::CGridFormPanel(QWidget* parent) : CEffectParamDialog(kTemplateId, parent) {
    auto* layout = new QGridLayout(this);
    auto* counts = new QGroupBox(QStringLiteral("Grid Count"), this);
    auto* countLayout = new QGridLayout(counts);
    m_columnsEdit = CountEdit(counts, kColumnsId);
    m_rowsEdit = CountEdit(counts, kRowsId);
    countLayout->addWidget(new QLabel(QStringLiteral("X"), counts), 0, 0, Qt::AlignRight);
    countLayout->addWidget(m_columnsEdit, 0, 1);
    countLayout->addWidget(new QLabel(QStringLiteral("Y"), counts), 1, 0, Qt::AlignRight);
    countLayout->addWidget(m_rowsEdit, 1, 1);
    layout->addWidget(counts, 0, 0, 1, 4);

    m_tools = new QButtonGroup(this);
    // Exactly one tool is held at a time, so checking one button releases the previous one.
    m_tools->setExclusive(true);
    int column = 0;
    for (const CToolButtonInfo& info : kTools) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setToolTip(QString::fromLatin1(info.tip));
        button->setFixedSize(34, 34);
        m_tools->addButton(button, info.command);
        // The tools take columns 0 to 2, and the reset button below gets column 3; the count box
        // above spans all four.
        layout->addWidget(button, 1, column++);
    }
    // Kept out of the group and not checkable, so that a reset leaves the chosen tool pressed.
    auto* reset = new QToolButton(this);
    reset->setToolTip(QStringLiteral("Remove All Changes"));
    reset->setFixedSize(34, 34);
    m_reset = reset;
    layout->addWidget(reset, 1, column);

    // toolValue is set first because OnCommand saves the controls, and that hands toolValue to the
    // effect.
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int command) {
        for (const CToolButtonInfo& info : kTools)
            if (info.command == command)
                toolValue = int(info.tool);
        OnCommand(command);
    });
    connect(reset, &QToolButton::clicked, this, [this] { OnCommand(kResetCommand); });
    for (CValueEditCtrl* edit : {m_columnsEdit, m_rowsEdit})
        connect(edit, &CCustomControl::Command, this, &CGridFormPanel::OnCountChanged);
    UpdateData(false);
}

// Null when no form effect is bound or it is of another class.
CGridFormEffect* CGridFormPanel::Effect() const {
    return dynamic_cast<CGridFormEffect*>(GetFormEffect());
}

// The reset button is not in the group and is answered separately; an id unknown to the group
// gives null.
QAbstractButton* CGridFormPanel::CommandButton(int command) const {
    return command == kResetCommand ? m_reset : m_tools->button(command);
}

void CGridFormPanel::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrlInt(dx, kColumnsId, columns);
    DDX_EditCtrlInt(dx, kRowsId, rows);
    CGridFormEffect* effect = Effect();
    // Saving sends the tool straight to the effect, but the counts get only as far as the members.
    if (dx.IsSaving()) {
        if (effect)
            effect->SetTool(EGridTool(toolValue));
        return;
    }
    // On loading, the effect's tool replaces toolValue; without an effect the last value stays and
    // is shown.
    if (effect)
        toolValue = int(effect->GetTool());
    for (const CToolButtonInfo& info : kTools)
        if (QAbstractButton* button = m_tools->button(info.command))
            button->setChecked(int(info.tool) == toolValue);
}

void CGridFormPanel::Refresh() {
    // Fills both members by reference; without an effect they keep their values.
    if (CGridFormEffect* effect = Effect())
        effect->GetGridSize(columns, rows);
    UpdateData(false);
}

void CGridFormPanel::OnCommand(int command) {
    if (command != kResetCommand) {
        UpdateData(true);
        return;
    }
    // A reset does not read the controls, and it notifies only when a grid was really rebuilt.
    if (CGridFormEffect* effect = Effect()) {
        effect->RebuildGrid();
        emit EffectNotify(kNotifyParamsChanged);
    }
}

void CGridFormPanel::OnCountChanged(int id, int code) {
    (void)id;
    // Intermediate values are ignored, so the grid is not resized while the number is still
    // changing.
    if (code != kNotifyChangeComplete)
        return;
    UpdateData(true);
    CGridFormEffect* effect = Effect();
    if (!effect)
        return;
    // Compares with the effect's real size, so entering the same counts does not call SetGridSize.
    // On a 4 by 4 grid, an X of 6 gives 6 against 4, and the grid is set to 6 by 4.
    int c = 0, r = 0;
    effect->GetGridSize(c, r);
    if (c != columns || r != rows)
        effect->SetGridSize(columns, rows);
    emit EffectNotify(kNotifyGridChanged);
}

void RegisterGridFormPage() {
    RegisterEffectPage(EEffectKind::Form, kGridFormEffectId,
                       [](QWidget* parent) { return new CGridFormPanel(parent); });
}
