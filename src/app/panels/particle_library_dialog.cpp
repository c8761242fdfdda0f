/*
 * Shows a tree of particle presets, their emitters and channels, and edits the particle effect the
 * page is working on. The tree picks the preset, the current emitter and which of two editors is
 * open, the curve graph or the colour gradient. Plain control values travel through m_values:
 * UpdateData moves them between it and the controls, ValuesOfEffect and ValuesIntoEffect between
 * it and the effect. Curve edits skip m_values and go straight into the current emitter's channel.
 * An edit that counts as a step runs BeginChange, the write, ApplyChange and EndChange, in that
 * order, after checks that return early when nothing differs.
 */
#include "app/panels/particle_library_dialog.h"

#include "app/core/qt_clipboard.h"
#include "effects/core/effect_ids.h"
#include "effects/sfx/particle_effect.h"
#include "figures/kinds/scene_services.h"
#include "foundation/io/archive.h"
#include "scene/clipboard.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/graph_table_ctrl.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree's pictures: 0 to 2 the channel kinds (over life, base value,
// variation), 3 a preset or an emitter, 4 an emitter selected.
enum ETreePicture : int {
    kPictureOverLife = 0,
    kPictureBase = 1,
    kPictureVariation = 2,
    kPictureGroup = 3,
    kPictureGroupSelected = 4,
};

// Draws the picture in code at 12 by 12 pixels, the size FillTree asks for again when it takes the
// selected pixmap out of the icon.
QIcon TreePicture(int picture) {
    constexpr int kSide = 12;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    // The half-pixel inset keeps a one-pixel outline sharp and inside the pixmap: the box runs
    // from 1.5 to 10.5, so its stroke covers 1 to 11 of the 12 pixels.
    const QRectF box(1.5, 1.5, kSide - 3, kSide - 3);
    switch (picture) {
    case kPictureOverLife: // a rising curve
        painter.setPen(QPen(QColor(0, 140, 60), 2));
        // Pixmap y grows downwards, so going from (1.5, 9.5) to (10.5, 2.5) makes the line rise.
        painter.drawLine(QPointF(1.5, kSide - 2.5), QPointF(kSide - 1.5, 2.5));
        break;
    case kPictureBase:
        painter.setBrush(QColor(60, 110, 220));
        painter.drawRect(box);
        break;
    case kPictureVariation:
        painter.setBrush(QColor(240, 150, 30));
        // A diamond with its corners at (6, 1), (11, 6), (6, 11) and (1, 6).
        painter.drawPolygon(QPolygonF({QPointF(kSide / 2.0, 1), QPointF(kSide - 1, kSide / 2.0),
                                       QPointF(kSide / 2.0, kSide - 1), QPointF(1, kSide / 2.0)}));
        break;
    case kPictureGroup:
        painter.setBrush(QColor(250, 220, 120));
        painter.drawEllipse(box);
        break;
    // Reached for kPictureGroupSelected, and for a number outside the enum as well.
    default:
        painter.setBrush(QColor(230, 80, 40));
        painter.drawEllipse(box);
        break;
    }
    // Painting has to end before the icon takes the pixmap, because the painter's own destructor
    // would run only after the return value is built.
    painter.end();
    return QIcon(pixmap);
}

// An item's number holds a kind flag and, under kItemIndexMask, an index. A null item gives 0,
// which has no kind flag set and so matches no branch of OnTreeItem.
uint32_t ItemData(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toUInt() : 0u;
}

QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& text, uint32_t data,
                         const QIcon& picture) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, Qt::UserRole, data);
    item->setIcon(0, picture);
    return item;
}

// Turns a gradient into its serialized bytes so that SameStoredValues can compare two of them by
// what would be stored. Serialize runs on a copy, which leaves the const argument alone.
std::vector<uint8_t> GradientBytes(const CGradientFill& gradient) {
    CGradientFill copy = gradient;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    copy.Serialize(ar);
    return file.Detach();
}

} // namespace

