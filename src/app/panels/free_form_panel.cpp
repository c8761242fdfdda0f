/*
 * Draws the Free form palette and moves its settings between the controls and the bound
 * CFreeFormEffect. Refresh goes from the effect to the members and then to the controls; a click
 * or slider move goes the other way, with UpdateData(true) first and ApplySettings after it. Tool,
 * strength and tool size reach the effect without an undo step, while a new grid spacing and Reset
 * run between BeginChange and EndChange. The button pictures are painted by FreeFormToolPicture,
 * and a timer steps them while the mouse is over a button.
 */
#include "app/panels/free_form_panel.h"

#include "effects/core/effect_ids.h"
#include "effects/free_form.h"
#include "figures/kinds/scene_services.h"
#include "ui/slider_bar.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// The tool tips of the buttons, in tool order.
constexpr const char* kToolTips[kFreeFormToolCount] = {
    "Offset Tool",
    "Drag Tool",
    "Enlarge Tool",
    "Shrink Tool",
    "Anti-Clockwise Rotate Tool",
    "Clockwise Rotate Tool",
    "Special Enlarge Tool",
    "Special Shrink Tool",
    "Resume Tool",
};

// The picture leaves (42 - 34) / 2 = 4 pixels free on each side of the button.
constexpr int kButtonSize = 42;
constexpr int kPictureSize = 34;

const QColor kInk(30, 30, 90);
const QColor kMesh(120, 150, 200);
const QColor kAccent(200, 60, 40);

// A line with an arrowhead at its end.
void Arrow(QPainter& p, const QPointF& from, const QPointF& to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // Two equal points give no direction, and the division below would yield no usable unit
    // vector.
    if (length <= 0)
        return;
    // u points along the arrow and n at right angles to it: for u = (1, 0), n = (0, 1).
    const QPointF u = d / length, n(-u.y(), u.x());
    const qreal head = 4.0;
    QPolygonF tip;
    // The head is 4 long and 2.4 wide to each side: an arrow along x that ends at (10, 0) gets the
    // corners (10, 0), (6, 2.4) and (6, -2.4).
    tip << to << to - u * head + n * head * 0.6 << to - u * head - n * head * 0.6;
    // Only the head is filled; the caller's brush comes back afterwards, which matters where
    // several arrows follow one brush setting.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.restore();
}

// The light mesh under every picture, bent by bend along x at the middle.
void Mesh(QPainter& p, qreal size, qreal bend) {
    p.save();
    p.setPen(QPen(kMesh, 0.8));
    const int lines = 5;
    for (int i = 0; i < lines; ++i) {
        // Each line runs through the middle of one of five equal strips, so none lies on the
        // picture's edge: size 34 gives 3.4, 10.2, 17, 23.8 and 30.6.
        const qreal t = (i + 0.5) * size / lines;
        QPainterPath column;
        column.moveTo(t, 0);
        // The bend moves the control point, and a quadratic curve goes only half way to it: a bend
        // of 8 shifts the middle of the column by 4. Call this before a brush is set, because
        // drawPath would fill the curves with it.
        column.quadTo(t + bend, size / 2, t, size);
        p.drawPath(column);
        p.drawLine(QPointF(0, t), QPointF(size, t));
    }
    p.restore();
}

