// The tool palette of Free form inside the effect panel: nine animated
// picture buttons choose the tool, "Form Degree" sets the strength, "Tool
// Size" the size of the tool area, "Grid Size" the grid spacing, and "Reset"
// lays the regular grid again. Holding Shift while dragging on the canvas
// sets the size there instead, and the palette follows.
#pragma once

#include "app/panels/transition_pages.h"

#include <QPixmap>
#include <QTimer>

#include <array>

class CFreeFormEffect;
class CSliderCtrlEdit;
class QAbstractButton;
class QButtonGroup;
class QToolButton;

// The pictures of the palette's buttons: five animation frames per tool,
// drawn by the program, each size x size device-independent pixels.
inline constexpr int kFreeFormToolFrames = 5;
QPixmap FreeFormToolPicture(int tool, int frame, int size, qreal devicePixelRatio);

class CFreeFormToolDlg : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 525;
    static constexpr int kStrengthId = 1169;
    static constexpr int kToolSizeId = 1173;
    static constexpr int kGridSizeId = 601;
    static constexpr int kResetId = 1145;
    // The buttons' ids in tool order: Offset, Drag, Enlarge, Shrink, the
    // two rotations, the special pair, Resume.
    static constexpr std::array<int, 9> kToolButtonIds = {317, 318, 418, 419, 512,
                                                          420, 411, 413, 416};
    // The period of the buttons' animation.
    static constexpr int kAnimationPeriodMs = 50;

    explicit CFreeFormToolDlg(QWidget* parent);

    // The settings from the bound effect, the controls loaded.
    void Refresh() override;

    QAbstractButton* ToolButton(int tool) const;
    QAbstractButton* ResetButton() const;
    CSliderCtrlEdit* Slider(int id) const;
    QTimer& AnimationTimer() { return m_animation; }
    // The animation frame a button shows.
    int ButtonFrame(int tool) const { return m_frames[size_t(tool)]; }

    float toolSize = 50.0f;
    float strength = 0.25f; // percent, from the effect at the first refresh
    int tool = 2;
    float gridSpacing = 10.0f;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CFreeFormEffect* Effect() const;
    // A button was clicked: the tool it stands for becomes the tool; a
    // click on the current tool's button leaves it pressed.
    void OnToolClicked(int tool);
    // Strength or size moved: the effect takes the settings.
    void OnSettingChanged(int id, int code);
    void OnGridSizeChanged(int id, int code);
    void OnReset();
    // The tool, strength and size into the bound effect.
    void ApplySettings();
    void ShowPressedTool();
    // Animation tick: a button under the mouse steps through its frames;
    // the others rest on their first.
    void Animate();
    void ShowFrame(int tool, int frame);

    QButtonGroup* m_tools = nullptr;
    std::array<QToolButton*, 9> m_buttons{};
    std::array<int, 9> m_frames{};
    QAbstractButton* m_reset = nullptr;
    QTimer m_animation;
};

// Registers the palette as the page of Free form (form effect 0).
void RegisterFreeFormPage();
