/*
 * Maps stored type names to functions that make an empty figure of that kind. Registration,
 * creation and the list of names share one map, reached through Makers. Display names are a
 * separate fixed table, so showing a kind under another name does not touch the name it is stored
 * and created by.
 */
#include "figures/kinds/figure_factory.h"

#include "figures/kinds/compound_object.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"

#include <map>
#include <utility>

namespace {

// A local static is constructed on the first call, so a kind may register during static
// initialisation without depending on the order of the source files.
std::map<std::string, FigureMaker>& Makers() {
    static std::map<std::string, FigureMaker> makers;
    return makers;
}

} // namespace

void RegisterFigureKind(const std::string& typeName, FigureMaker make) {
    // A null maker is dropped here, which lets CreateObjectByType call what it finds without a
    // check.
    if (make)
        Makers()[typeName] = make;
}

std::unique_ptr<CGraph> CreateObjectByType(const std::string& typeName) {
    // Uses find because operator[] would add an empty entry for an unknown name, which
    // GetFigureKindNames would then list.
    const auto found = Makers().find(typeName);
    if (found == Makers().end())
        return nullptr;
    return found->second();
}

std::vector<std::string> GetFigureKindNames() {
    std::vector<std::string> names;
    // The map's order compares character codes, so capitals come first: "Text" is listed before
    // "star".
    for (const auto& entry : Makers())
        names.push_back(entry.first);
    return names;
}

std::string_view FigureKindDisplayName(std::string_view typeName) {
    static constexpr std::pair<std::string_view, std::string_view> kShown[] = {
        {"Curver", "Curve"},
        {"Elipse", "Ellipse"},
        {"star", "Star"},
    };
    for (const auto& [stored, shown] : kShown)
        if (typeName == stored)
            return shown;
    // This is the caller's own view handed back, valid only as long as the caller's string. The
    // names from the table are literals and stay valid.
    return typeName;
}

void RegisterBuiltinFigures() {
    // The spelt-out return type makes each lambda convert its derived pointer to the base one, so
    // that it fits FigureMaker. A key has to equal the typeName of the figure made, or a stored
    // figure could not be found again by its name.
    RegisterFigureKind("Graph",
                       []() -> std::unique_ptr<CGraph> { return std::make_unique<CGraph>(); });
    RegisterFigureKind(
        "Curver", []() -> std::unique_ptr<CGraph> { return std::make_unique<CCurverObject>(); });
    RegisterFigureKind(
        "Elipse", []() -> std::unique_ptr<CGraph> { return std::make_unique<CElipseObject>(); });
    RegisterFigureKind("star",
                       []() -> std::unique_ptr<CGraph> { return std::make_unique<CStarObject>(); });
    RegisterFigureKind("Text",
                       []() -> std::unique_ptr<CGraph> { return std::make_unique<CTextObject>(); });
    RegisterFigureKind(
        "Painter", []() -> std::unique_ptr<CGraph> { return std::make_unique<CPainterObject>(); });
    RegisterFigureKind("Figure Text", []() -> std::unique_ptr<CGraph> {
        return std::make_unique<CFigureTextObject>();
    });
    RegisterFigureKind("Compound", []() -> std::unique_ptr<CGraph> {
        return std::make_unique<CCompoundObject>();
    });
    RegisterFigureKind(
        "Image", []() -> std::unique_ptr<CGraph> { return std::make_unique<CImageObject>(); });
    RegisterFigureKind(
        "Movie", []() -> std::unique_ptr<CGraph> { return std::make_unique<CMovieObject>(); });
}
