// The File menu's imports: a GIF animation or a movie's frames as a new
// project, a movie's frames inserted from the current frame, a picture (the
// part of it picked in the Load Part of Image dialog) as a new project or
// as a figure inserted at the current frame; a movie opened as the
// project's background.
//
// A new project is made only from a file that was read whole: a file that
// fails is reported and leaves the open project, its file name and its undo
// history as they were.
#pragma once

#include "app/core/recent_files.h"
#include "foundation/geometry/geometry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class IAppWindow;

enum class MediaImport {
    GifAnimation,
    MovieFrames,
    InsertMovieFrames,
    ImageFile,
    InsertImageFile,
    // The movie behind the figures: the project takes its frame count, rate
    // and size and forgets its undo history.
    BackgroundMovie
};

class CMediaImportCommands : public QObject {
    Q_OBJECT

public:
    explicit CMediaImportCommands(IAppWindow& window);

    // Asks for the file (and for pictures the part to keep), then imports.
    // False when cancelled or the import failed.
    bool Run(MediaImport import);

    // Tests answer the dialogs: the file to import (empty: cancelled), given
    // the folder the dialog starts in, and the part of a picture to keep
    // (false: cancelled).
    void SetFileChooser(std::function<QString(MediaImport, const QString& folder)> choose) {
        m_chooseFile = std::move(choose);
    }
    void SetPartChooser(std::function<bool(const QString& path, RECT& part)> choose) {
        m_choosePart = std::move(choose);
    }

private:
    QString ChooseFile(MediaImport import);
    bool OpenBackgroundMovie();
    bool ChoosePart(const QString& path, RECT& part);

    IAppWindow& m_window;
    std::function<QString(MediaImport, const QString&)> m_chooseFile;
    std::function<bool(const QString&, RECT&)> m_choosePart;
};
