// The files of the decoration library and of the current decoration list.
//
// "Favorate.Sys" in the data folder holds the library's sets in thumbnail
// order: int32 count, then count decoration list records
// (CAdronList::Serialize), with no header or version. "Current Adron" holds
// one decoration list record: the list new figures take their decorations
// from, kept from one run to the next.
#pragma once

#include "figures/decorations/adron_list.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;

inline constexpr const char* kDecorationLibraryFile = "Favorate.Sys";
inline constexpr const char* kCurrentDecorationFile = "Current Adron";

using CDecorationSets = std::vector<std::unique_ptr<CAdronList>>;

enum class DecorationFileResult { Ok, Missing, Damaged, WriteFailed };

// Reads the sets under the program's own document version (the writer
// always writes the newest layout). False, with sets empty and the archive
// failed, when the count is negative or more than the bytes left could
// hold, when a record is damaged, or when bytes are left after the last set
// (the count says less than the file holds).
bool ReadDecorationSets(CArchive& ar, CDecorationSets& sets);
void WriteDecorationSets(CArchive& ar, const CDecorationSets& sets);

// A missing file leaves sets empty and says nothing; a damaged one leaves
// them empty and reports the file and the fault.
DecorationFileResult LoadDecorationSets(const std::string& path, CDecorationSets& sets);
// Writes through a temporary file renamed into place, so a failed write
// keeps the old file; the folder is made when missing.
DecorationFileResult SaveDecorationSets(const std::string& path, const CDecorationSets& sets);

// The same for one list, the whole file being its record.
DecorationFileResult LoadDecorationList(const std::string& path, CAdronList& list);
DecorationFileResult SaveDecorationList(const std::string& path, CAdronList& list);
