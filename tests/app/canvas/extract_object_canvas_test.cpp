// The Extract Object tool in the shown main window, on a virtual X display,
// as a user works with it: a photo is inserted into the project, the tool
// is chosen, the inner and the outer outline are drawn round the object
// with the mouse, and "Begin Extract Object" turns the picture into a
// Painter whose background is transparent; undo brings the background
// back. An icon is taken out of a program file through the Icon Extract
// tool's panel and drawn on the canvas. Screenshots are kept.
#include "app/import/media_import_commands.h"
#include "app/panels/exe_icon_panel.h"
#include "app/panels/extract_object_panel.h"
#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/extract/icon_extract_tool.h"
#include "tools/paint/painter_stroke.h"
#include "ui/image_list_ctrl.h"

#include <QButtonGroup>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <filesystem>

namespace {

constexpr int kPhotoWidth = 240, kPhotoHeight = 180;
constexpr int kDiscRadius = 50;

// A photo: an orange disc in a sky that fades, a strip of grass below.
std::string WritePhoto(const std::string& path) {
    CArgbImage photo(RECT{0, 0, kPhotoWidth, kPhotoHeight});
    for (int y = 0; y < kPhotoHeight; ++y) {
        for (int x = 0; x < kPhotoWidth; ++x) {
            const int dx = x - kPhotoWidth / 2, dy = y - kPhotoHeight / 2;
            uint32_t c = y < kPhotoHeight - 30
                             ? 0xFF000000u | uint32_t(90 + y / 3) << 16 | 150u << 8 | 230u
                             : 0xFF000000u | 40u << 16 | uint32_t(160 - y / 4) << 8 | 60u;
            if (dx * dx + dy * dy <= kDiscRadius * kDiscRadius)
                c = 0xFFF08020u;
            photo.Row(y)[x] = c;
        }
    }
    CImageFileReader().Save(path, 0, 0, kPhotoWidth, kPhotoHeight, photo.Pixels(), 0);
    return path;
}

class GlExtractObject : public CGlCanvasTest {
protected:
    // A closed freehand stroke round a circle, as the mouse draws it.
    void DrawCircle(QPoint centre, int radius) {
        QWidget* canvas = frame->Canvas();
        const auto at = [&](int i) {
            const double a = 2 * 3.14159265358979 * i / 64;
            return centre + QPoint(int(std::lround(radius * std::cos(a))),
                                   int(std::lround(radius * std::sin(a))));
        };
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(0));
        for (int i = 1; i <= 64; ++i) {
            QMouseEvent move(QEvent::MouseMove, at(i), canvas->mapToGlobal(at(i)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(64));
    }
    QPoint ToWindow(const CFPoint& canvasPoint) {
        CMatrix3 m;
        frame->Canvas()->View().BuildMatrix(m);
        const CFPoint w = m.MapPoint(canvasPoint);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    uint32_t PixelAt(CPainterObject& painter, QPoint window) {
        const POINT p =
            WindowToBlockPixel(painter, window.x(), window.y(), frame->Canvas()->View());
        return painter.GetBlock()->Row(p.y)[p.x];
    }
};

} // namespace

TEST_F(GlExtractObject, ThePhotosBackgroundBecomesTransparentAndUndoBringsItBack) {
    auto* imports = frame->findChild<CMediaImportCommands*>();
    ASSERT_NE(imports, nullptr);
    const std::string photo = WritePhoto(TempPath("photo.png"));
    imports->SetFileChooser(
        [photo](MediaImport, const QString&) { return QString::fromStdString(photo); });
    imports->SetPartChooser([](const QString&, RECT& part) {
        part = RECT{0, 0, kPhotoWidth, kPhotoHeight};
        return true;
    });
    ASSERT_TRUE(frame->Commands().Run(32997)); // insert a picture
    CGraph* picture = scene->GetCurrentObject();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetTypeName(), "Painter") << "the photo comes in as a Painter";
    const QPoint centre = ToWindow(picture->GetTransform().position);

    // The tool from the toolbox, with its panel.
    scene->GetToolManager().SelectToolById(kToolExtractObject);
    QTest::qWait(20);
    auto* panel = frame->findChild<CExtractObjectPanel*>();
    ASSERT_NE(panel, nullptr) << "the tool shows its panel";
    auto* tool =
        dynamic_cast<CExtractObjectTool*>(scene->GetToolManager().FindTool(kToolExtractObject));
    ASSERT_NE(tool, nullptr);

