/*
 * Keeps one working fill, m_fill, and moves it between the three pages, an attached colour icon
 * and the current figure. The pages' signals write into m_fill and call Deliver, which hands it to
 * the icon if there is one and otherwise to the figure, holding a CFigureChange from the first
 * update until EndGesture commits it. In the other direction a scene observer and showEvent bring
 * the figure's fill back through SetCurrentFillStyle. The rest stores the panel's state and moves
 * the panel into modal dialogs whose swatches it serves.
 */
#include "app/panels/colour/colour_texture_dlg.h"

#include "app/core/app_context.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/gradient_page.h"
#include "app/panels/colour/image_texture_page.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/graph.h"
#include "foundation/fill/swatch_files.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/vary_colour_bar.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// These values serve at once as CFillStyle::kind, as tab index and as page index in the stack, so
// the tabs and pages must be added in this order.
enum FillKind : int { kColourKind = 0, kGradientKind = 1, kImageKind = 2 };

// Where the panel goes when the place it was left at lies on no screen now
// (a screen unplugged since): the nearest place on the main screen.
QPoint OnSomeScreen(const QPoint& place, const QSize& size) {
    // Only the top left corner is tested: a panel that partly hangs over a screen's edge stays
    // where it was.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(place))
            return place;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    const QRect area = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the panel is wider than the screen. With an area from 0 to 1919 and a panel
    // 400 wide, x = 2500 becomes 1519.
    const int x =
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - size.width()));
    const int y =
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - size.height()));
    return {x, y};
}

// The figure's body is painted by its face decorations: they take the fill,
// so that the change shows, is stored and is undone with the figure. The
// figure's own fill style, which strokes its outline in brush mode, takes
// it as well.
void ApplyFillToFigure(CGraph& figure, const CFillStyle& fill) {
    figure.SetFillStyle(fill);
    if (figure.decorations)
        for (const std::unique_ptr<CAdron>& adron : figure.decorations->decorations)
            if (adron->kind == CAdron::kFace)
                adron->fill.Copy(fill);
    figure.SetModified(1);
}

// Stores the four bytes as they lie in memory; RestorePlacement copies them back the same way and
// checks for exactly that size.
void SaveInt32Block(const char* name, int32_t value) {
    SaveDataFile(name, &value, sizeof value);
}

// The fill the panel gives the figure, as the figure shows it: its first
// face decoration's; none for a figure without a face.
const CFillStyle* BodyFill(const CGraph& figure) {
    // The first face can speak for the others after a change from here, since ApplyFillToFigure
    // gives every face the same fill.
    if (figure.decorations)
        for (const std::unique_ptr<CAdron>& adron : figure.decorations->decorations)
            if (adron->kind == CAdron::kFace)
                return &adron->fill;
    return nullptr;
}

} // namespace

// Nested in the panel so that it may call the private ShowCurrentFigureFill. The panel owns it, so
// the reference it keeps stays valid for its whole life.
class CColorTextureDlg::CFigureObserver : public CSceneObserver {
public:
    explicit CFigureObserver(CColorTextureDlg& panel) : m_panel(panel) {
        // A figure made current, changed on the canvas or by a page, undone.
        SetHints({kHintPicture, kHintProject, kHintCanvasEdit});
    }
    void OnSceneUpdate() override { m_panel.ShowCurrentFigureFill(); }

private:
    CColorTextureDlg& m_panel;
};

