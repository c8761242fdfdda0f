// The option panels of the magic wand and of the Light and Saturation
// tools. Every change goes to the tool at once.
#pragma once

#include "app/panels/paint_tool_panels.h"

class CLightTool;
class CMagicWoodTool;
class CSaturationTool;

class CMagicWoodPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11097;
    static constexpr int kToleranceId = 1057;
    CMagicWoodPanel(CSceneManager& scene, CMagicWoodTool* tool, QWidget* parent = nullptr);

    void SetTolerance(int tolerance);
    int GetTolerance() const;

private:
    CMagicWoodTool* m_tool;
    CValueEditCtrl* m_tolerance;
};

class CLightOptionPanel : public CDegreeBrushPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11175;
    static constexpr int kRangeId = 1206;
    static constexpr int kBrightId = 1059;
    CLightOptionPanel(CSceneManager& scene, CLightTool* tool, QWidget* parent = nullptr);

protected:
    void ReadControls() override;
    void WriteControls() override;
    void TakeToolValues() override;
    void ApplyToTool() override;

private:
    CLightTool* m_lightTool;
    QComboBox* m_range;
    int m_rangeValue = 1;
};

class CSaturationOptionPanel : public CDegreeBrushPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11210;
    static constexpr int kIncreaseId = 1059;
    CSaturationOptionPanel(CSceneManager& scene, CSaturationTool* tool, QWidget* parent = nullptr);

protected:
    void TakeToolValues() override;
    void ApplyToTool() override;

private:
    CSaturationTool* m_saturationTool;
};

// The panel of the tool when it is one of these, else null.
COptionPanel* CreateSelectionToolPanel(CSceneManager& scene, CTool& tool);
