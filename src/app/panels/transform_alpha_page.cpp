/*
 * Builds the controls for a figure's transform, opacity, life span and motion path mode, and turns
 * finished edits into signals or undoable changes. LoadFromFigure copies the figure's values into
 * members, and the data exchange carries those members to the controls. Transform and time edits
 * change the members and go out as signals, whereas the opacity drag and the path tools write to
 * the figure between two RecordObjectChange calls, first with 0 and then with 1. The opacity
 * handlers share m_figure and m_dragging, and BoundFigure looks the stored pointer up in the scene
 * before handing it out.
 */
#include "app/panels/transform_alpha_page.h"

#include "figures/animation/motion_path_track.h"
#include "figures/kinds/graph.h"
#include "foundation/geometry/bezier_path.h"
#include "scene/scene_manager.h"
#include "ui/slider_bar.h"
#include "ui/time_edit.h"
#include "ui/tool_button_strip.h"
#include "ui/value_edit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One transform value and the edit that shows it.
struct CTransformField {
    int id;
    float& (*value)(CTransform2D& transform);
};

// The one list of transform values, which the constructor, DoDataExchange and OnTransformEdited
// walk. Each accessor returns a reference, so the same entry serves for showing a value and for
// replacing it.
constexpr CTransformField kTransformFields[] = {
    {CTransformAlphaPage::kPositionX, [](CTransform2D& t) -> float& { return t.position.x; }},
    {CTransformAlphaPage::kPositionY, [](CTransform2D& t) -> float& { return t.position.y; }},
    {CTransformAlphaPage::kScaleX, [](CTransform2D& t) -> float& { return t.scale.x; }},
    {CTransformAlphaPage::kScaleY, [](CTransform2D& t) -> float& { return t.scale.y; }},
    {CTransformAlphaPage::kPivotX, [](CTransform2D& t) -> float& { return t.pivot.x; }},
    {CTransformAlphaPage::kPivotY, [](CTransform2D& t) -> float& { return t.pivot.y; }},
    {CTransformAlphaPage::kAngle, [](CTransform2D& t) -> float& { return t.angle; }},
};

// The edits' bounds: a position or pivot as far as a stored outline may
// reach, a scale of a thousand times, ten turns either way.
constexpr double kMaxPosition = 1e6;
constexpr double kMaxScale = 1000.0;
constexpr double kMaxAngle = 3600.0;
// The time edits' upper limits, in seconds.
constexpr double kMaxStartSeconds = 10240.0;
constexpr double kMaxEndSeconds = 102400.0;
constexpr int kOpaqueByte = 255;

constexpr uint32_t kEditStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

