// The ids of the canvas tools: the command ids of their toolbox buttons and
// the keys by which the tool manager finds them. One list for the whole
// program; the editors' overlay choice, the scene and the tools all name
// their tools from it.
#pragma once

#include <cstdint>

enum : int32_t {
    // Shape creation: the RECT group and its members.
    kToolRect = 511,
    kToolEllipse = 517,
    kToolStar = 336,
    kToolSpecialGraph = 337,
    // The CURVE group.
    kToolCurve = 311,
    kToolArbLine = 318,
    kToolFreeHand = 321,
    // The TEXT group.
    kToolText = 319,
    kToolTextArrange = 331,
    kToolFigureTextEdit = 332,
    kToolFormEffectEdit = 514,
    kToolImageEffectEdit = 515,
    // The ZOOMIN group, and the pan tool.
    kToolZoomIn = 317,
    kToolZoomOut = 61212,
    kToolPan = 316,
    // The MASK group.
    kToolMask = 611,
    kToolExtractObject = 328,
    // The SC group.
    kToolSimControl = 327,
    kToolIconExtract = 329,
    // The IMAGE group.
    kToolImage = 412,
    kToolVideo = 615,
    kToolSelection = 315,
    kToolAudio = 61214,
    kToolPainter = 322,
    // The PAINTER_CLIP group. The free-draw selection was once given the
    // elliptic selection's id 325, which made it unreachable by id; it has
    // its own.
    kToolPainterClip = 323,
    kToolPainterEllipse = 325,
    kToolPainterFree = 324,
    kToolPainterPoly = 326,
    kToolPainterHLine = 61215,
    kToolPainterVLine = 61216,
    kToolMagicWand = 3163,
    kToolPainterErase = 3164,
    kToolPainterFill = 3165,
    kToolColorAbsorb = 3167,
    // The BLUR group.
    kToolBlur = 3168,
    kToolLight = 3169,
    kToolClone = 3256,
    kToolSaturation = 3257,
    kToolGun = 3166,
    kToolSkirl = 333,
    kToolPainterTotalForm = 334,
    kToolPainterMove = 335,
    kToolPaintObject = 61213,
    // No tool has this id: the overlay choice's "draw nothing".
    kToolNoOverlay = 330,
};
