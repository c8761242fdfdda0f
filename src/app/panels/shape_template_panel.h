// The Special Graphics tool's panel: a bar of the library's 18 shapes as
// thumbnail buttons, the selected one checked; the next drag on the canvas
// creates that shape. Missing shape files are told once, in the panel.
#pragma once

#include "ui/option_panel.h"

#include <array>
#include <cstdint>
#include <string>

class CArgbImage;
class CSpecialGraphicTool;
class QButtonGroup;
class QLabel;
class QToolButton;

// The 24 x 24 picture of the library's shape: the shape black on the
// background colour (0xRRGGBB), drawn off screen; the project's modified
// flag stays as it was. False, picture transparent and error set, when the
// shape's file is missing or damaged.
bool RenderSpecialGraphicThumbnail(CSceneManager& scene, int index, uint32_t background,
                                   CArgbImage& picture, std::string& error);

class CSpecialGraphicPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11220;
    static constexpr int kToolBarId = 2006;
    static constexpr int kFirstShapeCommand = 4009;
    static constexpr int kShapeCount = 18;

    // The tool may be null: the panel then only keeps its choice.
    CSpecialGraphicPanel(CSceneManager& scene, CSpecialGraphicTool* tool,
                         QWidget* parent = nullptr);

    int GetSelected() const { return m_selected; }
    // As a click of the shape's button (command 4009 + index).
    void OnShape(int command);
    QToolButton* ShapeButton(int index) const { return m_buttons[size_t(index)]; }
    // The note of missing shape files; hidden when there is none.
    QLabel* Note() const { return m_note; }

private:
    void BuildThumbnails();

    CSpecialGraphicTool* m_tool;
    int m_selected = 0;
    std::array<QToolButton*, kShapeCount> m_buttons{};
    QButtonGroup* m_group;
    QLabel* m_note;
};
