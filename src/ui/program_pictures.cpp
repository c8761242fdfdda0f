/*
 * Finds a small vector picture by its word and paints it into a box on a painter, a pixmap or an
 * icon. A word is upper-cased, exchanged for the word it shares a picture with if there is one,
 * and looked up in a fixed table whose entries pair a word with a drawing function. The drawing
 * functions work in a 24 x 24 unit box through a thin sketch helper; the scaling to the real size
 * is set on the painter beforehand, so one description serves each size and screen scale. Pixmaps
 * and icons go through the same painting function, and the painter's state is put back once a
 * picture is done.
 */
#include "ui/program_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The box every picture is drawn in, in units.
constexpr qreal kUnits = 24.0;

// These convert to QColor where the sketch helpers take one. That conversion ignores the alpha
// byte of a QRgb, so a translucent colour can't be had by changing a constant here; SATURATION
// gets its translucency from the painter's opacity instead.
constexpr QRgb kInk = qRgb(40, 40, 48);
constexpr QRgb kPaper = qRgb(255, 255, 255);
constexpr QRgb kBlue = qRgb(52, 110, 200);
constexpr QRgb kLightBlue = qRgb(160, 196, 240);
constexpr QRgb kRed = qRgb(204, 52, 44);
constexpr QRgb kGreen = qRgb(44, 150, 70);
constexpr QRgb kYellow = qRgb(242, 196, 40);
constexpr QRgb kGrey = qRgb(150, 150, 158);
constexpr QRgb kWood = qRgb(150, 100, 50);
constexpr QRgb kRubber = qRgb(240, 150, 160);
constexpr QRgb kButtonFace = qRgb(220, 220, 224);

// Drawing helpers in units of the 24 x 24 box.
class CSketch {
public:
    // The painter is borrowed, not owned, and must outlive the sketch. Pen and brush live only in
    // the painter, so each helper changes what the following shapes are drawn with.
    explicit CSketch(QPainter& painter) : p(painter) {}

    // Sets the pen and leaves the brush as it is. The width is in box units and grows with the
    // picture: 1.5 units are 3 pixels when the box is 48 pixels wide.
    void Pen(const QColor& colour, qreal width = 1.5, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
        // Qt counts dash lengths in pen widths and adds the round caps to each dash. At width 1.2
        // the dash is 2.4 units plus 0.6 at either end, 3.6 in all, which leaves a visible gap of
        // 0.6.
        if (style == Qt::DashLine)
            pen.setDashPattern({2.0, 1.5});
        p.setPen(pen);
    }
    void NoPen() { p.setPen(Qt::NoPen); }
    void Fill(const QColor& colour) { p.setBrush(colour); }
    void NoFill() { p.setBrush(Qt::NoBrush); }
    // The outline in the pen, the inside in fill.
    void Outline(const QColor& colour, qreal width, const QColor& fill) {
        Pen(colour, width);
        Fill(fill);
    }
    // The outline alone.
    void Stroke(const QColor& colour, qreal width = 1.5, Qt::PenStyle style = Qt::SolidLine) {
        Pen(colour, width, style);
        NoFill();
    }
    // The inside alone.
    void Solid(const QColor& colour) {
        NoPen();
        Fill(colour);
    }

