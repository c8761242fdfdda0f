/*
 * Registers the texture loader and fill renderer that the brush code calls through function
 * pointers.
 */
#include "brush_services.h"

#include "fill_render.h"
#include "paint_brush.h"
#include "texture_image.h"

void RegisterFigureBrushServices() {
    CBrushServices services;
    services.loadTextureImage = &LoadTextureImage;
    services.renderFillToImage = &RenderFillToImage;
    SetBrushServices(services);
}
