/*
 * Shows and edits the decorations of one bound figure: the list of decorations, a sub-panel for
 * the selected one, another for its border part, and controls for values of the whole list and the
 * figure's skew. LoadFromFigure binds a figure and fills the controls; user edits come back
 * through handlers that pass a small edit function to Change, which turns it into one undo step.
 * While a swatch run is open, or a dialog is editing live, the figure is changed and redrawn
 * without a step, then set back so that the final value is a single step. The figure and its list
 * are borrowed pointers, so handlers go through BoundFigure, which unbinds a figure that has left
 * the scene.
 */
#include "app/panels/decoration/decoration_page.h"

#include "app/core/app_context.h"
#include "app/panels/decoration/decoration_library_dialog.h"
#include "app/panels/decoration/decoration_sub_panels.h"
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/decoration/shadow_point_dialog.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/graph.h"
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_style_record.h"
#include "foundation/io/report.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/disabled_windows.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/tool_button_strip.h"
#include "ui/value_edit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// The Add menu, by position: its text and the decoration kind it creates.
struct CAddEntry {
    const char* name;
    int kind;
};
// The order here is the order of the menu and of KindOfMenuPosition. The names also label the rows
// of the decoration list, and ShowsKindsOf compares by them, so each kind needs a name of its own.
constexpr std::array<CAddEntry, 6> kAddMenu{{
    {"Face", CAdron::kFace},
    {"Edge", CAdron::kEdge},
    {"Shadow", CAdron::kShadow},
    {"Brush", CAdron::kBrush},
    {"Pipe", CAdron::kPipe},
    {"Frame", CAdron::kFrame},
}};

constexpr uint32_t kSpinStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

// The percent a transparency slider shows for a blend amount: truncated,
// as the slider has whole steps, but not below a percent the user set:
// 0.29 is stored as 0.28999999 and still shows 29.
int PercentOf(float amount) {
    // For 0.28999999 the product is 28.999999; the small addition lifts it past 29 before the
    // floor. A true 29.5 still gives 29.
    return int(std::floor(double(amount) * 100.0 + 1e-4));
}

} // namespace

// The controls must exist before LoadFromFigure(nullptr), which clears the list and disables them.
// The two dialog runners are members, so they can be replaced, and the handlers check that they
// are set.
CObjectPropertyDlg::CObjectPropertyDlg(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent) {
    BuildControls();
    LoadFromFigure(nullptr);
    // The program's dialogs, run through the context's modal runner once
    // the owner gave one.
    m_castPointRun = [this](QWidget& owner, CVector3& point, const std::function<void()>& live) {
        // The context is looked up at the time of the call, not when the page is made, so it may
        // be given after construction.
        if (!m_context) {
            ReportNotAvailable(QStringLiteral("Cast Point"));
            return false;
        }
        // The shown point is written to the caller's variable before live runs, because the
        // caller's live function reads that variable.
        return EditCastPoint(*m_context, &owner, point, [&](const CVector3& shown) {
            point = shown;
            live();
        });
    };
    m_lightRun = [this](QWidget& owner, CReliefPart& part, const std::function<void()>& live) {
        if (!m_context) {
            ReportNotAvailable(QStringLiteral("Light"));
            return false;
        }
        // The dialog works on values of its own; each change is copied into the part first, and
        // then live passes the part on to the figure.
        CEyeLightValues values{part.lights, part.eye};
        return EditEyeAndLights(*m_context, &owner, EyeSlider::Shown, values, {},
                                [&](const CEyeLightValues& shown) {
                                    part.lights = shown.lights;
                                    part.eye = shown.eye;
                                    live();
                                });
    };
}

// These are the widgets through which the selection, its order, its own values or its border kind
// could change. They are disabled while a dialog runs, because OnCastPoint and OnLight hold
// pointers to the selected decoration meanwhile.
std::vector<QWidget*> CObjectPropertyDlg::KeptStill() const {
    return {m_strip, m_list, m_borderCombo, m_decorationFrame, m_library};
}

// Defined here, where the types of the library and the sub-panels are complete, as destroying them
// through unique_ptr requires.
CObjectPropertyDlg::~CObjectPropertyDlg() = default;

int CObjectPropertyDlg::KindOfMenuPosition(int position) {
    return position >= 0 && position < int(kAddMenu.size()) ? kAddMenu[size_t(position)].kind : -1;
}

