// The base of the program's custom controls: the control id a dialog finds
// it by, the style word and text it was placed with, and the two kinds of
// change notice it sends to whoever listens (the owning dialog or panel).
// Command carries the codes a control reports about its value (change
// begins, changing, complete; the time edit's focus and input codes);
// Notify carries the codes of the slider bar and of the colour controls.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

// Notification codes of the custom controls.
enum ControlNotifyCode : int {
    // Value edit and slider-with-edit.
    kNotifyChangeBegin = 2184,
    kNotifyChanging = 2185,
    kNotifyChangeComplete = 2186,
    // Time edit.
    kTimeNotifyFocus = 257,
    kTimeNotifyFocusLost = 258,
    kTimeNotifyInputBegin = 262,
    kTimeNotifyChanged = 263,
    kTimeNotifyComplete = 264,
    // Slider bar.
    kSliderNotifyChanging = 21,
    kSliderNotifyComplete = 22,
};

class QHelpEvent;

class CCustomControl : public QWidget {
    Q_OBJECT

public:
    CCustomControl(QWidget* parent, int id, uint32_t style, const QString& text);

    int ControlId() const { return m_id; }
    uint32_t Style() const { return m_style; }
    // The text the control was placed with (a slider's caption and unit).
    const QString& Text() const { return m_text; }
    void SetText(const QString& text);

signals:
    void Command(int id, int code);
    void Notify(int id, int code);

protected:
    void SendCommand(int code) { emit Command(m_id, code); }
    void SendNotify(int code) { emit Notify(m_id, code); }
    // Shows text as the tip of a tool-tip event, or hides the tip when the
    // text is empty.
    void ShowTip(const QHelpEvent& help, const QString& text);
    virtual void OnTextChanged() {}

private:
    int m_id;
    uint32_t m_style;
    QString m_text;
};

// The button-face colour the controls fill their background with.
QColor ButtonFaceColour();

// The control with that id among the widget's descendants, or null.
CCustomControl* FindControl(const QWidget* dialog, int id);
template <class T> T* FindControlAs(const QWidget* dialog, int id) {
    return qobject_cast<T*>(FindControl(dialog, id));
}

// One run of data exchange between a dialog's variables and its controls:
// loading puts the variables into the controls, saving reads them back.
class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool save) : m_dialog(dialog), m_save(save) {}
    QWidget* Dialog() const { return m_dialog; }
    bool IsSaving() const { return m_save; }

private:
    QWidget* m_dialog;
    bool m_save;
};
