// The binding between an effect and the parameter page that edits it. The
// pages themselves belong to the window layer, which derives them from
// CEffectParamDlg and attaches each to its effect's registry entry
// (AttachEffectPage, effect_registry.h); the model keeps only the link,
// which either side clears when it goes.
#pragma once

#include "effects/core/effect_param.h"

class CFormEffect;
class CImageEffect;
class CEffectDialogSlot;

class CEffectParamDlg {
public:
    CEffectParamDlg() = default;
    virtual ~CEffectParamDlg() { SetEffect(nullptr); }
    CEffectParamDlg(const CEffectParamDlg&) = delete;
    CEffectParamDlg& operator=(const CEffectParamDlg&) = delete;

    // Detaches the page from its effect on both sides.
    void SetEffect(std::nullptr_t);
    // The bound effect (one of the two, or none) and its id.
    CFormEffect* GetFormEffect() const { return m_formEffect; }
    CImageEffect* GetImageEffect() const { return m_imageEffect; }
    int GetEffectId() const { return m_effectId; }

    // Loads the controls from the bound effect.
    virtual void Refresh() {}
    // An edit on the canvas changed the effect's structure (a lens added,
    // path nodes added or removed): the keys of the old structure no longer
    // fit. Nothing by default.
    virtual void OnStructureChanged() {}

private:
    friend class CEffectDialogSlot;
    CEffectDialogSlot* m_slot = nullptr;
    CFormEffect* m_formEffect = nullptr;
    CImageEffect* m_imageEffect = nullptr;
    int m_effectId = 0;
};

// The effect's side of the link (the effect's paramDlg).
class CEffectDialogSlot {
public:
    CEffectDialogSlot() = default;
    ~CEffectDialogSlot() { Release(); }
    CEffectDialogSlot(const CEffectDialogSlot&) = delete;
    CEffectDialogSlot& operator=(const CEffectDialogSlot&) = delete;

    // Binds the page to the effect owning this slot: the page's previous
    // effect and this effect's previous page are unbound first; then the page
    // learns the id and reloads its controls.
    void Bind(CEffectParamDlg& dlg, CFormEffect* formEffect, CImageEffect* imageEffect, int id);
    // Detaches the bound page, if any.
    void Release();
    CEffectParamDlg* Get() const { return m_dlg; }

private:
    friend class CEffectParamDlg;
    CEffectParamDlg* m_dlg = nullptr;
};

// Builds the page attached to the registered effect of the kind and id as a
// child of parent (the window layer's widget); null when it has none.
CEffectParamDlg* CreateEffectDialog(EEffectKind kind, int effectId, void* parent);
