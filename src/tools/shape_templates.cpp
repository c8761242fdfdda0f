/*
 * Defines the built-in template shapes and moves figures to and from their data files.
 * BuildSpecialGraphicShape draws a shape from fixed coordinates, and SerializeToDataFile is the
 * one path for both reading and writing a record. Loading goes from a name to a file in the first
 * folder that has it, then into a temporary figure, and finally takes that figure's first contour
 * as the template path.
 */
#include "tools/shape_templates.h"

#include "figures/kinds/curver_object.h"
#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#ifndef QUORVANE_BUILD_SHAPE_DIR
#define QUORVANE_BUILD_SHAPE_DIR ""
#endif

namespace {

// One node of a curved outline. Handles are absolute positions in the same box as the anchor, not
// offsets from it; a handle equal to its anchor adds no bend on that side.
struct CCurveNode {
    float x, y;
    float inX, inY;
    float outX, outY;
};

// Points are listed once round the outline. The first is not repeated at the end, because the path
// is already marked closed.
void Polygon(CBezierPath& path, std::initializer_list<CFPoint> points) {
    for (const CFPoint& p : points)
        path.AddNode(p.x, p.y);
}

void Curves(CBezierPath& path, std::initializer_list<CCurveNode> nodes) {
    for (const CCurveNode& n : nodes)
        path.AddNode(n.x, n.y, CFPoint(n.inX, n.inY), CFPoint(n.outX, n.outY));
}

// A star of points tips about the box's centre, the first tip at the top.
void Star(CBezierPath& path, int points, float inner) {
    const double step = 3.14159265358979323846 / points;
    // Even steps are tips at radius 50, odd ones notches at the inner radius. Taking a quarter
    // turn off the angle puts the first tip at the top, where y is 0. With 5 points the step is 36
    // degrees: the first node is (50, 0) and the next, at radius 19.1, about (61.2, 34.5).
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? 50.0 : inner;
        const double a = i * step - 3.14159265358979323846 / 2;
        path.AddNode(float(50.0 + r * std::cos(a)), float(50.0 + r * std::sin(a)));
    }
}

} // namespace

std::string SpecialGraphicName(int index) {
    return kSpecialGraphicBaseName + std::to_string(index);
}

// The case number is also the number in the data file's name, so reordering the cases would change
// which shape each file holds. A new shape needs kSpecialGraphicCount raised as well.
bool BuildSpecialGraphicShape(int index, CBezierPath& path) {
    path.Reset();
    path.SetClosed(1);
    switch (index) {
    case 0: // arrow right
        Polygon(path, {{0, 30}, {60, 30}, {60, 5}, {100, 50}, {60, 95}, {60, 70}, {0, 70}});
        break;
    case 1: // arrow left
        Polygon(path, {{100, 30}, {100, 70}, {40, 70}, {40, 95}, {0, 50}, {40, 5}, {40, 30}});
        break;
    case 2: // arrow up
        Polygon(path, {{50, 0}, {95, 40}, {70, 40}, {70, 100}, {30, 100}, {30, 40}, {5, 40}});
        break;
    case 3: // arrow down
        Polygon(path, {{30, 0}, {70, 0}, {70, 60}, {95, 60}, {50, 100}, {5, 60}, {30, 60}});
        break;
    case 4: // double arrow
        Polygon(path, {{0, 50},
                       {25, 15},
                       {25, 35},
                       {75, 35},
                       {75, 15},
                       {100, 50},
                       {75, 85},
                       {75, 65},
                       {25, 65},
                       {25, 85}});
        break;
    case 5: // chevron
        Polygon(path, {{0, 0}, {60, 0}, {100, 50}, {60, 100}, {0, 100}, {40, 50}});
        break;
    case 6: // rectangular callout
        Polygon(path, {{0, 0}, {100, 0}, {100, 70}, {45, 70}, {20, 100}, {28, 70}, {0, 70}});
        break;
    case 7: // oval speech bubble
        // The tail is made of the nodes (45, 79.5), (18, 100) and (28, 73). The handles between
        // them lie on their anchors, so its two sides are straight while the rest is curved.
        Curves(path, {{50, 0, 22.4f, 0, 77.6f, 0},
                      {100, 40, 100, 17.9f, 100, 62.1f},
                      {45, 79.5f, 75, 80, 45, 79.5f},
                      {18, 100, 18, 100, 18, 100},
                      {28, 73, 28, 73, 10, 67},
                      {0, 40, 0, 60, 0, 17.9f}});
        break;
    case 8: // waving banner
        // The handles at y -10 and 110 lie outside the box though the curve itself stays inside.
        // StretchTemplate counts handles, so it takes this shape as 120 high before its margin.
        Curves(path, {{0, 20, 0, 20, 33, -10},
                      {100, 20, 67, 50, 100, 20},
                      {100, 80, 100, 80, 67, 110},
                      {0, 80, 33, 50, 0, 80}});
        break;
    case 9: // scroll ribbon
        Polygon(path, {{0, 25},
                       {15, 25},
                       {15, 10},
                       {85, 10},
                       {85, 25},
                       {100, 25},
                       {88, 50},
                       {100, 75},
                       {85, 75},
                       {85, 90},
                       {15, 90},
                       {15, 75},
                       {0, 75},
                       {12, 50}});
        break;
    case 10: // five-pointed star
        Star(path, 5, 19.1f);
        break;
    case 11: // six-pointed star
        Star(path, 6, 28.9f);
        break;
    case 12: // burst
        Star(path, 12, 36.0f);
        break;
    case 13: // heart
        // Both handles of the bottom node sit at the same point above it, (50, 85), so the sides
        // meet in a sharp tip and not a smooth turn.
        Curves(path, {{50, 28, 40, 0, 60, 0},
                      {100, 35, 100, 5, 100, 65},
                      {50, 100, 50, 85, 50, 85},
                      {0, 35, 0, 65, 0, 5}});
        break;
    case 14: // cross
        Polygon(path, {{35, 0},
                       {65, 0},
                       {65, 35},
                       {100, 35},
                       {100, 65},
                       {65, 65},
                       {65, 100},
                       {35, 100},
                       {35, 65},
                       {0, 65},
                       {0, 35},
                       {35, 35}});
        break;
    case 15: // lightning
        Polygon(path, {{40, 0}, {80, 0}, {58, 38}, {85, 38}, {25, 100}, {42, 52}, {15, 52}});
        break;
    case 16: // crescent moon
        // The nodes run down the outer edge on the left to (50, 100) and come back up along the
        // inner edge through (30, 50).
        Curves(path, {{50, 0, 35, 10, 22, 0},
                      {0, 50, 0, 22, 0, 78},
                      {50, 100, 22, 100, 35, 90},
                      {30, 50, 30, 80, 30, 20}});
        break;
    case 17: // drop
        Curves(path, {{50, 0, 40, 20, 60, 20},
                      {85, 65, 85, 40, 85, 85},
                      {50, 100, 70, 100, 30, 100},
                      {15, 65, 15, 85, 15, 40}});
        break;
    default:
        path.Reset();
        return false;
    }
    return true;
}

