// The judge of cut-off texts that the layout tests run over the program's
// dialogs, panels and pages at each screen scale.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

// The widest line of a text, in the widget's font.
inline int TextWidth(const QWidget& widget, const QString& text) {
    int widest = 0;
    // The font metrics measure a string as one line, so each line is measured alone: "ab\nabcd"
    // gives the width of "abcd".
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// A button's text without its mnemonic marks ("&Ok" shows as "Ok").
inline QString ShownText(QString text) {
    // A doubled mark stands for a real ampersand, so it is held as \x01 while the single marks go:
    // "A && &B" ends as "A & B". Removing the marks first would lose both.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// What is cut off in window: one line for each text narrower than it
// needs, naming the window, the widget's class and its text.
inline std::vector<std::string> ClippedTexts(QWidget& window, const std::string& name) {
    std::vector<std::string> found;
    auto report = [&](const QWidget& widget, const QString& text, int has, int needs) {
        found.push_back(name + ": " + widget.metaObject()->className() + " \"" +
                        text.toStdString() + "\" is " + std::to_string(has) + " wide, needs " +
                        std::to_string(needs));
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Visibility is asked relative to window, so window itself need not be shown, while
        // widgets on its hidden pages are passed over.
        if (!widget->isVisibleTo(&window) || widget->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A wrapping label breaks its text to fit, so the width of its unbroken lines proves
            // nothing.
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            // The frame is already outside contentsRect. The margin counts on both sides, the
            // indent once, and a negative indent as 0: contents 100 wide with margin 2 and indent
            // 4 leave 92.
            const int has =
                label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            int needs = label->minimumSizeHint().width() - 2 * label->frameWidth();
            // Markup is measured as laid out, since its tags take no room; a PlainText label shows
            // them as characters and is measured as such.
            if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
                QTextDocument document;
                document.setDefaultFont(label->font());
                document.setDocumentMargin(0);
                document.setHtml(label->text());
                // The margin was already taken from has, so it comes off the size hint too.
                needs = std::max(needs - 2 * label->margin(), int(document.idealWidth()));
            } else {
                needs = TextWidth(*label, label->text());
            }
            if (has < needs)
                report(*label, label->text(), has, needs);
            if (label->height() < label->fontMetrics().height())
                report(*label, label->text(), label->height(), label->fontMetrics().height());
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) ||
                   qobject_cast<QPushButton*>(widget)) {
            auto* button = static_cast<QAbstractButton*>(widget);
            if (button->text().isEmpty())
                continue;
            const QString text = ShownText(button->text());
            // A push button may be narrower than its size hint, as long as its text and 4 pixels
            // fit: text 60 wide needs 64. The others need the whole hint, which also holds the
            // indicator.
            const int needs = qobject_cast<QPushButton*>(widget) ? TextWidth(*button, text) + 4
                                                                 : button->sizeHint().width();
            if (button->width() < needs)
                report(*button, text, button->width(), needs);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (group->title().isEmpty())
                continue;
            const QString title = ShownText(group->title());
            // A checkable group's box shares the title's line: a title 50 wide needs 70 with it,
            // 58 without.
            const int needs = TextWidth(*group, title) + (group->isCheckable() ? 20 : 8);
            if (group->width() < needs)
                report(*group, title, group->width(), needs);
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            for (int i = 0; i < header->count(); ++i) {
                // A hidden section has size 0 and would be reported as cut off.
                if (header->isSectionHidden(i))
                    continue;
                const QString text =
                    header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const int needs = TextWidth(*header, text) + 6;
                if (header->sectionSize(i) < needs)
                    report(*header, text, header->sectionSize(i), needs);
            }
        }
    }
    return found;
}
