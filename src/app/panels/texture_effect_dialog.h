// "Texture Effect Setup": the texture of a fill chosen from the registered
// kinds and edited on the page of the chosen kind. Choosing another kind
// starts it from its defaults. Every finished change (a page's, or a kind
// chosen) is reported at once with the dialog's texture, so that the owner
// can show it while the dialog is open; the owner reads the texture after
// OK, and after Cancel puts back the one it had: the dialog's own texture
// holds the user's last change either way.
#pragma once

#include "app/panels/texture_pages.h"
#include "foundation/fill/texture_ref.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QVBoxLayout;

class CTextureEffectDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11223;
    static constexpr int kEffectId = 1340;

    explicit CTextureEffectDlg(QWidget* parent = nullptr);
    ~CTextureEffectDlg() override;

    // The texture to start from, before the dialog runs: its kind is
    // selected and its page shows its values.
    void SetTexture(const CTextureRef& texture);
    const CTextureRef& GetTexture() const { return m_texture; }

    QComboBox* EffectList() const { return m_effects; }
    // The page of the kind shown; null for a kind without one.
    CTextureParamDlg* Page() const { return m_page; }

signals:
    // The dialog's texture after a finished change, valid during the call.
    void TextureChanged(const CTextureRef& texture);

private:
    // The page of the texture's kind in place of the one shown.
    void CreatePage();
    void OnSelchangeEffect(int index);
    void OnPageChanged(const CTextureRef& texture);

    CTextureRef m_texture;
    QComboBox* m_effects;
    QWidget* m_pageArea;
    QVBoxLayout* m_pageLayout;
    QPointer<CTextureParamDlg> m_page;
};
