// The mouse cursor as the model asks for it. Editors and tools decide which
// cursor a point of the canvas wants and hand the shape back with the event
// they handled; the canvas window turns it into a real cursor. Headless
// callers (the renderer, tests) read the shape or ignore it.
#pragma once

enum class CursorShape {
    Arrow,
    SizeWestEast,
    SizeNorthSouth,
    SizeNorthEastSouthWest,
    SizeNorthWestSouthEast,
    SizeAll,   // the four-way move cursor
    Rotate,    // the program's own turning cursor
    AddNode,   // the pen with a plus: a click inserts a path node
    EditPoint, // over a point of a Figure Text outline
    ZoomIn,
    ZoomOut,
    Pan,
    MotionAnchor, // over a node of a motion path
    MotionHandle, // over a handle of a motion path node
    Pivot,        // over a figure's pivot
    Skirl,        // the skew tool: the skirl point
    Trapezia,     // the skew tool with Shift: the trapezia point
    Hidden,       // none: an overlay of the tool stands in for it
    // The paint tools' cursors, drawn by the window layer.
    BrushOutline, // the outline of a dab, CToolEvent::cursorSize pixels across
    Crosshair,    // a thin cross for a precise point
    Eyedropper,   // the colour picker: the tip picks
    Bucket,       // the fill: the pouring lip fills
};

// The sizing cursor for a direction in degrees: each cursor serves the 45
// degrees centred on its own direction and on the opposite one.
CursorShape GetSizeCursorForAngle(float degrees);