// An unknown kind gives an empty name, so it shows as a blank row.
QString CObjectPropertyDlg::NameOfKind(int kind) {
    for (const CAddEntry& entry : kAddMenu) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

void CObjectPropertyDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* decorationGroup = new QGroupBox(QStringLiteral("Decoration"), this);
    auto* decorationLayout = new QVBoxLayout(decorationGroup);
    m_strip = new CToolButtonStrip(decorationGroup);
    // The Add button must stay first: SetFigureControlsEnabled and OnStripCommand fetch it as
    // Button(0).
    const std::vector<ToolButtonItem> items{
        {QStringLiteral("Adron_Add"), kAddCommand, QStringLiteral("Add Decoration"),
         ToolButtonBehaviour::Push, nullptr},
        {QStringLiteral("Adron_Delete"), kDeleteCommand, QStringLiteral("Delete Decoration"),
         ToolButtonBehaviour::Push, nullptr},
        {QStringLiteral("Adron_MoveFront"), kFrontCommand, QStringLiteral("Move Decoration Front"),
         ToolButtonBehaviour::Push, nullptr},
        {QStringLiteral("Adron_MoveBack"), kBackCommand, QStringLiteral("Move Decoration Back"),
         ToolButtonBehaviour::Push, nullptr}};
    // Each button shows the program's picture named by its word.
    m_strip->SetItems(items, 20, 6);
    connect(m_strip, &CToolButtonStrip::command, this, &CObjectPropertyDlg::OnStripCommand);
    decorationLayout->addWidget(m_strip);

    m_addMenu = new QMenu(this);
    for (const CAddEntry& entry : kAddMenu) {
        QAction* action = m_addMenu->addAction(QString::fromLatin1(entry.name));
        connect(action, &QAction::triggered, this,
                [this, kind = entry.kind] { OnAddDecoration(kind); });
    }

    m_list = new QListWidget(decorationGroup);
    m_list->setObjectName(QStringLiteral("decorations"));
    m_list->setMaximumHeight(90);
    // Each change of row rebuilds the sub-panels. RefillList blocks this signal, so code that
    // refills the list calls OnDecorationSelected itself when the panels must follow.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) { OnDecorationSelected(); });
    decorationLayout->addWidget(m_list);
    // An empty holder whose layout takes the sub-panel of the selected decoration;
    // OnDecorationSelected makes the panel and replaces it when the kind differs.
    m_decorationFrame = new QWidget(decorationGroup);
    new QVBoxLayout(m_decorationFrame);
    m_decorationFrame->layout()->setContentsMargins(0, 0, 0, 0);
    decorationLayout->addWidget(m_decorationFrame);
    layout->addWidget(decorationGroup);

    auto* borderGroup = new QGroupBox(QStringLiteral("Border"), this);
    auto* borderLayout = new QVBoxLayout(borderGroup);
    m_borderCombo = new QComboBox(borderGroup);
    // The position of an entry is the border kind handed to CBorderPartDlg::Create and matched
    // with BorderIndexOfPart, so the order cannot change alone. A decoration without a part shows
    // the first entry.
    m_borderCombo->addItems({QStringLiteral("None"), QStringLiteral("Concave Convex"),
                             QStringLiteral("3D Style"), QStringLiteral("Drill"),
                             QStringLiteral("Emboss")});
    // activated fires only for a choice by the user, so setCurrentIndex in OnDecorationSelected
    // does not come back as an edit.
    connect(m_borderCombo, &QComboBox::activated, this, &CObjectPropertyDlg::OnBorderKindChanged);
    borderLayout->addWidget(m_borderCombo);
    m_borderFrame = new QWidget(borderGroup);
    new QVBoxLayout(m_borderFrame);
    m_borderFrame->layout()->setContentsMargins(0, 0, 0, 0);
    borderLayout->addWidget(m_borderFrame);
    layout->addWidget(borderGroup);

    auto* grid = new QGridLayout;
    const auto addSwatch = [&](int id, const QString& text, uint32_t style, int row) {
        auto* swatch = new CColorIconCtrl(this, id, style, text);
        swatch->setMinimumSize(40, 20);
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(swatch, row, 1);
        return swatch;
    };
    const auto addSlider = [&](int id, int row) {
        auto* slider = new CSliderCtrlBar(this, id, 0, QStringLiteral("Transparency"));
        slider->SetRange(0, 100);
        slider->setMinimumSize(60, 18);
        grid->addWidget(new QLabel(QStringLiteral("Transparency"), this), row, 0);
        grid->addWidget(slider, row, 1);
        connect(slider, &CCustomControl::Notify, this, &CObjectPropertyDlg::OnTransparency);
        return slider;
    };
    const uint32_t picture = CColorIconCtrl::kStyleImageFile | CColorIconCtrl::kStyleTransparentBox;
    m_background = addSwatch(kBackgroundId, QStringLiteral("Background"), 0, 0);
    m_mask =
        addSwatch(kMaskId, QStringLiteral("Mask"), picture | CColorIconCtrl::kStyleMaskFolder, 1);
    m_maskTransparency = addSlider(kMaskTransparencyId, 2);
    m_texture = addSwatch(kTextureId, QStringLiteral("Texture"),
                          picture | CColorIconCtrl::kStyleMaterialFolder, 3);
    m_textureTransparency = addSlider(kTextureTransparencyId, 4);
    connect(m_background, &CColorIconCtrl::FillChanged, this, [this](int) { OnListFill(); });
    FollowSwatchRuns(*m_background, [this] { OnListFill(); });
    // The handler receives the control's id by value, since the loop variable is gone when the
    // signal arrives; OnBlendPicture uses it to tell mask from texture.
    for (CColorIconCtrl* swatch : {m_mask, m_texture}) {
        connect(swatch, &CColorIconCtrl::FillChanged, this,
                [this, id = swatch->ControlId()](int) { OnBlendPicture(id); });
        FollowSwatchRuns(*swatch, [this, id = swatch->ControlId()] { OnBlendPicture(id); });
    }

    // The skew points: the skirl point within +-200 percent, the trapezia
    // point within +-100 percent of the figure's size.
    const struct {
        int id;
        const char* label;
        double limit;
    } skews[] = {{kSkirlXId, "Skew X", 200},
                 {kSkirlYId, "Y", 200},
                 {kTrapeziaTopId, "Trapezium Top", 100},
                 {kTrapeziaBottomId, "Bottom", 100}};
    auto* skewRow = new QGridLayout;
    // The order of the skew table must match the array in LoadControls, which fills m_skew by the
    // same index.
    for (int i = 0; i < 4; ++i) {
        m_skew[i] = new CValueEditCtrl(this, skews[i].id, kSpinStyle);
        m_skew[i]->SetRange(-skews[i].limit, skews[i].limit);
        m_skew[i]->SetFormat(4, 0);
        // Only a finished change is taken, so typing or spinning does not make a step for each
        // value on the way.
        connect(m_skew[i], &CCustomControl::Command, this, [this](int id, int code) {
            if (code == kNotifyChangeComplete)
                OnSkew(id);
        });
        // Two pairs to a row, label then edit: index 3 lands in row 1 with its label in column 2
        // and its edit in column 3.
        skewRow->addWidget(new QLabel(QString::fromLatin1(skews[i].label), this), i / 2,
                           (i % 2) * 2);
        skewRow->addWidget(m_skew[i], i / 2, (i % 2) * 2 + 1);
    }
    grid->addLayout(skewRow, 5, 0, 1, 2);

    m_antiAlias = new QComboBox(this);
    // The position of an entry is stored as the list's rasterMode, 0 to 3, so entries may not be
    // reordered without changing what stored lists mean.
    m_antiAlias->addItems({QStringLiteral("Small Text Process"),
                           QStringLiteral("Normal Anti-Alias"), QStringLiteral("Sharp"),
                           QStringLiteral("Smooth")});
    connect(m_antiAlias, &QComboBox::activated, this, &CObjectPropertyDlg::OnAntiAlias);
    grid->addWidget(new QLabel(QStringLiteral("Anti-Alias"), this), 6, 0);
    grid->addWidget(m_antiAlias, 6, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // The decoration library lies under a line, taking the page's rest.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_library = new CDecorationLibDlg(Scene(), this);
    m_library->setWindowFlags(Qt::Widget);
    // Room for a row of thumbnails at the least.
    m_library->setMinimumHeight(100);
    layout->addWidget(m_library, 1);
}

// The pointer is only compared with the scene's objects, not followed, so asking about a deleted
// figure is harmless. Call this before using m_shownList, which belongs to the figure and goes
// with it.
CGraph* CObjectPropertyDlg::BoundFigure() {
    if (m_figure && Scene().FindObject(m_figure) < 0)
        Clear();
    return m_figure;
}

void CObjectPropertyDlg::Clear() {
    m_figure = nullptr;
    m_shownList = nullptr;
    m_decoratable = false;
    // Clearing the list changes its current row; blocked, that does not run OnDecorationSelected
    // in the middle of the unbinding.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    // A figure found gone while a sub-panel reports a change: the panel is
    // still sending, so it goes once control is back in the event loop.
    for (QWidget* panel : {static_cast<QWidget*>(m_decorationPanel.release()),
                           static_cast<QWidget*>(m_borderPanel.release())}) {
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
    }
}

void CObjectPropertyDlg::LoadFromFigure(CGraph* figure) {
    if (!figure || !figure->decorations) {
        Clear();
        SetFigureControlsEnabled(false);
        return;
    }
    // Forgetting the list makes LoadAdronList fill everything afresh, even if the new figure's
    // list happens to lie at the address of one already freed.
    if (figure != m_figure)
        m_shownList = nullptr;
    m_figure = figure;
    m_decoratable = CDecorationLibDlg::IsDecoratable(figure);
    if (!m_decoratable) {
        // A picture of its own: the list stays bound, but nothing shows.
        CAdronList* list = figure->decorations.get();
        // Clear also resets the pointers, so the figure and its list are put back after it.
        // m_decoratable stays false, which makes Change refuse every edit.
        Clear();
        m_figure = figure;
        m_shownList = list;
        SetFigureControlsEnabled(false);
        return;
    }
    SetFigureControlsEnabled(true);
    LoadAdronList(*figure->decorations);
}

void CObjectPropertyDlg::SetFigureControlsEnabled(bool enabled) {
    // Only Add is switched here; Delete and the two move buttons stay enabled, and their handlers
    // return when no figure is bound.
    if (CBmpBtn* add = m_strip->Button(0))
        add->setEnabled(enabled);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_borderCombo, m_background, m_mask, m_maskTransparency, m_texture,
             m_textureTransparency, m_antiAlias, m_skew[0], m_skew[1], m_skew[2], m_skew[3]})
        widget->setEnabled(enabled);
}

