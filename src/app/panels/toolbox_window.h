// The toolbox: one picture button per tool-manager entry, eight to a row,
// in the dock at the left of the main window. Building it builds the tools;
// its buttons make a tool current; holding a group's button opens the
// group's member menu; the tool manager's selections made in code (the
// canvas's double click) press the matching button.
#pragma once

#include "app/core/app_context.h"
#include "app/panels/attribute_panel.h"
#include "scene/scene_observer.h"
#include "tools/tool.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CBmpBtn;
class CSceneManager;

class CToolboxDlg : public QWidget, public CSceneObserver {
    Q_OBJECT

public:
    // Buttons per row and their size in pixels.
    static constexpr int kButtonsPerRow = 8;
    static constexpr int kButtonSize = 28;
    // The member menu's command ids: kMemberCommandBase + member index.
    static constexpr int kMemberCommandBase = 40000;

    // host: the canvas the tools draw and scroll through (may be null);
    // context: what the tools and their panels ask of the program, which
    // outlives the toolbox.
    CToolboxDlg(CSceneManager& scene, CAppContext& context, ICanvasHost* host, int profileIndex,
                QWidget* parent = nullptr);
    ~CToolboxDlg() override;

    CBmpBtn* Button(int index) const;
    int ButtonCount() const { return int(m_buttons.size()); }
    CToolSite& Site() { return *m_site; }

    // Makes entry index current with its button pressed; false for an index
    // of no entry.
    bool SelectToolByIndex(int index);
    // A member menu item was chosen: the current group switches member.
    void OnSubCommand(int index);
    // Tests answer the member menu instead of the user: given the item
    // texts and the checked index, the chosen index (-1: none).
    void SetMenuPicker(std::function<int(const QStringList&, int)> picker) {
        m_menuPicker = std::move(picker);
    }

    // The attribute panel whose page follows the current tool from now on;
    // until the tool changes it keeps the page it shows.
    void SetAttributePanel(CAttributePanel* panel) { m_attributes = panel; }

    void OnSceneUpdate() override;

private:
    // The attribute panel shows the page of the current tool.
    void ShowToolPage();
    void OnToolButtonClicked();
    void OnToolButtonHeld();
    // The index of the entry whose button is pressed but is not current,
    // -1 for none.
    int FindNewlyPressed() const;
    void ShowMemberMenu(int index);
    // The button shows its entry's picture (a group's: its active member's)
    // and help text.
    void RefreshButton(int index);
    void RefreshChecks();

    CSceneManager& m_scene;
    std::unique_ptr<CToolSite> m_site;
    std::vector<CBmpBtn*> m_buttons;
    std::function<int(const QStringList&, int)> m_menuPicker;
    QPointer<CAttributePanel> m_attributes;
};

// The attribute page a toolbox entry shows: the effect pages for the two
// effect tools, the transform page for the selection tool, the decorations
// for the skirl tool, the audio page for the audio tool and the tool
// option host for every other tool.
EAttributePage AttributePageOfTool(int32_t id);

// The help text of a toolbox entry's button, by tool id ("" for none).
QString ToolButtonText(int32_t id);
// The tool's name, as its button's tip and the group menus show it.
QString ToolName(const CTool& tool);
