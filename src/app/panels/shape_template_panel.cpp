/*
 * Draws the library shapes as small pictures and shows them on a grid of exclusive buttons. The
 * constructor takes the selected index from the tool, creates the buttons and then calls
 * BuildThumbnails, which fills the tool's picture list on first use and reuses it afterwards. A
 * click arrives in OnShape as a command number, is turned back into an index, and goes to the tool
 * before the current object is updated. Button, picture and shape share the same index throughout.
 */
#include "app/panels/shape_template_panel.h"

#include "app/panels/tool_option_page.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/curver_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/decoration_thumbnail.h"
#include "scene/scene_manager.h"
#include "tools/shape_template_tool.h"
#include "tools/shape_templates.h"
#include "ui/custom_control.h"
#include "ui/qt_context_keeper.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kThumbnailSide = 24;

QImage ToQImage(const CArgbImage& picture) {
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return {};
    // A QImage made over foreign memory does not own the pixels. The deep copy lets the result
    // outlive the picture it came from.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                  picture.Height(), QImage::Format_ARGB32)
        .copy();
}

} // namespace

bool RenderSpecialGraphicThumbnail(CSceneManager& scene, int index, uint32_t background,
                                   CArgbImage& picture, std::string& error) {
    // Cleared before anything can fail, so both early returns leave a transparent picture of the
    // right size.
    picture = CArgbImage(RECT{0, 0, kThumbnailSide, kThumbnailSide});
    picture.Fill(0);
    const std::string name = SpecialGraphicName(index);
    const std::string file = FindSpecialGraphicFile(name);
    if (file.empty()) {
        error = name + ".dat";
        return false;
    }
    // Both guards last until the function returns, also when loading fails. They are released in
    // reverse order, the scope before the keeper.
    const CQtContextKeeper keeper;
    const CThumbnailScope scope(scene);
    auto figure = std::make_unique<CCurverObject>();
    if (!SerializeToDataFile(*figure, file, true, error))
        return false;
    CAdronList look;
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xFF000000u);
    look.decorations.push_back(std::move(face));
    // The top byte is forced to opaque whatever the caller passed: 0x00F0F0F0 becomes 0xFFF0F0F0.
    look.fill.SetSolidColour(0xFF000000u | (background & 0xFFFFFFu));
    figure->SetAdronList(look);
    RenderFigureThumbnail(scene, std::move(figure), kThumbnailSide, "GraphObj.CreateTex", picture);
    return true;
}

CSpecialGraphicPanel::CSpecialGraphicPanel(CSceneManager& scene, CSpecialGraphicTool* tool,
                                           QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool), m_group(new QButtonGroup(this)) {
    // Read before the buttons are made, because the loop checks the one that matches m_selected.
    if (m_tool)
        m_selected = m_tool->GetSelectedShape();
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Select Shape"), this);
    layout->addWidget(box);
    auto* bar = new QWidget(box);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(bar);
    auto* grid = new QGridLayout(bar);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kShapeCount; ++i) {
        auto* button = new QToolButton(bar);
        button->setCheckable(true);
        button->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
        button->setFixedSize(32, 32);
        button->setChecked(i == m_selected);
        m_group->addButton(button, kFirstShapeCommand + i);
        m_buttons[size_t(i)] = button;
        // Six buttons to a row: index 7 lands in row 1, column 1, and the 18 shapes fill three
        // rows.
        grid->addWidget(button, i / 6, i % 6);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { OnShape(id); });
    m_note = new QLabel(box);
    m_note->setWordWrap(true);
    m_note->hide();
    boxLayout->addWidget(m_note);
    layout->addStretch(1);
    // Comes last because it sets the icons of the buttons and may write to the note.
    BuildThumbnails();
}

void CSpecialGraphicPanel::BuildThumbnails() {
    std::vector<CArgbImage> own;
    // With a tool, the pictures go into the tool's own list, so a later panel for the same tool
    // finds them ready and draws nothing. Without one, they live in a local list until the icons
    // are set.
    std::vector<CArgbImage>& pictures = m_tool ? m_tool->Thumbnails() : own;
    std::string missing;
    if (pictures.empty()) {
        const uint32_t background = ButtonFaceColour().rgb() & 0xFFFFFFu;
        for (int i = 0; i < kShapeCount; ++i) {
            CArgbImage picture;
            std::string error;
            if (!RenderSpecialGraphicThumbnail(Scene(), i, background, picture, error))
                missing += (missing.empty() ? "" : ", ") + error;
            // A failed shape still adds its transparent picture; otherwise the later pictures
            // would move to the wrong buttons.
            pictures.push_back(std::move(picture));
        }
    }
    for (int i = 0; i < kShapeCount && size_t(i) < pictures.size(); ++i)
        m_buttons[size_t(i)]->setIcon(QPixmap::fromImage(ToQImage(pictures[size_t(i)])));
    if (!missing.empty()) {
        // Told once, when the pictures are made, instead of a box per file.
        m_note->setText(
            QStringLiteral("Some shapes cannot be read: %1").arg(QString::fromStdString(missing)));
        m_note->show();
    }
}

void CSpecialGraphicPanel::OnShape(int command) {
    const int index = command - kFirstShapeCommand;
    if (index < 0 || index >= kShapeCount)
        return;
    m_selected = index;
    // Needed when OnShape is called directly rather than by a click. It cannot loop, since
    // idClicked is not sent for setChecked.
    m_buttons[size_t(index)]->setChecked(true);
    if (m_tool)
        m_tool->SetSelectedShape(index);
    ApplyPanelToCurrentObject(Scene());
}
