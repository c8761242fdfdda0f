/*
 * Builds the option panel for a tool and keeps one such panel at a time on the option page.
 * Installing the page restores the text tool's font-size flag, creates a holder owned by the page
 * and shows the current tool's panel; the holder's presenter registers itself in the context.
 * Showing a panel deletes the previous one, builds the new one, lets the swatch, colour and brush
 * services hook into it, and only then places it on the page.
 */
#include "app/panels/tool_panel_presenter.h"

#include "app/core/app_context.h"
#include "app/core/app_paths.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/exe_icon_panel.h"
#include "app/panels/extract_object_panel.h"
#include "app/panels/paint_tool_panels.h"
#include "app/panels/path_tool_panels.h"
#include "app/panels/selection_tool_panels.h"
#include "app/panels/shape_template_panel.h"
#include "app/panels/shape_tool_panels.h"
#include "app/panels/sim_control_panel.h"
#include "app/panels/swatch_dialogs.h"
#include "app/panels/text_input_panel.h"
#include "app/panels/tool_option_page.h"
#include "scene/scene_manager.h"
#include "tools/curve_tools.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/extract/icon_extract_tool.h"
#include "tools/shape_template_tool.h"
#include "tools/sim_control_tool.h"
#include "tools/text_tools.h"

#include <QSettings>

namespace {

// Read when the page is installed and written back when it goes. The spelling is part of the
// stored profile, so changing it would leave values already saved unread.
const QString kRecalcFontSizeKey = QStringLiteral("Text Tool/Recaclulate Font Size");

// The presenter lives as long as the page that hosts its panels.
class CPresenterHolder : public QObject {
public:
    CPresenterHolder(QObject* parent, CSceneManager& scene, CAppContext& context,
                     CTextTool* textTool)
        : QObject(parent), presenter(scene, context), m_textTool(textTool) {}
    // Runs when the page deletes its children. The text tool is held as a plain pointer, so it
    // must still exist at that moment.
    ~CPresenterHolder() override {
        if (m_textTool)
            QSettings(ProfilePath(), QSettings::IniFormat)
                .setValue(kRecalcFontSizeKey, m_textTool->GetRecalcFontSize() ? 1 : 0);
    }
    CToolPanelPresenter presenter;

private:
    CTextTool* m_textTool;
};

} // namespace

CToolPanelPresenter::CToolPanelPresenter(CSceneManager& scene, CAppContext& context)
    : m_scene(scene), m_context(context) {
    m_context.tools.panelPresenter = this;
}

CToolPanelPresenter::~CToolPanelPresenter() {
    // The context is cleared only while it still points here, so a presenter registered later
    // survives the destruction of an earlier one.
    if (m_context.tools.panelPresenter == this)
        m_context.tools.panelPresenter = nullptr;
}

void CToolPanelPresenter::ShowPanel(CTool& tool) {
    CToolOptionPage* host = m_context.toolOptionPage;
    if (!host)
        return;
    // The QPointer is null if the panel has already been destroyed elsewhere, and the delete then
    // does nothing.
    delete m_panel;
    m_owner = &tool;
    m_panel = CreateToolOptionPanel(m_scene, tool);
    if (!m_panel)
        return;
    // The panel's swatches draw pictures and textures as the figures do,
    // and a click on one opens the colour panel for it.
    InstallSwatchDialogs(*m_panel, m_context);
    if (m_context.colourPanel)
        m_context.colourPanel->InstallChoosers(*m_panel);
    if (m_context.brushLibrary)
        m_context.brushLibrary->InstallBrushControls(*m_panel);
    host->PlacePanel(m_panel);
}

void CToolPanelPresenter::HidePanel(CTool& tool) {
    // Only the tool that last asked for a panel can drop it. If the next tool shows its panel
    // before the previous one hides, the late call changes nothing.
    if (m_owner != &tool)
        return;
    delete m_panel;
    m_owner = nullptr;
}

// The first match wins, so a tool accepted by one of the three factories never reaches the casts
// and id tests below. Panels created here get no parent; PlacePanel makes them children of the
// page.
COptionPanel* CreateToolOptionPanel(CSceneManager& scene, CTool& tool) {
    if (COptionPanel* panel = CreateShapeToolPanel(scene, tool))
        return panel;
    if (COptionPanel* panel = CreatePaintToolPanel(scene, tool))
        return panel;
    if (COptionPanel* panel = CreateSelectionToolPanel(scene, tool))
        return panel;
    if (auto* text = dynamic_cast<CTextTool*>(&tool)) {
        auto* panel = new CTextInputPanel(scene);
        panel->SetTool(text);
        return panel;
    }
    if (auto* arrange = dynamic_cast<CTextArrangeTool*>(&tool)) {
        auto* panel = new CTextToolDlg(scene);
        panel->SetTool(arrange);
        panel->SetEditMode(arrange->GetEditMode());
        return panel;
    }
    if (tool.GetId() == kToolCurve)
        return new CCurverToolDlg(scene);
    if (tool.GetId() == kToolFigureTextEdit)
        return new CFigureEditToolDlg(scene);
    if (auto* mask = dynamic_cast<CMaskTool*>(&tool))
        return new CMaskOptionPanel(scene, mask);
    if (auto* extract = dynamic_cast<CExtractObjectTool*>(&tool))
        return new CExtractObjectPanel(scene, extract);
    if (auto* shapes = dynamic_cast<CSpecialGraphicTool*>(&tool))
        return new CSpecialGraphicPanel(scene, shapes);
    if (auto* icons = dynamic_cast<CIconExtractTool*>(&tool))
        return new CExeIconPanel(scene, icons);
    if (auto* controls = dynamic_cast<CSimControlTool*>(&tool))
        return new CSimControlPanel(scene, controls);
    return nullptr;
}

void InstallToolOptionPage(CToolOptionPage& page, CSceneManager& scene, CAppContext& context) {
    CToolManager& tools = scene.GetToolManager();
    // Must be set before ShowPanel runs below, which returns at once while the context has no
    // page.
    context.toolOptionPage = &page;
    page.setMinimumSize(224, 469);
    auto* textTool = dynamic_cast<CTextTool*>(tools.FindTool(kToolText));
    if (textTool)
        textTool->SetRecalcFontSize(
            QSettings(ProfilePath(), QSettings::IniFormat).value(kRecalcFontSizeKey, 0).toInt() !=
            0);
    auto* holder = new CPresenterHolder(&page, scene, context, textTool);
    // The tool made current before the page existed shows its panel now.
    CTool* current = tools.GetCurrentTool();
    // The panel belongs to the group's active member. A group without one leaves current null, and
    // no panel is shown.
    if (auto* group = dynamic_cast<CToolGroup*>(current))
        current = group->GetActiveMember();
    if (current)
        holder->presenter.ShowPanel(*current);
}
