// The main menu's commands, one function per menu. Each adds its menu's
// commands to the table in the order the menu shows them; the menus appear
// in the order their first command was added, so the shell calls them
// from File to Help. The menus that act on the window itself (File, View,
// Help) are the shell's own; these act on the project through the main
// window interface.
#pragma once

#include "app/core/command_table.h"

#include <QKeySequence>
#include <QString>

#include <functional>

class CSceneManager;
class IAppWindow;

// Adds the commands of one menu (or of none: an empty name) to the table.
class CMenuCommands {
public:
    using Run = std::function<void()>;
    using Rule = std::function<bool()>;

    CMenuCommands(CCommandTable& table, QString menu) : m_table(table), m_menu(std::move(menu)) {}

    void Add(int id, const char* text, Run run, Rule enabled = {}, Rule checked = {},
             QKeySequence key = {});
    // A command that no menu lists: a tool bar's, a key's or a context
    // menu's.
    void AddHidden(int id, const char* text, Run run, Rule enabled = {});
    void Separator();

private:
    CCommandTable& m_table;
    QString m_menu;
};

// Commands that change the project stop playback first.
std::function<void()> StoppingPlayback(IAppWindow& window, std::function<void()> run);

// The menus' names as the menu bar shows them.
extern const char* const kMenuFile;
extern const char* const kMenuEdit;
extern const char* const kMenuPaint;
extern const char* const kMenuFilter;
extern const char* const kMenuEffect;
extern const char* const kMenuTool;
extern const char* const kMenuCapture;
extern const char* const kMenuAnimation;
extern const char* const kMenuAudio;
extern const char* const kMenuView;
extern const char* const kMenuHelp;

// Undo and redo, the figure clipboard, selection, delete, conversions, the
// canvas fitted to a figure and the tween figures.
void AddEditCommands(CCommandTable& table, IAppWindow& window);
// Paint Object and Paint Filter: a new or converted Painter figure, its
// selection area (cancel, restore, save, load), and the paint filters.
void AddPaintCommands(CCommandTable& table, IAppWindow& window);
// Effect: the key-frame effect. The effect popups follow from the
// registries (the shell's BuildEffectMenu).
void AddEffectCommands(CCommandTable& table, IAppWindow& window);
// Tool: grouping, alignment, the z-order, the figures' times, and the
// figure context menu's own commands.
void AddToolCommands(CCommandTable& table, IAppWindow& window);
// Capture: the desktop, a window picked on it or a dragged region of it as a
// new Painter figure, frames grabbed from a video source, and the recording
// of the screen; where the platform does not let a program read the screen
// the grabs and the recording say so.
void AddCaptureCommands(CCommandTable& table, IAppWindow& window);
// Animation: playback, key-frame recording, the frame editor and timeline.
void AddAnimationCommands(CCommandTable& table, IAppWindow& window);
// Audio: the desktop's volume control and sound settings.
void AddAudioCommands(CCommandTable& table, IAppWindow& window);

// Make Object's Size Same As Canvas: the current figure stretched to the
// canvas size plus 6 pixels each way and moved by its bounds' top left,
// keyed at the current frame; one undo step. False without a current
// figure or with one of no width or height.
bool FitCurrentFigureToCanvas(CSceneManager& scene);
