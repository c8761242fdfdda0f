// The dialogs a colour swatch of the program's windows opens: "Texture
// Effect Setup" from its texture button and "Image Attribute Adjust" from a
// right click on its picture. The control kit cannot know them, so the
// window that makes a swatch gives them to it here; they run modally
// through the context, which must outlive the swatch.
#pragma once

struct CAppContext;
class CColorIconCtrl;
class QWidget;

void InstallSwatchDialogs(CColorIconCtrl& swatch, const CAppContext& context);
// On every swatch inside the window: the ones its template placed.
void InstallSwatchDialogs(QWidget& window, const CAppContext& context);
