// What a colour swatch of the program's windows needs from the layers above
// the control kit: the model's fill renderer for its picture and texture
// previews, the grey pictures of its pattern and material previews, and
// the dialogs it opens, "Texture Effect Setup" from its texture button and
// "Image Attribute Adjust" from a right click on its picture. The window
// that makes a swatch gives them to it here; the dialogs run modally
// through the context, which must outlive the swatch.
#pragma once

struct CAppContext;
class CColorIconCtrl;
class QWidget;

void InstallSwatchDialogs(CColorIconCtrl& swatch, const CAppContext& context);
// On every swatch inside the window: the ones its template placed.
void InstallSwatchDialogs(QWidget& window, const CAppContext& context);
