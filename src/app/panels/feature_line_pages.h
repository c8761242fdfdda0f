// The pages of the feature-line effects inside the effect panel. Feature
// Form's page chooses which line set the canvas edits, the edit state, the
// mask edge and the two resets. The Morpher's page shows the figure's
// picture above the destination picture, each in a zoomable, scrollable
// picture window on which that picture's feature lines are drawn and edited
// with the mouse; a tool strip chooses the edit state and runs the line
// commands; progress, Warp and the zoom sit below.
#pragma once

#include "app/panels/effect_param_dialog.h"
#include "effects/core/feature_line_edit.h"

#include <QWidget>

#include <functional>
#include <memory>

class CArgbImage;
class CFeatureFormEffect;
class CMorpherEffect;
class CSceneManager;
class CSliderCtrlEdit;
class CValueEditCtrl;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QScrollBar;

class CFeatureFormPanel : public CEffectParamDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3152;
    static constexpr int kFeatureTargetId = 1081;
    static constexpr int kFormTargetId = 1083;
    static constexpr int kNewLinesId = 1092;
    static constexpr int kModifyLinesId = 1095;
    static constexpr int kDeleteLinesId = 1096;
    static constexpr int kResetDeformId = 1108;
    static constexpr int kResetSelectedId = 1109;
    static constexpr int kEdgeSizeId = 1110;
    // The canvas passes no held keys: these act on the selected point's
    // line as a click with Tab or M held does.
    static constexpr int kCloseLineId = 1111;
    static constexpr int kMaskLineId = 1112;

    explicit CFeatureFormPanel(QWidget* parent);
    ~CFeatureFormPanel() override;

    void Refresh() override;
    QAbstractButton* Button(int id) const;
    CValueEditCtrl* EdgeSizeEdit() const { return m_edge; }
    // Deletes the selected points of both sets and every key: one undo step.
    void DeleteSelected();

    // The edit target and state, kept for whichever Feature Form is shown
    // next.
    int target = 0;
    int editMode = 0;
    int edgeSize = -1;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CFeatureFormEffect* Effect() const;
    void OnRadio();
    // Runs the edit between two undo snapshots of the current figure.
    template <class F> void Recorded(F edit);

    QButtonGroup* m_targets = nullptr;
    QButtonGroup* m_modes = nullptr;
    QAbstractButton* m_resetDeform = nullptr;
    QAbstractButton* m_resetSelected = nullptr;
    QAbstractButton* m_closeLine = nullptr;
    QAbstractButton* m_maskLine = nullptr;
    CValueEditCtrl* m_edge = nullptr;
    CFeatureFormEffect* m_hooked = nullptr;
};

// One picture of the Morpher with its feature lines.
class CMorpherImageWnd : public QWidget {
    Q_OBJECT

public:
    CMorpherImageWnd(QWidget* parent, QScrollBar* horizontal, QScrollBar* vertical);
    ~CMorpherImageWnd() override;

    void SetLines(CFeatureLines* set);
    CFeatureLines* Lines() const { return m_lines; }
    void SetPicture(const CArgbImage* picture);
    // Zoom 0.25..4: the scroll position and the lines follow.
    void SetZoom(float z);
    void UpdateScrollBars();
    void OnScroll(bool vertical);
    POINT ScrollPosition() const { return m_scroll; }
    // Where the mouse edits go: a press, moves, a release, the right button.
    // The page records the undo step around them.
    void SetEditHooks(std::function<void()> before, std::function<void()> after) {
        m_before = std::move(before);
        m_after = std::move(after);
    }
    // Keys held with the next press (Tab).
    void SetHeldKeys(uint32_t keys) { m_keys = keys; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab is held to close or open lines: it does not move the focus away.
    bool focusNextPrevChild(bool next) override {
        (void)next;
        return false;
    }

private:
    void EndDrag(bool close);

    CFeatureLines* m_lines = nullptr;
    const CArgbImage* m_picture = nullptr;
    POINT m_scroll{0, 0};
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
    std::unique_ptr<CFeatureLineDrag> m_drag;
    std::function<void()> m_before;
    std::function<void()> m_after;
    uint32_t m_keys = 0;
};

class CMorpherPanel : public CEffectParamDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11160;
    static constexpr int kProgressId = 1147;
    static constexpr int kWarpId = 1250;
    static constexpr int kZoomId = 1336;
    // Tool strip commands.
    static constexpr int kOpenCommand = 4021;
    static constexpr int kNewLineCommand = 4022;
    static constexpr int kModifyCommand = 4023;
    static constexpr int kDeleteSelectedCommand = 4026;
    static constexpr int kDeleteHitCommand = 4027;
    static constexpr int kCopyToDestinationCommand = 4029;
    static constexpr int kCopyToFigureCommand = 4030;

    explicit CMorpherPanel(QWidget* parent);
    ~CMorpherPanel() override;

    void Refresh() override;
    void RefreshImages();
    void OnCommand(int command);
    // The destination picture file, as the open command takes it.
    void OpenDestination(const QString& path);
    QAbstractButton* CommandButton(int command) const;
    CMorpherImageWnd* FigureWindow() const { return m_upper; }
    CMorpherImageWnd* DestinationWindow() const { return m_lower; }
    CSliderCtrlEdit* ZoomSlider() const { return m_zoomSlider; }
    void SetZoomPercent(int percent);

    float progress = 4.0f;
    int warp = 0;
    int zoom = 100;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CMorpherEffect* Effect() const;
    void SaveAndApply();
    // The tool strip checks the button of the sets' edit state.
    void ShowLineMode();

    CMorpherImageWnd* m_upper = nullptr;
    CMorpherImageWnd* m_lower = nullptr;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QButtonGroup* m_tools = nullptr;
    CValueEditCtrl* m_progress = nullptr;
    QCheckBox* m_warp = nullptr;
    CSliderCtrlEdit* m_zoomSlider = nullptr;
    CMorpherEffect* m_hooked = nullptr;
};

// The scene the page's effect panel edits: the nearest panel above the
// widget that knows one; null when none.
CSceneManager* SceneOfPage(const QWidget* page);

// Registers the pages of Feature Form (1005) and the Morpher (2).
void RegisterFeatureLinePages();
