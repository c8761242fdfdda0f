/*
 * Keeps one map from effect kind and id to the function that builds the page, and plugs the lookup
 * into the model's factory, so that the model gets its pages without knowing their classes.
 */
#include "ui/effect_param_dialog.h"

#include "ui/transition_pages.h"

#include <map>
#include <utility>

namespace {

// A local static is built on first use, so registering works even during static initialisation.
std::map<std::pair<EEffectKind, int>, EffectPageCreator>& Pages() {
    static std::map<std::pair<EEffectKind, int>, EffectPageCreator> pages;
    return pages;
}

} // namespace

CEffectParamDialog::CEffectParamDialog(int templateId, QWidget* parent)
    : CPanelDialog(templateId, parent) {}

void RegisterEffectPage(EEffectKind kind, int effectId, EffectPageCreator creator) {
    Pages()[{kind, effectId}] = std::move(creator);
}

CEffectParamDialog* CreateEffectPage(EEffectKind kind, int effectId, QWidget* parent) {
    const auto it = Pages().find({kind, effectId});
    if (it == Pages().end() || !it->second)
        return nullptr;
    return it->second(parent);
}

void InstallEffectPageFactory() {
    RegisterTransitionPages();
    SetEffectDialogFactory([](EEffectKind kind, int effectId, void* parent) -> CEffectParamDlg* {
        // The model passes the parent as void*, so it must have started out as a QWidget*.
        return CreateEffectPage(kind, effectId, static_cast<QWidget*>(parent));
    });
}
