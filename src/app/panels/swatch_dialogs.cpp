#include "app/panels/swatch_dialogs.h"

#include "app/core/app_context.h"
#include "app/panels/image_attribute_dialog.h"
#include "app/panels/texture_effect_dialog.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/texture_image.h"
#include "ui/colour_icon_ctrl.h"

#include <QPointer>

// The dialogs are children of the swatch, so a swatch closed with its window
// during the run takes its dialog along: they are held by QPointer, never on
// the stack.

void InstallSwatchDialogs(CColorIconCtrl& swatch, const CAppContext& context) {
    // Picture and texture fills are drawn by the model's renderer; the kit
    // alone shows only the checkerboard for them.
    swatch.SetFillRenderer(&RenderFillToImage);
    swatch.SetTextureLoader([](const std::string& path, CColorIconCtrl::TexturePicture kind,
                               float scale, float adjustment, bool invert) {
        return LoadTextureImage(path, adjustment,
                                kind == CColorIconCtrl::TexturePicture::Pattern ? kTexturePattern
                                                                                : kTextureMaterial,
                                scale, invert);
    });
    swatch.SetTextureEditor([&context](CColorIconCtrl& owner, CTextureRef& texture,
                                       const CColorIconCtrl::TextureChanged& changed) {
        const QPointer<CTextureEffectDlg> dialog = new CTextureEffectDlg(&owner);
        dialog->SetTexture(texture);
        QObject::connect(dialog, &CTextureEffectDlg::TextureChanged, dialog, changed);
        const bool ok = context.RunModal(*dialog) == QDialog::Accepted && dialog;
        if (ok)
            texture = dialog->GetTexture();
        delete dialog.data();
        return ok;
    });
    swatch.SetImageAdjuster([&context](CColorIconCtrl& owner) {
        const QPointer<CImageAttributeDlg> dialog = new CImageAttributeDlg(owner);
        context.RunModal(*dialog);
        delete dialog.data();
    });
}

void InstallSwatchDialogs(QWidget& window, const CAppContext& context) {
    for (CColorIconCtrl* swatch : window.findChildren<CColorIconCtrl*>())
        InstallSwatchDialogs(*swatch, context);
}