void CObjectPropertyDlg::LoadAdronList(CAdronList& list) {
    // The list shown, unchanged in its kinds, keeps its selection and its
    // open sub-panel; the values are shown again.
    if (&list == m_shownList && ShowsKindsOf(list)) {
        if (CAdron* decoration = SelectedDecoration(); decoration && m_decorationPanel)
            m_decorationPanel->SetDecoration(*decoration);
        LoadControls();
        return;
    }
    m_shownList = &list;
    // The refill sends no signal, so OnDecorationSelected is called below to build the panels for
    // the first row.
    RefillList(list.decorations.empty() ? -1 : 0);
    // With nothing selected OnDecorationSelected returns early and would leave the old panels
    // standing, so they are dropped here.
    if (list.decorations.empty()) {
        m_decorationPanel.reset();
        m_borderPanel.reset();
    }
    OnDecorationSelected();
    LoadControls();
}

// Undo or another part of the program may change the list behind the page. A different count or
// order of kinds, such as Edge, Face where Face, Edge was shown, asks for a refill; two
// decorations of one kind changing places does not, as the rows would read the same.
bool CObjectPropertyDlg::ShowsKindsOf(const CAdronList& list) const {
    if (int(list.decorations.size()) != m_list->count())
        return false;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->text() != NameOfKind(list.decorations[size_t(row)]->kind))
            return false;
    }
    return true;
}