// Corrects the spelling for display only; the name in the channel table stays as it is. The tree
// rows and the graph's caption both come through here, so they read the same.
QString ParticleChannelLabel(EParticleChannel channel) {
    QString name = QString::fromLatin1(GetParticleChannelName(channel));
    name.replace(QStringLiteral("Emition"), QStringLiteral("Emission"));
    // An empty name has no first character to raise.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Changes the shown text only. The emitter keeps its own name, so anything that reads or stores
// that name is unaffected.
QString ParticleEmitterLabel(const std::string& name) {
    QString label = QString::fromStdString(name);
    label.replace(QStringLiteral("Paticle"), QStringLiteral("Particle"));
    return label;
}

// The order matters: FillTree needs the tree and HideEditors needs the graph, gradient and
// caption, and BuildLayout creates them.
CParticleLibraryDlg::CParticleLibraryDlg(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    setObjectName(QStringLiteral("ParticleLibrary"));
    BuildLayout();
    FillTree();
    HideEditors();
}

CParticleLibraryDlg::~CParticleLibraryDlg() = default;

// The combo box, check boxes and mix buttons are connected through activated, clicked and
// idClicked, which Qt sends for user actions and not for setCurrentIndex or setChecked.
// UpdateData(false) can therefore fill them without coming back through OnControlChanged as an
// edit.
void CParticleLibraryDlg::BuildLayout() {
    QVBoxLayout* layout = Layout();
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ParticleTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setMinimumSize(220, 200);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 1);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnTreeItem(item); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(m_tree);
        const std::pair<const char*, int> items[] = {
            {"Read Default Attributes Set", kCommandReadDefaults},
            {"Copy Particle Attributes", kCommandCopy},
            {"Paste Particle Attributes", kCommandPaste},
        };
        for (const auto& [text, command] : items) {
            QAction* action = menu.addAction(QString::fromLatin1(text));
            // The command is copied into the lambda, since the loop's binding is gone by the time
            // the action is triggered.
            connect(action, &QAction::triggered, this, [this, c = command] { RunTreeCommand(c); });
        }
        // The requested position is relative to the tree's viewport, so the viewport does the
        // mapping. exec returns after the menu closes, which lets the menu live on the stack.
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });

    // The two channel editors share one place under the tree.
    m_editorCaption = new QLabel(this);
    m_editorCaption->setObjectName(QStringLiteral("ChannelCaption"));
    layout->addWidget(m_editorCaption);
    m_graph = new CGraphTableCtrl(this, kGraphId, 0, QStringLiteral("Current "));
    m_graph->setMinimumSize(260, 190);
    // Lets eventFilter see the mouse button go down and up on the graph, so that OnCurveChanged
    // can join a whole drag into one step.
    m_graph->installEventFilter(this);
    layout->addWidget(m_graph);
    connect(m_graph, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CGraphTableCtrl::kNotifyCurveChanged)
            OnCurveChanged();
    });
    m_gradient = new CColorIconCtrl(this, kGradientId, CColorIconCtrl::kStyleGradient);
    m_gradient->setMinimumSize(200, 40);
    layout->addWidget(m_gradient);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_progress = new CValueEditCtrl(this, kProgressId, 0);
    m_progress->SetRange(CParticleEffect::kMinPeriod, CParticleEffect::kMaxPeriod);
    m_progress->setToolTip(QStringLiteral("Length of the emission cycle in frames"));
    form->addRow(QStringLiteral("Progress"), m_progress);
    // Waits for the completed change; other codes from the edit row are ignored and do not reach
    // the effect.
    connect(m_progress, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            OnControlChanged();
    });
    m_shape = new QComboBox(this);
    m_shape->setObjectName(QStringLiteral("ShapeCombo"));
    // The position in this list is the stored shape number, from 0 for Point to 4 for Ellipse.
    // DoDataExchange saves currentIndex directly, so reordering or inserting names would change
    // the meaning of existing data.
    for (const char* name : {"Point", "Figure", "Line", "Rectangle", "Ellipse"})
        m_shape->addItem(QString::fromLatin1(name));
    form->addRow(QStringLiteral("Shape"), m_shape);
    connect(m_shape, &QComboBox::activated, this, [this] { OnControlChanged(); });
    m_tint = new CColorIconCtrl(
        this, kTintId, CColorIconCtrl::kStyleFixedColour | CColorIconCtrl::kStyleColourPicker);
    m_tint->setMinimumSize(60, 22);
    m_tint->setToolTip(QStringLiteral("Tint colour"));
    form->addRow(QStringLiteral("Color"), m_tint);
    for (CColorIconCtrl* swatch : {m_gradient, m_tint})
        connect(swatch, &CCustomControl::Notify, this, [this](int, int code) {
            if (code == CColorIconCtrl::kNotifyFillChanged)
                OnControlChanged();
        });

    m_add = new QRadioButton(QStringLiteral("Add"), this);
    m_modulate = new QRadioButton(QStringLiteral("Modulate"), this);
    // The group makes the two buttons exclude each other and gives one signal for both. The mode
    // itself is read from m_modulate in DoDataExchange, not from the button ids.
    auto* mix = new QButtonGroup(this);
    mix->addButton(m_add, kParticleMixAdd);
    mix->addButton(m_modulate, kParticleMixModulate);
    auto* mixRow = new QHBoxLayout;
    mixRow->addWidget(m_add);
    mixRow->addWidget(m_modulate);
    mixRow->addStretch(1);
    form->addRow(QStringLiteral("Mix Mode"), mixRow);
    connect(mix, &QButtonGroup::idClicked, this, [this] { OnControlChanged(); });
    layout->addLayout(form);

    m_single = new QCheckBox(QStringLiteral("Single"), this);
    m_single->setToolTip(QStringLiteral("The current emitter keeps exactly one particle alive"));
    m_front = new QCheckBox(QStringLiteral("Particle On the front"), this);
    m_hide = new QCheckBox(QStringLiteral("Hide Object"), this);
    for (QCheckBox* check : {m_single, m_front, m_hide}) {
        layout->addWidget(check);
        connect(check, &QCheckBox::clicked, this, [this] { OnControlChanged(); });
    }
}

