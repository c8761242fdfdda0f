// Rotating and scaling a picture about its centre by scan-converting the
// turned source rectangle and filling each covered pixel from the nearest
// source pixel (no filtering).
#pragma once

class CArgbImage;

// out becomes the source turned by the angle (degrees; with y down a positive
// angle turns clockwise) and scaled by the factor, with a one-pixel clear
// margin; its rect is relative to the source's centre. An alpha factor other
// than 1 scales every written alpha.
void RotateScaleImage(const CArgbImage& source, CArgbImage& out, float angle, float alphaFactor,
                      float scale);
