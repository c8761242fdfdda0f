// Typing into the program's dialogs as a user does, and keeping a picture
// of a dialog for the eye.
#pragma once

#include "ui/value_edit.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

inline void PressKey(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Selects the edit's text, types the digits and commits them by leaving
// the field (Enter would also press the dialog's default button).
inline void EnterValue(CValueEdit* edit, const QString& digits) {
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : digits)
        PressKey(edit, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Period, QString(c));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

inline void EnterValue(const QWidget* dialog, int id, const QString& digits) {
    EnterValue(FindControlAs<CValueEditCtrl>(dialog, id)->Edit(), digits);
}

inline double ShownValue(const QWidget* dialog, int id) {
    return FindControlAs<CValueEditCtrl>(dialog, id)->GetValue();
}

// The widget as it shows, into the test artifacts.
inline QString SaveArtifact(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    const QString path = QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + name;
    widget->grab().save(path);
    return path;
}
