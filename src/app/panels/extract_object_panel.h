// The Extract Object tool's panel: which outline the canvas draws or edits
// (inner or outer), the pen mode that draws it freehand or edits it node
// by node, the deletion of its active node and the button that cuts the
// object out of the current figure.
#pragma once

#include "ui/option_panel.h"

class CExtractObjectTool;
class CToolButtonStrip;
class QButtonGroup;
class QPushButton;

class CExtractObjectPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11207;
    static constexpr int kInnerId = 178;
    static constexpr int kOuterId = 179;
    static constexpr int kExtractId = 180;
    // The pen strip's commands are the path panels' (kPenCreate...).

    // The panel shows the tool's pen mode; the outline choice starts at
    // Inner. The tool may be null.
    explicit CExtractObjectPanel(CSceneManager& scene, CExtractObjectTool* tool = nullptr,
                                 QWidget* parent = nullptr);

    void SetMode(int mode);
    int GetMode() const { return m_penMode; }
    // 0 inner, 1 outer.
    int GetSelectedOutline() const;

    CToolButtonStrip* Strip() const { return m_strip; }
    QPushButton* ExtractButton() const { return m_extract; }
    QButtonGroup* OutlineButtons() const { return m_outlines; }

private:
    void OnCommand(int id);
    void OnOutline();
    void OnExtract();
    // The tool takes the panel's choices.
    void Apply();
    void EnableDelete();

    int m_penMode = 0;
    CToolButtonStrip* m_strip;
    QButtonGroup* m_outlines;
    QPushButton* m_extract;
    CExtractObjectTool* m_tool;
};
