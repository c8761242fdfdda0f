/*
 * Implements the pages of two form effects that are shaped by lines: one steers the line editing
 * with radios and buttons, the other edits the lines in two picture windows that share scroll bars
 * and zoom. Refresh binds a page to its effect and installs callbacks there, and m_hooked
 * remembers which effect has them so that they can be taken out again. Edits of the lines run
 * between a before and an after undo snapshot. Parameter changes are announced with EffectNotify,
 * which lets the effect panel key the figure.
 */
#include "app/panels/feature_line_pages.h"

#include "app/core/remembered_folder.h"
#include "effects/core/effect_ids.h"
#include "effects/feature_form.h"
#include "effects/morpher.h"
#include "figures/animation/effect_key_track.h"
#include "figures/kinds/graph.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"
#include "ui/option_panel.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The held flags carry keys that Qt does not count as modifiers, such as Tab, which the picture
// window tracks in m_keys. Shift and Ctrl are read from the event and added to them.
uint32_t MouseFlags(const QMouseEvent* event, uint32_t held) {
    uint32_t flags = held;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kFeatureShift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kFeatureControl;
    return flags;
}

POINT At(const QMouseEvent* event) {
    // Qt gives the position in fractions, and the casts cut them off toward zero, so 10.7 becomes
    // 10.
    return POINT{int32_t(event->position().x()), int32_t(event->position().y())};
}

// A small picture for a tool button, drawn here.
QIcon ToolIcon(int command) {
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (command) {
    case CMorpherPanel::kOpenCommand:
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(2, 5, 12, 8);
        p.drawLine(2, 5, 5, 3);
        break;
    case CMorpherPanel::kNewLineCommand:
        p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(7, 4), QPoint(13, 10)}));
        p.drawLine(11, 2, 11, 6);
        p.drawLine(9, 4, 13, 4);
        break;
    case CMorpherPanel::kDeleteHitCommand:
        p.drawRect(5, 5, 6, 6);
        p.setPen(QPen(Qt::red, 1.5));
        p.drawLine(3, 3, 13, 13);
        break;
    case CMorpherPanel::kModifyCommand:
        p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(7, 4), QPoint(13, 10)}));
        p.setBrush(Qt::red);
        p.drawRect(5, 2, 4, 4);
        break;
    case CMorpherPanel::kDeleteSelectedCommand:
        p.setBrush(Qt::red);
        p.drawRect(5, 5, 6, 6);
        p.drawLine(3, 13, 13, 3);
        break;
    // The arrows follow the order of the windows: the destination is the lower one, so copying to
    // it points down. The copy back to the figure takes the default case, which points up.
    case CMorpherPanel::kCopyToDestinationCommand:
        p.drawLine(8, 2, 8, 13);
        p.drawLine(4, 9, 8, 13);
        p.drawLine(12, 9, 8, 13);
        break;
    default:
        p.drawLine(8, 3, 8, 14);
        p.drawLine(4, 7, 8, 3);
        p.drawLine(12, 7, 8, 3);
        break;
    }
    return QIcon(QPixmap::fromImage(image));
}

struct CToolInfo {
    int command;
    const char* tip;
    // True for an edit state whose button stays down, false for a command that acts once.
    bool check;
};

// The strip's buttons are created in the order of this table, and each command becomes the
// button's id in the group.
constexpr CToolInfo kMorpherTools[] = {
    {CMorpherPanel::kOpenCommand, "Open Morpher Destination image file", false},
    {CMorpherPanel::kNewLineCommand,
     "Add New feature Line, click and drag line, click right mouse button to end, press Ctrl key "
     "to set the line closed",
     true},
    {CMorpherPanel::kDeleteHitCommand, "Delete Hit Line Point", true},
    {CMorpherPanel::kModifyCommand,
     "Modify feature Line. To Close/Open feature Line, [Tab] key + Left Mouse button Click Point",
     true},
    {CMorpherPanel::kDeleteSelectedCommand, "Delete Selected Line Point", false},
    {CMorpherPanel::kCopyToDestinationCommand, "Copy source Select point to destination", false},
    {CMorpherPanel::kCopyToFigureCommand, "Copy destination Select point to source", false},
};

} // namespace

// Climbs the parent chain to the first option panel and takes its scene. The result is null while
// the page sits in no such panel, so the callers test it and ask when they need it, not in a
// constructor.
CSceneManager* SceneOfPage(const QWidget* page) {
    for (const QWidget* w = page; w; w = w->parentWidget())
        if (const auto* panel = qobject_cast<const COptionPanel*>(w))
            return &panel->Scene();
    return nullptr;
}

