#include "scene/movie_track.h"

#include "figures/kinds/movie_frames.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <string>
#include <utility>

struct CQuickTimeTrack::CShown {
    CShown(std::unique_ptr<IMovieFrames> opened, std::string file)
        : movie(std::move(opened)), path(std::move(file)) {
        texture.SetMipmaps(0);
        // The frame's blend takes premultiplied colour (ApplyDrawState).
        texture.SetPremultiplied(true);
    }

    // The frame's pixels in the texture of the slot; false when the movie
    // has no such frame.
    bool UpdateTexture(int frame, GLContextSlot slot);

    std::unique_ptr<IMovieFrames> movie;
    std::string path;
    // A frame failed to decode and was reported.
    bool reportedUndecodable = false;
    CArgbImage picture;
    // The frame picture holds (-1: none), and the one that failed last, so
    // that a frame past the end is not decoded again on every draw.
    int pictureFrame = -1;
    int failedFrame = -1;
    CGLTexture texture;
    // The frame in the texture (-1: none).
    int textureFrame = -1;
};

bool CQuickTimeTrack::CShown::UpdateTexture(int frame, GLContextSlot slot) {
    if (frame < 0 || frame == failedFrame)
        return false;
    if (pictureFrame != frame) {
        // The player wraps its indices; past the movie's end nothing shows.
        const CArgbImage* decoded = frame < movie->FrameCount() ? movie->GetFrame(frame) : nullptr;
        if (!decoded || !decoded->HasPixels()) {
            failedFrame = frame;
            pictureFrame = -1;
            if (frame < movie->FrameCount() && !reportedUndecodable) {
                // Once for the open movie, not on every frame that fails.
                reportedUndecodable = true;
                const std::string why = movie->GetFrameError();
                ReportMessage(UndecodableMovieText(path), ReportKind::Warning,
                              why.empty() ? "frame " + std::to_string(frame) + " cannot be decoded"
                                          : why);
            }
            return false;
        }
        picture = *decoded;
        pictureFrame = frame;
    }
    // A texture serves only the context it was made in.
    if (textureFrame == frame && texture.GetTextureName() != -1 && texture.GetContext() == slot)
        return true;
    if (!texture.SetImage(picture.Pixels(), 0, 0, picture.Width(), picture.Height(), 1))
        return false;
    textureFrame = frame;
    return true;
}

CQuickTimeTrack::CQuickTimeTrack() = default;
CQuickTimeTrack::~CQuickTimeTrack() = default;
CQuickTimeTrack::CQuickTimeTrack(const CQuickTimeTrack& other)
    : CObject(other), m_path(other.m_path) {}

CQuickTimeTrack& CQuickTimeTrack::operator=(const CQuickTimeTrack& other) {
    if (this != &other)
        SetPath(other.m_path);
    return *this;
}

CQuickTimeTrack::CQuickTimeTrack(CQuickTimeTrack&&) noexcept = default;
CQuickTimeTrack& CQuickTimeTrack::operator=(CQuickTimeTrack&&) noexcept = default;

void CQuickTimeTrack::SetPath(std::string path) {
    Close();
    m_path = std::move(path);
}

void CQuickTimeTrack::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_path;
        return;
    }
    Close();
    ar.ReadString(m_path, kMaxStoredPathBytes, "path");
}

bool CQuickTimeTrack::Open(const std::string& path, MovieFramesOpener opener, std::string& error) {
    Close();
    m_path = path;
    std::unique_ptr<IMovieFrames> movie = OpenMovieFrames(opener, path, error);
    if (!movie)
        return false;
    if (movie->Width() <= 0 || movie->Height() <= 0 || movie->FrameCount() <= 0) {
        error = path + ": the movie has no frames to show";
        return false;
    }
    m_shown = std::make_unique<CShown>(std::move(movie), path);
    return true;
}

void CQuickTimeTrack::Close() {
    m_shown.reset();
}

int CQuickTimeTrack::FrameCount() const {
    return m_shown ? m_shown->movie->FrameCount() : 0;
}

double CQuickTimeTrack::FrameRate() const {
    return m_shown ? m_shown->movie->FrameRate() : 0;
}

bool CQuickTimeTrack::HasSound() const {
    return m_shown && m_shown->movie->HasSound();
}

POINT CQuickTimeTrack::GetFrameSize() const {
    return m_shown ? POINT{m_shown->movie->Width(), m_shown->movie->Height()} : POINT{0, 0};
}

void CQuickTimeTrack::Draw(const CFrameRequest& request, const CProjectSettings& settings,
                           const POINT& outputSize, GLContextSlot slot) {
    if (!m_shown || !m_shown->UpdateTexture(request.frame, slot))
        return;
    const POINT canvas{settings[ProjectWord::CanvasWidth], settings[ProjectWord::CanvasHeight]};
    const bool turned = settings[ProjectWord::MovieRotate90] != 0;
    // Turned by 90 degrees the movie's width runs down the page.
    const float w = float(turned ? canvas.y : canvas.x);
    const float h = float(turned ? canvas.x : canvas.y);

    // Where a point of the movie lands on the target: turned and mirrored
    // about the page's centre, then through the view.
    CMatrix3 view;
    request.view.BuildMatrix(view);
    const bool mirrorX = settings[ProjectWord::MovieMirrorX] != 0;
    const bool mirrorY = settings[ProjectWord::MovieMirrorY] != 0;
    const auto place = [&](float x, float y) {
        float dx = mirrorX ? w / 2 - x : x - w / 2;
        float dy = mirrorY ? h / 2 - y : y - h / 2;
        if (turned) { // a quarter turn clockwise, y down
            const float across = dx;
            dx = -dy;
            dy = across;
        }
        return view.MapPoint(CFPoint(float(canvas.x) / 2 + dx, float(canvas.y) / 2 + dy));
    };

    const POINT size = GetFrameSize();
    const GLint filter = outputSize.x == size.x && outputSize.y == size.y ? GL_NEAREST : GL_LINEAR;
    const CGLTexture& texture = m_shown->texture;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture.GetTextureName()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    const struct {
        float x, y, s, t;
    } corners[] = {{0, 0, u.x, v.x}, {0, h, u.x, v.y}, {w, h, u.y, v.y}, {w, 0, u.y, v.x}};
    for (const auto& corner : corners) {
        const CFPoint at = place(corner.x, corner.y);
        glTexCoord2f(corner.s, corner.t);
        glVertex2f(at.x, at.y);
    }
    glEnd();
}
