// What the figure model lends the brush engine below it: the picture
// loader of the decoration folders and the fill renderer.
#pragma once

// Installs both into the brush engine; called once at start-up by the
// application and the command-line renderer.
void RegisterFigureBrushServices();
