// The option panels of the shape tools: the line width of the free-hand
// line tool, the star panel, the arc panel of the ellipse tool and the
// shape-kind panel of the rectangle tool, and the paint area panel of the
// Create Paint Object tool. Each is built from its tool's
// settings and writes the user's changes back into the tool; the star and
// arc panels also follow the selection, showing a selected star or Elipse
// and changing it, one undo step per change.
#pragma once

#include "foundation/geometry/geometry.h"
#include "ui/option_panel.h"

#include <array>
#include <string>

class CElipseTool;
class CFreeHandTool;
class CPaintObjectTool;
class CRectangleTool;
class CSceneManager;
class CStarTool;
class CTool;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Line Width".
class CShapeToolDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11094;
    static constexpr int kLineWidthId = 1049;

    // tool may be null: the panel then only keeps its value.
    CShapeToolDlg(CSceneManager& scene, CFreeHandTool* tool, QWidget* parent = nullptr);

    void SetLineWidth(int width);
    int GetLineWidth();
    void LoadFromTool();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnValueChanged();

    CFreeHandTool* m_tool;
    int m_lineWidth = 10;
};

// The star tool's values; with a star selected, the star's.
class CStarToolDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11095;
    static constexpr int kRatioId = 1048;
    static constexpr int kEdgeCountId = 1069;
    static constexpr int kRoundnessId = 1049;
    static constexpr int kDirectionId = 1128;
    static constexpr int kSizeId = 1309;

    CStarToolDlg(CSceneManager& scene, CStarTool* tool, QWidget* parent = nullptr);

    void SetEdgeCount(int count);
    void SetRoundness(float roundness);
    void SetDirection(float degrees);
    void SetSize(float size);
    float GetRatio();
    int GetEdgeCount();
    float GetRoundness();
    float GetDirection();
    float GetSize();

    void LoadFromFigure(CGraph* figure) override;
    // The tool's edge count, roundness, direction and size; the ratio stays.
    // The panel shows them again whenever a drag of the tool changes them.
    void LoadFromTool();
    // A value's change is complete: the selected star takes the values,
    // then the tool. A value the panel still shows as the star's own stays
    // the star's own: the edits hold it only rounded and within their
    // ranges, and a star dragged with its inner points beyond the outer
    // ones has a ratio above what the panel takes. The value of the edit
    // named by changedId is always the panel's.
    void OnValueChanged(int changedId = 0);

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // The panel's value, or the star's own when the edit shows that as it
    // would show the star's.
    float ValueFor(int id, int changedId, float panel, float own) const;

    CStarTool* m_tool;
    float m_ratio = 1.0f;
    int m_edgeCount = 5;
    float m_roundness = 0.0f;
    float m_direction = 0.0f;
    float m_size = 10.0f;
};

// The largest star size the panel takes: half the screen's width, read once.
float MaxStarPanelSize();

// The ellipse tool's arc; with an Elipse selected, the Elipse's.
class CArcParamDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11157;
    static constexpr int kStartAngleId = 1243;
    static constexpr int kEndAngleId = 1244;
    static constexpr int kWidthId = 1130;
    static constexpr int kHeightId = 1131;
    static constexpr int kFanId = 1245;
    static constexpr int kCircleId = 1246;

    CArcParamDlg(CSceneManager& scene, CElipseTool* tool, QWidget* parent = nullptr);

    void SetAngles(float start, float end);
    void SetFan(int fan);
    void SetCircle(int circle);
    void GetAngles(float& start, float& end);
    int GetFan();
    int GetCircle();
    QCheckBox* FanBox() const { return m_fanBox; }
    QCheckBox* CircleBox() const { return m_circleBox; }

    void LoadFromFigure(CGraph* figure) override;
    void LoadFromTool();
    void OnValueChanged();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // The ellipse tool of the scene's tool manager takes the panel's values
    // and applies them with the figure.
    void ApplyToTool(CGraph* figure);

    CElipseTool* m_tool;
    QCheckBox* m_fanBox;
    QCheckBox* m_circleBox;
    float m_start = 0.0f;
    float m_end = 360.0f;
    int m_width = 0;
    int m_height = 0;
    int m_fan = 1;
    int m_circle = 0;
};

// An arc's angles made usable: a start above the end is mirrored
// (360 - start), an equal end moves one degree on.
void FixArcAngles(float& start, float& end);

// "Select Shape": the eight preset kinds of the rectangle tool, and the
// corner value of the rounded rectangle and the bar.
class CArcShapePanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11129;
    static constexpr int kFirstKindCommand = 4009;
    static constexpr int kKindCount = 8;
    static constexpr int kValueLabelId = 1271;
    static constexpr int kValueId = 1134;

    CArcShapePanel(CSceneManager& scene, CRectangleTool* tool, QWidget* parent = nullptr);

    int GetShapeKind() const { return m_shapeKind; }
    // As a click of the kind's button.
    void OnShapeKind(int command);
    QToolButton* KindButton(int kind) const { return m_buttons[size_t(kind)]; }
    QLabel* ValueLabel() const { return m_label; }
    void LoadFromTool();

private:
    void OnValueChanged();
    void ShowValueFor(int kind);
    void ApplyToTool();

    CRectangleTool* m_tool;
    int m_shapeKind = 0;
    std::array<QToolButton*, kKindCount> m_buttons{};
    QButtonGroup* m_group;
    QLabel* m_label;
};

// The Create Paint Object tool's panel: the paint area (the block rectangle,
// object space) and the name of the selected Painter. A change applies
// when its edit is done: the area resizes the block, the name renames the
// layer, each one undo step; the tool takes the name for its next Painter.
class CPaintAreaPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11122;
    static constexpr int kLeftId = 1150;
    static constexpr int kRightId = 1151;
    static constexpr int kBottomId = 1152;
    static constexpr int kTopId = 1153;
    static constexpr int kNameId = 1300;
    // The smallest width and height the panel gives an area.
    static constexpr int kMinAreaSide = 4;

    CPaintAreaPanel(CSceneManager& scene, CPaintObjectTool* tool, QWidget* parent = nullptr);

    void SetArea(const RECT& area);
    RECT GetArea();
    std::string GetName() const;
    QLineEdit* NameEdit() const { return m_nameEdit; }
    void LoadFromFigure(CGraph* figure) override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnAreaChanged();
    void OnNameChanged();

    CPaintObjectTool* m_tool;
    QLineEdit* m_nameEdit;
    int m_left = 0;
    int m_top = 0;
    int m_right = 256;
    int m_bottom = 256;
};

// The panel of the rectangle, ellipse, star, free-hand line or Create Paint
// Object tool, bound to it; null for any other tool.
COptionPanel* CreateShapeToolPanel(CSceneManager& scene, CTool& tool);