// --- Feature Form ---------------------------------------------------------

CFeatureFormPanel::CFeatureFormPanel(QWidget* parent) : CEffectParamDialog(kTemplateId, parent) {
    auto* layout = new QVBoxLayout(this);
    m_targets = new QButtonGroup(this);
    const auto radio = [this](QButtonGroup* group, int id, const char* text, QLayout* into) {
        auto* b = new QRadioButton(QString::fromLatin1(text), this);
        group->addButton(b, id);
        into->addWidget(b);
    };
    radio(m_targets, kFeatureTargetId, "Feature Line Define", layout);
    radio(m_targets, kFormTargetId, "Form(Dynamic) Line Define", layout);
    auto* states = new QGroupBox(QStringLiteral("Line Edit State"), this);
    auto* statesLayout = new QVBoxLayout(states);
    // The states have a group of their own, apart from the targets, so that checking a radio in
    // one group does not clear the choice in the other.
    m_modes = new QButtonGroup(this);
    radio(m_modes, kNewLinesId, "New Lines", statesLayout);
    radio(m_modes, kModifyLinesId, "Modify Lines", statesLayout);
    radio(m_modes, kDeleteLinesId, "Delete Lines", statesLayout);
    layout->addWidget(states);
    m_resetDeform = new QPushButton(QStringLiteral("Reset Deform"), this);
    m_resetSelected = new QPushButton(QStringLiteral("Reset Deform of Selected Points"), this);
    layout->addWidget(m_resetDeform);
    layout->addWidget(m_resetSelected);
    auto* lineRow = new QHBoxLayout;
    m_closeLine = new QPushButton(QStringLiteral("Close/Open Line [Tab]"), this);
    m_maskLine = new QPushButton(QStringLiteral("Mask Line [M]"), this);
    lineRow->addWidget(m_closeLine);
    lineRow->addWidget(m_maskLine);
    layout->addLayout(lineRow);
    auto* edgeRow = new QHBoxLayout;
    m_edge =
        new CValueEditCtrl(this, kEdgeSizeId, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    m_edge->SetFormat(3, 0);
    m_edge->SetStep(1);
    m_edge->SetRange(0, 100);
    edgeRow->addWidget(m_edge);
    edgeRow->addWidget(new QLabel(QStringLiteral("Mask Edge Size"), this));
    layout->addLayout(edgeRow);
    for (const char* text :
         {"Select a line point, then close or open its line (not in the New Lines state)",
          "Select a line point, then set or unset its line as a mask (not in the New Lines "
          "state)"}) {
        auto* note = new QLabel(QString::fromLatin1(text), this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addStretch(1);

    connect(m_targets, &QButtonGroup::idClicked, this, [this](int) { OnRadio(); });
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int) { OnRadio(); });
    connect(m_resetDeform, &QAbstractButton::clicked, this,
            [this] { Recorded([](CFeatureFormEffect& e) { e.ResetDeform(); }); });
    connect(m_resetSelected, &QAbstractButton::clicked, this,
            [this] { Recorded([](CFeatureFormEffect& e) { e.ResetSelectedPoints(); }); });
    connect(m_closeLine, &QAbstractButton::clicked, this,
            [this] { Recorded([](CFeatureFormEffect& e) { e.ToggleSelectedLine(false); }); });
    connect(m_maskLine, &QAbstractButton::clicked, this,
            [this] { Recorded([](CFeatureFormEffect& e) { e.ToggleSelectedLine(true); }); });
    connect(m_edge, &CCustomControl::Command, this, [this](int, int code) {
        // Values passed through while the number is still changing are ignored, so one adjustment
        // makes one undo step.
        if (code != kNotifyChangeComplete)
            return;
        Recorded([this](CFeatureFormEffect& e) {
            // The control is read inside the recorded edit, because reading it also sets the
            // effect's edge size. Done earlier, the before snapshot would already hold the new
            // size.
            UpdateData(true);
            // The new edge shows at once.
            e.SetModified(1);
            e.BuildMask();
        });
    });
    UpdateData(false);
}

CFeatureFormPanel::~CFeatureFormPanel() {
    // The hooked effect is touched only if it is still the bound one, since otherwise it may no
    // longer exist. The structure hook captures this page, so an effect that outlives the page
    // must not keep it.
    if (m_hooked && GetFormEffect() == m_hooked) {
        m_hooked->SetEditShown(false);
        m_hooked->SetKeyFrames(nullptr);
        m_hooked->SetStructureHook(nullptr);
    }
}

CFeatureFormEffect* CFeatureFormPanel::Effect() const {
    // Null when no effect is bound or when the bound one is of another class, so each user of the
    // result tests it first.
    return dynamic_cast<CFeatureFormEffect*>(GetFormEffect());
}

QAbstractButton* CFeatureFormPanel::Button(int id) const {
    if (id == kResetDeformId)
        return m_resetDeform;
    if (id == kResetSelectedId)
        return m_resetSelected;
    if (id == kCloseLineId)
        return m_closeLine;
    if (id == kMaskLineId)
        return m_maskLine;
    // The push buttons above are in no group and are matched by hand. The radios are found by
    // their group id, and an id that neither group knows gives null.
    if (QAbstractButton* b = m_targets->button(id))
        return b;
    return m_modes->button(id);
}

// The edit target and state belong to the page, while the edge size belongs to the effect. Loading
// therefore checks the radios from the page's own variables but fetches the edge size first.
// Saving runs the other way, from the controls to the variables and then to the effect.
void CFeatureFormPanel::DoDataExchange(CDataExchange& dx) {
    CFeatureFormEffect* effect = Effect();
    if (dx.IsSaving()) {
        target = m_targets->checkedId() == kFormTargetId ? 1 : 0;
        const int id = m_modes->checkedId();
        // Modify is 1, delete is 2, and new lines or no checked radio is 0. The loading half below
        // maps the same numbers back to the radios, so the two must change together.
        editMode = id == kModifyLinesId ? 1 : id == kDeleteLinesId ? 2 : 0;
    }
    // The fetch must come before the exchange call, which shows edgeSize in the control. When
    // saving, the same call fills edgeSize, so the effect is set after it.
    if (effect && !dx.IsSaving())
        edgeSize = effect->GetMaskEdgeSize();
    DDX_EditCtrlInt(dx, kEdgeSizeId, edgeSize);
    if (dx.IsSaving()) {
        if (effect) {
            effect->SetEditTarget(target);
            effect->SetEditMode(editMode);
            effect->SetMaskEdgeSize(edgeSize);
        }
        return;
    }
    if (QAbstractButton* b = m_targets->button(target ? kFormTargetId : kFeatureTargetId))
        b->setChecked(true);
    const int modeId = editMode == 1   ? kModifyLinesId
                       : editMode == 2 ? kDeleteLinesId
                                       : kNewLinesId;
    if (QAbstractButton* b = m_modes->button(modeId))
        b->setChecked(true);
}

void CFeatureFormPanel::Refresh() {
    CFeatureFormEffect* effect = Effect();
    // The effect that was shown before gives up its callbacks, so that it cannot change a page
    // that now shows another. It must still exist when this runs.
    if (m_hooked && m_hooked != effect) {
        m_hooked->SetEditShown(false);
        m_hooked->SetKeyFrames(nullptr);
        m_hooked->SetStructureHook(nullptr);
    }
    m_hooked = effect;
    if (effect) {
        // The page's edit target and state apply to the effect it shows.
        effect->SetEditTarget(target);
        effect->SetEditMode(editMode);
        effect->SetEditShown(true);
        CSceneManager* scene = SceneOfPage(this);
        // The keys are gathered anew at each call, because the current figure and its track can
        // change after Refresh. The pointers belong to the track's keys, so a caller must not keep
        // the list beyond a change of the track.
        effect->SetKeyFrames([scene, effect]() {
            std::vector<CFeatureLines*> keys;
            CGraph* figure = scene ? scene->GetCurrentObject() : nullptr;
            // If the current figure no longer carries this effect, the list is empty, and so
            // another figure's keys are not edited by mistake.
            if (!figure || figure->GetFormEffect() != effect)
                return keys;
            CEffectKeyTrack* track = figure->GetKeyTracks().GetFormEffectTrack();
            if (!track)
                return keys;
            for (int i = 0; i < track->GetKeyCount(); ++i)
                if (CEffectKey* key = track->GetTypedKey(i))
                    if (auto* lines = dynamic_cast<CFeatureFormKey*>(key->value.param.get()))
                        keys.push_back(lines);
            return keys;
        });
        // The effect's edit state can change under the page (a finished
        // line moves on to modify lines): the radios follow it.
        effect->SetStructureHook([this, effect] {
            // Data flows only from the effect to the page here. Loading does not write to the
            // effect, and setChecked does not raise idClicked, so the hook cannot set itself off
            // again.
            editMode = effect->GetEditMode();
            UpdateData(false);
        });
    }
    UpdateData(false);
}

// Runs an edit as one undo step: snapshot 0 before it and snapshot 1 after it. The notice goes out
// before the second snapshot, so that a key made in answer to it is part of the same step. Without
// a scene or a current figure the edit still runs, but it is not recorded.
template <class F> void CFeatureFormPanel::Recorded(F edit) {
    CFeatureFormEffect* effect = Effect();
    if (!effect)
        return;
    CSceneManager* scene = SceneOfPage(this);
    CGraph* figure = scene ? scene->GetCurrentObject() : nullptr;
    if (scene && figure)
        scene->RecordObjectChange(*figure, 0, 0);
    edit(*effect);
    effect->SetModified(1);
    emit EffectNotify(kNotifyParamsChanged);
    if (scene && figure)
        scene->RecordObjectChange(*figure, 1, 0);
}

void CFeatureFormPanel::DeleteSelected() {
    Recorded([](CFeatureFormEffect& e) { e.RequestDelete(); });
}

// Takes no undo snapshot. It is reached by user clicks only, since idClicked is not raised when
// DoDataExchange checks a radio.
void CFeatureFormPanel::OnRadio() {
    UpdateData(true);
    if (CFeatureFormEffect* effect = Effect()) {
        effect->SetModified(1);
        emit EffectNotify(kNotifyParamsChanged);
    }
}

// --- Morpher picture window ----------------------------------------------

CMorpherImageWnd::CMorpherImageWnd(QWidget* parent, QScrollBar* horizontal, QScrollBar* vertical)
    : QWidget(parent), m_horizontal(horizontal), m_vertical(vertical) {
    // Tracking delivers moves with no button down, which the hover selection, the cursor shape and
    // a line drawn click by click all need.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(120, 90);
}

CMorpherImageWnd::~CMorpherImageWnd() = default;

void CMorpherImageWnd::SetLines(CFeatureLines* set) {
    // A drag works on the line set it was started with, so it is dropped before the set is
    // exchanged.
    m_drag.reset();
    m_lines = set;
    if (m_lines) {
        UpdateScrollBars();
        // UpdateScrollBars returns early when there is no picture, so the offset is set here as
        // well.
        m_lines->SetOffset(m_scroll);
    }
    update();
}

void CMorpherImageWnd::SetPicture(const CArgbImage* picture) {
    // Only the pointer is kept. The picture must stay alive until another one, or null, is set.
    m_picture = picture;
    UpdateScrollBars();
    update();
}

void CMorpherImageWnd::SetZoom(float z) {
    if (!m_lines)
        return;
    z = std::clamp(z, 0.25f, 4.0f);
    // The scroll position grows by the same factor as the picture, so the same spot stays at the
    // top left corner: going from scale 1 to 2 turns a scroll of 100 into 200. The factor needs
    // the old scale, so it is worked out before SetScale, and the bars are updated after it
    // because they measure with the new one.
    const float f = z / m_lines->GetScale();
    m_scroll = POINT{int32_t(float(m_scroll.x) * f), int32_t(float(m_scroll.y) * f)};
    m_lines->SetScale(z);
    UpdateScrollBars();
    m_lines->SetOffset(m_scroll);
    update();
}

void CMorpherImageWnd::UpdateScrollBars() {
    if (!m_picture || !m_lines)
        return;
    const float s = m_lines->GetScale();
    const int extentX = int(float(m_picture->Width()) * s);
    const int extentY = int(float(m_picture->Height()) * s);
    const auto apply = [](QScrollBar* bar, int extent, int page, int32_t& position) {
        if (!bar)
            return;
        // The position refers to m_scroll, so the clamped value stays with the window. A picture
        // 400 wide at scale 2 in a window 300 wide has an extent of 800 and scrolls from 0 to 500.
        // One that fits goes back to 0 and its bar is disabled.
        position = std::clamp(position, 0, std::max(0, extent - page));
        if (page < extent) {
            bar->setRange(0, extent - page);
            bar->setPageStep(page);
            bar->setEnabled(true);
            bar->setValue(position);
        } else {
            position = 0;
            bar->setRange(0, 0);
            bar->setEnabled(false);
        }
    };
    apply(m_horizontal, extentX, width(), m_scroll.x);
    apply(m_vertical, extentY, height(), m_scroll.y);
    m_lines->SetOffset(m_scroll);
}

void CMorpherImageWnd::OnScroll(bool vertical) {
    if (vertical && m_vertical)
        m_scroll.y = m_vertical->value();
    else if (!vertical && m_horizontal)
        m_scroll.x = m_horizontal->value();
    // The line set needs the offset the picture is drawn with, or clicks would be matched to
    // points away from where they show.
    if (m_lines)
        m_lines->SetOffset(m_scroll);
    update();
}

void CMorpherImageWnd::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture || !m_lines || !m_picture->HasPixels())
        return;
    const float s = m_lines->GetScale();
    // Wraps the effect's pixels without copying them, at four bytes a pixel.
    const QImage picture(reinterpret_cast<const uchar*>(m_picture->Pixels()), m_picture->Width(),
                         m_picture->Height(), m_picture->Width() * 4, QImage::Format_ARGB32);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(-m_scroll.x, -m_scroll.y, int(float(m_picture->Width()) * s),
                      int(float(m_picture->Height()) * s)),
                picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const POINT off = m_lines->GetOffset();
    // Subtracts the offset but does not multiply by the scale, so the points count as zoomed
    // picture pixels: with an offset of 100, a point at 150 is drawn at 50 whatever the zoom.
    const auto at = [&](const CFPoint& q) { return QPoint(int(q.x) - off.x, int(q.y) - off.y); };
    const CFeatureLineSelection* selection = m_lines->GetSelection();
    // The frame around the selection is drawn only in the modify mode and from two picked points
    // on, since a single point spans no box.
    if (m_lines->GetMode() == CFeatureLines::kModifyLines && selection &&
        selection->picks.size() > 1) {
        const CFRect& box = m_lines->Handles().rect;
        p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            QRectF(box.left - float(off.x), box.top - float(off.y), box.Width(), box.Height()));
    }
    for (const CFeatureLine& line : m_lines->lines) {
        p.setPen(QPen(line.mask ? QColor(255, 0, 0) : QColor(0, 255, 0), 1));
        const size_t n = line.points.size();
        // A closed line of 4 points has 4 segments, and the modulo leads the last one from point 3
        // back to point 0. An open one has 3. The test for zero keeps n - 1 from wrapping around
        // in an unsigned type.
        const size_t segments = line.closed ? n : (n ? n - 1 : 0);
        for (size_t j = 0; j < segments && n > 1; ++j)
            p.drawLine(at(line.points[j]), at(line.points[(j + 1) % n]));
        // The pen goes back to green here, so a mask line has red segments but the same green
        // point markers as other lines.
        p.setPen(QPen(QColor(0, 255, 0), 1));
        for (const CFPoint& q : line.points) {
            const QPoint c = at(q);
            p.drawRect(c.x() - 3, c.y() - 3, 5, 5);
        }
    }
    // Picks are painted after the lines so that they cover the markers. A pick that PointAt cannot
    // resolve is skipped.
    if (selection)
        for (const auto& pick : selection->picks)
            if (const CFPoint* q = m_lines->PointAt(pick.line, pick.point)) {
                const QPoint c = at(*q);
                p.fillRect(c.x() - 3, c.y() - 3, 6, 6, Qt::red);
            }
}

void CMorpherImageWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateScrollBars();
}

void CMorpherImageWnd::mousePressEvent(QMouseEvent* event) {
    if (!m_lines)
        return;
    setFocus();
    const POINT p = At(event);
    if (event->button() == Qt::RightButton) {
        // The right button ends a line that is being drawn, and Ctrl closes it. With no drag under
        // way this does nothing.
        EndDrag(event->modifiers() & Qt::ControlModifier);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A line drawn click by click keeps its drag alive between clicks. Further presses go to that
    // drag and return before m_before, so the whole line stays one undo step.
    if (m_drag && m_drag->TakesPresses()) {
        m_drag->Press(p);
        update();
        return;
    }
    // The press itself can change the lines, so the before snapshot is taken ahead of it. If no
    // drag comes back, the edit is already complete and m_after closes the step. Otherwise the
    // release or EndDrag does that later.
    if (m_before)
        m_before();
    m_lines->SetOffset(m_scroll);
    m_drag = FeatureLinesPress(*m_lines, MouseFlags(event, m_keys), p, CFeatureEditSpace{});
    if (!m_drag && m_after)
        m_after();
    update();
}

void CMorpherImageWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_lines)
        return;
    const POINT p = At(event);
    if (m_drag)
        m_drag->MoveTo(p);
    else if (m_lines->GetMode() == CFeatureLines::kDeletePoints)
        FeatureHoverSelect(*m_lines, p, CFeatureEditSpace{});
    // During a drag the cursor keeps the shape it had when the drag began.
    if (!m_drag) {
        const auto cursor = FeatureLinesCursor(*m_lines, p, CFeatureEditSpace{});
        setCursor(!cursor                             ? Qt::ArrowCursor
                  : *cursor == CursorShape::AddNode   ? Qt::CrossCursor
                  : *cursor == CursorShape::EditPoint ? Qt::PointingHandCursor
                  : *cursor == CursorShape::SizeAll   ? Qt::ForbiddenCursor
                                                      : Qt::SizeAllCursor);
    }
    update();
}

void CMorpherImageWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_drag)
        return;
    m_drag->Release(At(event));
    // An ordinary drag ends with the button and closes its undo step. One that takes further
    // presses lives on until a right click or a double click.
    if (!m_drag->TakesPresses()) {
        m_drag.reset();
        if (m_after)
            m_after();
    }
    update();
}

void CMorpherImageWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this event in place of the second press, so the second click adds no press to the
    // line and only ends it. The release that follows finds no drag and is ignored.
    if (m_drag && m_drag->TakesPresses())
        EndDrag(event->modifiers() & Qt::ControlModifier);
}

void CMorpherImageWnd::EndDrag(bool close) {
    // Returning here keeps m_after from running without a matching m_before.
    if (!m_drag)
        return;
    m_drag->Finish(close);
    m_drag.reset();
    if (m_after)
        m_after();
    update();
}

void CMorpherImageWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab) {
        // Tab is no Qt modifier, so it is remembered as a flag, which MouseFlags adds to the next
        // press.
        m_keys |= kFeatureTab;
        event->accept();
        return;
    }
    // Delete belongs to the page.
    QWidget::keyPressEvent(event);
}

void CMorpherImageWnd::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases, and only the real one may clear the flag.
    if (event->key() == Qt::Key_Tab && !event->isAutoRepeat())
        m_keys &= ~uint32_t(kFeatureTab);
    QWidget::keyReleaseEvent(event);
}