CColorTextureDlg::CColorTextureDlg(CSceneManager& scene, CAppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_scene(scene), m_context(context),
      m_observer(std::make_unique<CFigureObserver>(*this)) {
    setObjectName(QStringLiteral("ColorAndTexture"));
    setWindowTitle(QStringLiteral("Color And Texture"));
    // Read before the pages exist, because ShowPageForKind below fills them from the members this
    // sets.
    LoadMaterial();
    m_observer->Attach(&m_scene);

    m_colourPage = new CColorPage(CColorPage::Role::PanelPage, this);
    m_gradientPage = new CVaryColorPage(this);
    m_imagePage = new CImageTexturePage(context, this);
    for (CMaterialPage* page :
         {static_cast<CMaterialPage*>(m_colourPage), static_cast<CMaterialPage*>(m_gradientPage),
          static_cast<CMaterialPage*>(m_imagePage)}) {
        // A picked swatch replaces the whole fill, kind included, so its page is shown first; it
        // is then delivered as a finished change, which makes one undo step on a figure.
        connect(page, &CMaterialPage::SwatchApplied, this, [this](const CFillStyle& swatch) {
            SetCurrentFillStyle(swatch);
            Deliver(true);
        });
        connect(page, &CMaterialPage::SwatchCommandChosen, this,
                [this](int command) { OnSwatchCommand(command); });
    }
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_colourPage);
    m_stack->addWidget(m_gradientPage);
    m_stack->addWidget(m_imagePage);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("Tab1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->addTab(QStringLiteral("Color"));
    m_tabs->addTab(QStringLiteral("Gradient"));
    m_tabs->addTab(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    layout->addWidget(m_tabs);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The swatch cells follow the lists' laid-out sizes.
    ensurePolished();
    layout->activate();
    m_colourPage->InitSwatches();
    m_gradientPage->InitSwatches();
    m_imagePage->InitSwatches();

    // The stop's icon has the picker style, so a click on it opens the picker and does not attach
    // it to the panel.
    InstallChoosers(*m_gradientPage->StopColour());
    // The picker open for the selected stop follows the stop the user picks
    // or drags.
    connect(m_gradientPage->Bar(), &CVaryColorBar::GradientEdited, this,
            [this](const CGradientFill&, uint32_t colour, int, GradientEdit) {
                if (m_picker && m_picker->isVisible() &&
                    m_pickerIcon == m_gradientPage->StopColour())
                    m_picker->SetColor(colour);
            });
    m_tabs->setCurrentIndex(std::clamp(m_fill.kind, 0, 2));
    ShowPageForKind();
    // Connected after the first tab is set, so that setting it does not run OnTabChanged.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });

    // Live picks go out unfinished and keep the gesture open; ColorChosen closes it.
    connect(m_colourPage, &CColorPage::ColorPicking, this, [this](uint32_t argb) {
        m_fill.colour = argb;
        Deliver(false);
    });
    connect(m_colourPage, &CColorPage::ColorChosen, this, [this](uint32_t argb) {
        m_fill.colour = argb;
        Deliver(true);
    });
    connect(m_gradientPage, &CVaryColorPage::GradientChanged, this,
            [this](const CGradientFill& gradient, GradientAction, bool ended) {
                // The gradient is kept apart from the fill as well, so that it is still there
                // after the panel has shown a fill without one.
                m_gradient = gradient;
                m_fill.SetGradient(gradient);
                Deliver(ended);
            });
    connect(m_imagePage, &CImageTexturePage::ImageChosen, this, [this](const QString& path) {
        m_imagePath = path.toStdString();
        m_fill.SetImageFile(m_imagePath);
        Deliver(true);
    });
}

CColorTextureDlg::~CColorTextureDlg() {
    // A running gesture has left a closer in the undo manager that captures this panel; ending it
    // commits the change and removes that closer.
    EndGesture();
}

void CColorTextureDlg::ShowCurrentFigureFill() {
    // An attached icon has its own fill on show, and during a gesture or its commit the pages
    // already hold the newest fill. A hidden panel can skip the notice because showEvent calls
    // this again.
    if (m_icon || m_gesture || m_applying || !isVisible())
        return;
    const CGraph* figure = m_scene.GetCurrentObject();
    const CFillStyle* fill = figure ? BodyFill(*figure) : nullptr;
    if (fill)
        SetCurrentFillStyle(*fill);
}

void CColorTextureDlg::LoadMaterial() {
    m_materialBaseline.clear();
    if (AreUserDataFilesEnabled()) {
        const std::string path = GetDataDir() + kMaterialFile;
        std::vector<uint8_t> bytes;
        std::string error;
        CMaterialRecord record;
        if (ReadWholeFile(path, bytes, error)) {
            // The members are set only once the whole record has been read, so a damaged file
            // leaves all three at their defaults.
            if (ReadMaterialRecord(bytes.data(), bytes.size(), record, error)) {
                m_fill = record.fill;
                m_gradient = record.gradient;
                m_imagePath = record.imagePath;
            } else {
                ReportMessage("The colour and texture settings could not be read.",
                              ReportKind::Warning, path + ": " + error);
            }
        } else if (!error.empty()) {
            // A failed read without an error text passes silently and the defaults stay.
            ReportMessage("The colour and texture settings could not be read.", ReportKind::Warning,
                          error);
        }
    }
    // Taken from the members even when reading failed: as long as the user changes nothing,
    // SaveState finds no difference and leaves the file on disk as it is.
    m_materialBaseline = StoreMaterialRecord({m_fill, m_gradient, m_imagePath});
}

void CColorTextureDlg::SaveState() {
    EndGesture();
    if (!AreUserDataFilesEnabled())
        return;
    // The frame's corner is what move() takes back in RestorePlacement. Right and bottom are
    // stored as exclusive edges: left 100 and width 300 give 400, where QRect::right() would say
    // 399.
    const QRect frame = frameGeometry();
    const int32_t rect[4] = {frame.left(), frame.top(), frame.left() + frame.width(),
                             frame.top() + frame.height()};
    SaveDataFile(kRectBlock, rect, sizeof rect);
    std::vector<uint8_t> material = StoreMaterialRecord({m_fill, m_gradient, m_imagePath});
    if (material != m_materialBaseline) {
        QDir().mkpath(QString::fromStdString(GetDataDir()));
        std::string error;
        // The baseline moves on only after a successful write, so after a failure the next
        // SaveState tries again.
        if (WriteWholeFile(GetDataDir() + kMaterialFile, material, error))
            m_materialBaseline = std::move(material);
        else
            ReportMessage("The colour and texture settings could not be saved.", ReportKind::Error,
                          error);
    }
    m_colourPage->SaveSwatchFile();
    m_gradientPage->SaveSwatchFile();
    m_imagePage->SaveSwatchFile();
    m_imagePage->SavePath();
}

void CColorTextureDlg::RestorePlacement() {
    // Keeps showEvent from writing the visibility block while that same block is being applied.
    m_restoring = true;
    std::vector<uint8_t> block;
    // Four 32-bit values, 16 bytes; a block of another size is ignored. Only left and top are
    // used, since the layout fixes the panel's size.
    if (LoadDataFile(kRectBlock, block) && block.size() == 16) {
        int32_t rect[4];
        std::memcpy(rect, block.data(), sizeof rect);
        move(OnSomeScreen(QPoint(rect[0], rect[1]), sizeHint()));
        hide();
    }
    if (LoadDataFile(kVisibleBlock, block) && block.size() == 4) {
        int32_t shown = 0;
        std::memcpy(&shown, block.data(), sizeof shown);
        setVisible(shown != 0);
    }
    m_restoring = false;
}

// Writes the block itself because hiding through setVisible sends no close event, so closeEvent
// would not record it.
void CColorTextureDlg::SetPanelVisible(bool visible) {
    setVisible(visible);
    SaveInt32Block(kVisibleBlock, visible ? 1 : 0);
}

void CColorTextureDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised, and is
    // not the user's choice to open the panel.
    if (!m_restoring && !event->spontaneous())
        SaveInt32Block(kVisibleBlock, 1);
    ShowCurrentFigureFill();
}

void CColorTextureDlg::closeEvent(QCloseEvent* event) {
    EndGesture();
    // Closing from the title bar does not pass through SetPanelVisible, so the hidden state is
    // recorded here.
    SaveInt32Block(kVisibleBlock, 0);
    QDialog::closeEvent(event);
}

CMaterialPage* CColorTextureDlg::PageForKind(int kind) const {
    switch (kind) {
    case kGradientKind:
        return m_gradientPage;
    case kImageKind:
        return m_imagePage;
    default:
        return m_colourPage;
    }
}

void CColorTextureDlg::SetCurrentFillStyle(const CFillStyle& fill) {
    m_fill = fill;
    // A kind outside the three becomes a plain colour: 5 turns into 0, not into the nearest kind,
    // 2.
    if (m_fill.kind < kColourKind || m_fill.kind > kImageKind)
        m_fill.kind = kColourKind;
    // Without the blocker the tab change would run OnTabChanged, which ends the gesture and sends
    // the fill to the attached icon as if the user had picked it.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(m_fill.kind);
    ShowPageForKind();
}

// Besides showing the page this completes m_fill: a gradient or image fill that lacks its data
// gets the panel's last one, and one that has it becomes the new last one.
void CColorTextureDlg::ShowPageForKind() {
    m_stack->setCurrentIndex(m_fill.kind);
    switch (m_fill.kind) {
    case kColourKind:
        m_colourPage->SetColor(m_fill.colour);
        break;
    case kGradientKind:
        // A fill without a gradient takes the panel's last one.
        if (!m_fill.GetGradient(m_gradient))
            m_fill.SetGradient(m_gradient);
        m_gradientPage->SetGradient(m_gradient);
        break;
    case kImageKind: {
        std::string path;
        if (m_fill.GetImageFile(path) && !path.empty())
            m_imagePath = path;
        else
            m_fill.SetImageFile(m_imagePath);
        m_imagePage->SetImage(QString::fromStdString(m_imagePath));
        break;
    }
    }
}

void CColorTextureDlg::OnTabChanged(int index) {
    // Ended before the kind changes, so that the step holds the fill the user was dragging.
    EndGesture();
    m_fill.kind = index;
    ShowPageForKind();
    // An icon follows the page; a figure changes only when a fill is picked.
    if (m_icon)
        m_icon->ChangeFillFromUser(m_fill);
}

void CColorTextureDlg::OnSwatchCommand(int command) {
    // The page is found by the fill's kind, which ShowPageForKind also goes by.
    CMaterialPage* page = PageForKind(m_fill.kind);
    switch (command) {
    case CMaterialPage::kCmdAdd:
        // The image page asks for the pictures itself.
        if (page != m_imagePage)
            page->CurrentFill() = m_fill;
        page->AddCurrentSwatch();
        break;
    case CMaterialPage::kCmdReplace:
        // The page replaces its selected swatch with its own current fill, so the panel's fill
        // must be put there first.
        page->CurrentFill() = m_fill;
        page->ReplaceSelectedSwatch();
        break;
    case CMaterialPage::kCmdRemove:
        page->RemoveSelectedSwatch();
        break;
    default:
        break;
    }
}

void CColorTextureDlg::AttachIconCtrl(CColorIconCtrl* icon) {
    // Closes a change still open on the figure before later fills go to the icon. A null icon
    // leaves the panel's fill as it is; an icon that is destroyed clears m_icon by itself, and the
    // fills go to the figure again.
    EndGesture();
    m_icon = icon;
    if (icon)
        SetCurrentFillStyle(icon->GetFillStyle());
}

// A slider drag calls this with false for each move and with true at the end: the first call opens
// the gesture, the next ones reuse it, and the last commits one step. A single click calls it once
// with true and does all of that at once.
void CColorTextureDlg::Deliver(bool ended) {
    if (m_icon) {
        // The icon's owner applies the fill; live picks only show in it.
        if (ended)
            m_icon->ChangeFillFromUser(m_fill);
        else
            m_icon->SetFillStyle(m_fill);
        return;
    }
    CGraph* figure = m_scene.GetCurrentObject();
    // The current figure changed in mid-gesture: the old figure's change is committed before the
    // new one gets its own.
    if (m_gesture && (!figure || &m_gesture->Figure() != figure))
        EndGesture();
    if (!figure)
        return;
    if (!m_gesture) {
        // Made before the fill is applied, so that the change starts from the figure as it was
        // before the gesture.
        m_gesture = std::make_unique<CFigureChange>(m_scene, *figure);
        // Undo, redo or another edit in the middle of a drag close it first.
        m_scene.GetUndoManager().SetPendingEditCloser([this] { EndGesture(); });
    }
    ApplyFillToFigure(*figure, m_fill);
    if (ended)
        EndGesture();
    else
        m_scene.NotifyObservers(kHintPicture);
}

void CColorTextureDlg::EndGesture() {
    if (!m_gesture)
        return;
    // Taken out of the member before the commit, so that a nested call of EndGesture finds nothing
    // left to end.
    const std::unique_ptr<CFigureChange> gesture = std::move(m_gesture);
    m_scene.GetUndoManager().SetPendingEditCloser({});
    // The figure now holds the panel's own fill: the step's notice is not
    // shown back into the pages the user is working in.
    m_applying = true;
    gesture->Commit();
    m_applying = false;
}

// The picture chooser works straight on the icon and leaves the attached icon alone; the other
// goes through OpenChooserFor.
void CColorTextureDlg::InstallChoosers(CColorIconCtrl& icon) {
    // An icon may outlive the panel, which goes with its main window.
    const QPointer<CColorTextureDlg> panel(this);
    icon.SetPictureChooser([panel](CColorIconCtrl& swatch) {
        if (panel)
            OpenImageForTexture(panel->m_context, swatch);
    });
    icon.SetChooser([panel](CColorIconCtrl& swatch) {
        if (panel)
            panel->OpenChooserFor(swatch);
    });
}

void CColorTextureDlg::InstallChoosers(QWidget& window) {
    // Finds the icons at any depth that exist now; icons added later need another call.
    for (CColorIconCtrl* icon : window.findChildren<CColorIconCtrl*>())
        InstallChoosers(*icon);
}

void CColorTextureDlg::WorkInsideModalOf(const CColorIconCtrl& swatch) {
    QWidget* host = swatch.window();
    // Nothing to do for an icon in the panel itself, in a window that blocks nothing, or in the
    // dialog the panel has already joined.
    if (host == this || !host->isModal() || host == m_modalHost)
        return;
    // Leaves an earlier dialog first, so that m_home becomes the main window and not that dialog.
    ReturnFromModal();
    // setParent hides a window and may lose its place, so the place is read before and set again
    // after.
    const QPoint at = pos();
    m_home = parentWidget();
    m_modalHost = host;
    setParent(host, windowFlags());
    move(at);
    host->installEventFilter(this);
}

void CColorTextureDlg::ReturnFromModal() {
    if (!m_modalHost)
        return;
    m_modalHost->removeEventFilter(this);
    m_modalHost = nullptr;
    const QPoint at = pos();
    // Read before setParent, which hides the panel; otherwise an open panel would vanish together
    // with the dialog.
    const bool shown = isVisible();
    setParent(m_home, windowFlags());
    move(at);
    if (shown)
        show();
}

bool CColorTextureDlg::eventFilter(QObject* watched, QEvent* event) {
    // Hidden before it is deleted: the panel leaves before it would go with
    // the dialog's children.
    if (watched == m_modalHost && event->type() == QEvent::Hide)
        ReturnFromModal();
    return QDialog::eventFilter(watched, event);
}

void CColorTextureDlg::OpenChooserFor(CColorIconCtrl& swatch) {
    // Comes first because changing the parent hides the panel, which is shown further down.
    WorkInsideModalOf(swatch);
    if (swatch.Style() & CColorIconCtrl::kStyleColourPicker) {
        OpenColourPicker(swatch);
        return;
    }
    // Attached before the panel is shown: showEvent would otherwise replace the fill with the
    // current figure's.
    AttachIconCtrl(&swatch);
    // The panel opens beside the icon, keeping its size.
    move(OnSomeScreen(swatch.mapToGlobal(QPoint(swatch.width(), 0)), size()));
    SetPanelVisible(true);
    raise();
}

CColorPage* CColorTextureDlg::OpenColourPicker(CColorIconCtrl& icon) {
    // The picker is made once and shared. Its handlers look up m_pickerIcon when a colour arrives,
    // so changing that pointer is enough to serve another icon.
    if (!m_picker) {
        m_picker = new CColorPage(CColorPage::Role::Picker, this);
        connect(m_picker, &CColorPage::ColorPicking, this, [this](uint32_t argb) {
            if (!m_pickerIcon)
                return;
            // Starts from a copy of the icon's fill, so that a live pick changes the colour and
            // nothing else.
            CFillStyle fill(m_pickerIcon->GetFillStyle());
            fill.colour = argb;
            m_pickerIcon->SetFillStyle(fill);
        });
        connect(m_picker, &CColorPage::ColorChosen, this, [this](uint32_t argb) {
            if (!m_pickerIcon)
                return;
            CFillStyle fill(m_pickerIcon->GetFillStyle());
            fill.SetSolidColour(argb);
            m_pickerIcon->ChangeFillFromUser(fill);
        });
    }
    m_pickerIcon = &icon;
    m_picker->SetColor(icon.GetFillStyle().colour);
    // A picker already open stays where the user put it and only takes the new icon and colour.
    if (!m_picker->isVisible()) {
        m_picker->SetSwatches(m_colourPage->Swatches(), CColorPage::kColumns);
        const QRect panel = frameGeometry();
        // Directly below the panel: with its top at 100 and a height of 300 the bottom row is 399,
        // and the picker starts at 400.
        m_picker->move(OnSomeScreen(panel.bottomLeft() + QPoint(0, 1), m_picker->sizeHint()));
        m_picker->show();
    }
    return m_picker;
}
