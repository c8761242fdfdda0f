/*
 * Packs each command's id, text, callbacks and key into a CCommandEntry and moves it into a table
 * held by reference, which must outlive the CMenuCommands object. Callers may first pass a
 * callback through StoppingPlayback, so that the stored one halts playback before it does its
 * work.
 */
#include "app/commands/menu_commands.h"

#include "app/core/app_window.h"

const char* const kMenuFile = "&File";
const char* const kMenuEdit = "&Edit";
const char* const kMenuPaint = "&Paint Object";
const char* const kMenuFilter = "Paint Fi&lter";
const char* const kMenuEffect = "Effec&t";
const char* const kMenuTool = "T&ool";
const char* const kMenuCapture = "&Capture";
const char* const kMenuAnimation = "&Animation";
const char* const kMenuAudio = "A&udio";
const char* const kMenuView = "&View";
const char* const kMenuHelp = "&Help";

void CMenuCommands::Add(int id, const char* text, Run run, Rule enabled, Rule checked,
                        QKeySequence key) {
    CCommandEntry entry;
    entry.id = id;
    entry.menu = m_menu;
    entry.text = QString::fromUtf8(text);
    entry.run = std::move(run);
    entry.enabled = std::move(enabled);
    entry.checked = std::move(checked);
    entry.key = key;
    m_table.Add(std::move(entry));
}

void CMenuCommands::AddHidden(int id, const char* text, Run run, Rule enabled) {
    CCommandEntry entry;
    entry.id = id;
    entry.text = QString::fromUtf8(text);
    entry.run = std::move(run);
    entry.enabled = std::move(enabled);
    m_table.Add(std::move(entry));
}

void CMenuCommands::Separator() {
    m_table.AddSeparator(m_menu);
}

std::function<void()> StoppingPlayback(IAppWindow& window, std::function<void()> run) {
    // The callback is moved into the returned lambda, but the window is only referenced and must
    // outlive it. StopPlay comes first, so run sees the state left after playback.
    return [&window, run = std::move(run)] {
        window.StopPlay();
        run();
    };
}
