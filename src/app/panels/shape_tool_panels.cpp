/*
 * Builds the option panels for line width, stars, arcs, preset shapes and paint areas, and carries
 * values between their controls, the tool and the selected figure. A finished edit is read from
 * the controls, adjusted where needed and handed to the tool; for a star, an Elipse or a Painter
 * the current figure is changed as well, inside ChangeFigure. In the other direction, LoadFromTool
 * and LoadFromFigure fill the members and UpdateData(false) shows them. Value edits must exist
 * before OnChangeComplete is called, because it connects those it finds at that moment.
 */
#include "app/panels/shape_tool_panels.h"

#include "app/panels/tool_option_page.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "tools/curve_tools.h"
#include "tools/paint_object_tool.h"
#include "tools/shape_tools.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kSpinStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

CValueEditCtrl* AddEdit(QGridLayout* grid, const QString& label, int id, uint32_t style,
                        double minimum, double maximum) {
    // rowCount() is the index just past the last row, so each call adds its label and edit below
    // the earlier ones. The grid must already belong to a widget, which becomes the parent of
    // both.
    const int row = grid->rowCount();
    auto* edit = new CValueEditCtrl(grid->parentWidget(), id, style);
    edit->SetRange(minimum, maximum);
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Calls done(id) whenever the value edit id of the panel completes a change.
template <typename Panel, typename Done> void OnChangeComplete(Panel* panel, Done done) {
    // findChildren also looks inside nested widgets, but sees only what exists now; an edit added
    // later would stay unconnected. With the panel as context object, the connections end when it
    // is destroyed.
    for (CCustomControl* control : panel->template findChildren<CCustomControl*>()) {
        QObject::connect(control, &CCustomControl::Command, panel, [done](int id, int code) {
            if (code == kNotifyChangeComplete)
                done(id);
        });
    }
}

// The current figure when it is of the kind.
CGraph* CurrentOfKind(const CSceneManager& scene, const char* kind) {
    CGraph* figure = scene.GetCurrentObject();
    // No selection and a figure of another kind both give null, so callers need a single test.
    return figure && figure->GetTypeName() == kind ? figure : nullptr;
}

// The picture of a preset kind: its outline filled in a 24 x 24 square.
QIcon ShapeKindIcon(int kind) {
    CBezierPath path;
    const RECT r{3, 5, 21, 19};
    // The rectangle is 18 by 14 and stays at least 3 pixels inside the picture, which leaves room
    // for the outline's pen. The last argument is 4 for the rounded rectangle and 2 for the other
    // kinds.
    path.CreateShape(kind, &r, kind == kShapeRoundRect ? 4.0f : 2.0f);
    QPainterPath outline;
    for (size_t i = 0; i < path.nodes.size(); ++i) {
        const CBezierNode& node = path.nodes[i];
        if (i == 0) {
            outline.moveTo(node.anchor.x, node.anchor.y);
            continue;
        }
        const CBezierNode& previous = path.nodes[i - 1];
        // Each segment leaves the previous node by its outHandle and enters this node by its
        // inHandle.
        outline.cubicTo(previous.outHandle.x, previous.outHandle.y, node.inHandle.x,
                        node.inHandle.y, node.anchor.x, node.anchor.y);
    }
    // The loop stops at the last node, so the segment back to the first is added here. A path
    // without nodes has no front or back, and the icon then stays transparent.
    if (!path.nodes.empty()) {
        const CBezierNode& last = path.nodes.back();
        const CBezierNode& first = path.nodes.front();
        outline.cubicTo(last.outHandle.x, last.outHandle.y, first.inHandle.x, first.inHandle.y,
                        first.anchor.x, first.anchor.y);
    }
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x40, 0x60, 0xC0));
    painter.drawPath(outline);
    return QIcon(picture);
}

} // namespace

// --- Line width ---

CShapeToolDlg::CShapeToolDlg(CSceneManager& scene, CFreeHandTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool) {
    auto* grid = new QGridLayout(this);
    CValueEditCtrl* width =
        AddEdit(grid, QStringLiteral("Line Width "), kLineWidthId, kSpinStyle, 1, 100);
    width->SetStep(1.0);
    grid->setRowStretch(grid->rowCount(), 1);
    // The tool's value is loaded before the connection is made, so filling the edit does not count
    // as a change by the user.
    LoadFromTool();
    OnChangeComplete(this, [this](int) { OnValueChanged(); });
}

