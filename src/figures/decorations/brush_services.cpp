/*
 * Hands the brush engine two function pointers, so it can load textures and render fills without
 * including these headers.
 */
#include "figures/decorations/brush_services.h"

#include "figures/decorations/fill_render.h"
#include "figures/decorations/texture_image.h"
#include "paint/paint_brush.h"

void RegisterFigureBrushServices() {
    CBrushServices services;
    services.loadTextureImage = &LoadTextureImage;
    services.renderFillToImage = &RenderFillToImage;
    SetBrushServices(services);
}
