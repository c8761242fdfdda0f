// The window half of the effect parameter pages. A page derives from
// CEffectParamDialog, which is the model's CEffectParamDlg (the link to the
// bound effect) and a child dialog: Enter reads the controls into the
// page's variables, Esc puts the variables back into the controls, and
// neither closes the page. Pages register by effect kind and id; the
// factory the model asks is installed once at start-up.
#pragma once

#include "effects/core/effect_param_dlg.h"
#include "ui/panel_dialog.h"

#include <functional>

class CEffectParamDialog : public CPanelDialog, public CEffectParamDlg {
    Q_OBJECT

public:
    CEffectParamDialog(int templateId, QWidget* parent);

protected:
    void OnOK() override { UpdateData(true); }
    void OnCancel() override { UpdateData(false); }
};

using EffectPageCreator = std::function<CEffectParamDialog*(QWidget* parent)>;

// A later registration of the same kind and id replaces the earlier one.
void RegisterEffectPage(EEffectKind kind, int effectId, EffectPageCreator creator);
// The registered page of an effect as a child of parent; null when the
// effect has none yet.
CEffectParamDialog* CreateEffectPage(EEffectKind kind, int effectId, QWidget* parent);
// Registers the program's pages and makes the model's CreateEffectDialog
// build the registered pages.
void InstallEffectPageFactory();