// Rebuilds the rows without signals and selects the given row; a select outside the list, such as
// -1, is ignored. The sub-panels are left as they are, which is what OnMoveDecoration needs.
void CObjectPropertyDlg::RefillList(int select) {
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    if (!m_shownList)
        return;
    for (const auto& decoration : m_shownList->decorations)
        m_list->addItem(NameOfKind(decoration->kind));
    if (select >= 0 && select < m_list->count())
        m_list->setCurrentRow(select);
}

void CObjectPropertyDlg::LoadControls() {
    CGraph* figure = BoundFigure();
    if (!figure || !m_shownList)
        return;
    const CAdronList& list = *m_shownList;
    m_background->SetFillStyle(list.fill);
    m_mask->SetTextureFile(QString::fromStdString(list.mask.path));
    m_texture->SetTextureFile(QString::fromStdString(list.material.path));
    m_maskTransparency->SetValue(PercentOf(list.mask.amount));
    m_textureTransparency->SetValue(PercentOf(list.material.amount));
    // A mode outside the combo's entries shows as no choice, and the stored value is left alone.
    const bool listed = list.rasterMode >= 0 && list.rasterMode < m_antiAlias->count();
    m_antiAlias->setCurrentIndex(listed ? list.rasterMode : -1);
    // Same order as the skew table in BuildControls: the two shear values, then the two
    // perspective values.
    const float skews[] = {figure->shear.x, figure->shear.y, figure->perspective.x,
                           figure->perspective.y};
    for (int i = 0; i < 4; ++i)
        m_skew[i]->SetValue(skews[i]);
}