    void Line(qreal x0, qreal y0, qreal x1, qreal y1) {
        p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
    void Rect(qreal x, qreal y, qreal w, qreal h) { p.drawRect(QRectF(x, y, w, h)); }
    // Takes the centre and the two radii, unlike Rect, which takes the top left corner and the
    // size. In both, the pen runs centred on the edge, so half its width lies outside the figure.
    void Ellipse(qreal cx, qreal cy, qreal rx, qreal ry) { p.drawEllipse(QPointF(cx, cy), rx, ry); }
    // Poly joins the last point to the first and fills the inside; Polyline stays open and takes
    // no notice of the brush.
    void Poly(std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(points)); }
    void Polyline(std::initializer_list<QPointF> points) { p.drawPolyline(QPolygonF(points)); }
    void Path(const QPainterPath& path) { p.drawPath(path); }
    // A small square node mark, as the curve editors show them.
    void Node(qreal x, qreal y) {
        // The ink pen and the paper fill stay set afterwards, so a drawing puts its nodes last or
        // sets its own pen or fill before going on.
        Outline(kInk, 0.8, kPaper);
        Rect(x - 1.5, y - 1.5, 3, 3);
    }
    // A star of points tips round (cx, cy), inner radius ratio x outer.
    void Star(qreal cx, qreal cy, qreal r, int points, qreal ratio) {
        QPolygonF star;
        // Outer and inner corners take turns, so there are two for each tip. The first angle is a
        // quarter turn back, which points up because y grows downwards. The STAR picture (12, 13,
        // radius 9.5, 5 tips, ratio 0.45) gets ten corners 36 degrees apart: the first at (12,
        // 3.5), the next at radius 4.275, about (14.5, 9.5).
        for (int i = 0; i < 2 * points; ++i) {
            const qreal radius = i % 2 == 0 ? r : r * ratio;
            const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / points;
            star << QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
        }
        p.drawPolygon(star);
    }
    // An arrow head at (x, y) pointing along (dx, dy).
    void Head(qreal x, qreal y, qreal dx, qreal dy, qreal size = 3.0) {
        // Only the direction of (dx, dy) counts, as it is divided by its length; the two must not
        // both be zero. Head(21, 12, 1, 0) with size 3 has its tip at (21, 12) and its back
        // corners at (18, 10.2) and (18, 13.8). The current pen and brush are used, so callers set
        // Solid first, which keeps the tip exactly on the given point.
        const qreal length = std::hypot(dx, dy);
        const qreal ux = dx / length, uy = dy / length;
        Poly({{x, y},
              {x - size * ux + size * 0.6 * uy, y - size * uy - size * 0.6 * ux},
              {x - size * ux - size * 0.6 * uy, y - size * uy + size * 0.6 * ux}});
    }
    // The letter T as two bars.
    void LetterT(qreal x, qreal y, qreal w, qreal h, const QColor& colour) {
        // The stem begins at 0.38 of the width and is 0.24 wide, which leaves 0.38 on its right
        // and so centres it. Changing one factor needs the other changed with it.
        Solid(colour);
        Rect(x, y, w, h * 0.2);
        Rect(x + w * 0.38, y, w * 0.24, h);
    }
    void Magnifier(bool plus) {
        Outline(kInk, 2.0, kLightBlue);
        Ellipse(10, 10, 6, 6);
        Pen(kInk, 3.0);
        // The handle starts just outside the lens: at 45 degrees the ring of radius 6 round (10,
        // 10) passes through about (14.2, 14.2).
        Line(14.5, 14.5, 20.5, 20.5);
        Pen(kInk, 1.6);
        Line(7, 10, 13, 10);
        if (plus)
            Line(10, 7, 10, 13);
    }
    void Speaker() {
        // The shape ends at x = 12, which leaves the right half of the box for what the callers
        // add: the sound arcs of AUDIO and the red cross of MOVIE_NO_AUDIO.
        Solid(kInk);
        Poly({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}});
    }
    // Small blocks standing for letters at the points, with the curve
    // through them.
    void Arrangement(std::initializer_list<QPointF> points) {
        // The line is drawn first so that the blocks cover it at the points. It follows the points
        // in the order given and isn't closed, so the order decides its shape.
        Pen(kGrey, 1.0, Qt::DashLine);
        p.drawPolyline(QPolygonF(points));
        Solid(kInk);
        for (const QPointF& point : points)
            Rect(point.x() - 1.8, point.y() - 2.2, 3.6, 4.4);
    }
    // Four lines of text, across (or down, for vertical text), laid to the
    // start (align 0), the middle (1), the end (2) or both ends (3).
    void TextLines(bool vertical, int align) {
        const qreal lengths[] = {18, 12, 16, 10};
        Pen(kInk, 2.0);
        for (int i = 0; i < 4; ++i) {
            // Each line is placed between 3 and 21. The second one, 12 long, runs from 3 to 15 at
            // the start, 6 to 18 in the middle and 9 to 21 at the end; with align 3 all four are
            // 18 long and fill the span. Any other value of align is laid out like 2.
            const qreal length = align == 3 ? 18 : lengths[i];
            const qreal start = align == 0 || align == 3 ? 3
                                : align == 1             ? 12 - length / 2
                                                         : 21 - length;
            const qreal at = 4.5 + i * 5;
            // Vertical text is read from right to left, so the first column is at x = 19.5 and the
            // last at x = 4.5, while the start of a line is at the top.
            if (vertical)
                Line(24 - at, start, 24 - at, start + length);
            else
                Line(start, at, start + length, at);
        }
    }
    // A curve arching up between two feet.
    QPainterPath Arch() const {
        // The top of the curve is at (12, 7.5), halfway along it: y is (18 + 3 * 4 + 3 * 4 + 18) /
        // 8. PEN_MODIFY puts its node at that point and FIGURE_TOTAL puts its nodes on the feet,
        // so those coordinates must follow a change here.
        QPainterPath path(QPointF(3, 18));
        path.cubicTo(8, 4, 16, 4, 21, 18);
        return path;
    }
    // A closed freehand outline.
    QPainterPath Blob() const {
        // The last curve ends on the starting point, which closes the outline without
        // closeSubpath. PEN_CLOSE marks this point (5, 12) with a node.
        QPainterPath path(QPointF(5, 12));
        path.cubicTo(4, 4, 14, 2, 18, 6);
        path.cubicTo(22, 10, 21, 18, 14, 19);
        path.cubicTo(9, 20, 6, 17, 5, 12);
        return path;
    }

    // Public, because some drawing functions use the painter directly for arcs, transformations
    // and opacity.
    QPainter& p;
};

using DrawFunction = void (*)(CSketch&);

// The word must be in upper case, since Find compares it with an upper-cased request. The drawing
// functions are lambdas without captures, which is what lets them convert to a plain function
// pointer.
struct CPictureEntry {
    const char* word;
    DrawFunction draw;
};

