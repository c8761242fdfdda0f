// Program folders and the settings-block store.
//
// The program folder holds read-only resources (picture folders, sample
// projects, the help pages): QUORVANE_HOME when set, else the install's
// share/quorvane, else the source tree's data/ when run from a build. A
// resource that QUORVANE_HOME lacks is still found in the install's or the
// source tree's folder. The data folder holds the writable settings blocks:
// QUORVANE_HOME/Data/ when set, else $XDG_CONFIG_HOME/quorvane/Data/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CObject;

// The program folder, without a trailing slash.
std::string GetExeDir();
// The folders read-only resources are looked for in, first to last, each
// without a trailing slash: QUORVANE_HOME when set, then the install's
// share/quorvane or else the source tree's data/.
std::vector<std::string> GetProgramDirs();
// A read-only resource by its path under the program folder ("Sample",
// "Help/Quorvane.html"): in the first program folder that holds it; when
// none does, where the install would hold it (the last folder).
std::string FindProgramPath(const std::string& relative);
// The writable data folder, with a trailing slash.
std::string GetDataDir();
// Path of a settings block's file: the data folder, the name, ".dat".
std::string GetDataFilePath(const std::string& name);

// While off, the settings blocks are neither read (the loaders find
// nothing) nor written: the headless renderer's frames depend on the
// project alone, never on the machine's settings. On by default.
void SetUserDataFilesEnabled(bool enabled);
bool AreUserDataFilesEnabled();

// Settings-block file: int32 length, then the bytes. Returns false when the
// file is missing or damaged (a length that is negative or larger than the
// file), leaving block untouched.
bool LoadDataFile(const std::string& name, std::vector<uint8_t>& block);
// Creates the data folder when missing and writes the block; on failure
// shows the system's error text and returns false.
bool SaveDataFile(const std::string& name, const void* bytes, size_t length);
inline bool SaveDataFile(const std::string& name, const std::vector<uint8_t>& block) {
    return SaveDataFile(name, block.data(), block.size());
}

// Loads a fixed-size record: true only when the block exists and its length
// equals size; otherwise the record keeps its values.
bool LoadDataRecord(const std::string& name, void* record, size_t size);

// An object file: whatever the object's Serialize writes, with no header.
bool LoadDataObject(const std::string& name, CObject& object);
bool SaveDataObject(const std::string& name, CObject& object);
