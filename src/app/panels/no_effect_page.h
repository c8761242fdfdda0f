// The page of "No Form FX" and "No Image FX": a blank page, since a figure
// without an effect has nothing to set.
#pragma once

#include "app/panels/effect_param_dialog.h"

class CNoEffectDlg final : public CEffectParamDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11108;

    explicit CNoEffectDlg(QWidget* parent);
};

// Attaches the blank page to both placeholders.
void RegisterNoEffectPages();
