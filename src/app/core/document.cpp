#include "app/core/document.h"

#include "app/core/recent_files.h"
#include "foundation/io/input_files.h"
#include "foundation/raster/argb_image.h"
#include "media/media_import.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

CPrintPlacement CVornixDoc::s_printPlacement;

CVornixDoc::CVornixDoc(CSceneManager& scene, QObject* parent) : QObject(parent), m_scene(scene) {}

void CVornixDoc::StopPlayback() {
    if (m_stopPlayback)
        m_stopPlayback();
}

void CVornixDoc::ClearUndo() {
    if (m_clearUndo)
        m_clearUndo();
}

void CVornixDoc::NewDocument() {
    StopPlayback();
    ClearUndo();
    // The Project Setup dialog joins here once it exists; a new project
    // keeps the project settings until then.
    m_scene.ResetProject();
    ForgetProjectInputFiles();
    m_scene.SetModified(0);
    m_path.clear();
    emit projectReplaced();
    emit documentChanged();
}

bool CVornixDoc::OpenDocument(const QString& path) {
    StopPlayback();
    // GIF animations, movies and pictures become new projects. A file that
    // fails leaves the project, and so its undo history, as it was.
    const std::string file = path.toStdString();
    if (!OpenProjectOrMedia(m_scene, file, RECT{0, 0, 0, 0}))
        return false;
    ClearUndo();
    // The figures stand as their tracks put them at the frame read, which
    // is what the canvas shows.
    m_scene.SetCurrentFrame(m_scene.GetCurrentFrame(), true);
    // An imported file is not the project's: saving asks for a name.
    m_path =
        RouteOpenFile(file) == OpenRoute::Project ? QFileInfo(path).absoluteFilePath() : QString();
    AddToRecentFileList(QFileInfo(path).absoluteFilePath());
    emit projectReplaced();
    emit documentChanged();
    return true;
}

void CVornixDoc::AdoptImportedProject() {
    ClearUndo();
    m_path.clear();
    emit projectReplaced();
    emit documentChanged();
}

bool CVornixDoc::SaveDocument(const QString& path) {
    StopPlayback();
    // A failed save keeps the changes unsaved: they can still be undone.
    if (!m_scene.SaveFile(path.toStdString()))
        return false;
    ClearUndo();
    m_path = QFileInfo(path).absoluteFilePath();
    AddToRecentFileList(m_path);
    emit documentChanged();
    return true;
}

QString CVornixDoc::GetTitle() const {
    return m_path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_path).fileName();
}

bool CVornixDoc::IsModified() const {
    return m_scene.IsModified();
}

void CVornixDoc::SetModified(bool modified) {
    m_scene.SetModified(modified ? 1 : 0);
}

QRect PrintRect(int width, int height, const CPrintPlacement& placement) {
    return QRect(placement.offset.x(), placement.offset.y(), int(width * placement.scale * 0.1),
                 int(height * placement.scale * 0.1));
}

void PrintFrame(QPainter& painter, const CArgbImage& picture, const CPrintPlacement& placement) {
    const int width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0 || !picture.HasPixels())
        return;
    // 0xAARRGGBB words, rows top down: QImage's ARGB32 as it stands.
    const QImage image(reinterpret_cast<const uchar*>(picture.Pixels()), width, height, width * 4,
                       QImage::Format_ARGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Printed to a file, the frame keeps its pixels instead of becoming a
    // JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(PrintRect(width, height, placement), image);
}