// The spelling of a word is the key callers must use, so words such as ELIPSE or FIGURE_CLCHNAGE
// can't be respelled here alone. With a word entered twice, Find would return the first. Later
// shapes cover earlier ones, so the order of the calls is part of each picture. The painter
// arrives with its caller's pen and brush; a drawing therefore sets those it needs before its
// first shape.
const CPictureEntry kPictures[] = {
    // --- Tools ---
    {"ARROW",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kPaper);
         s.Poly({{6, 2.5}, {6, 19}, {10, 15}, {13, 21.5}, {15.5, 20.5}, {12.5, 14}, {18, 14}});
     }},
    {"AUDIO",
     [](CSketch& s) {
         s.Speaker();
         s.Stroke(kBlue, 1.6);
         // Qt takes arc angles in sixteenths of a degree, counted anticlockwise from three
         // o'clock. From -50 over a span of 100 gives an arc that bulges to the right, centred on
         // three o'clock.
         s.p.drawArc(QRectF(9, 7, 8, 10), -50 * 16, 100 * 16);
         s.p.drawArc(QRectF(8, 4, 13, 16), -50 * 16, 100 * 16);
     }},
    {"SKIRL",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         s.Poly({{8, 4}, {21, 4}, {16, 20}, {3, 20}});
         s.Pen(kRed, 1.6);
         s.Line(5, 12, 19, 12);
         s.Solid(kRed);
         s.Head(21, 12, 1, 0);
         s.Head(3, 12, -1, 0);
     }},
    {"RECT",
     [](CSketch& s) {
         s.Outline(kInk, 1.5, kLightBlue);
         s.Rect(3.5, 6, 17, 12);
     }},
    {"ELIPSE",
     [](CSketch& s) {
         s.Outline(kInk, 1.5, kLightBlue);
         s.Ellipse(12, 12, 9, 6.5);
     }},
    {"STAR",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kYellow);
         s.Star(12, 13, 9.5, 5, 0.45);
     }},
    {"SPECIAL_GRAPH",
     [](CSketch& s) {
         // A block arrow, one of the special shapes.
         s.Outline(kInk, 1.2, kLightBlue);
         s.Poly({{3, 9}, {13, 9}, {13, 4}, {21, 12}, {13, 20}, {13, 15}, {3, 15}});
     }},
    {"CURVE",
     [](CSketch& s) {
         QPainterPath path(QPointF(3, 19));
         path.cubicTo(7, 1, 16, 23, 21, 5);
         s.Stroke(kInk, 1.6);
         s.Path(path);
         s.Node(3, 19);
         s.Node(21, 5);
     }},
    {"ARBLINE",
     [](CSketch& s) {
         QPainterPath path(QPointF(3, 15));
         path.cubicTo(5, 6, 8, 6, 10, 12);
         path.cubicTo(12, 18, 15, 18, 16, 12);
         path.cubicTo(17, 7, 20, 6, 21, 9);
         s.Stroke(kBlue, 2.0);
         s.Path(path);
     }},
    {"FREEHAND",
     [](CSketch& s) {
         s.Outline(kInk, 1.4, kLightBlue);
         s.Path(s.Blob());
     }},
    {"TEXT", [](CSketch& s) { s.LetterT(5, 4, 14, 16, kInk); }},
    {"ARTTEXT",
     [](CSketch& s) {
         s.Stroke(kBlue, 1.2, Qt::DashLine);
         // The rectangle reaches down to y = 28, below the box, but only the part from 20 to 160
         // degrees is drawn, which lies between y = 10 and about 16.
         s.p.drawArc(QRectF(2, 10, 20, 18), 20 * 16, 140 * 16);
         s.LetterT(8, 3, 8, 10, kInk);
     }},
    {"FIGURE_EDIT",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         s.Poly({{4, 4}, {20, 4}, {20, 8}, {14, 8}, {14, 21}, {10, 21}, {10, 8}, {4, 8}});
         s.Node(4, 4);
         s.Node(20, 4);
         s.Node(14, 21);
     }},
    {"FFD",
     [](CSketch& s) {
         // A grid bent by a form effect.
         s.Stroke(kBlue, 1.2);
         // The control point is moved by (i - 1.5) * 2.5, that is -3.75, -1.25, 1.25 and 3.75, and
         // a quadratic curve follows its control point halfway. The first line thus bows outwards
         // by 1.875 to 1.125 and the last to 22.875, both still inside the box.
         for (int i = 0; i < 4; ++i) {
             const qreal t = 3 + i * 6;
             QPainterPath across(QPointF(3, t));
             across.quadTo(12, t + (i - 1.5) * 2.5, 21, t);
             s.Path(across);
             QPainterPath down(QPointF(t, 3));
             down.quadTo(t + (i - 1.5) * 2.5, 12, t, 21);
             s.Path(down);
         }
     }},
    {"IMAGE_FX",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         s.Rect(3, 6, 14, 14);
         s.Outline(kInk, 0.8, kYellow);
         s.Star(17, 7, 6, 4, 0.35);
     }},
    {"ZOOMIN", [](CSketch& s) { s.Magnifier(true); }},
    {"ZOOMOUT", [](CSketch& s) { s.Magnifier(false); }},
    {"PAN",
     [](CSketch& s) {
         s.Pen(kInk, 1.6);
         s.Line(12, 4, 12, 20);
         s.Line(4, 12, 20, 12);
         s.Solid(kInk);
         // The shafts stop at 4 and 20, two units short of the tips, so that their round ends stay
         // hidden under the heads.
         s.Head(12, 2, 0, -1, 3.5);
         s.Head(12, 22, 0, 1, 3.5);
         s.Head(2, 12, -1, 0, 3.5);
         s.Head(22, 12, 1, 0, 3.5);
     }},
    {"MASK",
     [](CSketch& s) {
         s.Solid(kBlue);
         s.Rect(3, 4, 18, 16);
         // Pen and Fill are set one by one because Outline offers only a solid line.
         s.Pen(kInk, 1.2, Qt::DashLine);
         s.Fill(kPaper);
         s.Ellipse(12, 12, 6, 5);
     }},
    {"MAT",
     [](CSketch& s) {
         // A figure cut out of its picture.
         s.Stroke(kGrey, 1.0, Qt::DashLine);
         s.Rect(2.5, 2.5, 19, 19);
         s.Solid(kGreen);
         s.Ellipse(12, 8, 3.5, 3.5);
         s.Poly({{6, 21}, {8, 13}, {16, 13}, {18, 21}});
     }},
    {"SC",
     [](CSketch& s) {
         // A small window with a title bar and a button.
         s.Outline(kInk, 1.0, kPaper);
         s.Rect(2.5, 4, 19, 16);
         s.Solid(kBlue);
         s.Rect(3, 4.5, 18, 3.5);
         s.Outline(kInk, 0.8, kButtonFace);
         s.Rect(11, 14, 8, 4);
     }},
    {"IE",
     [](CSketch& s) {
         s.Outline(kInk, 0.8, kYellow);
         s.Rect(3, 3, 7, 7);
         // Only the brush changes; the ink outline set for the first square stays in use for the
         // second.
         s.Fill(kLightBlue);
         s.Rect(3, 13, 7, 7);
         s.Pen(kRed, 1.6);
         s.Line(12, 12, 19, 12);
         s.Solid(kRed);
         s.Head(21.5, 12, 1, 0, 3.5);
     }},
    {"IMAGE",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         s.Rect(3, 5, 18, 14);
         s.Solid(kGreen);
         // The corners keep to the inner edge of the frame: its pen is 1.2 wide and centred on the
         // edge, so the free area runs from x = 3.6 to 20.4 and down to y = 18.4.
         s.Poly({{3.6, 18.4}, {9, 11}, {13, 15}, {16, 12}, {20.4, 18.4}});
         s.Fill(kYellow);
         s.Ellipse(16.5, 8.5, 1.8, 1.8);
     }},
    {"VIDEO",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Rect(4, 3, 16, 18);
         s.Fill(kPaper);
         for (int i = 0; i < 4; ++i) {
             s.Rect(5, 4.5 + i * 4.3, 2, 2.4);
             s.Rect(17, 4.5 + i * 4.3, 2, 2.4);
         }
         s.Fill(kLightBlue);
         s.Rect(8.5, 5, 7, 6);
         s.Rect(8.5, 13, 7, 6);
     }},
    {"PAINTER",
     [](CSketch& s) {
         s.Pen(kWood, 2.4);
         s.Line(20, 3, 11, 13);
         s.Solid(kRed);
         QPainterPath tip(QPointF(11, 12));
         tip.cubicTo(6, 12, 6, 17, 3, 21);
         tip.cubicTo(9, 21, 13, 18, 12.5, 14);
         tip.closeSubpath();
         s.Path(tip);
     }},
    {"PAINTER_CLIP",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Rect(3.5, 5.5, 17, 13);
     }},
    {"PAINTER_ELIPSE",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Ellipse(12, 12, 9, 6.5);
     }},
    {"PAINTER_FREE",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Path(s.Blob());
     }},
    {"PAINTER_POLY",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Poly({{4, 18}, {7, 5}, {15, 8}, {20, 17}});
         // The nodes repeat the corners of the polygon above and have to be moved together with
         // them.
         s.Node(4, 18);
         s.Node(7, 5);
         s.Node(15, 8);
         s.Node(20, 17);
     }},
    {"PAINTER_HLINE",
     [](CSketch& s) {
         s.Solid(kLightBlue);
         s.Rect(2, 10, 20, 4);
         s.Pen(kInk, 1.2, Qt::DashLine);
         s.Line(2, 10, 22, 10);
         s.Line(2, 14, 22, 14);
     }},
    {"PAINTER_VLINE",
     [](CSketch& s) {
         s.Solid(kLightBlue);
         s.Rect(10, 2, 4, 20);
         s.Pen(kInk, 1.2, Qt::DashLine);
         s.Line(10, 2, 10, 22);
         s.Line(14, 2, 14, 22);
     }},
    {"PAINTER_MAGICHOOD",
     [](CSketch& s) {
         s.Pen(kInk, 2.2);
         s.Line(4, 20, 14, 10);
         s.Outline(kInk, 0.8, kYellow);
         s.Star(16.5, 7.5, 5.5, 5, 0.45);
     }},
    {"PAINTER_EREASE",
     [](CSketch& s) {
         // The rubber is described round (0, 0) and turned about its middle. Moving first and
         // turning second keeps that middle at (12, 12); the other order would swing it away round
         // the corner of the box. Negative angles turn anticlockwise.
         s.p.save();
         s.p.translate(12, 12);
         s.p.rotate(-35);
         s.Outline(kInk, 1.0, kRubber);
         s.Rect(-8, -4, 9, 8);
         s.Fill(kPaper);
         s.Rect(1, -4, 7, 8);
         s.p.restore();
     }},
    {"PAINTER_FILL",
     [](CSketch& s) {
         s.p.save();
         s.p.translate(10, 13);
         s.p.rotate(-30);
         s.Outline(kInk, 1.2, kLightBlue);
         s.Rect(-5, -5, 10, 10);
         s.p.restore();
         // The restore above also brought back the pen and brush from before the save, so the drop
         // has to set its own.
         s.Solid(kBlue);
         QPainterPath drop(QPointF(19, 12));
         drop.cubicTo(17, 16, 16.5, 19, 19, 19.5);
         drop.cubicTo(21.5, 19, 21, 16, 19, 12);
         s.Path(drop);
     }},
    {"PAINTER_ABSORB",
     [](CSketch& s) {
         s.Pen(kInk, 1.4);
         s.Line(4, 20, 13, 11);
         s.Pen(kInk, 3.6);
         s.Line(13, 11, 18, 6);
         s.Solid(kRed);
         s.Ellipse(4.5, 19.5, 1.6, 1.6);
     }},
    {"BLUR",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         QPainterPath drop(QPointF(12, 3));
         drop.cubicTo(8, 10, 5, 13, 5, 16);
         // The control points at y = 24 lie outside the curve, which itself reaches down only to y
         // = 22.
         drop.cubicTo(5, 24, 19, 24, 19, 16);
         drop.cubicTo(19, 13, 16, 10, 12, 3);
         s.Path(drop);
     }},
    {"LIGHT",
     [](CSketch& s) {
         s.Pen(QColor(kYellow).darker(130), 1.6);
         // Eight rays, 45 degrees apart, run from radius 7 to 10. With their round caps they begin
         // at about 6.2, which leaves a gap to the disc, whose outline ends at 5.5.
         for (int i = 0; i < 8; ++i) {
             const qreal a = i * std::numbers::pi / 4;
             s.Line(12 + 7 * std::cos(a), 12 + 7 * std::sin(a), 12 + 10 * std::cos(a),
                    12 + 10 * std::sin(a));
         }
         s.Outline(kInk, 1.0, kYellow);
         s.Ellipse(12, 12, 5, 5);
     }},
    {"CLONE",
     [](CSketch& s) {
         // A rubber stamp.
         s.Outline(kInk, 1.0, kWood);
         s.Rect(9.5, 3, 5, 8);
         s.Fill(kGrey);
         s.Rect(4, 11, 16, 5);
         s.Solid(kRed);
         s.Rect(5, 18, 14, 2.5);
     }},
    {"SATURATION",
     [](CSketch& s) {
         s.NoPen();
         // The circles let each other show through, so the colours mix where they overlap. Opacity
         // is painter state and would apply to whatever is drawn next, hence the reset after the
         // last circle.
         s.p.setOpacity(0.75);
         s.Fill(kRed);
         s.Ellipse(9, 9, 6, 6);
         s.Fill(kGreen);
         s.Ellipse(15, 9, 6, 6);
         s.Fill(kBlue);
         s.Ellipse(12, 15, 6, 6);
         s.p.setOpacity(1.0);
     }},
    {"GUN",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kBlue);
         s.Rect(9, 9, 8, 13);
         s.Fill(kGrey);
         s.Rect(11, 6, 4, 3);
         s.Solid(kInk);
         for (const QPointF& dot : {QPointF(6, 5), QPointF(4, 8), QPointF(7, 8.5), QPointF(3, 4),
                                    QPointF(5, 11), QPointF(2.5, 9)})
             s.Ellipse(dot.x(), dot.y(), 0.8, 0.8);
     }},
    {"PAINTER_TOTAL_FORM",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Rect(5, 5, 14, 14);
         for (const QPointF& corner :
              {QPointF(5, 5), QPointF(19, 5), QPointF(19, 19), QPointF(5, 19)})
             s.Node(corner.x(), corner.y());
     }},
    {"PAINTER_SA_MOVE",
     [](CSketch& s) {
         s.Stroke(kGrey, 1.0, Qt::DashLine);
         s.Rect(3, 3, 18, 18);
         s.Pen(kInk, 1.4);
         s.Line(12, 6, 12, 18);
         s.Line(6, 12, 18, 12);
         s.Solid(kInk);
         s.Head(12, 5, 0, -1);
         s.Head(12, 19, 0, 1);
         s.Head(5, 12, -1, 0);
         s.Head(19, 12, 1, 0);
     }},
    {"PAINTOBJ",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kPaper);
         s.Rect(3, 4, 18, 16);
         QPainterPath stroke(QPointF(5, 16));
         stroke.cubicTo(8, 8, 12, 18, 19, 8);
         s.Stroke(kRed, 2.4);
         s.Path(stroke);
     }},
    // --- The curve, mask and text option panels' strips ---
    {"PEN",
     [](CSketch& s) {
         s.p.save();
         s.p.translate(12, 12);
         s.p.rotate(45);
         s.Outline(kInk, 1.0, kBlue);
         // The point at (0, 8) faces down before the turn; 45 degrees clockwise bring it to the
         // lower left, about (6.3, 17.7).
         s.Poly({{-2.5, -9}, {2.5, -9}, {2.5, 3}, {0, 8}, {-2.5, 3}});
         s.p.restore();
     }},
    {"PEN_MODIFY",
     [](CSketch& s) {
         s.Stroke(kInk, 1.4);
         s.Path(s.Arch());
         s.Pen(kBlue, 1.0);
         s.Line(12, 7.5, 12, 2.5);
         s.Node(12, 7.5);
     }},
    {"PEN_OFFSET",
     [](CSketch& s) {
         s.Stroke(kInk, 1.4);
         s.Path(s.Arch());
         s.Pen(kBlue, 1.0);
         s.Line(6, 9, 18, 5);
         s.Node(6, 9);
         s.Node(18, 5);
     }},
    {"PEN_ADD",
     [](CSketch& s) {
         s.Pen(kInk, 1.4);
         s.Line(3, 16, 21, 16);
         s.Node(12, 16);
         s.Pen(kGreen, 2.0);
         s.Line(12, 3, 12, 11);
         s.Line(8, 7, 16, 7);
     }},
    {"PEN_DELETE",
     [](CSketch& s) {
         s.Pen(kInk, 1.4);
         s.Line(3, 16, 21, 16);
         s.Node(12, 16);
         s.Pen(kRed, 2.0);
         s.Line(8, 7, 16, 7);
     }},
    {"PEN_DELETE_ALL",
     [](CSketch& s) {
         s.Stroke(kInk, 1.2, Qt::DashLine);
         s.Ellipse(12, 12, 8, 6);
         s.Pen(kRed, 2.2);
         s.Line(5, 5, 19, 19);
         s.Line(19, 5, 5, 19);
     }},
    {"PEN_TOTAL",
     [](CSketch& s) {
         s.Outline(kInk, 1.2, kLightBlue);
         s.Poly({{4, 18}, {8, 5}, {18, 7}, {20, 18}});
         for (const QPointF& node :
              {QPointF(4, 18), QPointF(8, 5), QPointF(18, 7), QPointF(20, 18)})
             s.Node(node.x(), node.y());
     }},
    {"FIGURE_TOTAL",
     [](CSketch& s) {
         s.Stroke(kBlue, 2.2);
         s.Path(s.Arch());
         s.Node(3, 18);
         s.Node(21, 18);
     }},
    {"FIGURE_CLCHNAGE",
     [](CSketch& s) {
         // A corner node turned smooth.
         s.Pen(kInk, 1.4);
         s.Polyline({{3, 18}, {8, 6}, {12, 18}});
         QPainterPath smooth(QPointF(12, 18));
         smooth.cubicTo(14, 4, 19, 4, 21, 18);
         // Polyline above needs no brush, but Path would fill the area under the curve with
         // whatever brush the painter still holds.
         s.NoFill();
         s.Path(smooth);
         s.Node(8, 6);
         // This is the curve's own halfway point, (16.5, 7.5), so the node sits on the line.
         s.Node(16.5, 7.5);
     }},
    {"PEN_CLOSE",
     [](CSketch& s) {
         s.Stroke(kInk, 1.4);
         s.Path(s.Blob());
         s.Node(5, 12);
     }},
    {"PEN_REVERSE",
     [](CSketch& s) {
         s.Pen(kInk, 1.6);
         s.Line(4, 9, 19, 9);
         s.Line(5, 15, 20, 15);
         s.Solid(kInk);
         s.Head(21, 9, 1, 0);
         s.Head(3, 15, -1, 0);
     }},
    {"PEN_ROTATE",
     [](CSketch& s) {
         s.p.save();
         s.p.translate(12, 12);
         s.p.rotate(-30);
         s.LetterT(-5, -6, 10, 12, kInk);
         s.p.restore();
         s.Stroke(kBlue, 1.4);
         // From 200 degrees over 120 the arc passes along the bottom of the circle, from the lower
         // left to the lower right.
         s.p.drawArc(QRectF(2, 2, 20, 20), 200 * 16, 120 * 16);
     }},
    {"ADRON_ADD",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kLightBlue);
         s.Rect(3, 7, 12, 12);
         s.Pen(kGreen, 2.2);
         s.Line(17, 3, 17, 11);
         s.Line(13, 7, 21, 7);
     }},
    {"ADRON_DELETE",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kLightBlue);
         s.Rect(3, 7, 12, 12);
         s.Pen(kRed, 2.2);
         s.Line(13, 7, 21, 7);
     }},
    {"ADRON_MOVEFRONT",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kGrey);
         s.Rect(8, 3, 12, 10);
         // The second rectangle covers part of the first, so the drawing order shows which is in
         // front: light blue here, grey in ADRON_MOVEBACK.
         s.Fill(kLightBlue);
         s.Rect(4, 10, 12, 10);
         s.Pen(kGreen, 1.8);
         s.Line(21, 22, 21, 15);
         s.Solid(kGreen);
         s.Head(21, 13.5, 0, -1);
     }},
    {"ADRON_MOVEBACK",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kLightBlue);
         s.Rect(8, 3, 12, 10);
         s.Fill(kGrey);
         s.Rect(4, 10, 12, 10);
         s.Pen(kRed, 1.8);
         s.Line(21, 13, 21, 20);
         s.Solid(kRed);
         s.Head(21, 21.5, 0, 1);
     }},
    // The text arrangements: a row of letters laid along each curve.
    {"ARTTEXT_NORMAL",
     [](CSketch& s) {
         s.Arrangement({{5, 12}, {12, 12}, {19, 12}});
     }},
    {"ARTTEXT_CIRCLE",
     [](CSketch& s) {
         s.Arrangement({{12, 4}, {20, 12}, {12, 20}, {4, 12}});
     }},
    {"ARTTEXT_CURVE",
     [](CSketch& s) {
         s.Arrangement({{4, 16}, {9, 9}, {15, 15}, {20, 8}});
     }},
    {"ARTTEXT_TOP",
     [](CSketch& s) {
         s.Arrangement({{4, 14}, {12, 7}, {20, 14}});
     }},
    {"ARTTEXT_BOTTOM",
     [](CSketch& s) {
         s.Arrangement({{4, 8}, {12, 15}, {20, 8}});
     }},
    {"ARTTEXT_SYMTRY",
     [](CSketch& s) {
         s.Arrangement({{4, 8}, {9, 14}, {15, 14}, {20, 8}, {12, 4}});
     }},
    {"ARTTEXT_TB",
     [](CSketch& s) {
         s.Arrangement({{4, 12}, {9, 6}, {15, 6}, {9, 18}, {15, 18}, {20, 12}});
     }},
    // --- The text panel's style and alignment buttons ---
    {"ITALIC",
     [](CSketch& s) {
         s.Solid(kInk);
         // The slanted sides of the stem both move 3.8 to the left over 12 units of height; they
         // must keep the same slope for the stem to stay evenly thick.
         s.Poly({{11, 4},
                 {19, 4},
                 {18.4, 6},
                 {16.2, 6},
                 {12.4, 18},
                 {14.6, 18},
                 {14, 20},
                 {6, 20},
                 {6.6, 18},
                 {8.8, 18},
                 {12.6, 6},
                 {10.4, 6}});
     }},
    {"BOLD",
     [](CSketch& s) {
         // One stroke goes down the stem, along the foot, round the lower bowl and back along the
         // middle bar. The move to the top starts the upper bowl without drawing a line across,
         // and that bowl ends at (12.5, 12) on the bar already drawn.
         QPainterPath b(QPointF(7, 4));
         b.lineTo(7, 20);
         b.lineTo(13.5, 20);
         b.cubicTo(19.5, 20, 19.5, 12, 13.5, 12);
         b.lineTo(7, 12);
         b.moveTo(7, 4);
         b.lineTo(12.5, 4);
         b.cubicTo(17.5, 4, 17.5, 12, 12.5, 12);
         s.Stroke(kInk, 3.2);
         s.Path(b);
     }},
    {"TEXTALIGNLEFT", [](CSketch& s) { s.TextLines(false, 0); }},
    {"TEXTALIGNCENTER", [](CSketch& s) { s.TextLines(false, 1); }},
    {"TEXTALIGNRIGHT", [](CSketch& s) { s.TextLines(false, 2); }},
    {"TEXTALIGNJUSTIFY", [](CSketch& s) { s.TextLines(false, 3); }},
    {"TEXTVALIGNLEFT", [](CSketch& s) { s.TextLines(true, 0); }},
    {"TEXTVALIGNCENTER", [](CSketch& s) { s.TextLines(true, 1); }},
    {"TEXTVALIGNRIGHT", [](CSketch& s) { s.TextLines(true, 2); }},
    {"TEXTVALIGNJUSTIFY", [](CSketch& s) { s.TextLines(true, 3); }},
    // --- The frame edit bar ---
    {"PLAY",
     [](CSketch& s) {
         s.Solid(kGreen);
         s.Poly({{7, 4}, {19, 12}, {7, 20}});
     }},
    {"RECORD_SOUND",
     [](CSketch& s) {
         s.Solid(kRed);
         s.Ellipse(12, 12, 7, 7);
     }},
    {"STOP",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Rect(6, 6, 12, 12);
     }},
    {"FIRST_FRAME",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Rect(5, 5, 2.5, 14);
         s.Poly({{19, 5}, {8.5, 12}, {19, 19}});
     }},
    {"PREVIOUS_FRAME",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Poly({{12, 5}, {3, 12}, {12, 19}});
         s.Poly({{21, 5}, {12, 12}, {21, 19}});
     }},
    {"NEXT_FRAME",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Poly({{3, 5}, {12, 12}, {3, 19}});
         s.Poly({{12, 5}, {21, 12}, {12, 19}});
     }},
    {"LAST_FRAME",
     [](CSketch& s) {
         s.Solid(kInk);
         s.Poly({{5, 5}, {15.5, 12}, {5, 19}});
         s.Rect(16.5, 5, 2.5, 14);
     }},
    {"LOOP",
     [](CSketch& s) {
         s.Stroke(kBlue, 2.0);
         // Starting just left of the top, the arc runs anticlockwise for 290 degrees and leaves a
         // gap of 70 at the upper right. The arrow head has its tip near the arc's start, about
         // (10.6, 4.1), and its body lies back over the gap.
         s.p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 290 * 16);
         s.Solid(kBlue);
         s.Head(10.5, 4.2, -1, 0.15, 4.0);
     }},
    {"MOVIE_NO_AUDIO",
     [](CSketch& s) {
         s.Speaker();
         s.Pen(kRed, 2.0);
         s.Line(14, 8, 21, 16);
         s.Line(21, 8, 14, 16);
     }},
    {"MOVIE_FLIP_X",
     [](CSketch& s) {
         s.Pen(kGrey, 1.0, Qt::DashLine);
         s.Line(12, 2, 12, 22);
         s.Solid(kInk);
         // The two triangles mirror each other in the dashed line at x = 12: 10 pairs with 14 and
         // 3 with 21. A change to one needs the matching change to the other.
         s.Poly({{10, 6}, {10, 18}, {3, 18}});
         s.Fill(kLightBlue);
         s.Pen(kInk, 1.0);
         s.Poly({{14, 6}, {14, 18}, {21, 18}});
     }},
    {"MOVIE_FLIP_Y",
     [](CSketch& s) {
         s.Pen(kGrey, 1.0, Qt::DashLine);
         s.Line(2, 12, 22, 12);
         s.Solid(kInk);
         s.Poly({{6, 10}, {18, 10}, {18, 3}});
         s.Fill(kLightBlue);
         s.Pen(kInk, 1.0);
         s.Poly({{6, 14}, {18, 14}, {18, 21}});
     }},
    {"MOVIE_ROTATE_90",
     [](CSketch& s) {
         s.Outline(kInk, 1.0, kLightBlue);
         s.Rect(3, 11, 10, 10);
         s.Stroke(kBlue, 1.8);
         // A quarter circle round (13, 10) from three o'clock to the top. The head covers its
         // right end and points down, so the turn reads as clockwise.
         s.p.drawArc(QRectF(6, 3, 14, 14), 0, 90 * 16);
         s.Solid(kBlue);
         s.Head(20, 12.5, 0, 1, 3.5);
     }},
};

