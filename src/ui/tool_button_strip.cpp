/*
 * Builds a grid of picture buttons from a list of items and keeps their pressed states in step
 * with the owner's int variables. SetItems stores the items and rebuilds every button; after that
 * a click updates the linked variable first and then queues the command, while UpdateButtons goes
 * the other way, from variables to buttons. Items and buttons share their indexes, so the two
 * lists must be rebuilt together.
 */
#include "ui/tool_button_strip.h"

#include "foundation/imagefile/image_file_reader.h"
#include "ui/picture_button.h"

#include <QMetaObject>

#include <algorithm>

CToolButtonStrip::CToolButtonStrip(QWidget* parent) : QWidget(parent) {}

void CToolButtonStrip::SetItems(const std::vector<ToolButtonItem>& items, int buttonSize,
                                int perRow) {
    m_items.assign(items.begin(), items.begin() + std::min<size_t>(items.size(), kMaxItems));
    m_buttonSize = std::max(1, buttonSize);
    // Count() reads the list assigned just above. The result is at least 1 even for an empty list,
    // since Layout() divides by it.
    m_perRow = std::max(1, std::min(perRow, std::max(1, Count())));
    Layout();
}

// Exclusive values are counted from this index, so the group's items should stand next to each
// other: an item of another kind between them would use up a value.
int CToolButtonStrip::FirstExclusive() const {
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)].behaviour == ToolButtonBehaviour::Exclusive)
            return i;
    }
    return 0;
}

void CToolButtonStrip::Layout() {
    for (CBmpBtn* button : m_buttons)
        delete button;
    m_buttons.clear();
    // Rounded up, so that a part-filled last row counts: 7 items at 3 per row take 3 rows.
    const int rows = (Count() + m_perRow - 1) / m_perRow;
    setFixedSize(m_perRow * m_buttonSize + 2, rows * m_buttonSize + 2);
    const int first = FirstExclusive();
    for (int i = 0; i < Count(); ++i) {
        ToolButtonItem& item = m_items[size_t(i)];
        auto* button = new CBmpBtn(item.commandId, QString(), this);
        button->setGeometry(1 + m_buttonSize * (i % m_perRow), 1 + m_buttonSize * (i / m_perRow),
                            m_buttonSize - 1, m_buttonSize - 1);
        // The program's own picture, else a file an installation brings.
        if (!button->SetProgramPicture(item.iconName, item.toolTip)) {
            const std::string found =
                ResolveResourcePath(item.iconName.toStdString() + ".tga", "/Data/");
            button->SetImage(found.empty() ? item.iconName + QStringLiteral(".tga")
                                           : QString::fromStdString(found),
                             item.behaviour != ToolButtonBehaviour::Push, item.toolTip);
        }
        button->SetCheck(0);
        button->SetCheckable(item.behaviour != ToolButtonBehaviour::Push);
        if (item.behaviour == ToolButtonBehaviour::Exclusive) {
            item.position = i - first;
            // With a value base of 10 and the group starting at index 2, a variable holding 11
            // presses place 1, the button at index 3.
            button->SetCheck(item.linkedValue && *item.linkedValue - m_valueBase == item.position);
        } else if (item.behaviour == ToolButtonBehaviour::Toggle) {
            button->SetCheck(item.linkedValue && *item.linkedValue != 0);
        }
        button->show();
        connect(button, &CBmpBtn::clicked, this, [this, i] { OnClicked(i); });
        m_buttons.push_back(button);
    }
}

CBmpBtn* CToolButtonStrip::Button(int index) const {
    if (index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[size_t(index)];
}

void CToolButtonStrip::UpdateButtons() {
    const int first = FirstExclusive();
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const ToolButtonItem& item = m_items[size_t(i)];
        if (!item.linkedValue)
            continue;
        const int value = *item.linkedValue;
        if (item.behaviour == ToolButtonBehaviour::Toggle)
            m_buttons[size_t(i)]->SetCheck(value);
        else if (item.behaviour == ToolButtonBehaviour::Exclusive)
            m_buttons[size_t(i)]->SetCheck(value >= 0 && value - m_valueBase + first == i);
    }
}

void CToolButtonStrip::OnClicked(int index) {
    const ToolButtonItem& item = m_items[size_t(index)];
    const int first = FirstExclusive();
    if (item.linkedValue && item.behaviour == ToolButtonBehaviour::Toggle) {
        *item.linkedValue = *item.linkedValue == 0 ? 1 : 0;
    } else if (item.linkedValue && item.behaviour == ToolButtonBehaviour::Exclusive) {
        const int value = *item.linkedValue;
        const int pressed = value - m_valueBase + first;
        if (value < 0) {
            // No button of the group was pressed: the click presses its own.
            *item.linkedValue = m_valueBase + (index - first);
        } else if (pressed == index) {
            // Its own click released the pressed button: it stays pressed.
            m_buttons[size_t(index)]->SetCheck(1);
        } else {
            // Button() returns null for an index outside the strip, so a variable naming no
            // existing button releases nothing and just takes the new value.
            if (CBmpBtn* old = Button(pressed))
                old->SetCheck(0);
            *item.linkedValue = m_valueBase + (index - first);
        }
    }
    // The id is copied because the item may be gone when the queued call runs. Queueing also lets
    // the owner call SetItems() from its handler, which deletes the buttons, after the click has
    // finished.
    const int id = item.commandId;
    QMetaObject::invokeMethod(
        this, [this, id] { emit command(id); }, Qt::QueuedConnection);
}