// The row is checked against the decorations themselves, because within a change the list may
// already be shorter than the rows still on show.
int CObjectPropertyDlg::SelectedIndex() const {
    const int row = m_list->currentRow();
    if (!m_shownList || row < 0 || row >= int(m_shownList->decorations.size()))
        return -1;
    return row;
}

// The pointer holds only as long as the decoration stays in the list; fetch it again after an edit
// that may add or remove one.
CAdron* CObjectPropertyDlg::SelectedDecoration() {
    const int index = SelectedIndex();
    return index < 0 ? nullptr : m_shownList->decorations[size_t(index)].get();
}

// Brings both sub-panels to the selected row. The decoration panel is kept when the kind is the
// same and only given the new decoration; the border panel is made anew each time.
void CObjectPropertyDlg::OnDecorationSelected() {
    if (!BoundFigure())
        return;
    CAdron* decoration = SelectedDecoration();
    if (!decoration)
        return;
    if (m_decorationPanel && m_decorationPanel->Kind() != decoration->kind)
        m_decorationPanel.reset();
    if (!m_decorationPanel) {
        m_decorationPanel = CAdronOptionDlg::Create(decoration->kind, m_decorationFrame);
        if (!m_decorationPanel)
            return;
        m_decorationFrame->layout()->addWidget(m_decorationPanel.get());
        // The setup runs before the signals are connected, so nothing it sets in the panel is
        // taken for an edit.
        if (m_swatchSetup)
            m_swatchSetup(*m_decorationPanel);
        connect(m_decorationPanel.get(), &CSubPanelBase::valueChanged, this,
                &CObjectPropertyDlg::OnDecorationValue);
        connect(m_decorationPanel.get(), &CSubPanelBase::buttonClicked, this,
                &CObjectPropertyDlg::OnDecorationButton);
        // Looks the swatch up by id each time; no panel, or a control that is not a swatch, gives
        // null and the run is ignored.
        const auto swatchOf = [this](int id) {
            return m_decorationPanel ? qobject_cast<CColorIconCtrl*>(m_decorationPanel->Control(id))
                                     : nullptr;
        };
        connect(m_decorationPanel.get(), &CSubPanelBase::swatchRunStarted, this,
                [this, swatchOf](int id) {
                    if (CColorIconCtrl* swatch = swatchOf(id))
                        BeginSwatchRun(*swatch);
                });
        // The end of a run applies its fill through OnDecorationValue, the same path as a single
        // value of the panel, so Change decides between preview and undo step.
        connect(m_decorationPanel.get(), &CSubPanelBase::swatchRunFinished, this,
                [this, swatchOf](int id) {
                    if (CColorIconCtrl* swatch = swatchOf(id))
                        EndSwatchRun(*swatch, [this, id] { OnDecorationValue(id); });
                });
    }
    m_decorationPanel->show();
    m_decorationPanel->SetDecoration(*decoration);

    // A decoration without a part counts as border kind 0, and the panel then keeps the values it
    // was made with.
    const int borderKind = decoration->part ? BorderIndexOfPart(decoration->part->kind) : 0;
    m_borderCombo->setCurrentIndex(borderKind);
    CreateBorderSubPanel(borderKind);
    if (m_borderPanel && decoration->part)
        m_borderPanel->SetPart(*decoration->part);
}

// m_borderPanel is null afterwards when no list is shown or Create has no panel for the kind, so
// callers test it before use.
void CObjectPropertyDlg::CreateBorderSubPanel(int borderKind) {
    m_borderPanel.reset();
    if (!m_shownList)
        return;
    m_borderPanel = CBorderPartDlg::Create(borderKind, m_borderFrame);
    if (!m_borderPanel)
        return;
    m_borderFrame->layout()->addWidget(m_borderPanel.get());
    if (m_swatchSetup)
        m_swatchSetup(*m_borderPanel);
    m_borderPanel->show();
    connect(m_borderPanel.get(), &CBorderPartDlg::partChanged, this,
            &CObjectPropertyDlg::OnBorderPartChanged);
    connect(m_borderPanel.get(), &CSubPanelBase::buttonClicked, this, [this](int id) {
        if (id == CBorderPartDlg::kLightId)
            OnLight();
    });
}

// The user's choice replaces the decoration's part: a clone of the new panel's starting part, or a
// plain part of that kind when the panel offers none. Settings of the former border are not
// carried over.
void CObjectPropertyDlg::OnBorderKindChanged(int borderKind) {
    if (!BoundFigure())
        return;
    CreateBorderSubPanel(borderKind);
    if (SelectedIndex() < 0)
        return;
    Change([&](CGraph&, CAdronList&) {
        CAdron& decoration = *SelectedDecoration();
        if (m_borderPanel && m_borderPanel->Part()) {
            // Cloned, so that the panel and the decoration each own a part and later edits in the
            // panel reach the figure only through OnBorderPartChanged.
            decoration.part = m_borderPanel->Part()->Clone();
            return;
        }
        decoration.part = std::make_unique<CAdronPart>(borderKind);
    });
}

