// A row or small grid of picture buttons that an option panel links to int
// variables of its own: plain push buttons, toggles (the variable 0 or 1)
// and an exclusive group (the variable names the pressed button). Every
// click reaches the owner as the item's command, after the variable took
// its new value.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class CBmpBtn;

enum class ToolButtonBehaviour { Push = 0, Toggle = 1, Exclusive = 2 };

struct ToolButtonItem {
    ToolButtonItem() = default;
    ToolButtonItem(QString icon, int command, QString tip, ToolButtonBehaviour behaviour,
                   int* linked)
        : iconName(std::move(icon)), commandId(command), toolTip(std::move(tip)),
          behaviour(behaviour), linkedValue(linked) {}

    // The picture: iconName + ".tga" in the program's Data folder.
    QString iconName;
    int commandId = 0;
    QString toolTip;
    ToolButtonBehaviour behaviour = ToolButtonBehaviour::Push;
    // The owner's variable the button shows; may be null. It must outlive
    // the strip.
    int* linkedValue = nullptr;
    // An exclusive item's place in its group, set by the layout.
    int position = 0;
};

class CToolButtonStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxItems = 10;

    explicit CToolButtonStrip(QWidget* parent = nullptr);

    // At most kMaxItems are kept; per row is cut to the count. Lays the
    // buttons out at once: (per row x size + 2) by (rows x size + 2) pixels,
    // each button a (size - 1)-pixel square.
    void SetItems(const std::vector<ToolButtonItem>& items, int buttonSize, int perRow);
    // The value that selects the first exclusive item (0 by default).
    void SetValueBase(int base) { m_valueBase = base; }
    // The pressed states from the linked variables, after the owner changed
    // them.
    void UpdateButtons();

    CBmpBtn* Button(int index) const;
    int Count() const { return int(m_items.size()); }
    int PerRow() const { return m_perRow; }

signals:
    // Queued: the owner reads the variables as the click left them.
    void command(int id);

private:
    void Layout();
    void OnClicked(int index);
    // The index of the first exclusive item (0 when there is none).
    int FirstExclusive() const;

    std::vector<ToolButtonItem> m_items;
    std::vector<CBmpBtn*> m_buttons;
    int m_perRow = 6;
    int m_buttonSize = 34;
    int m_valueBase = 0;
};