void CShapeToolDlg::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrlInt(dx, kLineWidthId, m_lineWidth);
}

void CShapeToolDlg::SetLineWidth(int width) {
    // Only the member and the control change here; the tool gets the width from OnValueChanged.
    m_lineWidth = width;
    UpdateData(false);
}

int CShapeToolDlg::GetLineWidth() {
    // Reads the control first, since the member holds only what the last exchange left in it.
    UpdateData(true);
    return m_lineWidth;
}

void CShapeToolDlg::LoadFromTool() {
    if (m_tool)
        SetLineWidth(m_tool->lineWidth);
}

void CShapeToolDlg::OnValueChanged() {
    UpdateData(true);
    // The tool has to hold the new width before the current object is updated.
    if (m_tool)
        m_tool->lineWidth = m_lineWidth;
    ApplyPanelToCurrentObject(Scene());
}

// --- Star ---

float MaxStarPanelSize() {
    // Worked out on the first call and then kept, so a later change of screen does not alter it.
    // The division is between whole numbers: a width of 1367 gives 683. Without a screen the limit
    // is 512.
    static const float size = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? float(screen->geometry().width() / 2) : 512.0f;
    }();
    return size;
}

CStarToolDlg::CStarToolDlg(CSceneManager& scene, CStarTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool) {
    auto* grid = new QGridLayout(this);
    AddEdit(grid, QStringLiteral("Size"), kSizeId, kSpinStyle, 1, MaxStarPanelSize());
    AddEdit(grid, QStringLiteral("Edge Count"), kEdgeCountId, kSpinStyle, 3, 36);
    CValueEditCtrl* ratio =
        AddEdit(grid, QStringLiteral("Inner/Outer Ratio"), kRatioId, kSpinStyle, 0.001, 1.0);
    ratio->SetStep(0.01);
    ratio->SetFormat(4, 3);
    CValueEditCtrl* roundness =
        AddEdit(grid, QStringLiteral("Roundness"), kRoundnessId, kSpinStyle, 0, 1.0);
    roundness->SetStep(0.01);
    roundness->SetFormat(4, 3);
    AddEdit(grid, QStringLiteral("Direction"), kDirectionId, kValueEditDial | kValueEditBorder, 0,
            360);
    grid->setRowStretch(grid->rowCount(), 1);
    // Without a tool the panel shows its own values (a ratio of 1), which
    // the accessors read back.
    UpdateData(false);
    LoadFromTool();
    // The tool may outlive the panel, and the other way round.
    if (m_tool) {
        m_tool->SetSettingsListener([panel = QPointer<CStarToolDlg>(this)] {
            if (panel)
                panel->LoadFromTool();
        });
    }
    Observer().Attach(&Scene());
    Observer().SetHints({kHintAll, kHintProject});
    OnChangeComplete(this, [this](int id) { OnValueChanged(id); });
}

void CStarToolDlg::DoDataExchange(CDataExchange& dx) {
    // One list serves both directions: UpdateData(true) brings the controls into the members and
    // UpdateData(false) writes the members out. A new value needs its line here, or its setter and
    // getter will not reach the control.
    DDX_EditCtrl(dx, kRatioId, m_ratio);
    DDX_EditCtrlInt(dx, kEdgeCountId, m_edgeCount);
    DDX_EditCtrl(dx, kRoundnessId, m_roundness);
    DDX_EditCtrl(dx, kDirectionId, m_direction);
    DDX_EditCtrl(dx, kSizeId, m_size);
}

void CStarToolDlg::SetEdgeCount(int count) {
    m_edgeCount = count;
    // This rewrites all five controls, not just the edge count, so the other members should be
    // current before a setter is called.
    UpdateData(false);
}

void CStarToolDlg::SetRoundness(float roundness) {
    m_roundness = roundness;
    UpdateData(false);
}

void CStarToolDlg::SetDirection(float degrees) {
    m_direction = degrees;
    UpdateData(false);
}

void CStarToolDlg::SetSize(float size) {
    m_size = size;
    UpdateData(false);
}

float CStarToolDlg::GetRatio() {
    UpdateData(true);
    return m_ratio;
}

int CStarToolDlg::GetEdgeCount() {
    UpdateData(true);
    return m_edgeCount;
}

float CStarToolDlg::GetRoundness() {
    UpdateData(true);
    return m_roundness;
}

float CStarToolDlg::GetDirection() {
    UpdateData(true);
    return m_direction;
}

float CStarToolDlg::GetSize() {
    UpdateData(true);
    return m_size;
}