void CObjectPropertyDlg::OnBorderPartChanged() {
    if (!m_borderPanel || !m_borderPanel->Part() || SelectedIndex() < 0)
        return;
    Change(
        [&](CGraph&, CAdronList&) { SelectedDecoration()->part = m_borderPanel->Part()->Clone(); });
}

void CObjectPropertyDlg::OnStripCommand(int command) {
    switch (command) {
    case kAddCommand: {
        // The menu opens beside the button, its top level with the button's.
        CBmpBtn* button = m_strip->Button(0);
        // popup returns at once; the choice comes later through the actions connected in
        // BuildControls.
        m_addMenu->popup(button->mapToGlobal(QPoint(button->width() + 5, 0)));
        break;
    }
    case kDeleteCommand:
        OnDeleteDecoration();
        break;
    case kFrontCommand:
    case kBackCommand:
        OnMoveDecoration(command == kFrontCommand);
        break;
    default:
        break;
    }
}

void CObjectPropertyDlg::OnAddDecoration(int kind) {
    if (!BoundFigure() || !m_decoratable)
        return;
    std::unique_ptr<CAdron> decoration = CreateAdron(kind);
    if (!decoration)
        return;
    // With a selection the new decoration goes before the selected one and
    // takes its place in the list; without one it goes last.
    const int selected = SelectedIndex();
    // With Face, Edge and the Edge selected, a new Shadow goes in at 1, giving Face, Shadow, Edge,
    // and row 1 is then selected.
    const int at = selected < 0 ? int(m_shownList->decorations.size()) : selected;
    Change([&](CGraph&, CAdronList& list) {
        list.decorations.insert(list.decorations.begin() + at, std::move(decoration));
    });
    // Refilled after the change, so the selection ends on the new decoration whatever a receiver
    // of figureChanged did to the rows meanwhile.
    RefillList(at);
    OnDecorationSelected();
}

void CObjectPropertyDlg::OnDeleteDecoration() {
    if (!BoundFigure())
        return;
    // The last decoration cannot go; this is tested before the selection, so the message comes
    // even when no row is selected.
    if (m_list->count() <= 1) {
        ReportMessage("There is at least one decoration!");
        return;
    }
    const int index = SelectedIndex();
    if (index < 0)
        return;
    Change([&](CGraph&, CAdronList& list) { list.RemoveAt(index); });
    const int count = int(m_shownList->decorations.size());
    // The next decoration moves into the freed row and is selected; after the last one goes, its
    // predecessor is. Deleting index 2 of three leaves two and selects 1, deleting index 0 selects
    // 0 again.
    RefillList(index < count ? index : count - 1);
    OnDecorationSelected();
}

void CObjectPropertyDlg::OnMoveDecoration(bool front) {
    if (!BoundFigure())
        return;
    const int index = SelectedIndex();
    const int count = m_shownList ? int(m_shownList->decorations.size()) : 0;
    // Front means toward index 0. Without a selection index is -1 and moving back would give 0, a
    // valid row, so index is tested as well as the target.
    const int to = front ? index - 1 : index + 1;
    if (index < 0 || to < 0 || to >= count)
        return;
    Change([&](CGraph&, CAdronList& list) {
        if (front)
            list.MoveUp(index);
        else
            list.MoveDown(index);
    });
    // The open sub-panels show the same decoration, now at its new place.
    RefillList(to);
}

void CObjectPropertyDlg::OnDecorationValue(int id) {
    if (!m_decorationPanel || !SelectedDecoration())
        return;
    Change(
        [&](CGraph&, CAdronList&) { m_decorationPanel->SaveControl(id, *SelectedDecoration()); });
    // The decoration is fetched again, since the change may have led to a reload, and shown afresh
    // so that the panel displays what was actually stored.
    if (CAdron* decoration = SelectedDecoration())
        m_decorationPanel->SetDecoration(*decoration);
}

void CObjectPropertyDlg::OnDecorationButton(int id) {
    if (id == CAdronOptionDlg::kCastPointId)
        OnCastPoint();
}

void CObjectPropertyDlg::OnListFill() {
    Change([&](CGraph&, CAdronList& list) { m_background->ReadFill(list.fill); });
}

