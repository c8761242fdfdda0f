// The export commands' save dialogs: the file dialog with a strip of the
// format's options under it. Each starts in the folder its command used last
// (a data block of that name) and remembers the chosen file's folder there.
#pragma once

#include "media/frame_export.h"
#include "media/movie_formats.h"

#include <QFileDialog>
#include <QString>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class CExportSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    // filter: Qt's "Name (*.ext)" entries joined by ";;"; defaultSuffix is
    // appended to a name typed without an extension; folderBlock names the
    // data block that keeps the folder.
    CExportSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                      const QString& defaultSuffix, std::string folderBlock);
    // The save dialog of a movie format's row: its title, filter, extension
    // and folder block, and the name it writes.
    CExportSaveDialog(QWidget* parent, const CMovieFormat& format);

    // The row of the dialog's format; null for a dialog of frame images.
    const CMovieFormat* Format() const { return m_format; }

    // Runs the dialog, or asks answer in its place when there is one (tests
    // answer so), and remembers the chosen file's folder. The path, empty
    // when cancelled.
    QString Ask(const std::function<QString(CExportSaveDialog&)>& answer);
    // Writes the folder of path into the dialog's data block.
    void RememberFolder(const QString& path) const;
    // The folder the data block holds; the home folder when it holds none.
    QString RememberedFolder() const;

    // Asks before replacing the file the export really writes when it is
    // not the chosen one (the dialog itself asks for the chosen one).
    void accept() override;

protected:
    // Puts the options under the file dialog's own controls.
    void AddOptions(QWidget* options);
    // The export writes the chosen path completed by complete.
    void SetWrittenPath(std::function<QString(const QString&)> complete) {
        m_writtenPath = std::move(complete);
    }
    // The folder is written with a zero byte after it.
    void SetFolderZeroEnded() { m_zeroEnded = true; }

private:
    const CMovieFormat* m_format = nullptr;
    std::string m_folderBlock;
    bool m_zeroEnded = false;
    std::function<QString(const QString&)> m_writtenPath;
};

// QuickTime: the "Code quality:" choice.
class CMovieSaveFileDlg : public CExportSaveDialog {
    Q_OBJECT

public:
    explicit CMovieSaveFileDlg(QWidget* parent);
    MovieQuality Quality() const;
    void SetQuality(MovieQuality quality);

private:
    QButtonGroup* m_quality;
};

// FLC: no options.
class CFLCSaveFileDlg : public CExportSaveDialog {
    Q_OBJECT

public:
    explicit CFLCSaveFileDlg(QWidget* parent);
};

// The Flash movie: the pictures' JPEG quality and the sound's MP3 bit rate
// (starting at the recording settings' bit rate). The frame rate and the
// "Jpeg Compress" check are kept hidden: the movie takes the project's rate
// and its pictures are always JPEG.
class CSwfSaveFileDlg : public CExportSaveDialog {
    Q_OBJECT

public:
    explicit CSwfSaveFileDlg(QWidget* parent);
    void SetFrameRate(int framesPerSecond);
    int FrameRate() const;
    // 1 to 100.
    int Quality() const;
    // In kbps, one of kMp3Bitrates.
    int Bitrate() const;
    QSpinBox* QualityEdit() const { return m_quality; }
    QComboBox* BitrateCombo() const { return m_bitrate; }

private:
    QSpinBox* m_frameRate;
    QSpinBox* m_quality;
    QCheckBox* m_jpeg;
    QComboBox* m_bitrate;
};

// The animated GIF: no options either.
class CGifSaveFileDlg : public CExportSaveDialog {
    Q_OBJECT

public:
    explicit CGifSaveFileDlg(QWidget* parent);
};

// The current frame as an image: BMP offers "Save True Color Bitmap ", JPG
// its quality.
class CFrameSaveFileDlg : public CExportSaveDialog {
    Q_OBJECT

public:
    explicit CFrameSaveFileDlg(QWidget* parent);
    int JpegQuality() const;
    bool TrueColour() const;
    QCheckBox* TrueColourBox() const { return m_trueColour; }
    QSpinBox* QualityEdit() const { return m_quality; }
    QLabel* QualityLabel() const { return m_qualityLabel; }

private:
    // Shows the options of the file type chosen.
    void OnTypeChange(const QString& filter);

    QSpinBox* m_quality;
    QLabel* m_qualityLabel;
    QCheckBox* m_trueColour;
};
