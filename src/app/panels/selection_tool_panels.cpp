/*
 * Builds the option panels of three tools and moves their values between the controls and the
 * tool. The magic wand panel handles its one number itself: when an edit completes, the tolerance
 * goes to the tool and is then applied to the current object, if there is one. The Light and
 * Saturation panels work through overrides of CDegreeBrushPanel that copy the switch and the
 * degree to and from the tool, and Light adds a range list. The copying is skipped when a panel
 * has no tool.
 */
#include "app/panels/selection_tool_panels.h"

#include "app/panels/tool_option_page.h"
#include "scene/scene_manager.h"
#include "tools/paint/selection_area_tools.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

#include <algorithm>

// --- Magic wand ---

CMagicWoodPanel::CMagicWoodPanel(CSceneManager& scene, CMagicWoodTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool),
      m_tolerance(new CValueEditCtrl(this, kToleranceId,
                                     kValueEditArrows | kValueEditSpin | kValueEditBorder)) {
    setObjectName(QStringLiteral("MagicWoodPanel"));
    m_tolerance->setObjectName(QString::number(kToleranceId));
    m_tolerance->SetRange(0, 255);
    m_tolerance->setMinimumHeight(22);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Allowed Error"), m_tolerance);
    // Set before the signals are connected, so this first value does not run the handler below.
    SetTolerance(tool ? tool->tolerance : CMagicWoodTool::kDefaultTolerance);
    // One handler serves both signals. It acts only on kNotifyChangeComplete, so any other code
    // leaves the tool and the object alone.
    auto changed = [this](int, int code) {
        if (code != kNotifyChangeComplete)
            return;
        if (m_tool)
            m_tool->tolerance = GetTolerance();
        if (Scene().GetCurrentObject())
            ::ApplyPanelToCurrentObject(Scene());
    };
    connect(m_tolerance, &CCustomControl::Command, this, changed);
    connect(m_tolerance, &CCustomControl::Notify, this, changed);
}

void CMagicWoodPanel::SetTolerance(int tolerance) {
    m_tolerance->SetValue(std::clamp(tolerance, 0, 255));
}

int CMagicWoodPanel::GetTolerance() const {
    return std::clamp(int(m_tolerance->GetValue()), 0, 255);
}

// --- Light ---

CLightOptionPanel::CLightOptionPanel(CSceneManager& scene, CLightTool* tool, QWidget* parent)
    : CDegreeBrushPanel(scene, kTemplateId, tool, parent), m_lightTool(tool),
      m_range(new QComboBox(this)) {
    setObjectName(QStringLiteral("LightOptionPanel"));
    m_range->setObjectName(QString::number(kRangeId));
    m_range->addItems({QStringLiteral("Dark"), QStringLiteral("Medium"), QStringLiteral("Bright")});
    m_form->addRow(QStringLiteral("Range"), m_range);
    AddSwitch(QStringLiteral("Bright"), kBrightId);
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so WriteControls does
    // not come back here as a change.
    connect(m_range, &QComboBox::activated, this, [this] { OnValueChanged(); });
}

void CLightOptionPanel::ReadControls() {
    CDegreeBrushPanel::ReadControls();
    // currentIndex() is -1 when nothing is chosen; that is read as 0.
    m_rangeValue = std::max(m_range->currentIndex(), 0);
}

void CLightOptionPanel::WriteControls() {
    CDegreeBrushPanel::WriteControls();
    m_range->setCurrentIndex(std::clamp(m_rangeValue, 0, 2));
}

void CLightOptionPanel::TakeToolValues() {
    if (m_lightTool) {
        m_switchValue = m_lightTool->bright;
        m_rangeValue = m_lightTool->range;
        m_degreeValue = float(m_lightTool->degree);
    }
}

void CLightOptionPanel::ApplyToTool() {
    if (m_lightTool) {
        m_lightTool->bright = m_switchValue;
        m_lightTool->range = m_rangeValue;
        // The cast drops the fraction before the clamp: 57.8 gives 57, while 0.6 gives 0, which is
        // then raised to 1.
        m_lightTool->degree = std::clamp(int(m_degreeValue), 1, 100);
    }
    // CBrushOptionPanel is named directly, so an override in CDegreeBrushPanel would not run. The
    // call is made without a tool as well.
    CBrushOptionPanel::ApplyToTool();
}

// --- Saturation ---

CSaturationOptionPanel::CSaturationOptionPanel(CSceneManager& scene, CSaturationTool* tool,
                                               QWidget* parent)
    : CDegreeBrushPanel(scene, kTemplateId, tool, parent), m_saturationTool(tool) {
    setObjectName(QStringLiteral("SaturationOptionPanel"));
    AddSwitch(QStringLiteral("Increase Saturation"), kIncreaseId);
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
}

void CSaturationOptionPanel::TakeToolValues() {
    if (m_saturationTool) {
        m_switchValue = m_saturationTool->increase;
        m_degreeValue = float(m_saturationTool->degree);
    }
}

void CSaturationOptionPanel::ApplyToTool() {
    if (m_saturationTool) {
        m_saturationTool->increase = m_switchValue;
        m_saturationTool->degree = std::clamp(int(m_degreeValue), 1, 100);
    }
    CBrushOptionPanel::ApplyToTool();
}

// The panel is created without a parent, so the caller has to give it one or delete it.
COptionPanel* CreateSelectionToolPanel(CSceneManager& scene, CTool& tool) {
    if (auto* wand = dynamic_cast<CMagicWoodTool*>(&tool))
        return new CMagicWoodPanel(scene, wand);
    if (auto* light = dynamic_cast<CLightTool*>(&tool))
        return new CLightOptionPanel(scene, light);
    if (auto* saturation = dynamic_cast<CSaturationTool*>(&tool))
        return new CSaturationOptionPanel(scene, saturation);
    return nullptr;
}
