// The "Tool Option" page: an empty option panel whose one control is a
// hidden frame covering the page. Once created it is the tool option host:
// every canvas tool with options builds its option panel as a child of this
// page and places it over the frame.
#pragma once

#include "ui/option_panel.h"

#include <functional>

class CToolOptionPage : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11168;
    static constexpr int kFrameId = 414;

    explicit CToolOptionPage(CSceneManager& scene, QWidget* parent = nullptr);
    // Stops being the host.
    ~CToolOptionPage() override;

    // Puts the page under parent and makes it the tool option host.
    bool Create(QWidget* parent);
    // The hidden frame the tools' panels cover.
    QWidget* Frame() const { return m_frame; }
    // Makes the panel a child of the page, moves it onto the frame and
    // shows it.
    void PlacePanel(COptionPanel* panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_frame;
};

// The page tools place their panels on; null before the page is created.
CToolOptionPage* GetToolOptionHost();
void SetToolOptionHost(CToolOptionPage* page);

// What a tool option panel calls whenever one of its values changes: the
// current tool applies its panel to the current figure, and the scene's
// observers hear the tool hint. The tool framework may install its own way
// of doing this; null restores the default.
using PanelApplyHandler = std::function<void()>;
void SetPanelApplyHandler(PanelApplyHandler handler);
void ApplyPanelToCurrentObject(CSceneManager& scene);
