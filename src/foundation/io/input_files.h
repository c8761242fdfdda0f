// The files the open project is made from: its project file (or the GIF,
// movie or picture it was opened from) and the pictures and movies it has
// read. Exports refuse to write over them, which would take from the
// project what it is made of.
#pragma once

#include <string>
#include <vector>

// Notes a file the project reads. Empty paths are ignored.
void NoteProjectInputFile(const std::string& path);
// Forgets every noted file (a new project replaces the old one).
void ForgetProjectInputFiles();
// The noted files, for putting them back when opening another project
// failed.
std::vector<std::string> GetProjectInputFiles();
void SetProjectInputFiles(std::vector<std::string> paths);

// Whether writing path would replace the file at other: the same file under
// another name, through a symbolic link or a hard link included. False when
// either does not exist.
bool IsSameFile(const std::string& path, const std::string& other);
// The noted file that writing path would replace, "" for none.
std::string FindProjectInputFile(const std::string& path);
// The message an export gives when it refuses to write over input, a file
// the project reads.
std::string ProjectInputRefusal(const std::string& path, const std::string& input);
