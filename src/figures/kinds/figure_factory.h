// The figure kinds by type name: the project stream, the clipboard and the
// undo records store a figure's type name ("Curver", "Elipse", "star", ...)
// and make the figure again from it. Each kind registers its maker; the
// scene fills the registry at start-up through RegisterBuiltinFigures, and
// the higher layers add their own kinds ("Painter", "Simulate Control").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CGraph;

using FigureMaker = std::unique_ptr<CGraph> (*)();

// A later registration under the same name replaces the earlier one.
void RegisterFigureKind(const std::string& typeName, FigureMaker make);
// A new figure of the kind, or null for a name no kind registered.
std::unique_ptr<CGraph> CreateObjectByType(const std::string& typeName);
// The registered type names in ascending order.
std::vector<std::string> GetFigureKindNames();
// The kind's name as the object list shows it: the stored type name but for
// those stored misspelt or in lower case ("Elipse" shows as "Ellipse").
std::string_view FigureKindDisplayName(std::string_view typeName);

// Registers the kinds of the figure model: "Graph", "Curver", "Elipse",
// "star", "Text", "Figure Text" and "Painter". Calling it again changes nothing.
void RegisterBuiltinFigures();