// Rebuilds the tree from the preset registry. Rows hold numbers instead of pointers, so they do
// not depend on the temporary sets made here.
void CParticleLibraryDlg::FillTree() {
    const QIcon group = TreePicture(kPictureGroup);
    QIcon emitterPicture = group;
    // The extra pixmap is for the icon's Selected mode, so the view swaps the picture by itself
    // when an emitter row is selected.
    emitterPicture.addPixmap(TreePicture(kPictureGroupSelected).pixmap(12), QIcon::Selected);
    const QIcon kinds[] = {TreePicture(kPictureOverLife), TreePicture(kPictureBase),
                           TreePicture(kPictureVariation)};
    // Clearing the tree can change its current item, and OnTreeItem must not take that for a
    // choice by the user.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    const CParticlePresetRegistry& registry = GetParticlePresetRegistry();
    for (const CParticlePresetInfo* preset : registry.List()) {
        auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(preset->name)});
        // The mask keeps a negative id's high bits from running into the kind flags. OnTreeItem
        // finds the real id again by masking the registry's ids the same way and comparing.
        root->setData(0, Qt::UserRole, (uint32_t(preset->id) & kItemIndexMask) | kPresetItem);
        root->setIcon(0, group);
        // A set of the preset, made only to list its emitters.
        const std::unique_ptr<CParticleSet> set = registry.Create(preset->id);
        // A preset whose set can't be made keeps its top row, without emitters under it.
        if (!set)
            continue;
        for (size_t i = 0; i < set->emitters.size(); ++i) {
            const CParticleEmitter& emitter = set->emitters[i];
            QTreeWidgetItem* item = NewItem(root, ParticleEmitterLabel(emitter.name),
                                            uint32_t(i) | kEmitterItem, emitterPicture);
            const auto& order = GetParticleDisplayOrder();
            // The number stored in a channel row is the position j in the display order, not the
            // channel's enum value. CurveChannel and ShowGraph translate it back through the same
            // order.
            for (size_t j = 0; j < order.size(); ++j) {
                // The kind picks one of three pictures; a value outside 0 to 2 falls back to the
                // first.
                const int kind = emitter.Channel(order[j]).kind;
                NewItem(item, ParticleChannelLabel(order[j]), uint32_t(j) | kChannelItem,
                        kinds[kind >= 0 && kind < 3 ? kind : 0]);
            }
            NewItem(item, QStringLiteral("Color Change"), uint32_t(i) | kColourItem,
                    kinds[kPictureOverLife]);
        }
    }
}

