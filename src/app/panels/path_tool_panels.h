// Four tool option panels for editing paths with the mouse. The text panel
// chooses the pen mode for a Text figure's baseline and how the characters
// are arranged on it; the Curver panel chooses between drawing a new curve
// and the pen modes for a Curver outline, closes or opens the curve and
// sets the line width of new curves; the Figure Text panel chooses what a
// press on a Figure Text point does and deletes the selected points; the
// mask panel chooses between drawing a new mask outline and the pen modes
// for the current figure's mask, deletes its points or the whole mask and
// sets the softness of its edge. All follow the scene and hand every change
// to the current tool; a change to the current figure is one undo step.
#pragma once

#include "ui/option_panel.h"
#include "ui/tool_button_strip.h"

#include <vector>

class CMaskTool;
class CTextArrangeTool;

// The commands of the pen strip the path panels share.
enum PenStripCommand : int {
    kPenCreate = 1121,
    kPenModify = 1124,
    kPenInsert = 1127,
    kPenTotalModify = 1128,
    kPenDeletePoints = 1140,
};

// The strip's buttons: draw a new outline (its tip createTip), modify
// points or segments, insert points, total modify (an exclusive group
// linked to penMode, 0 to 3) and delete the selected points.
std::vector<ToolButtonItem> PenStripItems(int* penMode, const QString& createTip);
// The button of the command is enabled or disabled.
void EnableCommand(CToolButtonStrip* strip, int command, bool enabled);

class CTextToolDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11174;
    enum Command : int {
        kModify = 1124,
        kInsert = 1127,
        kTotalModify = 1128,
        kDeletePoints = 1140,
        kRotateChars = 1272,
        kReverseOrder = 1273,
        kFirstArrangement = 1274, // 1274..1280: the seven arrangements
        kLastArrangement = 1280,
    };

    explicit CTextToolDlg(CSceneManager& scene, QWidget* parent = nullptr);

    void SetEditMode(int mode);
    int GetEditMode();
    int GetArrangement() const { return m_arrangement; }
    // The tool whose edit mode follows the panel's; may be null.
    void SetTool(CTextArrangeTool* tool) { m_tool = tool; }

    CToolButtonStrip* PenStrip() const { return m_penStrip; }
    CToolButtonStrip* ArrangementStrip() const { return m_arrangeStrip; }

    void LoadFromFigure(CGraph* figure) override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnCommand(int id);
    void OnPenTool();
    void OnArrange();
    void OnDeletePoints();
    void EnableButtons();
    void Apply();

    int m_rotateChars = 0;
    int m_reverseOrder = 0;
    int m_penMode = 1; // 1 modify, 2 insert point / continuity, 3 free transform
    int m_arrangement = 0;
    CToolButtonStrip* m_penStrip;
    CToolButtonStrip* m_arrangeStrip;
    CTextArrangeTool* m_tool = nullptr;
};

class CCurverToolDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3156;
    static constexpr int kLineWidthId = 1049;
    enum Command : int {
        kCreate = 1121,
        kModify = 1124,
        kInsert = 1127,
        kTotalModify = 1128,
        kDeletePoints = 1140,
        kCloseCurve = 1114,
    };

    // The values start as the curve tool's.
    explicit CCurverToolDlg(CSceneManager& scene, QWidget* parent = nullptr);

    void SetLineWidth(int width);
    int GetLineWidth();
    int GetCloseCurve();
    void SetEditMode(int mode);
    int GetEditMode();

    CToolButtonStrip* Strip() const { return m_strip; }

    void LoadFromFigure(CGraph* figure) override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnCommand(int id);
    void OnPenTool();
    void OnCloseCurve();
    void OnDeletePoints();
    void EnableDelete();
    // The curve tool takes the panel's values and applies them.
    void Apply();

    int m_closed = 1;
    int m_penMode = 0; // 0 draw a new curve, 1 modify, 2 insert / continuity, 3 free transform
    int m_lineWidth = 4;
    CToolButtonStrip* m_strip;
};

class CFigureEditToolDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11182;
    enum Command : int {
        kModify = 1100, // 1100..1104: the five edit modes, in mode order
        kInsert = 1101,
        kDelete = 1102,
        kToggleKind = 1103,
        kWholeSegment = 1104,
        kDeletePoints = 1140,
    };

    // The mode buttons show and set the program-wide Figure Text edit mode.
    explicit CFigureEditToolDlg(CSceneManager& scene, QWidget* parent = nullptr);

    CToolButtonStrip* Strip() const { return m_strip; }

    void LoadFromFigure(CGraph* figure) override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnCommand(int id);

    CToolButtonStrip* m_strip;
};

class CMaskOptionPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3160;
    static constexpr int kSoftnessId = 1177;
    static constexpr int kMinSoftness = 1;
    static constexpr int kMaxSoftness = 64;
    enum Command : int {
        kCreate = 1121,
        kModify = 1124,
        kInsert = 1127,
        kTotalModify = 1128,
        kDeletePoints = 1140,
        kDeleteMask = 5020,
    };

    // The panel shows the tool's pen mode and softness and hands its
    // changes to it; the tool may be null.
    explicit CMaskOptionPanel(CSceneManager& scene, CMaskTool* tool = nullptr,
                              QWidget* parent = nullptr);

    // 0 draws a new mask outline, 1 modifies points or segments, 2 inserts
    // points or changes continuity, 3 transforms the whole outline.
    void SetMode(int mode);
    int GetMode();
    void SetSoftness(int softness);
    int GetSoftness();

    CToolButtonStrip* Strip() const { return m_strip; }

    void LoadFromFigure(CGraph* figure) override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnCommand(int id);
    void OnPenTool();
    void OnDelete(bool wholeMask);
    void OnSoftness();
    void EnableDelete();
    // The tool takes the panel's pen mode and applies it.
    void Apply();
    void LoadFromTool();

    int m_penMode = 0;
    int m_softness = 2;
    CToolButtonStrip* m_strip;
    CMaskTool* m_tool;
};