// Buttons that show another's picture.
const std::pair<const char*, const char*> kSamePictures[] = {
    {"FIGURE_INSERT", "PEN_ADD"},
    {"FIGURE_DELETE", "PEN_DELETE"},
};

// The conversion goes through unsigned char because toupper is undefined for negative values,
// which a plain char can hold for bytes outside ASCII.
std::string Upper(std::string_view word) {
    std::string upper(word);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

// Shared pictures are resolved first: "figure_insert" becomes FIGURE_INSERT, then PEN_ADD, whose
// entry is returned. The alias loop doesn't stop at a match, so a target that was itself an alias
// would be followed only if it stood later in the list. The result points into the static table
// and stays valid; it is null for an unknown word.
const CPictureEntry* Find(std::string_view word) {
    std::string upper = Upper(word);
    for (const auto& [alias, shown] : kSamePictures)
        if (upper == alias)
            upper = shown;
    for (const CPictureEntry& entry : kPictures)
        if (upper == entry.word)
            return &entry;
    return nullptr;
}

} // namespace

// Draws nothing, and is true as well for words that share another's picture.
bool HasProgramPicture(std::string_view word) {
    return Find(word) != nullptr;
}

// Paints the picture in the largest square that fits the middle of the box. An unknown word, or a
// box without a positive width and height, gives false before the painter is touched. No clip is
// set, so a drawing that went beyond its 24 units would show outside the square.
bool DrawProgramPicture(QPainter& painter, const QRectF& box, std::string_view word) {
    const CPictureEntry* entry = Find(word);
    if (!entry || box.isEmpty())
        return false;
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling because it is in the caller's coordinates. For a box of 40
    // x 30 at (0, 0) the side is 30, the origin moves to (5, 0) and one unit becomes 1.25, so the
    // unit point (12, 12) lands on the box's middle, (20, 15).
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / kUnits, side / kUnits);
    CSketch sketch(painter);
    entry->draw(sketch);
    painter.restore();
    return true;
}

