#include "scene/movie_track.h"

void CQuickTimeTrack::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_path;
    else
        ar >> m_path;
}