// The id is packed exactly as FillTree packs it, so negative ids are found too. Null means that
// the registry listed no such preset when the tree was filled.
QTreeWidgetItem* CParticleLibraryDlg::PresetItem(int presetId) const {
    const uint32_t data = (uint32_t(presetId) & kItemIndexMask) | kPresetItem;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (ItemData(m_tree->topLevelItem(i)) == data)
            return m_tree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* CParticleLibraryDlg::ChildItem(QTreeWidgetItem* parent, uint32_t data) {
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (ItemData(parent->child(i)) == data)
            return parent->child(i);
    return nullptr;
}

// Null when the page has no effect or has one of another type, so callers test the result before
// using it.
CParticleEffect* CParticleLibraryDlg::Effect() const {
    return dynamic_cast<CParticleEffect*>(GetFormEffect());
}

// Points into the set's own emitters, so fetch it anew after the set is replaced, as ChoosePreset
// does. With three emitters the valid indices are 0 to 2; -1 or 3 gives null.
CParticleEmitter* CParticleLibraryDlg::CurrentEmitter() const {
    CParticleEffect* effect = Effect();
    if (!effect)
        return nullptr;
    CParticleSet& set = effect->GetParticleSet();
    if (set.currentEmitter < 0 || size_t(set.currentEmitter) >= set.emitters.size())
        return nullptr;
    return &set.emitters[size_t(set.currentEmitter)];
}

// The channel the graph edits, found from the open editor's display position and the current
// emitter. It is null while m_curveChannel is -1, and DoDataExchange and OnCurveChanged then leave
// curves alone.
CParticleChannel* CParticleLibraryDlg::CurveChannel() const {
    CParticleEmitter* emitter = CurrentEmitter();
    if (!emitter || m_curveChannel < 0 || m_curveChannel >= kParticleChannelCount)
        return nullptr;
    return &emitter->Channel(GetParticleDisplayOrder()[size_t(m_curveChannel)]);
}

// Without an effect the result is a default CValues, and without a current emitter the single flag
// and the gradient keep their defaults.
CParticleLibraryDlg::CValues CParticleLibraryDlg::ValuesOfEffect() const {
    CValues values;
    CParticleEffect* effect = Effect();
    if (!effect)
        return values;
    values.period = effect->period;
    values.front = effect->particlesInFront;
    values.hide = effect->hideObject;
    values.shape = effect->GetParams().shape;
    values.tint = effect->GetParams().tintColour;
    values.mix = effect->GetParticleSet().mixMode;
    if (const CParticleEmitter* emitter = CurrentEmitter()) {
        values.single = emitter->single;
        values.gradient = emitter->gradient;
    }
    return values;
}

// The counterpart of ValuesOfEffect; a field added to one belongs in the other. The single flag
// and the gradient go to the current emitter alone, so its neighbours in the set keep theirs.
void CParticleLibraryDlg::ValuesIntoEffect(const CValues& values) {
    CParticleEffect* effect = Effect();
    if (!effect)
        return;
    effect->period = values.period;
    effect->particlesInFront = values.front;
    effect->hideObject = values.hide;
    effect->GetParams().shape = values.shape;
    effect->GetParams().tintColour = values.tint;
    effect->GetParticleSet().mixMode = values.mix;
    if (CParticleEmitter* emitter = CurrentEmitter()) {
        emitter->single = values.single;
        emitter->gradient = values.gradient;
    }
}

// The period is left out on purpose: OnControlChanged handles a change of period alone without a
// step.
bool CParticleLibraryDlg::SameStoredValues(const CValues& a, const CValues& b) {
    return a.front == b.front && a.hide == b.hide && a.shape == b.shape && a.tint == b.tint &&
           a.single == b.single && a.mix == b.mix &&
           GradientBytes(a.gradient) == GradientBytes(b.gradient);
}

// Runs in both directions: IsSaving means from the controls into m_values, otherwise from m_values
// into the controls.
void CParticleLibraryDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, m_front, m_values.front);
    DDX_Check(dx, m_hide, m_values.hide);
    DDX_Check(dx, m_single, m_values.single);
    DDX_EditCtrlInt(dx, kProgressId, m_values.period);
    if (dx.IsSaving())
        m_values.mix = m_modulate->isChecked() ? kParticleMixModulate : kParticleMixAdd;
    else
        (m_values.mix == kParticleMixModulate ? m_modulate : m_add)->setChecked(true);
    DDX_ColorIconCtrlColor(dx, kTintId, m_values.tint);
    // The curve is only ever loaded here. Edits return through OnCurveChanged, which needs to see
    // each one as it happens.
    if (!dx.IsSaving()) {
        if (const CParticleChannel* channel = CurveChannel())
            m_graph->SetCurve(channel->curve);
    }
    // While the gradient editor is closed its swatch may hold another emitter's stops, so it is
    // neither filled nor read.
    if (m_colourChannel) {
        // The swatch shows the stops as a plain left-to-right gradient; the
        // particles read only the stops, and the gradient's own kind and
        // angle stay as they are.
        const int32_t kind = m_values.gradient.shapeKind;
        const float angle = m_values.gradient.angle;
        CGradientFill shown = m_values.gradient;
        shown.shapeKind = 0;
        shown.angle = 0;
        DDX_ColorIconCtrlGradient(dx, kGradientId, shown);
        // Puts back what was masked for display: a gradient of kind 2 at 45 degrees is shown as
        // kind 0 at 0 degrees, and is saved with the edited stops and again 2 and 45.
        if (dx.IsSaving()) {
            shown.shapeKind = kind;
            shown.angle = angle;
            m_values.gradient = shown;
        }
    }
    // On loading, a shape number outside the list, such as 7 with five entries, selects nothing.
    if (dx.IsSaving())
        m_values.shape = m_shape->currentIndex();
    else
        m_shape->setCurrentIndex(
            m_values.shape >= 0 && m_values.shape < m_shape->count() ? m_values.shape : -1);
}