// The five-lobed outline of the special tools.
QPolygonF Flower(const QPointF& centre, qreal radius) {
    QPolygonF flower;
    // Point 60 falls on point 0 again, which closes the outline. The sine runs through five
    // periods per turn and moves the radius between 0.65 and 1.35 of the given one.
    for (int i = 0; i <= 60; ++i) {
        const qreal a = 2 * std::numbers::pi * i / 60;
        const qreal r = radius * (1 + 0.35 * std::sin(5 * a));
        flower << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return flower;
}

// Draws the arc as 36 chords of 7.5 degrees. turn is in degrees and shifts the start; the
// arrowhead takes its direction from the last chord, so it follows the arc.
void DrawRotation(QPainter& p, const QPointF& c, qreal r, qreal turn, bool clockwise) {
    // Three quarters of a circle with an arrowhead, turned by the frame; y
    // runs down, so a growing angle turns clockwise on the screen.
    const qreal sweep = (clockwise ? 1 : -1) * 1.5 * std::numbers::pi;
    const qreal start = turn * std::numbers::pi / 180;
    QPolygonF arc;
    for (int i = 0; i <= 36; ++i) {
        const qreal a = start + sweep * i / 36;
        arc << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.drawPolyline(arc);
    Arrow(p, arc[arc.size() - 2], arc.back());
}

} // namespace

// Paints one frame in units of size, whatever the pixel ratio. A tool outside the enum's cases
// leaves the picture transparent.
QPixmap FreeFormToolPicture(int tool, int frame, int size, qreal devicePixelRatio) {
    // Rounded up so that no part of a pixel is lost: size 34 at ratio 1.25 gives 42.5, hence 43
    // pixels.
    QPixmap picture(int(std::ceil(size * devicePixelRatio)),
                    int(std::ceil(size * devicePixelRatio)));
    // Set before the painter starts, so that the coordinates below stay device-independent.
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content until it is filled.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QPointF c(s / 2, s / 2);
    // Frame 0 gives 0, frame 2 gives 0.5 and frame 4 gives 1; each case scales its motion by this.
    const qreal phase = qreal(frame) / (kFreeFormToolFrames - 1); // 0..1
    switch (EFreeFormTool(tool)) {
    case EFreeFormTool::Offset: {
        Mesh(p, s, 0);
        p.setPen(QPen(kInk, 1.4, Qt::DashLine));
        p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
        p.setPen(QPen(kAccent, 1.8));
        // Both ends move by the same tenth of the size, so the arrow slides without growing.
        Arrow(p, QPointF(s * 0.25 + phase * s * 0.1, c.y()),
              QPointF(s * 0.7 + phase * s * 0.1, c.y()));
        break;
    }
    case EFreeFormTool::Drag: {
        // The mesh bends further as the arrow below grows longer, both driven by phase.
        Mesh(p, s, phase * s * 0.25);
        p.setPen(QPen(kAccent, 1.8));
        Arrow(p, QPointF(s * 0.3, c.y()), QPointF(s * 0.55 + phase * s * 0.2, c.y()));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(s * 0.3, c.y()), 2.2, 2.2);
        break;
    }
    case EFreeFormTool::Enlarge:
    case EFreeFormTool::Shrink: {
        Mesh(p, s, 0);
        const bool out = EFreeFormTool(tool) == EFreeFormTool::Enlarge;
        // Shrink runs Enlarge's radii backwards: 0.18 to 0.26 of the size against 0.26 to 0.18.
        const qreal r = s * (out ? 0.18 + 0.08 * phase : 0.26 - 0.08 * phase);
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(QColor(255, 255, 255, 160));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(kAccent, 1.6));
        for (int k = 0; k < 4; ++k) {
            // The four arrows lie on the diagonals, at 45, 135, 225 and 315 degrees.
            const qreal a = std::numbers::pi / 4 + k * std::numbers::pi / 2;
            const QPointF u(std::cos(a), std::sin(a));
            const QPointF inner = c + u * (r + 1.5), outer = c + u * (s * 0.47);
            if (out)
                Arrow(p, inner, outer);
            else
                Arrow(p, outer, inner);
        }
        break;
    }
    case EFreeFormTool::RotateAnticlockwise:
    case EFreeFormTool::RotateClockwise: {
        Mesh(p, s, 0);
        const bool clockwise = EFreeFormTool(tool) == EFreeFormTool::RotateClockwise;
        p.setPen(QPen(kAccent, 1.8));
        p.setBrush(Qt::NoBrush);
        // 72 degrees over four steps is 18 degrees per frame, with the sign of the arc's own
        // direction.
        DrawRotation(p, c, s * 0.3, (clockwise ? 1 : -1) * phase * 72, clockwise);
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 1.8, 1.8);
        break;
    }
    case EFreeFormTool::SpecialEnlarge:
    case EFreeFormTool::SpecialShrink: {
        Mesh(p, s, 0);
        const bool out = EFreeFormTool(tool) == EFreeFormTool::SpecialEnlarge;
        // With the lobes the outline reaches at most 0.29 * 1.35 = 0.39 of the size from the
        // centre, which stays inside the picture.
        const qreal r = s * (out ? 0.2 + 0.09 * phase : 0.29 - 0.09 * phase);
        p.setPen(QPen(kAccent, 1.6));
        p.setBrush(QColor(255, 220, 200, 170));
        p.drawPolygon(Flower(c, r));
        break;
    }
    case EFreeFormTool::Resume: {
        // The bent mesh straightens out frame by frame.
        Mesh(p, s, (1 - phase) * s * 0.3);
        p.setPen(QPen(kAccent, 1.8));
        p.setBrush(Qt::NoBrush);
        QPainterPath back;
        back.moveTo(s * 0.75, s * 0.3);
        // The arc starts at the top of its rectangle and runs counter-clockwise over the left side
        // to the bottom. arcTo first joins the point set by moveTo to that start, which gives the
        // straight upper part; the arrow below continues from the lower end.
        back.arcTo(QRectF(s * 0.3, s * 0.3, s * 0.45, s * 0.45), 90, 180);
        p.drawPath(back);
        Arrow(p, QPointF(s * 0.55, s * 0.75), QPointF(s * 0.72, s * 0.75));
        break;
    }
    }
    return picture;
}

