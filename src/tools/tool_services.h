// What the canvas tools ask of the program that runs them beyond the canvas:
// the panel that shows a tool's options, the media tools' choice of a file
// and what follows a new figure. Each program's main owns one (in its
// application context) and hands it to the tool sites it builds; the windows
// that answer a request put themselves into its slot while they live. An
// empty slot does nothing (the headless renderer, the model tests), and the
// tools of two sites with their own services never reach each other's
// windows.
#pragma once

#include <cstdint>
#include <functional>

class IMediaToolPanels;
class IToolPanelPresenter;

struct CToolServices {
    // Not owned; null: no tool shows a panel.
    IToolPanelPresenter* panelPresenter = nullptr;
    // Not owned; null: no panel shows and no file is chosen.
    IMediaToolPanels* mediaPanels = nullptr;
    // After a creation tool put a new figure into the scene (the objects
    // wizard offers the next action); empty: nothing.
    std::function<void()> offerNextAction;
    // The colour of the "Color And Texture" panel: read, made current (the
    // colour picker), added to its colour library. Empty: none.
    std::function<uint32_t()> currentColour;
    std::function<void(uint32_t colour)> setCurrentColour;
    std::function<void()> addCurrentColourToLibrary;
};