void CObjectPropertyDlg::OnBlendPicture(int id) {
    Change([&](CGraph&, CAdronList& list) {
        // Any id but the mask's means the texture, whose values live in the list's material.
        CBlendParams& blend = id == kMaskId ? list.mask : list.material;
        const CColorIconCtrl* swatch = id == kMaskId ? m_mask : m_texture;
        blend.path = swatch->GetCurrentName().toStdString();
    });
}

void CObjectPropertyDlg::OnTransparency(int id, int code) {
    // A drag is one change, taken when the thumb is released.
    if (code != kSliderNotifyComplete)
        return;
    Change([&](CGraph&, CAdronList& list) {
        CBlendParams& blend = id == kMaskTransparencyId ? list.mask : list.material;
        const CSliderCtrlBar* slider =
            id == kMaskTransparencyId ? m_maskTransparency : m_textureTransparency;
        // The slider's percent becomes a fraction: 29 is stored as about 0.29, which PercentOf
        // turns back into 29.
        blend.amount = float(slider->GetValue()) * 0.01f;
    });
}

// Writes just the one component whose edit was finished; the other three keep their exact stored
// values rather than the rounded ones on show.
void CObjectPropertyDlg::OnSkew(int id) {
    Change([&](CGraph& figure, CAdronList&) {
        const auto* edit = FindControlAs<CValueEditCtrl>(this, id);
        const float value = float(edit->GetValue());
        switch (id) {
        case kSkirlXId:
            figure.shear.x = value;
            break;
        case kSkirlYId:
            figure.shear.y = value;
            break;
        case kTrapeziaTopId:
            figure.perspective.x = value;
            break;
        case kTrapeziaBottomId:
            figure.perspective.y = value;
            break;
        default:
            break;
        }
    });
}

void CObjectPropertyDlg::OnAntiAlias(int index) {
    // No entry chosen: an unlisted mode that LoadControls showed as blank stays as it is.
    if (index < 0)
        return;
    Change([&](CGraph&, CAdronList& list) { list.rasterMode = index; });
    // The mode changes how every figure's outline is drawn on the canvas.
    if (BoundFigure())
        Scene().NotifyObservers(nullptr, kHintProject);
}

// The common way for edits to reach the figure. Nothing happens without a bound, decoratable
// figure and its list, so an edit function can rely on both; one that uses the selected decoration
// must have been preceded by a check of the selection.
void CObjectPropertyDlg::Change(const std::function<void(CGraph&, CAdronList&)>& edit) {
    CGraph* figure = BoundFigure();
    if (!figure || !m_shownList || !m_decoratable)
        return;
    // During a swatch run the edit is applied and shown, but no undo step is made; EndSwatchRun
    // makes the one step.
    if (m_runStart) {
        edit(*figure, *m_shownList);
        Preview(*figure);
        return;
    }
    // Made before the edit and committed after it, so that it spans the old and the new state.
    // Listeners are told only when Commit returns true.
    CFigureChange change(Scene(), *figure, FigureChangeNotice::Caller);
    edit(*figure, *m_shownList);
    figure->SetModified(1);
    if (change.Commit())
        emit figureChanged(kFigureChangedHint);
}

// The finishing lambda keeps its own copy of apply, as the caller's function object may be a
// temporary. The swatch is held by reference, which is sound because it is also the sender and its
// connections end with it.
void CObjectPropertyDlg::FollowSwatchRuns(CColorIconCtrl& swatch,
                                          const std::function<void()>& apply) {
    connect(&swatch, &CColorIconCtrl::EditRunStarted, this,
            [this, &swatch] { BeginSwatchRun(swatch); });
    connect(&swatch, &CColorIconCtrl::EditRunFinished, this,
            [this, &swatch, apply] { EndSwatchRun(swatch, apply); });
}

// The copy kept here serves twice: as the fill to go back to, and, by being non-null, as the sign
// to Change that a run is open.
void CObjectPropertyDlg::BeginSwatchRun(const CColorIconCtrl& swatch) {
    m_runStart = std::make_unique<CFillStyle>();
    m_runStart->Copy(swatch.GetFillStyle());
}

// The order matters. While m_runStart is still set, apply puts the starting fill back as a
// preview; only after the reset does it make an undo step. A run from red through green to blue
// thus ends as a single step from red to blue.
void CObjectPropertyDlg::EndSwatchRun(CColorIconCtrl& swatch, const std::function<void()>& apply) {
    if (!m_runStart)
        return;
    CFillStyle chosen;
    chosen.Copy(swatch.GetFillStyle());
    // Fills are compared by their stored bytes. When a run ends where it began, the figure is
    // restored and no step is left behind.
    const bool moved = StoreFillStyleRecord(chosen) != StoreFillStyleRecord(*m_runStart);
    // The figure goes back to where the run began, still without a step,
    // then takes the chosen fill as one.
    swatch.SetFillStyle(*m_runStart);
    apply();
    m_runStart.reset();
    if (!moved)
        return;
    swatch.SetFillStyle(chosen);
    apply();
}

