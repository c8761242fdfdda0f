// The file every media writer writes into: a temporary (CWholeFileTemp: an
// unnamed file where the file system allows) put in the target's place only
// when the whole file was written, so that a failed, cancelled or killed
// export leaves nothing under the target's name, nor beside it, and keeps a
// file that was there before.
#pragma once

#include "foundation/io/archive.h"

#include <cstdio>
#include <string>

class CTemporaryOutput {
public:
    CTemporaryOutput() = default;
    // Discards what was not committed.
    ~CTemporaryOutput();
    CTemporaryOutput(const CTemporaryOutput&) = delete;
    CTemporaryOutput& operator=(const CTemporaryOutput&) = delete;

    // Creates the temporary for path, open for reading and writing. False
    // with the reason in error.
    bool Create(const std::string& path, std::string& error);
    std::FILE* File() const { return m_file; }
    bool IsOpen() const { return m_file != nullptr; }
    // Flushes, closes and puts the file in place; false (and nothing under
    // the target's name changed) when any of it failed.
    bool Commit(std::string& error);
    // Closes and removes the temporary.
    void Discard();

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    // For the file it replaces: path, or the file its link names.
    CWholeFileTemp m_temp;
};

// A new empty file of the temporary folder ($TMPDIR, else /tmp) named
// KP<six characters><ending>, for a sound made on the way to an output; its
// path, or empty with the reason in error. The caller removes it.
std::string MakeScratchFile(const std::string& ending, std::string& error);