// --- Morpher page ----------------------------------------------------------

CMorpherPanel::CMorpherPanel(QWidget* parent) : CEffectParamDialog(kTemplateId, parent) {
    auto* layout = new QGridLayout(this);
    auto* strip = new QHBoxLayout;
    // One group for the commands; the three edit states check apart (a
    // button belongs to one group only).
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(false);
    for (const CToolInfo& info : kMorpherTools) {
        auto* b = new QToolButton(this);
        b->setIcon(ToolIcon(info.command));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(22, 22);
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(info.tip));
        b->setCheckable(info.check);
        m_tools->addButton(b, info.command);
        strip->addWidget(b);
    }
    strip->addStretch(1);
    m_tools->button(kModifyCommand)->setChecked(true);
    layout->addLayout(strip, 0, 0, 1, 2);

    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    auto* pictures = new QVBoxLayout;
    // Both windows get the same two scroll bars, so that they show the same part of their pictures
    // side by side.
    m_upper = new CMorpherImageWnd(this, m_horizontal, m_vertical);
    m_lower = new CMorpherImageWnd(this, m_horizontal, m_vertical);
    pictures->addWidget(m_upper, 1);
    pictures->addWidget(m_lower, 1);
    layout->addLayout(pictures, 1, 0);
    layout->addWidget(m_vertical, 1, 1);
    layout->addWidget(m_horizontal, 2, 0);
    layout->setRowStretch(1, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Progress"), this));
    m_progress =
        new CValueEditCtrl(this, kProgressId, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    m_progress->SetFormat(5, 1);
    m_progress->SetRange(0, 100);
    row->addWidget(m_progress);
    m_warp = new QCheckBox(QStringLiteral("Warp"), this);
    row->addWidget(m_warp);
    layout->addLayout(row, 3, 0, 1, 2);
    m_zoomSlider = new CSliderCtrlEdit(this, kZoomId, 0, QStringLiteral("Zoom|%"));
    m_zoomSlider->SetRange(25, 400);
    layout->addWidget(m_zoomSlider, 4, 0, 1, 2);

    for (CMorpherImageWnd* w : {m_upper, m_lower}) {
        // The windows know nothing about undo, so the page supplies the two halves of a step. The
        // scene and the current figure are looked up at each call, because the selection can
        // change between edits.
        w->SetEditHooks(
            [this] {
                CSceneManager* scene = SceneOfPage(this);
                if (CGraph* figure = scene ? scene->GetCurrentObject() : nullptr)
                    CFormEffectStateCmd(*scene, *figure, false);
            },
            [this] {
                CSceneManager* scene = SceneOfPage(this);
                if (CGraph* figure = scene ? scene->GetCurrentObject() : nullptr) {
                    CFormEffectStateCmd(*scene, *figure, true);
                    figure->SetModified(1);
                    scene->NotifyObservers(nullptr, kHintProject);
                }
            });
    }
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this] {
        m_upper->OnScroll(false);
        m_lower->OnScroll(false);
    });
    connect(m_vertical, &QScrollBar::valueChanged, this, [this] {
        m_upper->OnScroll(true);
        m_lower->OnScroll(true);
    });
    connect(m_tools, &QButtonGroup::idClicked, this, &CMorpherPanel::OnCommand);
    connect(m_zoomSlider, &CCustomControl::Command, this, [this](int, int code) {
        (void)code;
        // Zoom is applied on every code the slider sends, so the pictures follow it while it
        // moves. Progress waits for the completed change.
        SaveAndApply();
    });
    connect(m_progress, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            SaveAndApply();
    });
    connect(m_warp, &QCheckBox::toggled, this, [this] { SaveAndApply(); });
    UpdateData(false);
}