void CStarToolDlg::LoadFromTool() {
    if (!m_tool)
        return;
    m_edgeCount = m_tool->edgeCount;
    m_roundness = m_tool->roundness;
    m_direction = m_tool->direction;
    m_size = m_tool->size;
    UpdateData(false);
}

void CStarToolDlg::LoadFromFigure(CGraph* figure) {
    // The cast also fails on null, so with no star selected the panel keeps the values it shows.
    auto* star = dynamic_cast<CStarObject*>(figure);
    if (!star)
        return;
    m_ratio = star->ratio;
    // The panel's size is the star's radius, here and when a change is written back.
    m_size = star->radius;
    m_edgeCount = star->edgeCount;
    m_roundness = star->roundness;
    m_direction = star->direction;
    UpdateData(false);
}

float CStarToolDlg::ValueFor(int id, int changedId, float panel, float own) const {
    // The edited value is taken as it stands, even if it equals the rounded form of the star's own
    // value.
    if (id == changedId)
        return panel;
    const auto* control = FindControlAs<CValueEditCtrl>(this, id);
    // Keeps the star's full precision in values the user did not touch. If a ratio of 0.38197 is
    // shown as 0.382 and only the edge count is edited, the panel reads 0.382, which equals the
    // shown form of the star's value, so 0.38197 is kept. A panel value that differs from the
    // shown form wins, as it does when the control is not found.
    return control && panel == float(control->Edit()->ShownValue(own)) ? own : panel;
}

void CStarToolDlg::OnValueChanged(int changedId) {
    UpdateData(true);
    // The tool takes what the panel shows before the change reloads the
    // panel from the star, whose own values may have more digits.
    if (m_tool) {
        m_tool->ratio = m_ratio;
        m_tool->edgeCount = m_edgeCount;
        m_tool->roundness = m_roundness;
        m_tool->direction = m_direction;
        m_tool->size = m_size;
    }
    if (auto* star = dynamic_cast<CStarObject*>(CurrentOfKind(Scene(), "star"))) {
        // The five results go into locals before ChangeFigure starts: ValueFor compares with the
        // star's present values, and the reload that follows the change may overwrite the panel's
        // members.
        const float ratio = ValueFor(kRatioId, changedId, m_ratio, star->ratio);
        const int edgeCount =
            int(ValueFor(kEdgeCountId, changedId, float(m_edgeCount), float(star->edgeCount)));
        const float roundness = ValueFor(kRoundnessId, changedId, m_roundness, star->roundness);
        const float direction = ValueFor(kDirectionId, changedId, m_direction, star->direction);
        const float size = ValueFor(kSizeId, changedId, m_size, star->radius);
        ChangeFigure(Scene(), *star, [&] {
            // The radius is not among the arguments of SetStarParams, so it is assigned
            // separately, ahead of that call.
            star->radius = size;
            star->SetStarParams(ratio, edgeCount, roundness, direction, 1);
            star->SetModified(1);
        });
    }
    ApplyPanelToCurrentObject(Scene());
}

// --- Arc ---

void FixArcAngles(float& start, float& end) {
    if (start > end)
        start = 360.0f - start;
    else if (start == end)
        end = start + 1.0f;
}

CArcParamDlg::CArcParamDlg(CSceneManager& scene, CElipseTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool) {
    auto* grid = new QGridLayout(this);
    for (const auto& [label, id] : {std::pair{QStringLiteral("Start Angle"), kStartAngleId},
                                    std::pair{QStringLiteral("End Angle"), kEndAngleId}}) {
        AddEdit(grid, label, id, kValueEditDial | kValueEditBorder, 0, 360)->SetFormat(4, 1);
    }
    AddEdit(grid, QStringLiteral("Width"), kWidthId, kSpinStyle, 1, 4096);
    AddEdit(grid, QStringLiteral("Height"), kHeightId, kSpinStyle, 1, 4096);
    m_fanBox = new QCheckBox(QStringLiteral("Fan"), this);
    m_circleBox = new QCheckBox(QStringLiteral("Circle"), this);
    const int row = grid->rowCount();
    grid->addWidget(m_fanBox, row, 0);
    grid->addWidget(m_circleBox, row, 1);
    grid->setRowStretch(row + 1, 1);
    LoadFromTool();
    Observer().Attach(&Scene());
    Observer().SetHints({kHintAll, kHintProject});
    OnChangeComplete(this, [this](int) { OnValueChanged(); });
    // clicked is sent for a user's click but not for setChecked, so refreshing the boxes in
    // DoDataExchange does not start another change.
    for (QCheckBox* box : {m_fanBox, m_circleBox})
        connect(box, &QCheckBox::clicked, this, [this] { OnValueChanged(); });
}