// Brings the page in line with the effect, which may be a different one or none since the last
// call. With none, the page is disabled and the controls show default values.
void CParticleLibraryDlg::Refresh() {
    CParticleEffect* effect = Effect();
    setEnabled(effect != nullptr);
    // An open editor belongs to the effect it was opened for, so it closes when the effect
    // changes. For the same effect it stays open and is reloaded below.
    if (effect != m_shownEffect) {
        m_shownEffect = effect;
        HideEditors();
    }
    m_values = ValuesOfEffect();
    UpdateData(false);
    if (!effect)
        return;
    // The outline may have changed while the page was away.
    effect->RefreshPath();
    // With an editor open, the tree's current row is the channel being edited and must not jump to
    // the preset.
    if (m_curveChannel < 0 && !m_colourChannel)
        SelectPresetItem();
}

void CParticleLibraryDlg::SelectPresetItem() {
    CParticleEffect* effect = Effect();
    if (!effect)
        return;
    QTreeWidgetItem* root = PresetItem(effect->GetParticleSet().GetPresetId());
    // An emitter the user picked under the preset stays selected.
    QTreeWidgetItem* top = m_tree->currentItem();
    // Climbs from the current row to its preset row, so that an emitter or channel row counts as
    // being under that preset.
    while (top && top->parent())
        top = top->parent();
    if (!root || top == root)
        return;
    // This selection follows the effect; unblocked, it would run OnTreeItem as if the user had
    // picked the row.
    const QSignalBlocker quiet(m_tree);
    m_tree->setCurrentItem(root);
}

// Resets the state along with the widgets: -1 and false make CurveChannel return null and stop the
// gradient exchange. ShowGraph and ShowGradient both start here, so at most one editor is open.
void CParticleLibraryDlg::HideEditors() {
    m_curveChannel = -1;
    m_colourChannel = false;
    m_graph->hide();
    m_gradient->hide();
    m_editorCaption->hide();
}

// The channel is a display position and must lie below kParticleChannelCount, since it indexes the
// order unchecked; OnTreeItem tests it first.
void CParticleLibraryDlg::ShowGraph(int channel) {
    HideEditors();
    // Set before UpdateData, because the exchange finds the curve to load through this index.
    m_curveChannel = channel;
    const QString name = ParticleChannelLabel(GetParticleDisplayOrder()[size_t(channel)]);
    m_graph->SetText(name);
    m_editorCaption->setText(name);
    m_editorCaption->show();
    m_graph->show();
    m_graph->update();
    m_values = ValuesOfEffect();
    UpdateData(false);
}

