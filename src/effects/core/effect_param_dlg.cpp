/*
 * Keeps page and effect slot pointing at each other or at nothing. Both Release and the page's
 * destructor end in SetEffect, which clears the two sides together.
 */
#include "effects/core/effect_param_dlg.h"

#include "effects/core/effect_registry.h"

void CEffectParamDlg::SetEffect(std::nullptr_t) {
    if (m_slot)
        m_slot->m_dlg = nullptr;
    m_slot = nullptr;
    m_formEffect = nullptr;
    m_imageEffect = nullptr;
}

void CEffectDialogSlot::Bind(CEffectParamDlg& dlg, CFormEffect* formEffect,
                             CImageEffect* imageEffect, int id) {
    // Both old links must go before the new one is written, since SetEffect would wipe it. Refresh
    // comes last so that it sees the new effect and id.
    Release();
    dlg.SetEffect(nullptr);
    m_dlg = &dlg;
    dlg.m_slot = this;
    dlg.m_formEffect = formEffect;
    dlg.m_imageEffect = imageEffect;
    dlg.m_effectId = id;
    dlg.Refresh();
}

void CEffectDialogSlot::Release() {
    if (m_dlg)
        m_dlg->SetEffect(nullptr);
}

CEffectParamDlg* CreateEffectDialog(EEffectKind kind, int effectId, void* parent) {
    const CEffectRegInfo* info = GetEffectRegistry(kind).Find(effectId);
    return info && info->createPage ? info->createPage(parent) : nullptr;
}
