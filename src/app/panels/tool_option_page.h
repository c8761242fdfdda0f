// The "Tool Option" page: an empty option panel whose one control is a
// hidden frame covering the page. Every canvas tool with options builds its
// option panel as a child of this page and places it over the frame; the
// attribute panel holds the page, and the window that builds the panel hands
// the page to the tools' presenters (through the program's application
// context).
#pragma once

#include "ui/option_panel.h"

class CToolOptionPage : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11168;
    static constexpr int kFrameId = 414;

    explicit CToolOptionPage(CSceneManager& scene, QWidget* parent = nullptr);

    // Puts the page under parent.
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

// What a tool option panel calls whenever one of its values changes: the
// current tool applies its panel to the current figure, and the scene's
// observers hear the tool hint.
void ApplyPanelToCurrentObject(CSceneManager& scene);
