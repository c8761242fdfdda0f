// The window half of the effect parameter pages. A page derives from
// CEffectParamDialog, which is the model's CEffectParamDlg (the link to the
// bound effect) and a child dialog: Enter reads the controls into the
// page's variables, Esc puts the variables back into the controls, and
// neither closes the page. Each page is attached to the registered effect of
// its kind and id, once at start-up after the effects are registered.
#pragma once

#include "effects/core/effect_param_dlg.h"
#include "ui/panel_dialog.h"

#include <functional>

class IClipboard;

class CEffectParamDialog : public CPanelDialog, public CEffectParamDlg {
    Q_OBJECT

public:
    // What a page tells the effect panel it sits on: a parameter changed
    // (the panel keys the figure at the current frame), or the effect's
    // structure changed (the panel rebuilds the effect's key track first).
    static constexpr int kNotifyParamsChanged = 0xF2001;
    static constexpr int kNotifyStructureChanged = 0xF2002;

    CEffectParamDialog(int templateId, QWidget* parent);

    // The program's clipboard, for pages that copy and paste; it outlives
    // the page. Null until the window that hosts the page gives it.
    void SetClipboard(IClipboard* clipboard) { m_clipboard = clipboard; }
    IClipboard* Clipboard() const { return m_clipboard; }

    // Tells the effect panel, which rebuilds the effect's key track.
    void OnStructureChanged() override { emit EffectNotify(kNotifyStructureChanged); }

signals:
    void EffectNotify(int code);

protected:
    void OnOK() override { UpdateData(true); }
    void OnCancel() override { UpdateData(false); }

private:
    IClipboard* m_clipboard = nullptr;
};

using EffectPageWidgetCreator = std::function<CEffectParamDialog*(QWidget* parent)>;

// Attaches the page to the registered effect of the kind and id, which the
// model's CreateEffectDialog then builds; a later registration replaces the
// earlier one. False when no such effect is registered.
bool RegisterEffectPage(EEffectKind kind, int effectId, EffectPageWidgetCreator creator);
// Attaches the program's pages, after RegisterBuiltins.
void RegisterEffectPages();