void CParticleLibraryDlg::ShowGradient() {
    HideEditors();
    // Must be true before UpdateData, or the exchange would skip the gradient and the swatch would
    // keep its old stops.
    m_colourChannel = true;
    m_editorCaption->setText(QStringLiteral("Color over life"));
    m_editorCaption->show();
    m_gradient->show();
    m_values = ValuesOfEffect();
    UpdateData(false);
}

// Acts on the row's kind flag. Picking a preset can replace the set, picking an emitter moves the
// current index without a step, and picking a channel or colour row opens an editor.
void CParticleLibraryDlg::OnTreeItem(QTreeWidgetItem* item) {
    CParticleEffect* effect = Effect();
    if (!item || !effect)
        return;
    const uint32_t data = ItemData(item);
    const int index = int(data & kItemIndexMask);
    CParticleSet& set = effect->GetParticleSet();
    if (data & kPresetItem) {
        HideEditors();
        // The preset's id, sign and all, from the registry's list.
        for (const CParticlePresetInfo* preset : GetParticlePresetRegistry().List())
            if ((uint32_t(preset->id) & kItemIndexMask) == uint32_t(index))
                ChoosePreset(preset->id);
        return;
    }
    if (data & kEmitterItem) {
        // The tree lists every preset's emitters; one past the set's own
        // names none of them.
        if (size_t(index) < set.emitters.size())
            set.currentEmitter = index;
        HideEditors();
        // The single flag and the gradient differ between emitters, so the values are read again
        // after the switch.
        m_values = ValuesOfEffect();
        UpdateData(false);
        return;
    }
    if ((data & kChannelItem) && index < kParticleChannelCount) {
        // The channel of the current emitter: the one last chosen in the
        // tree, whichever emitter the item stands under.
        ShowGraph(index);
        return;
    }
    // The emitter index stored in the row is not used; the gradient shown is the current
    // emitter's.
    if (data & kColourItem)
        ShowGradient();
}

void CParticleLibraryDlg::ChoosePreset(int presetId) {
    CParticleEffect* effect = Effect();
    // Picking the preset already in use ends here, so its edited set is not replaced by a fresh
    // one.
    if (!effect || presetId == effect->GetParticleSet().GetPresetId())
        return;
    // Made before BeginChange, so a preset that can't be created leaves neither an open step nor a
    // changed effect.
    std::unique_ptr<CParticleSet> set = GetParticlePresetRegistry().Create(presetId);
    if (!set)
        return;
    BeginChange();
    // The set that goes keeps its edits in its preset file, which brings
    // them back when the preset is chosen again.
    effect->GetParticleSet().SavePresetFile();
    effect->SetParticleSet(std::move(set));
    m_values = ValuesOfEffect();
    UpdateData(false);
    ApplyChange();
    EndChange();
}

// Compares the effect's values with what the controls now say and records a step only for a stored
// difference. Changing Progress alone from 30 to 60 writes the period and redraws; changing the
// tint as well writes both in one step.
void CParticleLibraryDlg::OnControlChanged() {
    CParticleEffect* effect = Effect();
    if (!effect)
        return;
    // Taken from the effect before UpdateData(true) overwrites m_values, so there is something to
    // compare with.
    const CValues was = ValuesOfEffect();
    UpdateData(true);
    const CValues now = m_values;
    if (SameStoredValues(was, now)) {
        if (now.period != was.period) {
            // Not part of the stored record: no step, the particles replay.
            effect->period = now.period;
            GetScene().RedrawCanvas();
        }
        return;
    }
    BeginChange();
    ValuesIntoEffect(now);
    ApplyChange();
    EndChange();
}