// Puts a label in the given column and its edit in the next one. A row therefore reads caption 0,
// X label 1, X edit 2, Y label 3, Y edit 4.
CValueEditCtrl* AddEdit(QWidget* parent, QGridLayout* grid, int row, int column, int id,
                        double bound) {
    auto* edit = new CValueEditCtrl(parent, id, kEditStyle);
    edit->SetRange(-bound, bound);
    grid->addWidget(new QLabel(column == 1 ? QStringLiteral("X") : QStringLiteral("Y"), parent),
                    row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

} // namespace

CTransformAlphaPage::CTransformAlphaPage(CSceneManager& scene, QWidget* parent)
    : CAttributePage(scene, kTemplateId, parent) {
    setObjectName(QStringLiteral("TransformAlphaPage"));
    auto* layout = new QVBoxLayout(this);

    auto* transform = new QGroupBox(QStringLiteral("Transform"), this);
    auto* grid = new QGridLayout(transform);
    const struct {
        const char* label;
        int x;
        int y;
        double bound;
    } rows[] = {
        {"Position:", kPositionX, kPositionY, kMaxPosition},
        {"Scale:", kScaleX, kScaleY, kMaxScale},
        {"Offset:", kPivotX, kPivotY, kMaxPosition},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.label), transform), row, 0);
        AddEdit(transform, grid, row, 1, r.x, r.bound);
        AddEdit(transform, grid, row, 3, r.y, r.bound);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Rotate:"), transform), row, 0);
    auto* angle = new CValueEditCtrl(transform, kAngle, kEditStyle);
    angle->SetRange(-kMaxAngle, kMaxAngle);
    grid->addWidget(angle, row, 2);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    for (const CTransformField& field : kTransformFields) {
        // Every id in kTransformFields needs its edit by now, which is why the loop follows the
        // three rows and the rotation edit.
        auto* edit = FindControlAs<CValueEditCtrl>(this, field.id);
        const bool scale = field.id == kScaleX || field.id == kScaleY;
        edit->SetFormat(scale ? 4 : 5, scale ? 2 : 1);
        if (scale)
            edit->SetStep(0.01);
        connect(edit, &CCustomControl::Command, this, [this](int id, int code) {
            if (code == kNotifyChangeComplete)
                OnTransformEdited(id);
        });
    }
    layout->addWidget(transform);

    auto* slider = new CSliderCtrlEdit(this, kTransparency, 0, QStringLiteral("Transparency|"));
    slider->SetRange(0, kOpaqueByte);
    slider->setMinimumSize(200, 40);
    connect(slider, &CCustomControl::Command, this,
            [this](int, int code) { OnTransparencyCommand(code); });
    layout->addWidget(slider);

    auto* duration = new QGroupBox(QStringLiteral("Duration Time"), this);
    auto* times = new QGridLayout(duration);
    const struct {
        const char* label;
        int id;
        double maximum;
    } spans[] = {{"Start", kStart, kMaxStartSeconds}, {"End", kEnd, kMaxEndSeconds}};
    for (const auto& span : spans) {
        auto* edit = new CTimeEditCtrl(duration, span.id, 0);
        edit->SetRange(span.maximum, 0);
        edit->setMinimumSize(110, 22);
        // Read once per pass, before the label is added, because adding it raises the count and
        // the edit would land one row lower.
        const int at = times->rowCount();
        times->addWidget(new QLabel(QString::fromLatin1(span.label), duration), at, 0);
        times->addWidget(edit, at, 1);
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            if (code == kTimeNotifyComplete)
                OnTimeEdited();
        });
    }
    times->setColumnStretch(1, 1);
    layout->addWidget(duration);

    m_predefined = new QPushButton(QStringLiteral("Predefined Effects"), this);
    m_predefined->setObjectName(QString::number(kPredefinedEffects));
    // Qt lets Enter press an auto-default button inside a dialog; switching that off keeps Enter
    // in one of the edits from starting the effects.
    m_predefined->setAutoDefault(false);
    connect(m_predefined, &QPushButton::clicked, this, [this] { OnPredefinedEffects(); });
    layout->addWidget(m_predefined);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Path Edit Tool"), this));
    m_strip = new CToolButtonStrip(this);
    m_strip->setObjectName(QString::number(kPathStrip));
    // Both items get the address of m_pathMode, and OnPathCommand takes the chosen mode from that
    // member, not from the command's number.
    m_strip->SetItems(
        {{QStringLiteral("pen_Modify"), kModifyPoints, QStringLiteral("Modify Points Tool"),
          ToolButtonBehaviour::Exclusive, &m_pathMode},
         {QStringLiteral("pen_Add"), kModifyContinuity, QStringLiteral("Modify Continuity Tool"),
          ToolButtonBehaviour::Exclusive, &m_pathMode}},
        34, 2);
    m_strip->SetValueBase(kModifyPointsMode);
    m_strip->UpdateButtons();
    connect(m_strip, &CToolButtonStrip::command, this, [this](int) { OnPathCommand(); });
    pathRow->addWidget(m_strip);
    pathRow->addStretch(1);
    layout->addLayout(pathRow);
    layout->addStretch(1);

    // The time codes count in the project's frames.
    const int rate = Scene().GetProjectSettings()[ProjectWord::FrameRate];
    // SetFrameRate is static, so the rate isn't tied to this page's two edits. It is set ahead of
    // UpdateData so that the first values shown already use it.
    if (rate > 0)
        CTimeEditCtrl::SetFrameRate(rate);
    UpdateData(false);
    // No figure is bound yet. This has to come after m_strip and m_predefined are created, since
    // the call uses both.
    EnableFigureControls(false);
}