CFreeFormToolDlg::CFreeFormToolDlg(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    setObjectName(QStringLiteral("FreeFormToolPalette"));
    auto* grid = new QGridLayout;
    m_tools = new QButtonGroup(this);
    // Not exclusive, so a click can uncheck a button; ShowPressedTool then sets all nine from
    // tool, which alone decides what looks pressed.
    m_tools->setExclusive(false);
    for (int i = 0; i < kFreeFormToolCount; ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolTip(QString::fromLatin1(kToolTips[i]));
        button->setAccessibleName(button->toolTip());
        button->setObjectName(QStringLiteral("FreeFormTool%1").arg(i));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        // The group knows a button by its command id, not its index; the click handler below
        // searches the index again, so id 512 becomes tool 4.
        m_tools->addButton(button, kToolButtonIds[size_t(i)]);
        // Must be stored before ShowFrame, which takes the button from this array.
        m_buttons[size_t(i)] = button;
        grid->addWidget(button, i / 3, i % 3);
        ShowFrame(i, 0);
    }
    Layout()->addLayout(grid);
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int id) {
        for (int i = 0; i < kFreeFormToolCount; ++i)
            if (kToolButtonIds[size_t(i)] == id)
                OnToolClicked(i);
    });

    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("FreeFormReset"));
    m_reset = reset;
    Layout()->addWidget(reset);
    connect(reset, &QPushButton::clicked, this, &CFreeFormToolDlg::OnReset);

    auto* hint = new QLabel(
        QStringLiteral("Hold [SHIFT] key, drag mouse on the canvas window to modify the tool size"),
        this);
    hint->setWordWrap(true);
    Layout()->addWidget(hint);

    const struct {
        int id;
        const char* text;
        int minimum, maximum;
    } sliders[] = {
        {kStrengthId, "Form Degree|%", 0, 100},
        {kToolSizeId, "Tool Size", 5, 500},
        {kGridSizeId, "Grid Size", 1, 64},
    };
    for (const auto& info : sliders) {
        auto* slider = new CSliderCtrlEdit(this, info.id, 0, QString::fromLatin1(info.text));
        slider->SetRange(info.minimum, info.maximum);
        slider->setMinimumSize(220, 40);
        Layout()->addWidget(slider);
        // The grid spacing has its own handler because it replaces the grid, while the other two
        // only change settings.
        if (info.id == kGridSizeId)
            connect(slider, &CCustomControl::Command, this, &CFreeFormToolDlg::OnGridSizeChanged);
        else
            connect(slider, &CCustomControl::Command, this, &CFreeFormToolDlg::OnSettingChanged);
    }

    m_animation.setInterval(kAnimationPeriodMs);
    connect(&m_animation, &QTimer::timeout, this, &CFreeFormToolDlg::Animate);
    m_animation.start();
    // Shows the members' defaults until Refresh reads a bound effect.
    UpdateData(false);
    ShowPressedTool();
}

// Null when no form effect is bound or it is of another class; callers test for it.
CFreeFormEffect* CFreeFormToolDlg::Effect() const {
    return dynamic_cast<CFreeFormEffect*>(GetFormEffect());
}

QAbstractButton* CFreeFormToolDlg::ToolButton(int t) const {
    return t >= 0 && t < kFreeFormToolCount ? m_buttons[size_t(t)] : nullptr;
}

QAbstractButton* CFreeFormToolDlg::ResetButton() const {
    return m_reset;
}

// Finds the slider among the child widgets by its control id; null for an unknown id.
CSliderCtrlEdit* CFreeFormToolDlg::Slider(int id) const {
    for (CSliderCtrlEdit* slider : findChildren<CSliderCtrlEdit*>())
        if (slider->ControlId() == id)
            return slider;
    return nullptr;
}

