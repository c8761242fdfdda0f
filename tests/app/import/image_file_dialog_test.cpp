// The image file dialog's pane: the picture's size, a preview of its shape
// centred in the frame, nothing for a file that is not there, and the
// "Load Part" choice kept in the profile at once.
#include "app/core/app_paths.h"
#include "app/import/image_file_dialog.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"
#include "png_file.h"
#include "test_support.h"

#include <QCheckBox>
#include <QSettings>

namespace {

TEST(ImageFilePreview, KeepsThePictureShapeCentredInTheFrame) {
    struct CCase {
        int width, height;
        QRect expected;
    };
    const QRect frame(0, 0, 96, 96);
    const CCase cases[] = {
        {300, 100, QRect(0, 32, 96, 32)}, {100, 300, QRect(32, 0, 32, 96)},
        {50, 50, QRect(0, 0, 96, 96)},    {1, 1000, QRect(48, 0, 0, 96)},
        {97, 96, QRect(0, 0, 96, 95)},    {0, 10, QRect()},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(PreviewRect(frame, c.width, c.height), c.expected) << c.width << "x" << c.height;
    // A frame elsewhere moves the preview with it.
    EXPECT_EQ(PreviewRect(QRect(10, 20, 96, 96), 300, 100), QRect(10, 52, 96, 32));
}

class ImageFileDialog : public CAppTest {};

TEST_F(ImageFileDialog, ThePaneFollowsTheFileUnderTheCursor) {
    const std::vector<uint8_t> rgba(300 * 100 * 4, 0xA0);
    const std::string wide = TempPath("wide.png");
    ASSERT_TRUE(WriteRgbaPng(wide, rgba.data(), 300, 100));
    CImageFileDlg dialog(nullptr, QStringLiteral("Image File"), QStringLiteral("PNG (*.png)"),
                         QString::fromStdString(home.Path()), false);
    dialog.OnFileNameChange(QString::fromStdString(wide));
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("[300 X 100]"));
    EXPECT_TRUE(dialog.PreviewShown());
    EXPECT_EQ(dialog.PreviewGeometry(), QRect(0, 32, 96, 32));
    // Preview off: the size is still given.
    dialog.PreviewBox()->setChecked(false);
    dialog.OnFileNameChange(QString::fromStdString(wide));
    EXPECT_FALSE(dialog.PreviewShown());
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("[300 X 100]"));
    dialog.PreviewBox()->setChecked(true);
    for (const std::string& missing : {TempPath("gone.png"), home.Path()}) {
        dialog.OnFileNameChange(QString::fromStdString(missing));
        EXPECT_FALSE(dialog.PreviewShown()) << missing;
        EXPECT_EQ(dialog.SizeText(), QStringLiteral("Unknown")) << missing;
    }
}

// A photograph beyond the picture budget is previewed at the size it will
// be read at, and the warning that it is read scaled down waits until it is
// placed: looking through a folder opens no box.
TEST_F(ImageFileDialog, APhotographBeyondTheBudgetShowsItsReducedSizeWithoutAWarning) {
    const std::string photo = TempPath("photo.jpg");
    ASSERT_TRUE(CommandSucceeds({"convert", "-size", "8200x4200", "xc:#336699", photo}));
    CCapturingReportSink reports;
    CImageFileDlg dialog(nullptr, QStringLiteral("Image File"), QStringLiteral("JPEG (*.jpg)"),
                         QString::fromStdString(home.Path()), false);
    dialog.OnFileNameChange(QString::fromStdString(photo));
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("[4100 X 2100]"));
    EXPECT_TRUE(dialog.PreviewShown());
    EXPECT_TRUE(reports.entries.empty());
    // The picture read for its figure is told once.
    CArgbImage picture;
    ASSERT_TRUE(ReadPictureFile(photo, picture));
    EXPECT_EQ(picture.Width(), 4100);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].kind, ReportKind::Warning);
}

TEST_F(ImageFileDialog, LoadPartIsOfferedOnlyWhereAllowedAndRemembered) {
    CImageFileDlg first(nullptr, QStringLiteral("Image File"), QString(), QString(), false);
    EXPECT_TRUE(first.LoadPartBox()->isHidden());
    EXPECT_FALSE(first.LoadPartChecked());
    first.AllowLoadPart(true);
    first.LoadPartBox()->setChecked(true);
    EXPECT_TRUE(first.LoadPartChecked());
    CImageFileDlg second(nullptr, QStringLiteral("Image File"), QString(), QString(), false);
    second.AllowLoadPart(true);
    EXPECT_TRUE(second.LoadPartChecked()) << "the choice is kept at once";
}

} // namespace
