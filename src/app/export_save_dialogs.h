// The export commands' save dialogs: the file dialog with a strip of the
// format's options under it. Each starts in the folder its command used last
// (a data block of that name) and remembers the chosen file's folder there.
#pragma once

#include "media/frame_export.h"

#include <QFileDialog>
#include <QString>

#include <string>

class QButtonGroup;
class QCheckBox;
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

    // Writes the folder of path into the dialog's data block.
    void RememberFolder(const QString& path) const;
    // The folder the data block holds; the program folder when it holds none.
    QString RememberedFolder() const;

protected:
    // Puts the options under the file dialog's own controls.
    void AddOptions(QWidget* options);

private:
    std::string m_folderBlock;
};

// QuickTime: the "Code qulity:" choice.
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