void CArcParamDlg::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrl(dx, kStartAngleId, m_start);
    DDX_EditCtrl(dx, kEndAngleId, m_end);
    DDX_EditCtrlInt(dx, kWidthId, m_width);
    DDX_EditCtrlInt(dx, kHeightId, m_height);
    // The boxes are exchanged by hand as 0 or 1. Any value other than 0 shows as checked, so a
    // flag of 2 would be read back as 1.
    if (dx.IsSaving()) {
        m_fan = m_fanBox->isChecked() ? 1 : 0;
        m_circle = m_circleBox->isChecked() ? 1 : 0;
    } else {
        m_fanBox->setChecked(m_fan != 0);
        m_circleBox->setChecked(m_circle != 0);
    }
}

void CArcParamDlg::SetAngles(float start, float end) {
    m_start = start;
    m_end = end;
    UpdateData(false);
}

void CArcParamDlg::SetFan(int fan) {
    m_fan = fan;
    UpdateData(false);
}

void CArcParamDlg::SetCircle(int circle) {
    m_circle = circle;
    UpdateData(false);
}

void CArcParamDlg::GetAngles(float& start, float& end) {
    // The angles are returned as the dials show them; FixArcAngles is applied in OnValueChanged,
    // not here.
    UpdateData(true);
    start = m_start;
    end = m_end;
}

int CArcParamDlg::GetFan() {
    UpdateData(true);
    return m_fan;
}

int CArcParamDlg::GetCircle() {
    UpdateData(true);
    return m_circle;
}

void CArcParamDlg::LoadFromTool() {
    if (!m_tool)
        return;
    // Angles and flags come from the tool. Width and height are not touched, so UpdateData(false)
    // shows again what the members already hold.
    m_start = m_tool->startAngle;
    m_end = m_tool->endAngle;
    m_fan = m_tool->fan;
    m_circle = m_tool->circle;
    UpdateData(false);
}

void CArcParamDlg::LoadFromFigure(CGraph* figure) {
    auto* ellipse = dynamic_cast<CElipseObject*>(figure);
    if (!ellipse)
        return;
    m_width = ellipse->width;
    m_height = ellipse->height;
    m_start = ellipse->startAngle;
    m_end = ellipse->endAngle;
    m_fan = ellipse->arcFlag;
    m_circle = ellipse->squareFlag;
    UpdateData(false);
    // Selecting an Elipse also hands its angles and flags to the tool, whereas the star panel
    // leaves its tool as it was in this step.
    ApplyToTool(figure);
}

void CArcParamDlg::ApplyToTool(CGraph* figure) {
    // Found anew each time: the panel follows the selection even while the
    // tools are being taken down.
    auto* tool = dynamic_cast<CElipseTool*>(Scene().GetToolManager().FindTool(kToolEllipse));
    // Covers both a tool that is not registered and one of another type.
    if (!tool)
        return;
    tool->startAngle = m_start;
    tool->endAngle = m_end;
    tool->fan = m_fan;
    tool->circle = m_circle;
    tool->ApplyOptionPanel(figure);
}

void CArcParamDlg::OnValueChanged() {
    UpdateData(true);
    // Angles in rising order pass unchanged. Adjusted ones go back to the dials, so the panel
    // shows the values that are applied.
    if (m_start >= m_end) {
        FixArcAngles(m_start, m_end);
        UpdateData(false);
    }
    // May be null or a figure of another kind. The block below is then skipped, but the tool still
    // takes the values.
    CGraph* current = Scene().GetCurrentObject();
    if (auto* ellipse = dynamic_cast<CElipseObject*>(CurrentOfKind(Scene(), "Elipse"))) {
        // The change reloads this panel from the Elipse with the others.
        ChangeFigure(Scene(), *ellipse, [&] {
            ellipse->startAngle = m_start;
            ellipse->endAngle = m_end;
            ellipse->arcFlag = m_fan;
            ellipse->squareFlag = m_circle;
            ellipse->width = m_width;
            ellipse->height = m_height;
            // Follows the six assignments so that the path is rebuilt with the new values in
            // place.
            ellipse->RebuildPath(nullptr);
            ellipse->SetModified(1);
        });
    }
    ApplyToTool(current);
}

