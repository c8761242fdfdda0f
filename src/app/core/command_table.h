// The application's command table: each command id with its text, the menu
// it sits in, its handler and its update rule (enabled, checked), wired to
// one QAction that menus, tool bars and the canvas context menu share.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;

struct CCommandEntry {
    int id = 0;
    // The menu of menu 55 the item sits in ("&File", ...), empty for
    // commands issued only by a tool bar, a key or a context menu.
    QString menu;
    // The text as the menu shows it: "&" before the mnemonic, the key after
    // a tab.
    QString text;
    // Never null: every command listed does its work.
    std::function<void()> run;
    // Null: always enabled.
    std::function<bool()> enabled;
    // Null: not a check item.
    std::function<bool()> checked;
    // Keys beyond the one the text names (F5 ... F12 of the keyboard hook).
    QKeySequence key;
};

class CCommandTable : public QObject {
    Q_OBJECT

public:
    explicit CCommandTable(QObject* parent = nullptr);
    ~CCommandTable() override;

    // Adds the command, whose id the table does not hold yet, and makes its
    // action (owned by the table).
    QAction* Add(CCommandEntry entry);
    // A menu separator after the last command of menu.
    void AddSeparator(const QString& menu);

    const CCommandEntry* Find(int id) const;
    QAction* Action(int id) const;
    // The update rule: true for a listed command without one.
    bool RuleEnables(int id) const;
    // Runs the handler when the command is listed and enabled; false else.
    bool Run(int id);
    // Called before any handler runs (a key may come in the middle of a
    // canvas drag: the drag ends first).
    void SetBeforeRun(std::function<void()> beforeRun) { m_beforeRun = std::move(beforeRun); }

    // Every action's enabled and checked state from the rules: the idle
    // update of the menus and tool bars.
    void UpdateActions();

    // The menus in first-use order, each with its ids (0: a separator).
    const std::vector<std::pair<QString, std::vector<int>>>& Menus() const { return m_menus; }
    std::vector<int> Ids() const;

private:
    struct CItem {
        CCommandEntry entry;
        QAction* action = nullptr;
    };
    std::vector<int>& MenuIds(const QString& menu);

    std::map<int, CItem> m_items;
    std::vector<std::pair<QString, std::vector<int>>> m_menus;
    std::function<void()> m_beforeRun;
};

// The menu text without the key after the tab, and the key it names (empty
// when the text names none: "F5" written after spaces counts).
QString CommandMenuText(const QString& text);
QKeySequence CommandKey(const QString& text);
