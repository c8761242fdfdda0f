/*
 * Provides the option panels of the image and movie tools and the object that creates them on
 * demand. A panel keeps the file and numbers in its members, moves them to and from the controls
 * with UpdateData, changes the current figure if that is of the panel's kind, and passes the
 * settings to the tool. Figure edits go through ChangeFigure, except the movie's start frame,
 * which is set directly. CMediaToolPanels holds one panel at a time and replaces it when a
 * supported tool with another id asks for one.
 */
#include "app/panels/media_panels.h"

#include "app/core/app_context.h"
#include "app/core/remembered_folder.h"
#include "app/panels/tool_option_page.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "ui/value_edit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

const char kMovieFolderBlock[] = "MovieFilePath";

// The chosen existing file, or empty; the chosen file's folder is where the
// next choice starts.
QString ChooseExistingFile(const CAppContext& context, const QString& title, const QString& filter,
                           const char* folderBlock) {
    // A chooser set in the context takes the place of Qt's file dialog; both are given the same
    // title, filter and starting folder.
    const QString folder = LoadRememberedFolder(folderBlock);
    const QString path = context.chooseOpenFile
                             ? context.chooseOpenFile(title, filter, folder)
                             : QFileDialog::getOpenFileName(nullptr, title, folder, filter);
    if (path.isEmpty())
        return {};
    // The folder is remembered before the file is checked, so a name that turns out not to exist
    // still moves the starting point of the next choice.
    RememberFolderOf(folderBlock, path);
    // A missing file or a directory gives an empty string, which callers handle just like a
    // cancelled choice.
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

CValueEditCtrl* AddValueEdit(QWidget* panel, QFormLayout* form, int id, const QString& label,
                             int maximum) {
    auto* edit =
        new CValueEditCtrl(panel, id, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    // Negative entries are outside the range; the upper end is 2048 for a clip edge and
    // kMaxStartFrame for the start frame.
    edit->SetRange(0, maximum);
    edit->SetFormat(5, 0);
    edit->setMinimumHeight(20);
    form->addRow(label, edit);
    return edit;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default, and Enter pressed in an edit could then
    // trigger it.
    button->setAutoDefault(false);
    return button;
}

template <class Figure> Figure* CurrentOfKind(const CSceneManager& scene, const char* kind) {
    CGraph* figure = scene.GetCurrentObject();
    // The type name and the C++ class must both match. A figure derived from Figure but carrying
    // another type name is thus not taken for one of this kind.
    if (!figure || figure->GetTypeName() != kind)
        return nullptr;
    return dynamic_cast<Figure*>(figure);
}

template <class Tool> Tool* FindMediaTool(CSceneManager& scene, int32_t id) {
    // Gives null when the tool found under the id is of another class, so callers test the result
    // before using it.
    return dynamic_cast<Tool*>(scene.GetToolManager().FindTool(id));
}

} // namespace

CImageObjectDlg::CImageObjectDlg(CSceneManager& scene, const CAppContext& context, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_context(context) {
    setObjectName(QStringLiteral("ImageObjectPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* fileBox = new QGroupBox(QStringLiteral("Image File"), this);
    auto* fileRow = new QHBoxLayout(fileBox);
    m_fileEdit = ReadOnlyEdit(fileBox, "ImageFile");
    fileRow->addWidget(m_fileEdit);
    QPushButton* open = Button(fileBox, QStringLiteral("Open Image File"), "OpenImageFile");
    fileRow->addWidget(open);
    layout->addWidget(fileBox);

    auto* clipBox = new QGroupBox(QStringLiteral("Clip"), this);
    auto* form = new QFormLayout(clipBox);
    const struct {
        int id;
        const char* label;
    } edits[] = {
        {kClipLeft, "Left"}, {kClipTop, "Top"}, {kClipRight, "Right"}, {kClipBottom, "Bottom"}};
    for (const auto& e : edits) {
        CValueEditCtrl* edit =
            AddValueEdit(clipBox, form, e.id, QString::fromLatin1(e.label), 2048);
        // Only a completed change is acted on; the notifications sent while a value is still
        // moving are ignored, which keeps one edit from becoming many figure changes.
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            if (code == kNotifyChangeComplete)
                OnClipChanged();
        });
    }
    layout->addWidget(clipBox);
    QPushButton* restore =
        Button(this, QStringLiteral("Restore to Original Image Size"), "RestoreImageSize");
    layout->addWidget(restore);
    layout->addStretch(1);
    connect(open, &QPushButton::clicked, this, [this] { OnOpenImageFile(); });
    connect(restore, &QPushButton::clicked, this, [this] { OnRestoreSize(); });
    // This has to come last, because the exchange writes into the edits and the file name box
    // created above.
    UpdateData(false);
}

void CImageObjectDlg::DoDataExchange(CDataExchange& dx) {
    // The edges pass through int locals since the exchange works on int references. When loading,
    // the locals carry m_clip to the edits; when saving, they are gathered into a new rectangle.
    int left = m_clip.left, top = m_clip.top, right = m_clip.right, bottom = m_clip.bottom;
    DDX_EditCtrlInt(dx, kClipLeft, left);
    DDX_EditCtrlInt(dx, kClipTop, top);
    DDX_EditCtrlInt(dx, kClipRight, right);
    DDX_EditCtrlInt(dx, kClipBottom, bottom);
    // The file name goes only towards the control: the box is read-only, so there is nothing to
    // read back.
    if (dx.IsSaving())
        m_clip = RECT{left, top, right, bottom};
    else
        m_fileEdit->setText(m_fileName);
}

void CImageObjectDlg::SetFileName(const QString& path) {
    m_fileName = path;
    m_fileEdit->setText(path);
}

void CImageObjectDlg::ApplyToTool() const {
    // Hands the tool the same file and clip as the panel shows. Without an image tool this does
    // nothing.
    if (auto* tool = FindMediaTool<CImageObjectTool>(Scene(), kToolImage)) {
        tool->SetFileName(m_fileName.toStdString());
        tool->SetCropRect(m_clip);
    }
}

void CImageObjectDlg::LoadFromFigure(CGraph* figure) {
    // A figure of another kind leaves the panel and the tool with the values they had.
    if (!figure || figure->GetTypeName() != "Image")
        return;
    auto* image = dynamic_cast<CImageObject*>(figure);
    if (!image)
        return;
    m_fileName = QString::fromStdString(image->GetFileName());
    m_clip = image->GetCropRect();
    UpdateData(false);
    // The tool follows the figure, so after loading, panel, figure and tool agree on file and
    // clip.
    ApplyToTool();
}

void CImageObjectDlg::OnClipChanged() {
    // The edits must be read into m_clip first, as everything below compares or stores that
    // member.
    UpdateData(true);
    if (auto* image = CurrentOfKind<CImageObject>(Scene(), "Image")) {
        if (!IsValidCropRect(m_clip)) {
            // An inverted rectangle cannot be stored: the figure keeps its own.
            m_clip = image->GetCropRect();
            UpdateData(false);
        } else if (!(image->GetCropRect() == m_clip)) {
            // Reached only when the rectangle really differs, so finishing an edit at the number
            // it already had, say 100 again, records no change. The copy gives the function its
            // own value, independent of m_clip.
            const RECT clip = m_clip;
            ChangeFigure(Scene(), *image, [image, clip] {
                image->SetCropRect(clip);
                image->SetModified(1);
            });
        }
    }
    // Runs with or without a current image, so the clip can be set for the tool alone.
    ApplyToTool();
}

void CImageObjectDlg::OnRestoreSize() {
    auto* image = CurrentOfKind<CImageObject>(Scene(), "Image");
    if (!image)
        return;
    int width = 0, height = 0;
    // The call serves as a test only: width and height are not used afterwards, and a figure that
    // cannot tell its image size is left as it is.
    if (!image->GetImageSize(width, height))
        return;
    ChangeFigure(Scene(), *image, [image] {
        image->ResetToImageSize();
        image->SetModified(1);
    });
    // The reset works on the figure and not on m_clip, so the clip is read back before the edits
    // are refreshed.
    m_clip = image->GetCropRect();
    UpdateData(false);
}

void CImageObjectDlg::OnOpenImageFile() {
    const QString path = ChooseExistingFile(
        m_context, QStringLiteral("Image File"),
        QStringLiteral("All Formats (*.jpg *.JPG *.gif *.GIF *.tga *.TGA *.bmp *.BMP *.pcx *.PCX "
                       "*.ico *.ICO *.png *.PNG *.psd *.PSD *.tif *.TIF *.tiff *.wbmp *.WBMP);;"
                       "JPG (*.jpg);;GIF (*.gif);;BMP (*.bmp);;TGA (*.tga);;PCX (*.pcx);;"
                       "PNG (*.png);;PSD (*.psd);;TIFF (*.tif *.tiff);;ICO (*.ico);;"
                       "WBMP (*.wbmp);;All files (*)"),
        kImageFolderBlock);
    if (path.isEmpty())
        return;
    m_fileName = path;
    // The old clip rectangle belongs to the old picture.
    m_clip = RECT{0, 0, 0, 0};
    if (auto* image = CurrentOfKind<CImageObject>(Scene(), "Image")) {
        const std::string file = path.toStdString();
        // The path is captured by reference and lives only in this block, so the function must
        // have run by the time ChangeFigure returns. Name and clip are set before PostLoad, which
        // therefore finds the new values in place.
        ChangeFigure(Scene(), *image, [image, &file] {
            image->SetFileName(file);
            image->SetCropRect(RECT{0, 0, 0, 0});
            image->PostLoad();
            image->SetTextureModified(1);
            image->SetModified(1);
        });
    }
    // Both calls stand outside the test for a current image: with none selected, the chosen file
    // still appears in the panel and goes to the tool.
    UpdateData(false);
    ApplyToTool();
}

CMoviePropertyPanel::CMoviePropertyPanel(CSceneManager& scene, const CAppContext& context,
                                         QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_context(context) {
    setObjectName(QStringLiteral("MoviePropertyPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* fileBox = new QGroupBox(QStringLiteral("Video File"), this);
    auto* fileRow = new QHBoxLayout(fileBox);
    m_pathEdit = ReadOnlyEdit(fileBox, "VideoFile");
    fileRow->addWidget(m_pathEdit);
    QPushButton* open = Button(fileBox, QStringLiteral("Open Video File"), "OpenVideoFile");
    fileRow->addWidget(open);
    layout->addWidget(fileBox);

    auto* form = new QFormLayout;
    // Total Frames is for display only; the user cannot type in it.
    m_totalEdit = ReadOnlyEdit(this, "TotalFrames");
    form->addRow(QStringLiteral("Total Frames"), m_totalEdit);
    CValueEditCtrl* start =
        AddValueEdit(this, form, kStartFrame, QStringLiteral("Start Frame"), kMaxStartFrame);
    layout->addLayout(form);
    QPushButton* restore =
        Button(this, QStringLiteral("Restore to Original Image Size"), "RestoreVideoSize");
    layout->addWidget(restore);
    layout->addStretch(1);
    connect(start, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            OnStartFrameChanged();
    });
    connect(open, &QPushButton::clicked, this, [this] { OnOpenVideoFile(); });
    connect(restore, &QPushButton::clicked, this, [this] { OnRestoreSize(); });
    UpdateData(false);
}

void CMoviePropertyPanel::DoDataExchange(CDataExchange& dx) {
    // The start frame is the one value exchanged both ways. Path and total are written to their
    // boxes when loading and are not read back when saving.
    DDX_EditCtrlInt(dx, kStartFrame, m_startFrame);
    if (!dx.IsSaving()) {
        m_pathEdit->setText(m_path);
        m_totalEdit->setText(QString::number(m_totalFrames));
    }
}

void CMoviePropertyPanel::SetPath(const QString& path) {
    m_path = path;
    m_pathEdit->setText(path);
}

void CMoviePropertyPanel::SetStartFrame(int frame) {
    // Updates the panel alone; neither the current movie nor the tool is touched, unlike a change
    // made by the user in the edit.
    m_startFrame = frame;
    UpdateData(false);
}

void CMoviePropertyPanel::ApplyToTool() const {
    if (auto* tool = FindMediaTool<CMovieTool>(Scene(), kToolVideo)) {
        tool->SetFileName(m_path.toStdString());
        tool->SetStartFrame(m_startFrame);
    }
}

void CMoviePropertyPanel::LoadFromFigure(CGraph* figure) {
    if (!figure || figure->GetTypeName() != "Movie")
        return;
    auto* movie = dynamic_cast<CMovieObject*>(figure);
    if (!movie)
        return;
    m_startFrame = movie->GetVideoStartFrame();
    // The total is taken from the figure, as the panel has no other source for it.
    m_totalFrames = movie->GetFrameCount();
    m_path = QString::fromStdString(movie->GetMoviePath());
    UpdateData(false);
    ApplyToTool();
}

void CMoviePropertyPanel::OnOpenVideoFile() {
    const QString path =
        ChooseExistingFile(m_context, QStringLiteral("Movie File"),
                           QStringLiteral("Files(*.Gif) (*.gif *.GIF *.Gif);;"
                                          "Files(*.avi) (*.avi *.AVI);;"
                                          "Files(*.FLC) (*.flc *.FLC *.fli *.FLI);;"
                                          "Movies (*.mov *.mp4 *.mpg *.mkv *.webm);;All files (*)"),
                           kMovieFolderBlock);
    if (path.isEmpty())
        return;
    m_path = path;
    if (auto* movie = CurrentOfKind<CMovieObject>(Scene(), "Movie")) {
        const std::string file = path.toStdString();
        // The start frame shown in the panel is carried over to the new file. It is set after
        // PostLoad, so nothing done while loading can replace it.
        const int start = m_startFrame;
        ChangeFigure(Scene(), *movie, [movie, &file, start] {
            movie->SetMoviePath(file);
            movie->PostLoad();
            movie->SetTextureModified(1);
            movie->SetVideoStartFrame(start);
            movie->SetModified(1);
        });
        // The count is asked for after the change, because only then does the figure hold the new
        // file.
        m_totalFrames = movie->GetFrameCount();
    }
    UpdateData(false);
    ApplyToTool();
}

void CMoviePropertyPanel::OnStartFrameChanged() {
    UpdateData(true);
    // The start frame is not part of the figure's record: no undo step.
    if (auto* movie = CurrentOfKind<CMovieObject>(Scene(), "Movie")) {
        movie->SetVideoStartFrame(m_startFrame);
        movie->SetTextureModified(1);
        // Since ChangeFigure is bypassed here, the observers have to be told explicitly that the
        // project changed.
        Scene().NotifyObservers(nullptr, kHintProject);
    }
    ApplyToTool();
}

void CMoviePropertyPanel::OnRestoreSize() {
    auto* movie = CurrentOfKind<CMovieObject>(Scene(), "Movie");
    // A movie figure without a video is left alone, as there is no video size to return to.
    if (!movie || !movie->HasVideo())
        return;
    ChangeFigure(Scene(), *movie, [movie] {
        movie->ResetToVideoSize();
        movie->SetModified(1);
    });
}

CMediaToolPanels::CMediaToolPanels(CSceneManager& scene, CAppContext& context, QObject* parent)
    : QObject(parent), m_scene(scene), m_context(context) {
    // Publishes this object in the context, where other code can reach it until the destructor
    // withdraws it.
    m_context.tools.mediaPanels = this;
}

CMediaToolPanels::~CMediaToolPanels() {
    // The entry is cleared only if it still names this object, so a successor that has already
    // registered itself stays in place.
    if (m_context.tools.mediaPanels == this)
        m_context.tools.mediaPanels = nullptr;
    // The panel's parent is the option page, not this object, so it would otherwise outlive its
    // maker. Deleting null does nothing.
    delete m_panel.data();
}

COptionPanel* CMediaToolPanels::PanelFor(CTool& tool) {
    // The same tool gets its existing panel back, with the values it holds; nothing is reloaded
    // from the tool.
    if (m_panel && m_toolId == tool.GetId())
        return m_panel;
    // The old panel goes before the tool is examined, so asking for a tool that is neither image
    // nor movie also removes it.
    delete m_panel.data();
    m_toolId = tool.GetId();
    CToolOptionPage* host = m_context.toolOptionPage;
    if (auto* image = dynamic_cast<CImageObjectTool*>(&tool)) {
        auto* panel = new CImageObjectDlg(m_scene, m_context, host);
        // The panel starts with the tool's file. The setters only fill the panel and do not write
        // to the tool.
        panel->SetFileName(QString::fromStdString(image->GetFileName()));
        m_panel = panel;
    } else if (auto* movie = dynamic_cast<CMovieTool*>(&tool)) {
        auto* panel = new CMoviePropertyPanel(m_scene, m_context, host);
        panel->SetPath(QString::fromStdString(movie->GetFileName()));
        panel->SetStartFrame(movie->GetStartFrame());
        m_panel = panel;
    } else {
        return nullptr;
    }
    m_panel->Observer().Attach(&m_scene);
    m_panel->Observer().SetHints({kHintAll, kHintProject});
    // A panel just attached has received no notification yet, so the first update is made by hand,
    // after the tool's settings are in.
    m_panel->OnSceneUpdate();
    return m_panel;
}

void CMediaToolPanels::ShowPanel(CTool& tool) {
    COptionPanel* panel = PanelFor(tool);
    // Nothing is placed for a tool without a panel here, or while the context has no option page.
    if (CToolOptionPage* host = m_context.toolOptionPage; panel && host)
        host->PlacePanel(panel);
}

void CMediaToolPanels::HidePanel(CTool& tool) {
    // The id is compared so that a late call for the previous tool does not hide the panel of the
    // current one. Hiding keeps the panel, and PanelFor can return it again.
    if (m_panel && m_toolId == tool.GetId())
        m_panel->hide();
}

void CMediaToolPanels::ChooseFile(CTool& tool) {
    // Creates the panel if need be but does not place it on the page; the choice then runs through
    // the same method as the panel's own button. For other tools the panel is null, both casts
    // fail and nothing happens.
    COptionPanel* panel = PanelFor(tool);
    if (auto* image = qobject_cast<CImageObjectDlg*>(panel))
        image->OnOpenImageFile();
    else if (auto* movie = qobject_cast<CMoviePropertyPanel*>(panel))
        movie->OnOpenVideoFile();
}