bool SerializeToDataFile(CGraph& object, const std::string& path, bool load, std::string& error) {
    // Has to stay in scope until the record has been serialized, and restores the earlier version
    // by its destructor on each return.
    const CDocumentVersionScope version(kSpecialGraphicDocVersion);
    CDiskFile file;
    if (!file.Open(path, load ? CDiskFile::Mode::Read : CDiskFile::Mode::AtomicWrite)) {
        error = "Open File error!";
        return false;
    }
    // Declared after the file it points to, so it is destroyed first.
    CArchive ar(&file, load ? CArchive::load : CArchive::store);
    object.Serialize(ar);
    if (ar.IsBad()) {
        error = path + " is damaged" + (ar.Error().empty() ? "" : ": " + ar.Error());
        // A record that went bad while being stored is abandoned instead of closed as a finished
        // file.
        if (!load)
            file.Abandon();
        return false;
    }
    // Closing can fail when writing, so success is reported only after it has worked; a read has
    // nothing left to lose at that point.
    if (!load && !file.Close()) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

std::string FindSpecialGraphicFile(const std::string& name) {
    const std::string file = name + ".dat";
    std::error_code ec;
    // The order of this list is the order of preference, as the first folder holding the file
    // wins.
    std::vector<std::string> dirs{GetDataDir()};
    for (const std::string& program : GetProgramDirs())
        dirs.push_back(program + "/Data/");
    dirs.emplace_back(QUORVANE_BUILD_SHAPE_DIR);
    for (const std::string& dir : dirs) {
        // An empty entry would make back() undefined and would turn the name into a path at the
        // root.
        if (dir.empty())
            continue;
        const std::string path = dir + (dir.back() == '/' ? "" : "/") + file;
        // The error code overload keeps an unreadable folder from throwing; such a folder is
        // passed over like one without the file.
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return {};
}

// The caller's path is written only after all checks pass, so a failure leaves its earlier
// contents as they were.
bool LoadSpecialGraphicTemplate(const std::string& name, CBezierPath& path, std::string& error) {
    const std::string file = FindSpecialGraphicFile(name);
    if (file.empty()) {
        error = "Open File error!";
        return false;
    }
    CCurverObject figure;
    if (!SerializeToDataFile(figure, file, true, error))
        return false;
    if (!figure.outline || figure.outline->contours.empty() ||
        figure.outline->contours.front()->nodes.size() < 2) {
        error = file + " holds no outline";
        return false;
    }
    path.Reset();
    // The nodes are copied because the temporary figure is destroyed on return. Further contours
    // are dropped, and the path is closed whatever the file says.
    path.nodes = figure.outline->contours.front()->nodes;
    path.SetClosed(1);
    return true;
}