// Marks the figure for drawing and tells the listeners, with no undo step; whoever calls it must
// later restore the old value or commit the new one.
void CObjectPropertyDlg::Preview(CGraph& figure) {
    figure.SetModified(1);
    emit figureChanged(kFigureChangedHint);
}

void CObjectPropertyDlg::ReportNotAvailable(const QString& what) {
    ReportMessage(what.toStdString() + " is not available in this version.");
}

void CObjectPropertyDlg::OnCastPoint() {
    CGraph* figure = BoundFigure();
    // The cast gives null when nothing is selected or the decoration is not a shadow, and the
    // command then ends silently.
    auto* shadow = dynamic_cast<CShadowAdron*>(SelectedDecoration());
    if (!figure || !shadow)
        return;
    if (!m_castPointRun) {
        ReportNotAvailable(QStringLiteral("Cast Point"));
        return;
    }
    // The dialog edits a copy; the shadow follows it live without an undo
    // step, and takes it for good, as one step, only when confirmed.
    const CVector3 kept = shadow->castPoint;
    CVector3 edited = kept;
    const int index = SelectedIndex();
    bool confirmed = false, previewed = false;
    {
        // The scope ends before the result is stored, so the widgets are enabled again by the time
        // Change tells its listeners.
        const CDisabledWindows still(KeptStill());
        confirmed = m_castPointRun(*this, edited, [&] {
            // The figure may vanish while the dialog runs; the shadow pointer is followed only
            // while the figure is still bound and the same row is selected.
            if (CGraph* bound = BoundFigure(); bound && SelectedIndex() == index) {
                shadow->castPoint = edited;
                previewed = true;
                Preview(*bound);
            }
        });
    }
    // With the figure gone or another row selected, the shadow pointer may no longer hold, so the
    // function leaves without touching it.
    if (!BoundFigure() || SelectedIndex() != index)
        return;
    // The old point goes back before Change begins. Otherwise the step would start from the last
    // preview, and undo would not return to the point before the dialog.
    shadow->castPoint = kept;
    if (!confirmed) {
        // The canvas showed the drag: it shows the point as it was again.
        if (previewed)
            Preview(*figure);
        return;
    }
    Change([&](CGraph&, CAdronList&) { shadow->castPoint = edited; });
}

void CObjectPropertyDlg::OnLight() {
    CGraph* figure = BoundFigure();
    CAdron* decoration = SelectedDecoration();
    // Only a relief part has lights and an eye; any other part, or none, gives null and the
    // command does nothing.
    auto* part = decoration ? dynamic_cast<CReliefPart*>(decoration->part.get()) : nullptr;
    if (!figure || !part || !m_borderPanel)
        return;
    if (!m_lightRun) {
        ReportNotAvailable(QStringLiteral("Light"));
        return;
    }
    // The same road as the cast point: a copy edited live, the decoration's
    // own part given back unless the user confirms.
    std::unique_ptr<CAdronPart> kept = part->Clone();
    std::unique_ptr<CAdronPart> edited = part->Clone();
    // The static cast holds because edited is a clone of a part just found to be a CReliefPart.
    auto& editedRelief = static_cast<CReliefPart&>(*edited);
    const int index = SelectedIndex();
    bool confirmed = false, previewed = false;
    {
        const CDisabledWindows still(KeptStill());
        confirmed = m_lightRun(*this, editedRelief, [&] {
            if (CGraph* bound = BoundFigure(); bound && SelectedIndex() == index) {
                // The assignment destroys the part that the local pointer part refers to, so from
                // the first preview on only decoration->part may be used.
                decoration->part = edited->Clone();
                previewed = true;
                Preview(*bound);
            }
        });
    }
    if (!BoundFigure() || SelectedIndex() != index)
        return;
    // The kept clone replaces any preview, so that a confirmed change is recorded from the state
    // before the dialog.
    decoration->part = std::move(kept);
    if (confirmed)
        Change([&](CGraph&, CAdronList&) { decoration->part = edited->Clone(); });
    else if (previewed)
        Preview(*figure);
    // The border panel holds a part of its own, so it is given the decoration's part again,
    // confirmed or restored. Without this the next edit in the panel would write its older lights
    // back.
    if (m_borderPanel)
        m_borderPanel->SetPart(*decoration->part);
}
