// The project's background movie track. The project stream stores only the
// movie's path; a loaded path is opened by the scene once the whole project
// has been read.
#pragma once

#include "foundation/io/archive.h"

#include <string>

class CQuickTimeTrack : public CObject {
public:
    const std::string& GetPath() const { return m_path; }
    // The path of the movie the track shows; empty for none.
    void SetPath(std::string path) { m_path = std::move(path); }

    // The path as an archive string, both directions.
    void Serialize(CArchive& ar) override;

private:
    std::string m_path;
};
