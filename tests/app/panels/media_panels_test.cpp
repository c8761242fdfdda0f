// The image and movie option panels on the offscreen platform: typed clip
// edits, the restore buttons and the file choice change the current figure
// in one undo step each and keep the tools in step; the movie tool asks for
// its file through its panel and then creates the figure.
#include "app/panels/media_panels.h"
#include "app/panels/tool_option_page.h"
#include "app_fixture.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/imagefile/image_codecs.h"
#include "media/movie_frame_source.h"
#include "scene/undo_manager.h"
#include "still_movie_frames.h"
#include "tools/canvas_input.h"
#include "tools/tool_table.h"
#include "ui/value_edit.h"

#include <QPushButton>
#include <QTest>

namespace {

constexpr int kVideoFrames = 12;

// Edges are cut toward zero, so a bound of 9.9 would read as 9; the outlines compared here have
// whole-number edges.
RECT Rect(const CFRect& r) {
    return RECT{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Gives each test a scene with its tools built, a picture of 10 by 7 pixels, a video file and a
// file choice answered from a string instead of a dialog.
class MediaPanels : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        g_stillMovie = CStillMovieShape{48, 36, kVideoFrames};
        scene->SetMovieOpener(&OpenStillMovie);
        // The site comes before BuildTools, which takes it by reference, and sits in a field so
        // that it outlives SetUp.
        site = std::make_unique<CToolSite>(*scene, context.tools);
        BuildTools(scene->GetToolManager(), *site);
        picture = TempPath("still.png");
        const std::vector<uint32_t> pixels(10 * 7, 0xFF336699u);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(EncodePng(pixels.data(), 10, 7, png, error)) << error;
        ASSERT_TRUE(WriteImageFile(picture, png, error)) << error;
        video = TempPath("clip.avi");
        // One zero byte is no movie, but the file has to exist: a chosen path that is missing
        // changes nothing, while the frames come from the opener set above.
        WriteFileBytes(video, {0});
        // The answer is read when the question is asked, so a test sets chosen before the click or
        // drag that leads to it. An empty answer acts as a cancelled dialog.
        context.chooseOpenFile = [this](const QString&, const QString&, const QString&) {
            ++choices;
            return QString::fromStdString(chosen);
        };
    }

    // The outline of 300 by 100 and the scale of 2 match neither the picture nor the movie, so a
    // restored size shows. The reference is taken before the move and stays good, since moving a
    // unique_ptr leaves the figure where it is.
    template <class Figure> Figure& AddCurrent(std::unique_ptr<Figure> figure) {
        CBezierPath path;
        const RECT rect{0, 0, 300, 100};
        path.CreateShape(0, &rect, 0.0f);
        path.SetClosed(1);
        figure->SetOutlinePath(path);
        figure->GetTransform().scale = CFPoint(2.0f, 2.0f);
        Figure& added = *figure;
        scene->AddObject(std::move(figure));
        added.PostLoad();
        scene->SelectOnly(added);
        return added;
    }
    CImageObjectTool& FindImageTool() {
        return dynamic_cast<CImageObjectTool&>(*scene->GetToolManager().FindTool(kToolImage));
    }
    // Looks the figure up at each call, because an undo can put a copy in its place; a reference
    // taken before an undo must not be used after it.
    template <class Figure> Figure& Current() {
        return dynamic_cast<Figure&>(*scene->GetCurrentObject());
    }

    static void Type(COptionPanel& panel, int id, const QString& text) {
        QLineEdit* edit = FindControlAs<CValueEditCtrl>(&panel, id)->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Finds the button by its object name. A missing one fails the test but ends just this helper,
    // as ASSERT does, so the caller's next lines still run.
    static void Click(COptionPanel& panel, const char* name) {
        auto* button = panel.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    std::unique_ptr<CToolSite> site;
    std::string picture;
    std::string video;
    std::string chosen;
    int choices = 0;
};

TEST_F(MediaPanels, EachClipEditIsOneUndoStep) {
    auto image = std::make_unique<CImageObject>();
    image->SetFileName(picture);
    AddCurrent(std::move(image));
    CImageObjectDlg panel(*scene, context);
    panel.Observer().Attach(scene);
    panel.OnSceneUpdate();
    panel.show();

    // The order matters: right goes before left, because a left of 2 typed while right is 0 would
    // lie past it, as the refused 9 does further down.
    const struct {
        int id;
        const char* text;
        RECT clip;
    } edits[] = {{CImageObjectDlg::kClipRight, "6", {0, 0, 6, 0}},
                 {CImageObjectDlg::kClipBottom, "5", {0, 0, 6, 5}},
                 {CImageObjectDlg::kClipLeft, "2", {2, 0, 6, 5}}};
    // Entry n is the clip after n edits, and entry 0 the untouched one. After the three edits the
    // steps back compare with entries 2, 1 and 0.
    std::vector<RECT> history{RECT{0, 0, 0, 0}};
    for (const auto& e : edits) {
        Type(panel, e.id, QString::fromLatin1(e.text));
        EXPECT_EQ(Text(Current<CImageObject>().GetCropRect()), Text(e.clip)) << e.text;
        EXPECT_EQ(Text(FindImageTool().GetCropRect()), Text(e.clip));
        history.push_back(e.clip);
    }
    // An inverted rectangle is refused: the figure keeps its clip, the
    // edit shows it again, and no step is recorded.
    Type(panel, CImageObjectDlg::kClipLeft, QStringLiteral("9"));
    EXPECT_EQ(Text(Current<CImageObject>().GetCropRect()), Text(history.back()));
    EXPECT_EQ(FindControlAs<CValueEditCtrl>(&panel, CImageObjectDlg::kClipLeft)->GetValue(), 2.0);

    CComandmanger& undo = scene->GetUndoManager();
    for (size_t step = history.size() - 1; step > 0; --step) {
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_EQ(Text(Current<CImageObject>().GetCropRect()), Text(history[step - 1])) << step;
    }
    // Three undos for three accepted edits empty the history, so the refused 9 left nothing in it.
    EXPECT_FALSE(undo.CanUndo());
    undo.Redo();
    EXPECT_EQ(Text(Current<CImageObject>().GetCropRect()), Text(history[1]));
}

TEST_F(MediaPanels, RestoringThePicturesSizeIsOneUndoStep) {
    auto image = std::make_unique<CImageObject>();
    image->SetFileName(picture);
    // The clip covers 3 by 3 pixels, yet the size restored below is the whole picture's 10 by 7,
    // because the button drops the clip as well.
    image->SetCropRect(RECT{1, 1, 4, 4});
    AddCurrent(std::move(image));
    CImageObjectDlg panel(*scene, context);
    panel.OnSceneUpdate();
    Click(panel, "RestoreImageSize");
    CImageObject& restored = Current<CImageObject>();
    EXPECT_EQ(Text(Rect(restored.outline->GetControlBounds())), "0,0,10,7");
    EXPECT_EQ(restored.GetTransform().scale.x, 1.0f);
    EXPECT_EQ(Text(panel.GetCropRect()), "0,0,0,0");
    // One undo has to bring back both the outline and the clip. The figure is fetched again
    // afterwards, not read through restored.
    scene->GetUndoManager().Undo();
    EXPECT_EQ(Text(Rect(Current<CImageObject>().outline->GetControlBounds())), "0,0,300,100");
    EXPECT_EQ(Text(Current<CImageObject>().GetCropRect()), "1,1,4,4");
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

TEST_F(MediaPanels, AChosenVideoBecomesTheFiguresInOneUndoStep) {
    auto movie = std::make_unique<CMovieObject>();
    movie->SetMoviePath("first.avi");
    AddCurrent(std::move(movie));
    CMoviePropertyPanel panel(*scene, context);
    panel.Observer().Attach(scene);
    panel.OnSceneUpdate();
    panel.show();
    EXPECT_EQ(panel.GetPath(), QStringLiteral("first.avi"));
    EXPECT_EQ(panel.GetTotalFrames(), kVideoFrames);

    // A cancelled choice and a file that is not there change nothing.
    for (const std::string& answer : {std::string(), TempPath("gone.avi")}) {
        chosen = answer;
        Click(panel, "OpenVideoFile");
        EXPECT_EQ(Current<CMovieObject>().GetMoviePath(), "first.avi");
    }
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());

    // Frame 25 lies past the movie's 12 frames and is still taken as typed. It adds no undo step:
    // the two undos at the end take back the size and the file, and then the history is empty.
    Type(panel, CMoviePropertyPanel::kStartFrame, QStringLiteral("25"));
    EXPECT_EQ(Current<CMovieObject>().GetVideoStartFrame(), 25);
    chosen = video;
    Click(panel, "OpenVideoFile");
    CMovieObject& opened = Current<CMovieObject>();
    EXPECT_EQ(opened.GetMoviePath(), video);
    EXPECT_EQ(opened.GetVideoStartFrame(), 25);
    auto& tool = dynamic_cast<CMovieTool&>(*scene->GetToolManager().FindTool(kToolVideo));
    EXPECT_EQ(tool.GetFileName(), video);
    EXPECT_EQ(tool.GetStartFrame(), 25);

    Click(panel, "RestoreVideoSize");
    EXPECT_EQ(Text(Rect(Current<CMovieObject>().outline->GetControlBounds())), "0,0,48,36");
    CComandmanger& undo = scene->GetUndoManager();
    undo.Undo();
    EXPECT_EQ(Text(Rect(Current<CMovieObject>().outline->GetControlBounds())), "0,0,300,100");
    EXPECT_EQ(Current<CMovieObject>().GetMoviePath(), video);
    undo.Undo();
    EXPECT_EQ(Current<CMovieObject>().GetMoviePath(), "first.avi");
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(MediaPanels, TheMovieToolAsksForItsFileThenCreates) {
    CToolOptionPage page(*scene);
    page.Create(nullptr);
    // Set before the panels are built from the context, so that the tool's panel becomes a child
    // of this page. The page is declared first and therefore destroyed after them.
    context.toolOptionPage = &page;
    page.resize(200, 300);
    CMediaToolPanels panels(*scene, context);
    scene->GetToolManager().SelectToolById(kToolVideo);
    auto* panel = qobject_cast<CMoviePropertyPanel*>(panels.Panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &page);
    EXPECT_FALSE(panel->isHidden());

    CCanvasInput input(*scene);
    const auto drag = [&input](int x0, int y0, int x1, int y1) {
        CToolEvent event;
        event.flags = CToolEvent::kLeftButton;
        event.x = x0;
        event.y = y0;
        input.Press(event);
        event.x = x1;
        event.y = y1;
        input.Move(event);
        input.Release(event);
    };
    const int before = scene->GetObjectCount();
    chosen = video;
    // With no file chosen yet, the drag is spent on the question: the path reaches the panel, but
    // no figure is added. The same drag repeated then creates it.
    drag(10, 10, 90, 70);
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(scene->GetObjectCount(), before);
    EXPECT_EQ(panel->GetPath(), QString::fromStdString(video));

    drag(10, 10, 90, 70);
    ASSERT_EQ(scene->GetObjectCount(), before + 1);
    CMovieObject& created = Current<CMovieObject>();
    EXPECT_EQ(created.GetMoviePath(), video);
    EXPECT_EQ(created.GetFrameCount(), kVideoFrames);
    EXPECT_EQ(panel->GetTotalFrames(), kVideoFrames);

    // Another tool hides the panel.
    scene->GetToolManager().SelectToolById(kToolSelection);
    EXPECT_TRUE(panel->isHidden());
}

} // namespace
