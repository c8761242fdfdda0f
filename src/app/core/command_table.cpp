#include "app/core/command_table.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// "Ctrl + Delete" and " Ctrl+X" both name a key; QKeySequence wants no
// blanks.
QKeySequence KeyFromText(QString key) {
    key.remove(QLatin1Char(' '));
    if (key.isEmpty())
        return {};
    return QKeySequence::fromString(key, QKeySequence::PortableText);
}

const QRegularExpression& TrailingFunctionKey() {
    static const QRegularExpression pattern(QStringLiteral("\\s{2,}(F[0-9]{1,2})\\s*$"));
    return pattern;
}

} // namespace

QString CommandMenuText(const QString& text) {
    QString shown = text.section(QLatin1Char('\t'), 0, 0);
    shown.remove(TrailingFunctionKey());
    return shown.trimmed();
}

QKeySequence CommandKey(const QString& text) {
    if (text.contains(QLatin1Char('\t')))
        return KeyFromText(text.section(QLatin1Char('\t'), 1));
    const QRegularExpressionMatch match = TrailingFunctionKey().match(text.section('\t', 0, 0));
    if (match.hasMatch())
        return KeyFromText(match.captured(1));
    return {};
}

CCommandTable::CCommandTable(QObject* parent) : QObject(parent) {}

CCommandTable::~CCommandTable() = default;

std::vector<int>& CCommandTable::MenuIds(const QString& menu) {
    for (auto& [name, ids] : m_menus)
        if (name == menu)
            return ids;
    m_menus.emplace_back(menu, std::vector<int>{});
    return m_menus.back().second;
}

QAction* CCommandTable::Add(CCommandEntry entry) {
    Q_ASSERT(entry.run);
    Q_ASSERT(!m_items.count(entry.id));
    auto* action = new QAction(CommandMenuText(entry.text), this);
    action->setData(entry.id);
    action->setCheckable(bool(entry.checked));
    QList<QKeySequence> keys;
    if (const QKeySequence key = CommandKey(entry.text); !key.isEmpty())
        keys << key;
    if (!entry.key.isEmpty() && !keys.contains(entry.key))
        keys << entry.key;
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        // Keys act wherever the focus is in the main window, as accelerators
        // of the frame did.
        action->setShortcutContext(Qt::WindowShortcut);
        // A function key held down acts once (F5 toggles playback once), as
        // the keyboard hook ignored the key's repeats.
        const int code = keys.first()[0].key();
        if (code >= Qt::Key_F1 && code <= Qt::Key_F35)
            action->setAutoRepeat(false);
    }
    const int id = entry.id;
    // Triggering runs the handler once; the checked state follows the rule
    // at the next update, not the click.
    connect(action, &QAction::triggered, this, [this, id] {
        Run(id);
        UpdateActions();
    });
    if (!entry.menu.isEmpty())
        MenuIds(entry.menu).push_back(entry.id);
    m_items.emplace(entry.id, CItem{std::move(entry), action});
    UpdateActions();
    return action;
}

void CCommandTable::AddSeparator(const QString& menu) {
    MenuIds(menu).push_back(0);
}

const CCommandEntry* CCommandTable::Find(int id) const {
    auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : &found->second.entry;
}

QAction* CCommandTable::Action(int id) const {
    auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : found->second.action;
}

bool CCommandTable::RuleEnables(int id) const {
    const CCommandEntry* entry = Find(id);
    return entry && (!entry->enabled || entry->enabled());
}

bool CCommandTable::Run(int id) {
    if (!Find(id) || !RuleEnables(id))
        return false;
    // A copy: the handler may replace the table's entry.
    const std::function<void()> run = Find(id)->run;
    if (m_beforeRun)
        m_beforeRun();
    run();
    return true;
}

void CCommandTable::UpdateActions() {
    for (auto& [id, item] : m_items) {
        const CCommandEntry& entry = item.entry;
        item.action->setEnabled(!entry.enabled || entry.enabled());
        if (entry.checked)
            item.action->setChecked(entry.checked());
    }
}

std::vector<int> CCommandTable::Ids() const {
    std::vector<int> ids;
    ids.reserve(m_items.size());
    for (const auto& [id, item] : m_items)
        ids.push_back(id);
    return ids;
}