CTransformAlphaPage::~CTransformAlphaPage() = default;

void CTransformAlphaPage::DoDataExchange(CDataExchange& dx) {
    // The transform goes one way only: a saved edit replaces its own value
    // alone (OnTransformEdited).
    if (!dx.IsSaving()) {
        for (const CTransformField& field : kTransformFields)
            DDX_EditCtrl(dx, field.id, field.value(m_transform));
    }
    DDX_SliderCtrlEditInt(dx, kTransparency, m_transparency);
    DDX_TimeEdit(dx, kStart, m_start);
    DDX_TimeEdit(dx, kEnd, m_end);
}

void CTransformAlphaPage::SetTransform(const CTransform2D& transform) {
    m_transform = transform;
    UpdateData(false);
}

void CTransformAlphaPage::SetTransparency(int transparency) {
    m_transparency = std::clamp(transparency, 0, kOpaqueByte);
    UpdateData(false);
}

void CTransformAlphaPage::SetTimeSpan(int start, int end) {
    m_start = start;
    m_end = end;
    UpdateData(false);
}

// Asking has a side effect: when the scene no longer lists the pointer, the page unbinds, which
// also ends a drag and disables the figure controls.
CGraph* CTransformAlphaPage::BoundFigure() {
    if (m_figure && Scene().FindObject(m_figure) < 0)
        Unbind();
    return m_figure;
}

void CTransformAlphaPage::Unbind() {
    m_figure = nullptr;
    m_dragging = false;
    EnableFigureControls(false);
}

// The transform and time edits aren't covered and stay usable without a figure.
void CTransformAlphaPage::EnableFigureControls(bool enable) {
    if (auto* slider = FindControl(this, kTransparency))
        slider->setEnabled(enable);
    m_strip->setEnabled(enable);
    m_predefined->setEnabled(enable);
}

void CTransformAlphaPage::LoadFromFigure(CGraph* figure) {
    if (!figure) {
        Unbind();
        return;
    }
    // A drag is the figure's it began on.
    if (figure != m_figure)
        m_dragging = false;
    m_figure = figure;
    m_transform = figure->GetTransform();
    // Shown truncated; the figure keeps its own value until the user moves
    // the slider.
    m_transparency = std::clamp(int(figure->GetOpacity() * float(kOpaqueByte)), 0, kOpaqueByte);
    m_start = figure->GetStartFrame();
    m_end = figure->GetEndFrame();
    // A figure without a motion path leaves the last chosen mode. The strip works from m_pathMode,
    // so the mode is set before UpdateButtons.
    if (const CBezierPath* path = figure->GetMotionPath();
        path && path->GetEditMode() != m_pathMode)
        m_pathMode = path->GetEditMode();
    UpdateData(false);
    m_strip->UpdateButtons();
    EnableFigureControls(true);
}

// Only the member is changed here; the figure depends on the signal's receiver. With 12.5 entered
// for position x, position.x becomes 12.5 and the other six values go out exactly as m_transform
// held them.
void CTransformAlphaPage::OnTransformEdited(int id) {
    const auto* edit = FindControlAs<CValueEditCtrl>(this, id);
    for (const CTransformField& field : kTransformFields) {
        if (field.id == id && edit)
            field.value(m_transform) = float(edit->GetValue());
    }
    emit transformChanged(m_transform);
}