// The side is in device independent pixels. An unknown word or a side of zero or less gives a null
// pixmap, and a ratio that isn't positive counts as 1.
QPixmap ProgramPicture(std::string_view word, int side, qreal devicePixelRatio) {
    if (!HasProgramPicture(word) || side <= 0)
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that a broken product still has room: a side of 15 at ratio 1.5 needs 22.5 and
    // gets 23 pixels.
    const int pixels = int(std::ceil(side * ratio));
    QPixmap picture(pixels, pixels);
    // Set before the painter is opened, so that the painter works in units of side and not in real
    // pixels.
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined; the clear background also lets whatever is behind the
    // picture show round it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    DrawProgramPicture(painter, QRectF(0, 0, side, side), word);
    return picture;
}

QIcon ProgramIcon(std::string_view word, int side) {
    QIcon icon;
    // Qt picks the pixmap that suits the screen, so a side of 24 is stored at 24 and at 48 pixels.
    // When the word is unknown or the side isn't positive nothing is added, and the icon stays
    // null.
    for (const qreal ratio : {1.0, 2.0})
        if (QPixmap picture = ProgramPicture(word, side, ratio); !picture.isNull())
            icon.addPixmap(picture);
    return icon;
}

QPainterPath ClosedPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    // Without points there is no first one to move to, so the path is returned empty.
    if (points.size() == 0)
        return path;
    path.moveTo(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.lineTo(*point);
    // Draws the edge from the last point back to the first, so callers don't repeat the first
    // point: three points are enough for a triangle.
    path.closeSubpath();
    return path;
}

std::vector<std::string_view> ProgramPictureWords() {
    // The table's words come first, in table order, then those that share a picture;
    // HasProgramPicture is true for each of them. The views refer to string literals and so stay
    // valid after the call.
    std::vector<std::string_view> words;
    for (const CPictureEntry& entry : kPictures)
        words.push_back(entry.word);
    for (const auto& [alias, shown] : kSamePictures)
        words.push_back(alias);
    return words;
}