// --- Shape kinds ---

CArcShapePanel::CArcShapePanel(CSceneManager& scene, CRectangleTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool), m_group(new QButtonGroup(this)) {
    // Read before the buttons are made, because the loop checks the one that matches m_shapeKind.
    if (m_tool)
        m_shapeKind = m_tool->shapeKind;
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Select Shape"), this);
    layout->addWidget(box);
    auto* grid = new QGridLayout(box);
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto* button = new QToolButton(box);
        button->setCheckable(true);
        button->setIcon(ShapeKindIcon(kind));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(32, 32);
        button->setChecked(kind == m_shapeKind);
        m_group->addButton(button, kFirstKindCommand + kind);
        m_buttons[size_t(kind)] = button;
        // Four buttons to a row: kind 5 lands in row 1, column 1. The label and the value edit sit
        // in row 2, so kinds 0 to 7 fit above them, and a kind 8 would share their cells.
        grid->addWidget(button, kind / 4, kind % 4);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { OnShapeKind(id); });
    m_label = new QLabel(QStringLiteral("Arc angle radius"), box);
    auto* value = new CValueEditCtrl(box, kValueId, kSpinStyle);
    value->SetRange(0, 256);
    // The value comes from the tool manager's settings, not from the tool, and is set before the
    // edit is connected.
    value->SetValue(Scene().GetToolManager().GetSettings().arcCornerValue);
    grid->addWidget(m_label, 2, 0, 1, 2);
    grid->addWidget(value, 2, 2, 1, 2);
    layout->addStretch(1);
    connect(value, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            OnValueChanged();
    });
    // Has to come after the edit is created, because ShowValueFor looks it up by its id.
    ShowValueFor(m_shapeKind);
}

void CArcShapePanel::ShowValueFor(int kind) {
    // One edit serves two kinds: it is the corner radius of a rounded rectangle and the width of a
    // bar. For the other kinds the label and the edit are hidden, and the stored value stays.
    const bool shown = kind == kShapeRoundRect || kind == kShapeBar;
    m_label->setText(kind == kShapeBar ? QStringLiteral("Width")
                                       : QStringLiteral("Arc Angle Radius"));
    m_label->setVisible(shown);
    FindControl(this, kValueId)->setVisible(shown);
}

void CArcShapePanel::LoadFromTool() {
    if (!m_tool)
        return;
    m_shapeKind = m_tool->shapeKind;
    // A kind without a button leaves the checked button as it is; the bounds test keeps the array
    // access in range.
    if (m_shapeKind >= 0 && m_shapeKind < kKindCount)
        m_buttons[size_t(m_shapeKind)]->setChecked(true);
    ShowValueFor(m_shapeKind);
}

void CArcShapePanel::OnShapeKind(int command) {
    // Turns the button id back into a kind; ids outside the range are ignored.
    const int kind = command - kFirstKindCommand;
    if (kind < 0 || kind >= kKindCount)
        return;
    m_shapeKind = kind;
    m_buttons[size_t(kind)]->setChecked(true);
    ApplyToTool();
    ShowValueFor(kind);
}

void CArcShapePanel::OnValueChanged() {
    // The setting must be stored first, since ApplyToTool reads it from there and not from the
    // edit. The cast drops any fraction.
    Scene().GetToolManager().GetSettings().arcCornerValue =
        int(FindControlAs<CValueEditCtrl>(this, kValueId)->GetValue());
    ApplyToTool();
}

void CArcShapePanel::ApplyToTool() {
    if (m_tool) {
        m_tool->shapeKind = m_shapeKind;
        // Copied on a change of kind too, so the tool gets the current setting along with its new
        // shape.
        m_tool->cornerValue = Scene().GetToolManager().GetSettings().arcCornerValue;
    }
    ApplyPanelToCurrentObject(Scene());
}

// --- Paint area ---