CMorpherPanel::~CMorpherPanel() {
    if (m_hooked && GetFormEffect() == m_hooked)
        m_hooked->SetLinesChangedHook(nullptr);
}

CMorpherEffect* CMorpherPanel::Effect() const {
    return dynamic_cast<CMorpherEffect*>(GetFormEffect());
}

QAbstractButton* CMorpherPanel::CommandButton(int command) const {
    return m_tools->button(command);
}

// Without a bound effect nothing is exchanged, and the controls keep what they show.
void CMorpherPanel::DoDataExchange(CDataExchange& dx) {
    CMorpherEffect* effect = Effect();
    if (!effect)
        return;
    if (!dx.IsSaving()) {
        progress = effect->Key().progress;
        warp = effect->GetWarp();
        // The zoom is kept as the scale of the line set, not on the page, so a scale of 1.5 is
        // shown as 150.
        zoom = int(effect->DestinationLines().GetScale() * 100);
        // Checking the box would raise toggled and run SaveAndApply in the middle of loading,
        // which would write the old contents of the progress and zoom controls to the effect.
        const QSignalBlocker block(m_warp);
        m_warp->setChecked(warp != 0);
    } else {
        warp = m_warp->isChecked() ? 1 : 0;
    }
    DDX_EditCtrl(dx, kProgressId, progress);
    DDX_SliderCtrlEditInt(dx, kZoomId, zoom);
    if (dx.IsSaving()) {
        // The key takes a progress of 0 to 100 only, so 120 would be stored as 100.
        effect->Key().progress = std::clamp(progress, 0.0f, 100.0f);
        effect->SetWarp(warp);
    }
}