    // Inner outline inside the disc, outer outline round it.
    EXPECT_TRUE(panel->OutlineButtons()->button(CExtractObjectPanel::kInnerId)->isChecked());
    DrawCircle(centre, kDiscRadius - 12);
    auto* outer = panel->OutlineButtons()->button(CExtractObjectPanel::kOuterId);
    QTest::mouseClick(outer, Qt::LeftButton, Qt::NoModifier, QPoint(6, outer->height() / 2));
    ASSERT_EQ(tool->GetSelectedOutline(), ExtractOutline::Outer);
    DrawCircle(centre, kDiscRadius + 18);
    EXPECT_GT(tool->GetPoints(ExtractOutline::Inner).size(), 40u);
    EXPECT_GT(tool->GetPoints(ExtractOutline::Outer).size(), 40u);

    // The object is cut out of the Painter.
    const int undoBefore = scene->GetUndoManager().GetUndoStack().GetCount();
    panel->ExtractButton()->click();
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    const QPoint corner = centre + QPoint(-kPhotoWidth / 2 + 5, -kPhotoHeight / 2 + 5);
    const QPoint grass = centre + QPoint(kPhotoWidth / 2 - 8, kPhotoHeight / 2 - 8);
    const QPoint band = centre + QPoint(kDiscRadius + 10, 0);
    EXPECT_EQ(PixelAt(*painter, centre) >> 24, 255u);
    EXPECT_EQ(PixelAt(*painter, centre + QPoint(kDiscRadius - 5, 0)) >> 24, 255u);
    EXPECT_EQ(PixelAt(*painter, corner) >> 24, 0u);
    EXPECT_EQ(PixelAt(*painter, grass) >> 24, 0u);
    EXPECT_LT(PixelAt(*painter, band) >> 24, 40u) << "the background in the band goes too";
    EXPECT_GT(scene->GetUndoManager().GetUndoStack().GetCount(), undoBefore);

    // The canvas shows the sample's backdrop through the cut-out corner,
    // the disc where it was.
    frame->Canvas()->update();
    QTest::qWait(50);
    const QImage shown = frame->Canvas()->grabFramebuffer();
    const QRgb disc = shown.pixel(centre);
    EXPECT_GT(qRed(disc), 0xC0);
    EXPECT_LT(qBlue(disc), 0x60);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-extract.png")));

    // Undo: the background is back.
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto* restored = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(PixelAt(*restored, corner) >> 24, 255u);
    EXPECT_EQ(PixelAt(*restored, band) >> 24, 255u);
}

TEST_F(GlExtractObject, AnIconChosenInThePanelIsDrawnOnTheCanvas) {
    // An icon file of two groups is not needed: the corpus's program file
    // holds three; its first (a soft red disc) is chosen.
    const std::string program =
        (std::filesystem::path(SampleProjectPath()).parent_path().parent_path().parent_path() /
         "tests/fuzz/pe_icons/good-0.bin")
            .string();
    scene->GetToolManager().SelectToolById(kToolIconExtract);
    QTest::qWait(20);
    auto* panel = frame->findChild<CExeIconPanel*>();
    ASSERT_NE(panel, nullptr) << "the tool shows its panel";
    panel->SetFileChooser([program](const QString&) { return QString::fromStdString(program); });
    panel->BrowseButton()->click();
    ASSERT_EQ(panel->List()->Count(), 3) << program;
    EXPECT_EQ(panel->PathEdit()->text(), QString::fromStdString(program));
    // Thumbnails fill whole cells of the list.
    EXPECT_EQ(panel->List()->CellSize().width(), panel->CellSize());

    const int before = scene->GetObjectCount();
    QWidget* canvas = frame->Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(canvas, QPoint(340, 240));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(340, 240));
    ASSERT_EQ(scene->GetObjectCount(), before + 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetBlock()->Width(), 32);
    // Soft edges keep partial alpha.
    int partial = 0;
    for (size_t i = 0; i < painter->GetBlock()->PixelCount(); ++i) {
        const uint32_t a = painter->GetBlock()->Pixels()[i] >> 24;
        partial += a > 0 && a < 255;
    }
    EXPECT_GT(partial, 20);
    EXPECT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolSelection);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-icon-extract.png")));
}