void CParticleLibraryDlg::OnCurveChanged() {
    CParticleChannel* channel = CurveChannel();
    if (!channel)
        return;
    const CCurve& edited = m_graph->Curve();
    // Equal points mean that nothing stored has changed, so this path records no step.
    if (edited.GetPoints() == channel->curve.GetPoints()) {
        // A zoom: the layout travels with the curve in memory only.
        channel->curve = edited;
        return;
    }
    // A press on the graph (a point inserted and dragged) is one step,
    // closed on release; the menu's and the keyboard's edits one each.
    if (m_graphPressed && !m_graphChanging) {
        // The first change of a drag opens the step and later ones pass both branches. A drag that
        // reports three changes gives one BeginChange, three ApplyChange calls and, on release,
        // one EndChange.
        m_graphChanging = true;
        BeginChange();
    } else if (!m_graphPressed) {
        BeginChange();
    }
    channel->curve = edited;
    ApplyChange();
    if (!m_graphPressed)
        EndChange();
    // Gives the keyboard back to the graph, so that the next key edit reaches it.
    m_graph->setFocus(Qt::OtherFocusReason);
}

// Qt runs this before the graph handles the event, so m_graphPressed is already set when the press
// itself inserts a point. The event is passed on, and the graph still gets it.
bool CParticleLibraryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_graph) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_graphPressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   mouse->button() == Qt::LeftButton) {
            m_graphPressed = false;
            // A click that changed no point opened no step, so there is none to close.
            if (m_graphChanging) {
                m_graphChanging = false;
                EndChange();
            }
        }
    }
    return CTransitionPage::eventFilter(watched, event);
}

// Prefers the clipboard the page was given. Otherwise it makes its own on first use and keeps it
// in a member, so the returned reference outlives the call.
IClipboard& CParticleLibraryDlg::ClipboardToUse() {
    if (IClipboard* clipboard = Clipboard())
        return *clipboard;
    if (!m_ownClipboard)
        m_ownClipboard = std::make_unique<CQtClipboard>();
    return *m_ownClipboard;
}

// Tests the effect once for the commands below; ReadDefaults relies on this and does not test
// again.
void CParticleLibraryDlg::RunTreeCommand(int command) {
    CParticleEffect* effect = Effect();
    if (!effect)
        return;
    switch (command) {
    case kCommandReadDefaults:
        ReadDefaults();
        break;
    case kCommandCopy:
        if (const CParticleEmitter* emitter = CurrentEmitter())
            CopyParticleAttributes(*emitter, ClipboardToUse());
        break;
    case kCommandPaste:
        PasteAttributes();
        break;
    default:
        return;
    }
    // Reloads the controls even when a command returned early; an unknown command has already left
    // by the default branch.
    m_values = ValuesOfEffect();
    UpdateData(false);
}

void CParticleLibraryDlg::ReadDefaults() {
    CParticleEffect* effect = Effect();
    CParticleSet& set = effect->GetParticleSet();
    // Read into a copy first: without a default file, or with one that
    // holds what the set holds, nothing changes and no step is recorded.
    std::unique_ptr<CParticleSet> trial = GetParticlePresetRegistry().Create(set.GetPresetId());
    if (!trial)
        return;
    CParticleParams params = effect->GetParams();
    trial->SetParams(&params, false);
    // The file is read first, then the two sets are compared by their written form, so differences
    // that are not written do not count.
    if (!trial->ReadDefaults() || trial->Write() == set.Write())
        return;
    BeginChange();
    // The trial served for the comparison only; the live set reads the defaults itself, inside the
    // step.
    set.ReadDefaults();
    m_values = ValuesOfEffect();
    UpdateData(false);
    ApplyChange();
    EndChange();
}

void CParticleLibraryDlg::PasteAttributes() {
    CParticleEmitter* emitter = CurrentEmitter();
    if (!emitter)
        return;
    // The paste goes into a copy, so a clipboard without usable attributes leaves the emitter as
    // it was. Pasting what the emitter already holds gives equal records and records no step.
    CParticleEmitter pasted = *emitter;
    if (!PasteParticleAttributes(pasted, ClipboardToUse()) ||
        WriteParticleEmitter(pasted) == WriteParticleEmitter(*emitter))
        return;
    BeginChange();
    *emitter = std::move(pasted);
    m_values = ValuesOfEffect();
    UpdateData(false);
    ApplyChange();
    EndChange();
}

// Ties the page to the particle effect's id among the form effects. It has to run before a page
// for that effect is asked for; the factory makes a new page under the parent it is given.
void RegisterParticleLibraryPage() {
    RegisterEffectPage(EEffectKind::Form, kParticleEffectId,
                       [](QWidget* parent) { return new CParticleLibraryDlg(parent); });
}