void CMorpherPanel::SaveAndApply() {
    CMorpherEffect* effect = Effect();
    if (!effect)
        return;
    // The controls are read first, since the zoom used below comes from the slider: 150 becomes a
    // scale of 1.5 in both windows.
    UpdateData(true);
    m_upper->SetZoom(float(zoom) * 0.01f);
    m_lower->SetZoom(float(zoom) * 0.01f);
    effect->SetModified(1);
    emit EffectNotify(kNotifyParamsChanged);
}

void CMorpherPanel::SetZoomPercent(int percent) {
    // The value goes in through the slider because SaveAndApply reads it from there. Setting zoom
    // directly would be overwritten.
    m_zoomSlider->SetValue(float(percent));
    SaveAndApply();
}

void CMorpherPanel::RefreshImages() {
    CMorpherEffect* effect = Effect();
    m_upper->SetPicture(effect ? effect->GetFigurePicture() : nullptr);
    m_lower->SetPicture(effect ? effect->GetDestinationPicture() : nullptr);
    m_upper->update();
    m_lower->update();
}

void CMorpherPanel::Refresh() {
    CMorpherEffect* effect = Effect();
    if (m_hooked && m_hooked != effect)
        m_hooked->SetLinesChangedHook(nullptr);
    m_hooked = effect;
    if (!effect) {
        // The windows must let go of the line sets, which belong to an effect the page no longer
        // shows.
        m_upper->SetLines(nullptr);
        m_lower->SetLines(nullptr);
        return;
    }
    effect->SetLinesChangedHook([this] {
        m_upper->update();
        m_lower->update();
    });
    // Pictures come before lines, because SetLines measures the scroll range and needs the
    // picture's size for it.
    RefreshImages();
    m_lower->SetLines(&effect->DestinationLines());
    m_upper->SetLines(&effect->FigureLines());
    const int mode = effect->FigureLines().GetMode();
    // Mode 0 shows the new line tool, 2 the delete tool, and other modes the modify tool.
    const int command = mode == 0   ? kNewLineCommand
                        : mode == 2 ? kDeleteHitCommand
                                    : kModifyCommand;
    m_tools->button(command)->setChecked(true);
    UpdateData(false);
}

