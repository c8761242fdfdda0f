// The Special Graphics library: 18 closed template shapes (arrows,
// callouts, banners, stars, a heart...) kept as "Curver" figures in the
// files "SpecialGraphic0.dat" .. "SpecialGraphic17.dat". The build writes
// them from BuildSpecialGraphicShape; the program reads a user's own copy
// in the data folder first, then the installed one, then the build's.
#pragma once

#include "foundation/geometry/bezier_path.h"
#include "foundation/io/doc_version.h"

#include <cstdint>
#include <string>

class CGraph;

constexpr int kSpecialGraphicCount = 18;
constexpr const char* kSpecialGraphicBaseName = "SpecialGraphic";
// The document version the template files are written and read with: the
// records are always written in the program's own layout, so they are read
// back with that layout too.
constexpr uint16_t kSpecialGraphicDocVersion = kProgramDocumentVersion;

// "SpecialGraphic" and the index in decimal.
std::string SpecialGraphicName(int index);

// The template shape of index 0..17 as a closed path in a 100 x 100 box;
// false (path empty) for another index.
bool BuildSpecialGraphicShape(int index, CBezierPath& path);

// Reads (load) or writes the object's own record at path with the document
// version set to kSpecialGraphicDocVersion for the call alone; it is back to what it was on every
// return. False, with the reason, when the file cannot be opened or its
// record is damaged; a failed load may leave the object half read, so load
// into a fresh object.
bool SerializeToDataFile(CGraph& object, const std::string& path, bool load, std::string& error);

// The file the shape of the name is read from: the data folder's when it
// holds one, else the installed library's, else the build's. Empty when
// none exists.
std::string FindSpecialGraphicFile(const std::string& name);

// The first contour of the template figure in the named file, closed.
// False, with the reason, when the file is missing or damaged or its
// figure has no contour of at least two nodes.
bool LoadSpecialGraphicTemplate(const std::string& name, CBezierPath& path, std::string& error);
