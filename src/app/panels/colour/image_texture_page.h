// "Image": a picture file as the fill, with a preview, its path and the
// picture swatches of "ImageTexture.dat". "..." chooses the picture;
// "Add" in the swatch menu takes several at once. OpenImageForTexture is
// the picture chooser of the image swatches of the option panels.
#pragma once

#include "app/panels/colour/material_page.h"

#include <QString>

struct CAppContext;
class CColorIconCtrl;
class QLineEdit;
class QPushButton;

// The image files the user picks through the program's image file dialog
// (the context's chooser, else the plain one), started in the folder the
// block remembers; the folder of the choice is remembered again whether or
// not the files exist. Empty: cancelled.
QStringList ChooseImageFiles(const CAppContext& context, const char* folderBlock, bool several,
                             const QString& title = QStringLiteral("Image File"));

// The picture chooser of an image swatch: the file goes into the swatch
// (a file that no longer exists changes nothing) and the swatch reports it.
// The mask, material, wipe, brush texture and pattern swatches remember
// their folder apart from the pictures'.
void OpenImageForTexture(const CAppContext& context, CColorIconCtrl& swatch);

class CImageTexturePage : public CMaterialPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 719;
    static constexpr int kPreviewId = 602;
    static constexpr int kPathId = 607;
    static constexpr int kBrowseId = 701;
    static constexpr int kColumns = 2;
    // The block that keeps the page's picture between runs.
    static constexpr const char* kPathBlock = "ImageTexRegName";

    CImageTexturePage(const CAppContext& context, QWidget* parent);

    void InitSwatches();
    // The picture the page shows; a file that does not exist leaves the
    // page as it was.
    void SetImage(const QString& path);
    const QString& ImagePath() const { return m_path; }
    // Writes the page's picture into its block.
    void SavePath() const;

    void PrepareCurrentFill() override;
    // Several pictures chosen at once: each that exists becomes a swatch.
    void AddCurrentSwatch() override;

    CColorIconCtrl* Preview() const { return m_preview; }
    QPushButton* Browse() const { return m_browse; }

signals:
    void ImageChosen(const QString& path);

private:
    void OnBrowse();
    void ShowPath();

    const CAppContext& m_context;
    QString m_path;
    CColorIconCtrl* m_preview = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QPushButton* m_browse = nullptr;
};