// The tool is not exchanged here, so code that loads the controls also calls ShowPressedTool.
void CFreeFormToolDlg::DoDataExchange(CDataExchange& dx) {
    DDX_SliderCtrlEdit(dx, kStrengthId, strength);
    DDX_SliderCtrlEdit(dx, kToolSizeId, toolSize);
    DDX_SliderCtrlEdit(dx, kGridSizeId, gridSpacing);
}

// Without a bound Free form effect the members keep their values and are shown as they are.
void CFreeFormToolDlg::Refresh() {
    if (CFreeFormEffect* effect = Effect()) {
        toolSize = effect->GetToolSize();
        strength = effect->GetStrength();
        tool = effect->GetTool();
        gridSpacing = effect->GetSpacing();
    }
    UpdateData(false);
    ShowPressedTool();
}

void CFreeFormToolDlg::ShowPressedTool() {
    for (int i = 0; i < kFreeFormToolCount; ++i)
        m_buttons[size_t(i)]->setChecked(i == tool);
}

void CFreeFormToolDlg::OnToolClicked(int clicked) {
    // Reads the sliders first, since ApplySettings sends strength and size along with the tool.
    UpdateData(true);
    // The buttons are a choice: the current one cannot be switched off.
    tool = clicked;
    ShowPressedTool();
    ApplySettings();
}

void CFreeFormToolDlg::OnSettingChanged(int id, int code) {
    (void)id;
    // Both the moves during a drag and its end are taken, so the effect follows the slider live.
    if (code != kNotifyChanging && code != kNotifyChangeComplete)
        return;
    UpdateData(true);
    ApplySettings();
}

// Sends the members as they stand and does not read the controls; the caller must do that first.
void CFreeFormToolDlg::ApplySettings() {
    CFreeFormEffect* effect = Effect();
    if (!effect)
        return;
    effect->SetToolRadius(toolSize);
    effect->SetStrength(strength);
    effect->SetTool(tool);
    // Not stored: no undo step, no key; the outline changes on the canvas.
    GetScene().RedrawCanvas();
}

void CFreeFormToolDlg::OnGridSizeChanged(int id, int code) {
    (void)id;
    // Waits for the end of the drag, or each intermediate value would lay a new grid.
    if (code != kNotifyChangeComplete)
        return;
    UpdateData(true);
    CFreeFormEffect* effect = Effect();
    // An unchanged spacing must not cost the keys. The negated comparison turns away zero and
    // negative values, and NaN too.
    if (!effect || effect->GetSpacing() == gridSpacing || !(gridSpacing > 0))
        return;
    // A new grid is a new structure: one undo step, and the effect's keys
    // of the old grid go.
    BeginChange();
    effect->SetGridSpacing(gridSpacing);
    // Sent before EndChange, so that what the notification sets off still falls between the two
    // calls.
    emit EffectNotify(kNotifyStructureChanged);
    GetScene().RedrawCanvas();
    EndChange();
}

void CFreeFormToolDlg::OnReset() {
    CFreeFormEffect* effect = Effect();
    if (!effect)
        return;
    // The spacing stays the same here, so this goes through ApplyChange and sends no structure
    // notification of its own.
    BeginChange();
    effect->RebuildGrid();
    ApplyChange();
    EndChange();
}

// Records the frame and repaints the icon at the widget's current pixel ratio. Animate compares
// against the recorded frame.
void CFreeFormToolDlg::ShowFrame(int t, int frame) {
    QToolButton* button = m_buttons[size_t(t)];
    m_frames[size_t(t)] = frame;
    button->setIcon(QIcon(FreeFormToolPicture(t, frame, kPictureSize, devicePixelRatioF())));
}

void CFreeFormToolDlg::Animate() {
    // The timer keeps running while the page is hidden; the tick just does nothing.
    if (!isVisible())
        return;
    // Button geometry is relative to this widget, so the mouse position is brought into the same
    // coordinates.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < kFreeFormToolCount; ++i) {
        QToolButton* button = m_buttons[size_t(i)];
        const bool over = button->geometry().contains(mouse);
        // Frame 4 wraps to 0: one round takes 5 ticks of 50 ms, a quarter of a second.
        const int next = over ? (m_frames[size_t(i)] + 1) % kFreeFormToolFrames : 0;
        // A resting button is already at frame 0 and is not painted again on each tick.
        if (next != m_frames[size_t(i)])
            ShowFrame(i, next);
    }
}

void RegisterFreeFormPage() {
    RegisterEffectPage(EEffectKind::Form, kFreeFormEffectId,
                       [](QWidget* parent) { return new CFreeFormToolDlg(parent); });
}
