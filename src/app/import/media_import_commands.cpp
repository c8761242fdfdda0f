/*
 * Carries an import command through its questions and then its effects. A table gives each command
 * its dialog title, file filter and remembered folder. Run keeps a fixed order: stop playback,
 * offer to save if the project is to be replaced, choose the file, choose the part of a picture,
 * import, refresh the window. A cancelled question ends the run with false before any import
 * function is called. The background movie branches off early into its own path, and callbacks can
 * stand in for both choosers.
 */
#include "app/import/media_import_commands.h"

#include "app/core/app_window.h"
#include "app/core/document.h"
#include "app/core/remembered_folder.h"
#include "app/import/load_part_image_dialog.h"
#include "foundation/io/report.h"
#include "media/media_import.h"
#include "scene/movie_track.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The movie and GIF commands share the folder of the last movie, the
// picture commands the folder of the last picture.
const char kMovieFolderBlock[] = "MovieFilePath";

// One row per command. The folderBlock is the key its folder is remembered under, so rows with the
// same key start their dialogs in the same place.
struct CImportEntry {
    MediaImport import;
    const char* title;
    const char* filter;
    const char* folderBlock;
};

const CImportEntry kImports[] = {
    {MediaImport::GifAnimation, "GIF Animation", "GIF animations (*.gif *.GIF)", kMovieFolderBlock},
    {MediaImport::MovieFrames, "Load Movie Frames",
     "Movies (*.mov *.avi *.swf *.flc *.fli *.mp4 *.mpg *.mkv *.webm *.MOV *.AVI *.FLC)",
     kMovieFolderBlock},
    {MediaImport::InsertMovieFrames, "Insert Movie Frames",
     "Movies (*.mov *.avi *.swf *.flc *.fli *.mp4 *.mpg *.mkv *.webm *.MOV *.AVI *.FLC)",
     kMovieFolderBlock},
    {MediaImport::ImageFile, "Load Image File",
     "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tga *.pcx *.psd *.tif *.tiff *.ico *.wbmp)",
     kImageFolderBlock},
    {MediaImport::InsertImageFile, "Insert Image File",
     "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tga *.pcx *.psd *.tif *.tiff *.ico *.wbmp)",
     kImageFolderBlock},
    {MediaImport::BackgroundMovie, "Open QuickTime Movie",
     "Movies (*.mov *.avi *.swf *.flc *.fli *.mp4 *.mpg *.mkv *.webm *.MOV *.AVI *.FLC)",
     kMovieFolderBlock},
};

const CImportEntry& Entry(MediaImport import) {
    for (const CImportEntry& entry : kImports)
        if (entry.import == import)
            return entry;
    // Each value of the enum has a row, so this is reached only by a value outside it. A new
    // command needs a row of its own, or it would get the GIF dialog.
    return kImports[0];
}

// Run uses this answer three times: for the save question, for the insert flag of the import
// functions, and for adopting the result as the open project.
bool MakesNewProject(MediaImport import) {
    return import == MediaImport::GifAnimation || import == MediaImport::MovieFrames ||
           import == MediaImport::ImageFile;
}

bool IsPicture(MediaImport import) {
    return import == MediaImport::ImageFile || import == MediaImport::InsertImageFile;
}

} // namespace

// The window is the QObject parent, so it deletes this object along with itself.
CMediaImportCommands::CMediaImportCommands(IAppWindow& window)
    : QObject(window.Window()), m_window(window) {
    setObjectName(QStringLiteral("MediaImportCommands"));
}

QString CMediaImportCommands::ChooseFile(MediaImport import) {
    const CImportEntry& entry = Entry(import);
    // The dialog starts in the folder of the command's last file.
    const QString folder = FolderOrHome(LoadRememberedFolder(entry.folderBlock));
    // A replacement chooser gets the same starting folder as the real dialog.
    if (m_chooseFile)
        return m_chooseFile(import, folder);
    return QFileDialog::getOpenFileName(m_window.Window(), QString::fromLatin1(entry.title), folder,
                                        QString::fromLatin1(entry.filter) +
                                            QStringLiteral(";;All files (*)"));
}

bool CMediaImportCommands::ChoosePart(const QString& path, RECT& part) {
    if (m_choosePart)
        return m_choosePart(path, part);
    CLoadPartImageDlg dialog(m_window.Window());
    // An unreadable picture is reported by the dialog.
    if (!dialog.SetImagePath(path) || dialog.exec() != QDialog::Accepted)
        return false;
    // The part is written only after Ok; a cancelled dialog leaves the caller's rectangle
    // untouched.
    part = dialog.GetSelectedRect();
    return true;
}

bool CMediaImportCommands::OpenBackgroundMovie() {
    const QString path = ChooseFile(MediaImport::BackgroundMovie);
    if (path.isEmpty())
        return false;
    CSceneManager& scene = m_window.Scene();
    // A file that is not there leaves the project's movie as it was.
    if (!QFileInfo(path).isFile()) {
        ReportMessage(kOpenMovieErrorText, ReportKind::Error, path.toStdString());
        return false;
    }
    // The undo history, the remembered folder and the window are touched only once the scene has
    // taken the movie.
    if (!scene.OpenBackgroundMovie(path.toStdString(), true))
        return false;
    // The history would put back sizes and frames of the project before
    // the movie.
    scene.GetUndoManager().ClearAll();
    RememberFolderOf(kMovieFolderBlock, path);
    m_window.UpdateCanvasScrollBars(false);
    m_window.UpdateFrame();
    return true;
}

bool CMediaImportCommands::Run(MediaImport import) {
    m_window.StopPlay();
    if (import == MediaImport::BackgroundMovie)
        return OpenBackgroundMovie();
    const bool newProject = MakesNewProject(import);
    // Asked before the file dialog opens, so refusing here costs the user no file choice.
    if (newProject && !m_window.SaveModified())
        return false;
    const QString path = ChooseFile(import);
    if (path.isEmpty())
        return false;
    // A picture's folder is kept whatever becomes of the file; a movie's
    // only once its frames are in.
    if (IsPicture(import))
        RememberFolderOf(kImageFolderBlock, path);
    // Stays empty for movies; for a picture ChoosePart fills it in before the import reads it.
    RECT part{0, 0, 0, 0};
    if (IsPicture(import) && !ChoosePart(path, part))
        return false;

    CSceneManager& scene = m_window.Scene();
    const std::string file = path.toStdString();
    bool imported = false;
    switch (import) {
    case MediaImport::GifAnimation:
        imported = ImportGifAnimation(scene, file);
        break;
    case MediaImport::MovieFrames:
    case MediaImport::InsertMovieFrames:
        // The third argument separates the two commands sharing this case: MovieFrames passes
        // false, InsertMovieFrames true. The picture commands below do the same.
        imported = ImportMovieFrames(scene, file, !newProject);
        break;
    case MediaImport::ImageFile:
    case MediaImport::InsertImageFile:
        imported = ImportImageFile(scene, file, !newProject, part);
        break;
    // Run has already returned for this command; the case only keeps the switch complete.
    case MediaImport::BackgroundMovie:
        break;
    }
    if (!imported)
        return false;
    if (!IsPicture(import))
        RememberFolderOf(kMovieFolderBlock, path);
    // Adoption waits for a successful import, so a failed one keeps the open document's state and
    // adds nothing to the recent files. An insert skips this block, because the project stays the
    // same one.
    if (newProject) {
        m_window.Document().AdoptImportedProject();
        m_window.UpdateCanvasScrollBars(true);
        AddToRecentFileList(path);
    }
    m_window.UpdateFrame();
    return true;
}