void CMorpherPanel::ShowLineMode() {
    CMorpherEffect* effect = Effect();
    const int mode = effect ? effect->FigureLines().GetMode() : CFeatureLines::kModifyLines;
    const int shown = mode == CFeatureLines::kNewLines       ? kNewLineCommand
                      : mode == CFeatureLines::kDeletePoints ? kDeleteHitCommand
                                                             : kModifyCommand;
    // The tool group is not exclusive, so each of the three buttons is set in turn to leave
    // exactly one down.
    for (int command : {kNewLineCommand, kDeleteHitCommand, kModifyCommand})
        m_tools->button(command)->setChecked(command == shown);
}

void CMorpherPanel::OpenDestination(const QString& path) {
    CMorpherEffect* effect = Effect();
    CSceneManager* scene = SceneOfPage(this);
    CGraph* figure = scene ? scene->GetCurrentObject() : nullptr;
    // An empty path means that the file dialog was cancelled, so it makes no undo step.
    if (!effect || path.isEmpty())
        return;
    if (scene && figure)
        scene->RecordObjectChange(*figure, 0, 0);
    effect->SetDestinationImage(path.toStdString());
    effect->SetModified(1);
    // The windows hold bare pointers, so they fetch the pictures again after the effect has taken
    // a new destination image.
    RefreshImages();
    effect->OnStateRestored();
    if (scene && figure)
        scene->RecordObjectChange(*figure, 1, 0);
    emit EffectNotify(kNotifyParamsChanged);
}

void CMorpherPanel::OnCommand(int command) {
    CMorpherEffect* effect = Effect();
    if (!effect)
        return;
    CSceneManager* scene = SceneOfPage(this);
    CGraph* figure = scene ? scene->GetCurrentObject() : nullptr;
    switch (command) {
    case kOpenCommand: {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Image File"), LoadRememberedFolder(kImageFolderBlock),
            QStringLiteral("All Formats (*.jpg *.gif *.tga *.bmp *.pcx *.ico *.png *.psd *.tif "
                           "*.emf *.wmf *.wbmp);;All Files (*)"));
        if (!path.isEmpty())
            RememberFolderOf(kImageFolderBlock, path);
        OpenDestination(path);
        break;
    }
    case kNewLineCommand:
    case kModifyCommand:
    case kDeleteHitCommand:
        // The mode decides how later clicks act and changes no line, so no snapshot is taken. It
        // is set on the effect and not on a single window's lines.
        effect->SetLineMode(command == kNewLineCommand  ? CFeatureLines::kNewLines
                            : command == kModifyCommand ? CFeatureLines::kModifyLines
                                                        : CFeatureLines::kDeletePoints);
        RefreshImages();
        break;
    case kDeleteSelectedCommand:
    case kCopyToDestinationCommand:
    case kCopyToFigureCommand:
        // One undo step: the effect's state before and after.
        if (scene && figure)
            CFormEffectStateCmd(*scene, *figure, false);
        // The flag gives the direction of the copy: true takes the figure's selected points to the
        // destination, false the other way.
        if (command == kDeleteSelectedCommand)
            effect->DeleteSelected();
        else
            effect->CopySelectedPoints(command == kCopyToDestinationCommand);
        effect->SetModified(1);
        effect->OnStateRestored();
        if (scene && figure)
            CFormEffectStateCmd(*scene, *figure, true);
        emit EffectNotify(kNotifyParamsChanged);
        break;
    default:
        break;
    }
}

void CMorpherPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // The picture windows pass Delete on to their parent, so it arrives here. Going through
        // OnCommand gives it the same undo step as the button.
        OnCommand(kDeleteSelectedCommand);
        event->accept();
        return;
    }
    CEffectParamDialog::keyPressEvent(event);
}

// The effects with these two ids must be registered first, or nothing is attached. Each creator
// gives its page the parent it is handed, which as a Qt parent then deletes the page.
void RegisterFeatureLinePages() {
    RegisterEffectPage(EEffectKind::Form, kFeatureFormEffectId,
                       [](QWidget* parent) { return new CFeatureFormPanel(parent); });
    RegisterEffectPage(EEffectKind::Form, kMorpherEffectId,
                       [](QWidget* parent) { return new CMorpherPanel(parent); });
}
