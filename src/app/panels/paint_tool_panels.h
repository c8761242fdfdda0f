// The option panels of the paint tools on the tool option page. The brush
// panels share CBrushOptionPanel: a copy of the tool's brush shown in the
// current-brush control (with the brush library and the Brush Edit dialog), the round and square
// tip buttons and the brush's size; every change goes to the tool at once, which applies it.
#pragma once

#include "app/panels/brush_draw_ctrl.h"
#include "paint/paint_brush.h"
#include "ui/option_panel.h"

#include <QWidget>

class CAbsorbTool;
class CBlurTool;
class CBrushDrivenTool;
class CBrushTool;
class CCloneTool;
class CColorIconCtrl;
class CEreaseTool;
class CFillTool;
class CGunTool;
class CTool;
class CValueEditCtrl;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QToolButton;

class CBrushOptionPanel : public COptionPanel, public IBrushPanel {
    Q_OBJECT

public:
    static constexpr int kRoundTipId = 18053;
    static constexpr int kSquareTipId = 18054;
    static constexpr int kLineId = 1054;

    CBrushOptionPanel(CSceneManager& scene, int templateId, CBrushDrivenTool* tool,
                      QWidget* parent);

    // The panel shows a copy of the brush.
    void SetBrush(const CPaintBrush& brush);
    // The brush as the controls have it.
    const CPaintBrush& GetBrush();
    QToolButton* TipButton(int shape) const;
    CBrushDrawCtrl* Preview() const { return m_preview; }
    // A brush double-clicked in the library: the tool takes its settings
    // and keeps its own paint.
    void TakeLibraryBrush(const CPaintBrush& brush) override;
    // The current brush's edit request: the Brush Edit dialog, and on OK
    // the tool takes the edited settings.
    void EditBrush();

protected:
    // Adds a value edit row to the panel's form.
    CValueEditCtrl* AddValue(const QString& label, int id, double minimum, double maximum);
    QCheckBox* AddCheck(const QString& text, int id);
    // Controls into the brush and the panel's own values.
    virtual void ReadControls();
    // The brush and the panel's values into the controls.
    virtual void WriteControls();
    // Hands the panel's values to the tool, which applies them.
    virtual void ApplyToTool();
    // A control changed: read, preview, apply.
    void OnValueChanged();
    void ConnectChanges();

    CPaintBrush m_brush;
    CBrushDrivenTool* m_tool;
    QFormLayout* m_form;
    CBrushDrawCtrl* m_preview;
    CValueEditCtrl* m_size = nullptr;
    QCheckBox* m_line = nullptr;
    QToolButton* m_round;
    QToolButton* m_square;
};

// A brush panel with the brush's size, a "Degree %" row and one switch of
// the tool's own: Blur's Daub Mode, Light's Bright, Saturation's Increase.
class CDegreeBrushPanel : public CBrushOptionPanel {
    Q_OBJECT

public:
    static constexpr int kSizeId = 1055;
    static constexpr int kDegreeId = 1148;

    CDegreeBrushPanel(CSceneManager& scene, int templateId, CBrushDrivenTool* tool,
                      QWidget* parent);

protected:
    // The switch's row, where the panel wants it.
    void AddSwitch(const QString& text, int id);
    void ReadControls() override;
    void WriteControls() override;
    // The tool's own values into the panel's, before they are shown.
    virtual void TakeToolValues() = 0;

    CValueEditCtrl* m_degree;
    QCheckBox* m_switch = nullptr;
    int m_switchValue = 1;
    float m_degreeValue = 50.0f;
};

class CBrushToolOptionDlg : public CBrushOptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3166;
    static constexpr int kColourId = 1062;
    static constexpr int kStyleId = 1321;
    static constexpr int kSizeId = 709;
    static constexpr int kAspectId = 802;
    static constexpr int kAngleId = 805;
    static constexpr int kSpacingId = 808;
    static constexpr int kKeepAlphaId = 1055;

    CBrushToolOptionDlg(CSceneManager& scene, CBrushTool* tool, QWidget* parent = nullptr);

protected:
    void ReadControls() override;
    void WriteControls() override;
    void ApplyToTool() override;

private:
    CBrushTool* m_brushTool;
    CColorIconCtrl* m_colour;
    QComboBox* m_style;
    CValueEditCtrl* m_aspect;
    CValueEditCtrl* m_angle;
    CValueEditCtrl* m_spacing;
    QCheckBox* m_keepAlpha;
};

class CEreaseToolOptionDlg : public CBrushOptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3169;
    static constexpr int kSizeId = 1055;
    CEreaseToolOptionDlg(CSceneManager& scene, CEreaseTool* tool, QWidget* parent = nullptr);
};

class CBlurToolOptionDlg : public CDegreeBrushPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11098;
    static constexpr int kDaubId = 1059;
    CBlurToolOptionDlg(CSceneManager& scene, CBlurTool* tool, QWidget* parent = nullptr);

protected:
    void ReadControls() override;
    void WriteControls() override;
    void TakeToolValues() override;
    void ApplyToTool() override;

private:
    // The degree shows in Daub Mode only.
    void ShowDegree();

    CBlurTool* m_blurTool;
};

class CCloneToolOptionDlg : public CBrushOptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11209;
    static constexpr int kMaterialId = 1111;
    static constexpr int kSizeId = 1055;
    CCloneToolOptionDlg(CSceneManager& scene, CCloneTool* tool, QWidget* parent = nullptr);

protected:
    void ReadControls() override;
    void WriteControls() override;
    void ApplyToTool() override;

private:
    CCloneTool* m_cloneTool;
    CColorIconCtrl* m_material;
};

class CFillToolOptionDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11096;
    static constexpr int kColourId = 1062;
    static constexpr int kToleranceId = 1057;
    CFillToolOptionDlg(CSceneManager& scene, CFillTool* tool, QWidget* parent = nullptr);

private:
    void Apply();
    CFillTool* m_tool;
    CColorIconCtrl* m_colour;
    CValueEditCtrl* m_tolerance;
};

class CGunToolOptionDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11155;
    static constexpr int kColourId = 1235;
    static constexpr int kSizeId = 1234;
    static constexpr int kDegreeId = 1148;
    static constexpr int kKeepAlphaId = 1055;
    CGunToolOptionDlg(CSceneManager& scene, CGunTool* tool, QWidget* parent = nullptr);

private:
    void Apply();
    CGunTool* m_tool;
    CColorIconCtrl* m_colour;
    CValueEditCtrl* m_size;
    CValueEditCtrl* m_degree;
    QCheckBox* m_keepAlpha;
};

class CAbsorbOptionDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11169;
    static constexpr int kColourId = 1264;
    CAbsorbOptionDlg(CSceneManager& scene, CAbsorbTool* tool, QWidget* parent = nullptr);
    ~CAbsorbOptionDlg() override;
    // Shows a picked colour.
    void SetColor(uint32_t colour);

private:
    void Apply();
    CAbsorbTool* m_tool;
    CColorIconCtrl* m_colour;
    QCheckBox* m_checks[4];
};

// The panel of a paint tool, or null when the tool is not one.
COptionPanel* CreatePaintToolPanel(CSceneManager& scene, CTool& tool);
