// The program's own pictures: the toolbox's tools, the frame edit bar's
// buttons and the timeline's zoom buttons, drawn by code as vector shapes
// in a 24 x 24 unit box. Nothing is read from files: each picture is drawn
// at the size and screen scale it is shown at, so it is as sharp on a
// screen of scale 2 as of scale 1.
//
// A picture is named by a word: a tool's picture word ("RECT", "ZOOMIN",
// "PAINTER_CLIP"...; case does not matter) or a button's ("PLAY", "STOP"...).
#pragma once

#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <initializer_list>
#include <string_view>
#include <vector>

class QPainter;

// True when the word names one of the program's pictures.
bool HasProgramPicture(std::string_view word);

// Draws the picture into box (any size; the picture keeps its proportions
// and is centred); false, drawing nothing, for a word without a picture.
bool DrawProgramPicture(QPainter& painter, const QRectF& box, std::string_view word);

// The picture on a transparent ground, side x side device-independent
// pixels at the device pixel ratio; null for a word without a picture.
QPixmap ProgramPicture(std::string_view word, int side, qreal devicePixelRatio);

// An icon of the picture at side pixels, sharp at scale 1 and 2.
QIcon ProgramIcon(std::string_view word, int side);

// Every word with a picture, for tests and galleries.
std::vector<std::string_view> ProgramPictureWords();

// The closed outline through the points (at least one), for the pictures
// and cursors the program draws in code.
QPainterPath ClosedPath(std::initializer_list<QPointF> points);