CPaintAreaPanel::CPaintAreaPanel(CSceneManager& scene, CPaintObjectTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool) {
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Paint Area"), this);
    auto* grid = new QGridLayout(box);
    AddEdit(grid, QStringLiteral("Left"), kLeftId, kSpinStyle, -2048, 2048);
    AddEdit(grid, QStringLiteral("Top"), kTopId, kSpinStyle, -2048, 2048);
    AddEdit(grid, QStringLiteral("Right"), kRightId, kSpinStyle, 0, 2048);
    AddEdit(grid, QStringLiteral("Bottom"), kBottomId, kSpinStyle, 0, 2048);
    layout->addWidget(box);
    auto* hint =
        new QLabel(QStringLiteral("Drag and Drop Area on the Canvas to Create Paint Object"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name"), this));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("PaintAreaName"));
    nameRow->addWidget(m_nameEdit, 1);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    if (m_tool)
        m_nameEdit->setText(QString::fromStdString(m_tool->GetName()));
    // Shows the panel's starting area, since no figure has been loaded yet.
    UpdateData(false);
    Observer().Attach(&Scene());
    Observer().SetHints({kHintAll, kHintProject});
    // A value applies when its edit is done, never halfway through typing:
    // a half-typed right edge would crop the block.
    OnChangeComplete(box, [this](int) { OnAreaChanged(); });
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &CPaintAreaPanel::OnNameChanged);
}

void CPaintAreaPanel::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrlInt(dx, kLeftId, m_left);
    DDX_EditCtrlInt(dx, kTopId, m_top);
    DDX_EditCtrlInt(dx, kRightId, m_right);
    DDX_EditCtrlInt(dx, kBottomId, m_bottom);
}

void CPaintAreaPanel::SetArea(const RECT& area) {
    // Shows the area without changing a figure; OnAreaChanged does that.
    m_left = area.left;
    m_top = area.top;
    m_right = area.right;
    m_bottom = area.bottom;
    UpdateData(false);
}

RECT CPaintAreaPanel::GetArea() {
    UpdateData(true);
    return RECT{m_left, m_top, m_right, m_bottom};
}

std::string CPaintAreaPanel::GetName() const {
    return m_nameEdit->text().toStdString();
}

void CPaintAreaPanel::LoadFromFigure(CGraph* figure) {
    auto* painter = dynamic_cast<CPainterObject*>(figure);
    if (!painter)
        return;
    SetArea(painter->GetBlockRect());
    // setText does not send editingFinished, so loading a figure does not run OnNameChanged.
    m_nameEdit->setText(QString::fromStdString(painter->GetName()));
    if (m_tool)
        m_tool->SetName(GetName());
}

void CPaintAreaPanel::OnAreaChanged() {
    RECT area = GetArea();
    // Left and top stay where they are, and the opposite edges give way: with left at 100, a right
    // edge of 40 becomes 100 + kMinAreaSide. SetArea then shows the corrected numbers.
    area.right = std::max(area.right, area.left + kMinAreaSide);
    area.bottom = std::max(area.bottom, area.top + kMinAreaSide);
    SetArea(area);
    auto* painter = dynamic_cast<CPainterObject*>(CurrentOfKind(Scene(), "Painter"));
    // An edit that ends with the same rectangle makes no change to the figure.
    if (painter && !(painter->GetBlockRect() == area))
        ChangeFigure(Scene(), *painter, [&] { painter->SetPaintArea(area); });
    if (m_tool)
        m_tool->SetName(GetName());
}

void CPaintAreaPanel::OnNameChanged() {
    auto* painter = dynamic_cast<CPainterObject*>(CurrentOfKind(Scene(), "Painter"));
    // editingFinished can arrive with the text unaltered, for example when Enter is pressed again,
    // so the names are compared before the figure is changed.
    if (painter && painter->GetName() != GetName())
        ChangeFigure(Scene(), *painter, [&] { painter->SetName(GetName()); });
    if (m_tool)
        m_tool->SetName(GetName());
}

COptionPanel* CreateShapeToolPanel(CSceneManager& scene, CTool& tool) {
    // The first match wins, so a tool class derived from another one in this chain has to be
    // tested before its base.
    if (auto* paint = dynamic_cast<CPaintObjectTool*>(&tool))
        return new CPaintAreaPanel(scene, paint);
    if (auto* rect = dynamic_cast<CRectangleTool*>(&tool))
        return new CArcShapePanel(scene, rect);
    if (auto* ellipse = dynamic_cast<CElipseTool*>(&tool))
        return new CArcParamDlg(scene, ellipse);
    if (auto* star = dynamic_cast<CStarTool*>(&tool))
        return new CStarToolDlg(scene, star);
    // This tool is recognised by its id, not its class. If the cast gives null, the panel still
    // works, since CShapeToolDlg tests its tool before each use.
    if (tool.GetId() == kToolArbLine)
        return new CShapeToolDlg(scene, dynamic_cast<CFreeHandTool*>(&tool));
    return nullptr;
}
