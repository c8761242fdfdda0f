// The mouse cursor as the model asks for it. Editors decide which cursor a
// point of the canvas wants; the window layer installs a sink that turns the
// shape into a real cursor. Without a sink (the headless renderer, tests)
// requests go nowhere.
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
};

class ICursorSink {
public:
    virtual ~ICursorSink() = default;
    virtual void SetCursor(CursorShape shape) = 0;
};

// nullptr removes the sink.
void SetCursorSink(ICursorSink* sink);
ICursorSink* GetCursorSink();
void ShowCursorShape(CursorShape shape);

// The sizing cursor for a direction in degrees: each cursor serves the 45
// degrees centred on its own direction and on the opposite one.
CursorShape GetSizeCursorForAngle(float degrees);
