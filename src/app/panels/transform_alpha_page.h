// "Set Transform and Alpha Attribute": the current figure's position,
// scale, offset (the pivot) and rotation, its transparency, its life span
// and the edit mode of its motion path. Transform, transparency and life
// span changes go to the attribute panel as signals; while the
// transparency slider is dragged the page shows the opacity on the figure
// at once, and the drag is one undo step from press to release.
#pragma once

#include "app/panels/attribute_page.h"

class CGraph;
class CToolButtonStrip;
class QPushButton;

class CTransformAlphaPage : public CAttributePage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 1053;
    enum ControlId : int {
        kPositionX = 1111,
        kPositionY = 1115,
        kScaleX = 1117,
        kScaleY = 1119,
        kPivotX = 1122,
        kPivotY = 1125,
        kAngle = 1128,
        kTransparency = 1130,
        kStart = 1133,
        kEnd = 1136,
        kPredefinedEffects = 1165,
        kPathStrip = 1342,
        // The path strip's commands.
        kModifyPoints = 1124,
        kModifyContinuity = 1127,
    };
    // The motion path's edit modes the strip offers.
    static constexpr int kModifyPointsMode = 1;
    static constexpr int kModifyContinuityMode = 2;

    explicit CTransformAlphaPage(CSceneManager& scene, QWidget* parent = nullptr);
    // A drag under way ends without an "after" snapshot of a figure that
    // may be gone by then.
    ~CTransformAlphaPage() override;

    void SetTransform(const CTransform2D& transform);
    void SetTransparency(int transparency);
    void SetTimeSpan(int start, int end);
    const CTransform2D& GetTransform() const { return m_transform; }
    int GetTransparency() const { return m_transparency; }
    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    int GetPathEditMode() const { return m_pathMode; }

    // Shows the figure's values; null (no figure) leaves the values shown
    // and unbinds the page.
    void LoadFromFigure(CGraph* figure) override;
    // The figure the page shows; null once it is gone from the scene.
    CGraph* BoundFigure();

    CToolButtonStrip* PathStrip() const { return m_strip; }
    QPushButton* PredefinedEffectsButton() const { return m_predefined; }

signals:
    // "Predefined Effects" was pressed with a figure current.
    void predefinedEffectsRequested();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // One of the seven edits completed a change: that value alone replaces
    // the shown transform's, so that the others reach the figure as they
    // were, not as rounded for the edits.
    void OnTransformEdited(int id);
    void OnTransparencyCommand(int code);
    void OnTimeEdited();
    void OnPathCommand();
    void OnPredefinedEffects();
    void BeginOpacityDrag();
    // Sends the opacity and records the "after" snapshot.
    void EndOpacityDrag();
    void Unbind();
    void EnableFigureControls(bool enable);

    CTransform2D m_transform;
    int m_transparency = 255;
    int m_start = 0;
    int m_end = 0;
    int m_pathMode = kModifyPointsMode;
    CToolButtonStrip* m_strip = nullptr;
    QPushButton* m_predefined = nullptr;
    // The figure shown; compared with the scene's list before every use,
    // never followed once the scene no longer holds it.
    CGraph* m_figure = nullptr;
    // The transparency drag took its "before" snapshot of m_figure.
    bool m_dragging = false;
};
