// The project's background movie track: every project frame shows the movie
// frame of the same number behind the figures. The project stream stores
// only the movie's path; the scene opens a loaded path once the whole
// project has been read (CSceneManager::OpenFile). Decoding comes through
// the movie reader the scene was given (figures/kinds/movie_frames.h).
#pragma once

#include "figures/kinds/movie_frames.h"
#include "foundation/geometry/geometry.h"
#include "foundation/gl/gl_context.h"
#include "foundation/io/archive.h"
#include "scene/settings_records.h"

#include <memory>
#include <string>

struct CFrameRequest;

// What the user is told when a background movie does not open.
inline constexpr const char* kOpenMovieErrorText = "Open File Error!";

class CQuickTimeTrack : public CObject {
public:
    CQuickTimeTrack();
    ~CQuickTimeTrack() override;
    // A copy names the same movie, not open: a record of the project.
    CQuickTimeTrack(const CQuickTimeTrack& other);
    CQuickTimeTrack& operator=(const CQuickTimeTrack& other);
    CQuickTimeTrack(CQuickTimeTrack&&) noexcept;
    CQuickTimeTrack& operator=(CQuickTimeTrack&&) noexcept;

    const std::string& GetPath() const { return m_path; }
    // The path of the movie the track shows; empty for none. Closes the
    // movie open before.
    void SetPath(std::string path);

    // The path as an archive string, both directions.
    void Serialize(CArchive& ar) override;

    // Opens the movie at path through opener as the track's. The path is
    // kept even when the movie does not open (the project still names it);
    // false with the reason in error then, and no movie shows.
    bool Open(const std::string& path, MovieFramesOpener opener, std::string& error);
    void Close();
    bool IsOpen() const { return m_shown != nullptr; }
    int FrameCount() const;
    // Frames per second; 0 without a movie or when the file does not say.
    double FrameRate() const;
    bool HasSound() const;
    POINT GetFrameSize() const;

    // Draws the movie frame of the request's frame over the project's page
    // (the canvas, turned and mirrored as the settings ask) in the current
    // context of the given slot, in the drawing state of ApplyDrawState.
    // Nothing without a movie or past its last frame. outputSize: the
    // project's output size; where it is the movie's, each pixel is taken
    // as it is, without filtering.
    void Draw(const CFrameRequest& request, const CProjectSettings& settings,
              const POINT& outputSize, GLContextSlot slot);

private:
    // The open movie, the frame last decoded and its texture.
    struct CShown;

    std::string m_path;
    std::unique_ptr<CShown> m_shown;
};
