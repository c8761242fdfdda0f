// "Color And Texture": the floating panel in which the user chooses a fill,
// a plain colour, a gradient or a picture, on three pages behind tabs,
// each with its swatches. One per main window, reached through the
// application context.
//
// Where a fill goes: a colour icon that opened the panel (AttachIconCtrl)
// takes every fill the user picks, and its owner applies it. With no icon
// attached, the fill becomes the current figure's fill, one undo step per
// user change: a drag of a slider, of the field or of a gradient value is
// one step, its live updates in between change the figure without steps.
// The panel then shows the fill it would change: the body fill of the
// current figure, whenever that figure or its fill changes while the panel
// is shown (a figure with no face, a Painter's, leaves the panel's fill).
//
// The panel's fill, gradient and picture are kept in "Material.dat", its
// place in "Palette_Rect" and whether it was shown in "Palette_Visible";
// SaveState writes what changed, when the main window closes.
#pragma once

#include "app/panels/colour/colour_page.h"
#include "foundation/fill/fill_style.h"
#include "ui/colour_icon_ctrl.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

struct CAppContext;
class CFigureChange;
class CImageTexturePage;
class CMaterialPage;
class CSceneManager;
class CVaryColorPage;
class QStackedWidget;
class QTabBar;

class CColorTextureDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3159;
    static constexpr int kTabId = 710;
    static constexpr const char* kRectBlock = "Palette_Rect";
    static constexpr const char* kVisibleBlock = "Palette_Visible";

    CColorTextureDlg(CSceneManager& scene, CAppContext& context, QWidget* parent);
    ~CColorTextureDlg() override;

    // The fill as the pages show it.
    void GetCurrentFillStyle(CFillStyle& out) const { out = m_fill; }
    // The fill becomes a copy; its page is shown. Changes no figure.
    void SetCurrentFillStyle(const CFillStyle& fill);
    // The icon that takes the user's fills from now on (null: the current
    // figure does); an icon shows in the panel with its own fill.
    void AttachIconCtrl(CColorIconCtrl* icon);
    CColorIconCtrl* AttachedIconCtrl() const { return m_icon; }

    // The menu command: shown or hidden, and remembered for the next start.
    void SetPanelVisible(bool visible);
    // Places the panel as the blocks say (a place off every screen is
    // pulled back onto one); then shows or hides it as it last was.
    void RestorePlacement();
    // The panel's place, its fill and every page's swatches, each file
    // written only when it changed since it was read.
    void SaveState();

    // The colour icons' choosers: a click on an icon opens this panel for
    // it, the colour picker, or the image file chooser, by its style.
    void InstallChoosers(CColorIconCtrl& icon);
    // On every icon inside the window: the ones its pages placed.
    void InstallChoosers(QWidget& window);
    // "Color Pic", the picker of the icons with the picker style.
    CColorPage* OpenColourPicker(CColorIconCtrl& icon);

    CColorPage* ColourPage() const { return m_colourPage; }
    CVaryColorPage* GradientPage() const { return m_gradientPage; }
    CImageTexturePage* ImagePage() const { return m_imagePage; }
    CColorPage* ColourPicker() const { return m_picker; }
    QTabBar* Tabs() const { return m_tabs; }
    CMaterialPage* PageForKind(int kind) const;

protected:
    void showEvent(QShowEvent* event) override;
    // The modal dialog the panel works in for a swatch goes: the panel
    // comes back to its main window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class CFigureObserver;

    void ShowPageForKind();
    // With no icon attached and no change of the panel's own under way, the
    // panel shows the current figure's body fill.
    void ShowCurrentFigureFill();
    // A fill the user picked goes to the icon, else to the current figure.
    void Deliver(bool ended);
    void EndGesture();
    // What a click on an icon opens, by its style.
    void OpenChooserFor(CColorIconCtrl& swatch);
    // A swatch of a modal dialog: the dialog blocks every window but its
    // own, so the panel (and its picker) become windows of that dialog
    // until it is hidden.
    void WorkInsideModalOf(const CColorIconCtrl& swatch);
    void ReturnFromModal();
    void OnTabChanged(int index);
    void OnSwatchCommand(int command);
    void LoadMaterial();

    CSceneManager& m_scene;
    CAppContext& m_context;
    CFillStyle m_fill;
    CGradientFill m_gradient;
    std::string m_imagePath;
    QPointer<CColorIconCtrl> m_icon;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    CColorPage* m_colourPage = nullptr;
    CVaryColorPage* m_gradientPage = nullptr;
    CImageTexturePage* m_imagePage = nullptr;
    QPointer<CColorPage> m_picker;
    QPointer<CColorIconCtrl> m_pickerIcon;
    // The figure change of the user's gesture under way.
    std::unique_ptr<CFigureChange> m_gesture;
    // Follows the current figure while the panel is shown; the panel's own
    // changes of the figure are not shown back to it.
    std::unique_ptr<CFigureObserver> m_observer;
    bool m_applying = false;
    // The modal dialog the panel is a window of for now, and its home.
    QPointer<QWidget> m_modalHost;
    QPointer<QWidget> m_home;
    // "Material.dat" as read (or the defaults'): written again only when
    // the panel's record differs.
    std::vector<uint8_t> m_materialBaseline;
    bool m_restoring = false;
};
