// The project stream, stored in ".QRV" files. In order:
//
//   version header   five int32: product version high and low, file date high
//                    and low, structure version (20 bytes); the document
//                    version V is the upper half of the second
//   project settings the 52-byte archive form (44 bytes when V < 41); the old
//                    setup block instead when V < 39
//   audio path       string, only when V >= 13
//   current frame    int32
//   background movie its path, a string
//   figure count n   int32
//   n figures        each its type name (string), then its own record
//
// Strings are the archive's length-prefixed strings. While a stream is read,
// the document version record holds the file's header, so that every record
// reader sees the file's V; afterwards it holds the program's own again.
//
// Reading never touches the open project: the scene reads into a new record
// and a new figure list, and takes them over only when the whole stream was
// read. A failed read leaves the open project as it was.
#pragma once

#include "foundation/io/doc_version.h"
#include "scene/movie_track.h"
#include "scene/settings_records.h"

#include <cstdint>
#include <string>

class CArchive;

// The system's messages for a project file that cannot be opened or read.
inline constexpr const char* kOpenFileErrorText = "Open File error!";
inline constexpr const char* kLoadFileErrorText = "Load File Error!";
// Told when a project is saved whose figures' pictures pass the budget a
// project is opened with (kProjectPixelBudget): the file is written, but
// it will be refused when opened until figures are removed.
inline constexpr const char* kProjectBudgetWarningText =
    "The project was saved, but it holds more pictures than a project is opened with";
// Told, with the file's path after it, when the sound file a project names
// is not found at its opening.
inline constexpr const char* kMissingSoundText =
    "The project's sound file was not found; it plays and exports without it until it is back:";

constexpr size_t kVersionHeaderBytes = 20;

// What the project stream holds besides the figures.
struct CProjectRecord {
    CProjectSettings settings;
    // The project's sound file; empty for none.
    std::string audioPath;
    // As stored: the scene clamps it when it takes the project over.
    int32_t currentFrame = 0;
    CQuickTimeTrack movieTrack;
};

// The figures of a project stream: the scene's figure list when writing, a
// new list when reading. The stream writes each type name itself.
class IFigureRecords {
public:
    virtual ~IFigureRecords() = default;
    virtual int32_t GetFigureCount() const = 0;
    virtual std::string GetFigureTypeName(int32_t index) const = 0;
    // Writes the figure's own record.
    virtual void StoreFigure(CArchive& ar, int32_t index) = 0;
    // Makes a figure of the kind typeName names, lets it read its own record
    // and rebuild its derived state, and appends it to the new list. False
    // when no figure kind has that name; read failures show in the archive.
    virtual bool LoadFigure(CArchive& ar, const std::string& typeName) = 0;
};

// The program's own header.
void WriteVersionHeader(CArchive& ar);
bool ReadVersionHeader(CArchive& ar, CDocVersionHeader& header);

// Writes or reads the whole stream. Loading reads the settings over
// record.settings, which must hold the present project settings: documents
// older than version 39 keep all but five of those words, and the frame
// count with them. After reading, the output size of documents older than
// version 41 is the canvas size, and an audio path naming no file is
// dropped. A stream that fails to read, names an unknown figure type or
// describes an unusable project (CheckProjectSettings) gives false, with the
// field and the reason in error; record and figures then hold a partial
// result that the caller discards.
bool SerializeProjectStream(CArchive& ar, CProjectRecord& record, IFigureRecords& figures,
                            std::string& error);

enum class ProjectFileStatus { Ok, OpenFailed, ReadFailed };

// Reads a project file into record and figures (see SerializeProjectStream).
// OpenFailed: the file cannot be opened ("Open File error!"); ReadFailed: its
// stream is damaged ("Load File Error!"). detail names the file and the
// reason. Nothing is shown: the caller reports with the system's text.
ProjectFileStatus LoadProjectFile(const std::string& path, CProjectRecord& record,
                                  IFigureRecords& figures, std::string& detail);

// Writes the project to a temporary file beside path and renames it over
// path only when every byte was written, so that a failed save keeps the
// previous file. False with the reason in detail.
bool SaveProjectFile(const std::string& path, CProjectRecord& record, IFigureRecords& figures,
                     std::string& detail);
