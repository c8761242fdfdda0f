// "Set Decorate Attribute": the first page of the attribute side panel. It
// edits the decoration list of the current figure: the decorations in
// order with the sub-panel of the selected one, its border relief, the
// list's background fill, mask and texture with their transparencies, the
// anti-alias mode and the figure's skew points.
//
// Every change the user makes is one undo step of the figure (its "before"
// and "after" snapshots) and is announced with figureChanged, which the
// attribute panel turns into a key frame and a notification of the scene.
#pragma once

#include "ui/option_panel.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CAdron;
class CAdronList;
class CAdronOptionDlg;
struct CAppContext;
class CDecorationLibDlg;
class CFillStyle;
class CBorderPartDlg;
class CColorIconCtrl;
class CReliefPart;
class CSliderCtrlBar;
class CToolButtonStrip;
class CValueEditCtrl;
class QComboBox;
class QListWidget;
class QMenu;
struct CVector3;

class CObjectPropertyDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 212;
    // The hint of the changes the page announces: a figure edited.
    static constexpr int kFigureChangedHint = 7;
    // Control and command ids.
    static constexpr int kListId = 713;
    static constexpr int kBorderComboId = 124;
    static constexpr int kBackgroundId = 1124;
    static constexpr int kMaskId = 1110;
    static constexpr int kMaskTransparencyId = 1293;
    static constexpr int kTextureId = 1111;
    static constexpr int kTextureTransparencyId = 110;
    static constexpr int kSkirlXId = 1295;
    static constexpr int kSkirlYId = 1296;
    static constexpr int kTrapeziaTopId = 1297;
    static constexpr int kTrapeziaBottomId = 1298;
    static constexpr int kAntiAliasId = 1143;
    static constexpr int kAddCommand = 812;
    static constexpr int kDeleteCommand = 815;
    static constexpr int kFrontCommand = 816;
    static constexpr int kBackCommand = 817;

    // A modal dialog that edits its argument live: live() after every
    // change the user makes while it runs; true when the user confirmed.
    // The page runs it on a copy and restores the decoration on anything
    // but a confirmation.
    using CastPointRun =
        std::function<bool(QWidget& parent, CVector3& point, const std::function<void()>& live)>;
    using LightRun =
        std::function<bool(QWidget& parent, CReliefPart& part, const std::function<void()>& live)>;

    CObjectPropertyDlg(CSceneManager& scene, QWidget* parent);
    ~CObjectPropertyDlg() override;

    // Null: nothing current, the page is emptied and unbound.
    void LoadFromFigure(CGraph* figure) override;

    // The services of the program's windows: the modal runner of the "Cast
    // Point" and "Light" dialogs. Without them those buttons say that they
    // are not available.
    void SetAppContext(const CAppContext* context) { m_context = context; }
    // Replace the dialogs behind "Cast Point" and "Light"; an empty run
    // makes the button say that it is not available.
    void SetCastPointRun(CastPointRun run) { m_castPointRun = std::move(run); }
    // What the program gives the colour swatches of each sub-panel the page
    // makes (their chooser and dialogs), called with the new sub-panel.
    using SwatchSetup = std::function<void(QWidget& subPanel)>;
    void SetSwatchSetup(SwatchSetup setup) { m_swatchSetup = std::move(setup); }
    void SetLightRun(LightRun run) { m_lightRun = std::move(run); }

    // The widgets a user (and a test) works with.
    CToolButtonStrip* Strip() const { return m_strip; }
    QMenu* AddMenu() const { return m_addMenu; }
    QListWidget* List() const { return m_list; }
    QComboBox* BorderCombo() const { return m_borderCombo; }
    QComboBox* AntiAliasCombo() const { return m_antiAlias; }
    CDecorationLibDlg* Library() const { return m_library; }
    CAdronOptionDlg* DecorationPanel() const { return m_decorationPanel.get(); }
    CBorderPartDlg* BorderPanel() const { return m_borderPanel.get(); }
    // The figure the page shows, when the scene still holds it.
    CGraph* BoundFigure();

    // The kind a position of the Add menu creates, and the name the list
    // shows for a decoration kind ("" for a kind it has no name for).
    static int KindOfMenuPosition(int position);
    static QString NameOfKind(int kind);

signals:
    // A change of the figure was made (hint kFigureChangedHint).
    void figureChanged(int hint);

private:
    void BuildControls();
    void Clear();
    void LoadAdronList(CAdronList& list);
    void LoadControls();
    void SetFigureControlsEnabled(bool enabled);
    void OnDecorationSelected();
    void CreateBorderSubPanel(int borderKind);
    void OnBorderKindChanged(int borderKind);
    void OnAddDecoration(int kind);
    void OnDeleteDecoration();
    void OnMoveDecoration(bool front);
    void OnStripCommand(int command);
    void OnDecorationValue(int id);
    void OnDecorationButton(int id);
    void OnBorderPartChanged();
    void OnLight();
    void OnCastPoint();
    void OnListFill();
    void OnBlendPicture(int id);
    void OnTransparency(int id, int code);
    void OnSkew(int id);
    void OnAntiAlias(int index);
    void RefillList(int select);
    // The entries name the list's decorations in order.
    bool ShowsKindsOf(const CAdronList& list) const;
    // The decoration selected in the list, or null.
    CAdron* SelectedDecoration();
    int SelectedIndex() const;
    // Runs edit on the bound figure as one undo step and announces it; does
    // nothing when no figure is bound.
    void Change(const std::function<void(CGraph& figure, CAdronList& list)>& edit);
    // A dialog run on a swatch: the changes it reports preview on the
    // figure; its end makes them one undo step, applied again by apply, or
    // none when the swatch ends where it began.
    void BeginSwatchRun(const CColorIconCtrl& swatch);
    void EndSwatchRun(CColorIconCtrl& swatch, const std::function<void()>& apply);
    void FollowSwatchRuns(CColorIconCtrl& swatch, const std::function<void()>& apply);
    // The figure changed without an undo step (a live dialog's preview).
    void Preview(CGraph& figure);
    // The dialog a button opens cannot run here.
    void ReportNotAvailable(const QString& what);
    // What a modal run keeps still: the list and its buttons, the border
    // and the library.
    std::vector<QWidget*> KeptStill() const;

    CToolButtonStrip* m_strip = nullptr;
    QMenu* m_addMenu = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_decorationFrame = nullptr;
    QComboBox* m_borderCombo = nullptr;
    QWidget* m_borderFrame = nullptr;
    CColorIconCtrl* m_background = nullptr;
    CColorIconCtrl* m_mask = nullptr;
    CSliderCtrlBar* m_maskTransparency = nullptr;
    CColorIconCtrl* m_texture = nullptr;
    CSliderCtrlBar* m_textureTransparency = nullptr;
    CValueEditCtrl* m_skew[4] = {};
    QComboBox* m_antiAlias = nullptr;
    std::unique_ptr<CAdronOptionDlg> m_decorationPanel;
    std::unique_ptr<CBorderPartDlg> m_borderPanel;
    // The figure shown; checked against the scene before every use, so that
    // a figure deleted meanwhile is never touched.
    CGraph* m_figure = nullptr;
    // The list shown, and whether the figure's kind takes decorations.
    CAdronList* m_shownList = nullptr;
    bool m_decoratable = false;
    CDecorationLibDlg* m_library = nullptr;
    const CAppContext* m_context = nullptr;
    CastPointRun m_castPointRun;
    SwatchSetup m_swatchSetup;
    // The swatch's fill when its dialog run began; null outside a run.
    std::unique_ptr<CFillStyle> m_runStart;
    LightRun m_lightRun;
};