void CTransformAlphaPage::OnTransparencyCommand(int code) {
    const auto* slider = FindControlAs<CSliderCtrlEdit>(this, kTransparency);
    switch (code) {
    case kNotifyChangeBegin:
        BeginOpacityDrag();
        break;
    case kNotifyChanging:
        m_transparency = std::clamp(int(slider->GetValue()), 0, kOpaqueByte);
        // BoundFigure runs before m_dragging is tested because it clears the flag when the figure
        // has left the scene. A slider value of 51 becomes 51 / 255 = 0.2.
        if (CGraph* figure = BoundFigure(); figure && m_dragging) {
            // A preview: no key and no undo step until the drag ends.
            figure->GetOpacity() = float(m_transparency) / float(kOpaqueByte);
            figure->SetTextureModified(1);
            Scene().SetModified(1);
            Scene().NotifyObservers(kHintPicture);
        }
        break;
    case kNotifyChangeComplete:
        m_transparency = std::clamp(int(slider->GetValue()), 0, kOpaqueByte);
        EndOpacityDrag();
        break;
    default:
        break;
    }
}

// Takes the "before" snapshot once. A second call during the drag returns at once, since by then
// the figure may hold a previewed opacity and a new snapshot would lose the original. The drag
// goes to the scene's current object, which becomes the bound figure.
void CTransformAlphaPage::BeginOpacityDrag() {
    if (m_dragging)
        return;
    CGraph* figure = Scene().GetCurrentObject();
    if (!figure)
        return;
    m_figure = figure;
    Scene().RecordObjectChange(*figure, 0, 0);
    m_dragging = true;
}

void CTransformAlphaPage::EndOpacityDrag() {
    // A value typed into the slider's edit comes without a drag's start.
    BeginOpacityDrag();
    CGraph* figure = BoundFigure();
    if (!m_dragging || !figure)
        return;
    // Cleared before the signal goes out, so a slot that reloads the page finds the drag finished.
    // The local pointer serves for the closing snapshot because such a slot can also change
    // m_figure.
    m_dragging = false;
    emit opacityChanged(uint8_t(m_transparency));
    // The panel's change may have replaced or removed the figure.
    if (Scene().FindObject(figure) >= 0)
        Scene().RecordObjectChange(*figure, 1, 0);
}

void CTransformAlphaPage::OnTimeEdited() {
    const int oldStart = m_start;
    const int oldEnd = m_end;
    int first = 0;
    int count = 0;
    Scene().GetFrameRange(first, count);
    // Raising the count to at least 1 keeps count - 1 from going negative when the scene has no
    // frames.
    count = std::max(count, 1);
    {
        // This exchange reads the two time edits alone, where UpdateData(true) would pull in the
        // transparency too.
        CDataExchange dx(this, true);
        DDX_TimeEdit(dx, kStart, m_start);
        DDX_TimeEdit(dx, kEnd, m_end);
    }
    // Start is held to count - 1 and end to count, with at least one frame between them. With 100
    // frames, start 150 and end 20 become 99 and 100; start 40 and end 30 become 40 and 41.
    if (m_start >= count)
        m_start = count - 1;
    if (m_end > count)
        m_end = count;
    if (m_start >= m_end)
        m_end = std::min(m_start + 1, count);
    {
        CDataExchange dx(this, false);
        DDX_TimeEdit(dx, kStart, m_start);
        DDX_TimeEdit(dx, kEnd, m_end);
    }
    emit lifeSpanChanged(oldStart, oldEnd, m_start, m_end);
}

void CTransformAlphaPage::OnPathCommand() {
    CGraph* figure = Scene().GetCurrentObject();
    if (!figure)
        return;
    // The path's mode and the position track change between the two snapshots, so they belong to
    // one undo step.
    Scene().RecordObjectChange(*figure, 0, 0);
    if (CBezierPath* path = figure->GetMotionPath()) {
        path->SetEditMode(m_pathMode);
        if (CMotionPathTrack* track = figure->GetKeyTracks().GetPositionTrack())
            ApplyMotionPath(*track, *path, figure->GetTransform().pivot);
    }
    Scene().RecordObjectChange(*figure, 1, 0);
    // The canvas shows the path's handles of the new mode.
    Scene().NotifyObservers(kHintCanvasEdit);
}

void CTransformAlphaPage::OnPredefinedEffects() {
    if (Scene().GetCurrentObject())
        emit predefinedEffectsRequested();
}
