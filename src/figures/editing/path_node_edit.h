// The node editing operations of a Bezier path: moving nodes and handles
// (with the rules of arcs, smooth nodes and range-limited timing curves),
// corner and smooth nodes, inserting and deleting nodes, and the selection
// and current-node bookkeeping. The path editor calls them from its drag
// sessions; the edit state and the Delete commands call the deletions.
//
// A handle is (node, side): side 0 the inHandle, 1 the outHandle. Node
// indices outside the path change nothing. Every operation that moves
// coordinates recomputes the bounds unless it says otherwise.
#pragma once

#include "foundation/geometry/geometry.h"

class CBezierPath;

// Both handles within 0.1 of the anchor.
bool IsCornerNode(const CBezierPath& path, int index);
float GetHandleLength(const CBezierPath& path, int index, int side);
void SetSmooth(CBezierPath& path, int index, int flag);
int IsSmooth(const CBezierPath& path, int index);

// Moves the anchor to (x, y) and the handles with it. An arc's node moves
// alone and stops short (within 2 units) of where the arc would stop
// existing; a range-limited path moves only vertically and keeps the node
// and its handles within the range.
void MoveNode(CBezierPath& path, int index, float x, float y);
// Moves one handle. A smooth node turns its other handle by the angle the
// dragged one turned (shape type 12 always keeps it opposite); a handle
// dragged to within 1 unit of its anchor makes the node a corner instead.
// Range-limited paths keep handles between the neighbouring anchors in x.
void MoveHandle(CBezierPath& path, int index, int side, float x, float y);
// With more than one node selected, moves every selected one by the vector
// from node index's anchor to (x, y); otherwise MoveNode.
void MoveSelectedNodes(CBezierPath& path, int index, float x, float y);
// Turns the other handle to point away from handle side, keeping its length.
void AlignOppositeHandle(CBezierPath& path, int index, int side);
void CollapseHandles(CBezierPath& path, int index);
// Handles of length 20 along the line from the next anchor to the previous
// one (the inHandle towards the previous node); horizontal when those
// anchors coincide. Needs two nodes.
void MakeDefaultHandles(CBezierPath& path, int index);
// Splits segment s at t with a new unselected corner node at position s + 1;
// the curve keeps its shape. Bounds are not recomputed. t is clamped into
// 0..1; a segment the path does not have changes nothing.
void InsertNodeAt(CBezierPath& path, int segment, float t);

// Arcs: never (an arc is three nodes); motion paths: always; other paths
// when a node is selected and 3 (closed) or 2 (open) nodes would remain.
int CanDeleteNodes(const CBezierPath& path);
// Motion paths delete node index and move the current node back; other
// paths delete the selected nodes and answer the first selected node before
// the deletion. -1 when nothing was deleted: an arc keeps its three nodes,
// and a deletion that would leave fewer than 2 nodes on another free path
// is refused.
int DeleteNodes(CBezierPath& path, int index);
// Removes every selected node, the others keeping their order.
void DeleteSelectedNodes(CBezierPath& path);

// extend (Shift or Control held) keeps the earlier selection.
void SelectNode(CBezierPath& path, int index, bool extend);
// Selects every node whose anchor, truncated, lies in the rectangle.
void SelectNodesInRect(CBezierPath& path, const RECT& rect, bool extend);
void ClearSelection(CBezierPath& path);
int GetSelectedNodeCount(const CBezierPath& path);
int GetFirstSelectedNode(const CBezierPath& path);
// -1 for an index outside the path.
void SetCurrentNode(CBezierPath& path, int index);
// The first selected node, else the current node.
int GetActiveNode(const CBezierPath& path);
