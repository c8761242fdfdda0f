#include "scene/movie_track.h"

#include "scene/settings_records.h"

void CQuickTimeTrack::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_path;
    else
        ar.ReadString(m_path, kMaxStoredPathBytes, "path");
}
