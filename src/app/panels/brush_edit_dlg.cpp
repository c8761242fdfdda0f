/*
 * Edits a brush on four tabbed pages beside a live preview, and asks for a brush name in a second
 * small dialog. The edit dialog holds its own CPaintBrush and the pages work on it by reference,
 * so a change made on one page is in the brush the others see. User input runs through Changed():
 * Read() moves the controls into the brush, then BrushChanged makes the dialog redraw the preview.
 * Fill() goes the other way, with m_filling set so that nothing is read back meanwhile. The curve
 * buttons change the brush directly and then reload the curve. The caller's brush changes only
 * when it calls GetBrush().
 */
#include "app/panels/brush_edit_dlg.h"

#include "app/core/window_title.h"
#include "app/panels/brush_draw_ctrl.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/curver_ctrl.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pictures of the five curve buttons, drawn here: line or curve,
// mirror top to bottom, mirror left to right, delete a point, reset.
QIcon CurveIcon(int index) {
    // A new pixmap has undefined content, so it is cleared to transparent before anything is
    // drawn.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.3));
    switch (index) {
    case 0: {
        QPainterPath curve;
        curve.moveTo(2, 14);
        curve.cubicTo(6, 2, 10, 14, 14, 2);
        p.drawPath(curve);
        break;
    }
    case 1:
        p.drawLine(8, 2, 8, 14);
        p.drawLine(5, 5, 8, 2);
        p.drawLine(11, 5, 8, 2);
        p.drawLine(5, 11, 8, 14);
        p.drawLine(11, 11, 8, 14);
        break;
    case 2:
        p.drawLine(2, 8, 14, 8);
        p.drawLine(5, 5, 2, 8);
        p.drawLine(5, 11, 2, 8);
        p.drawLine(11, 5, 14, 8);
        p.drawLine(11, 11, 14, 8);
        break;
    case 3:
        p.setPen(QPen(QColor(200, 0, 0), 1.6));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    default:
        p.drawLine(2, 14, 14, 2);
        p.drawEllipse(QPointF(2.5, 13.5), 1.5, 1.5);
        p.drawEllipse(QPointF(13.5, 2.5), 1.5, 1.5);
        break;
    }
    return QIcon(picture);
}

// Entry i belongs to button i. CurveIcon() and the switch in both CurveCommand() methods use the
// same order, so a button that moves has to move in all of them.
const char* const kCurveTips[5] = {"Switch the curve to a line or back", "Mirror Vertically",
                                   "Mirror Horizontally", "Delete Control Point",
                                   "Reset Control Points"};

CCurverCtrl* MakeCurve(QWidget* parent, int id, const QString& caption) {
    auto* curve = new CCurverCtrl(parent, id, 0, caption);
    curve->setObjectName(QString::number(id));
    curve->setMinimumSize(150, 110);
    return curve;
}

// A curve stored as control points into the control, 0..255 both ways.
void ShowCurve(CCurverCtrl& control, const CToneCurve& curve) {
    // The range is set on a copy, so the caller's curve keeps its own.
    CToneCurve shown = curve;
    shown.SetRange(0, 255, 0, 255);
    control.SetCurve(shown);
}

// The caller's style picks the folder; the image file bit is added for every icon made here.
CColorIconCtrl* MakeIcon(QWidget* parent, int id, uint32_t style) {
    auto* icon = new CColorIconCtrl(parent, id, style | CColorIconCtrl::kStyleImageFile);
    icon->setObjectName(QString::number(id));
    icon->setMinimumSize(56, 48);
    return icon;
}

} // namespace

// --- Page base ---

CBrushPage::CBrushPage(CPaintBrush& brush, int templateId, QWidget* parent)
    : QWidget(parent), m_brush(brush) {
    // The page keeps a reference to the brush and no copy, so the brush has to stay alive as long
    // as the page handles input.
    setObjectName(QString::number(templateId));
}

// Makes a slider that reports to Changed(). It is only a child of the page at first; the caller
// has to put it into a layout. The range is in the slider's own units, and a page whose brush
// field uses another scale converts in Fill() and Read().
CSliderCtrlEdit* CBrushPage::AddSlider(int id, const QString& text, int minimum, int maximum) {
    auto* slider = new CSliderCtrlEdit(this, id, 0, text);
    slider->setObjectName(QString::number(id));
    slider->SetRange(minimum, maximum);
    // Room for the caption above the bar and the edit beside it.
    slider->setMinimumSize(200, 40);
    connect(slider, &CCustomControl::Command, this, [this](int, int code) {
        // Both codes are taken, so the brush and the preview follow a drag while it goes on and
        // also get its final value.
        if (code == kNotifyChanging || code == kNotifyChangeComplete)
            Changed();
    });
    return slider;
}

// The way from a control to the brush. While Fill() runs, a notice from a control must not get
// through: Read() copies the whole page, so controls not yet loaded would overwrite the brush with
// their old values.
void CBrushPage::Changed() {
    if (m_filling)
        return;
    Read();
    emit BrushChanged();
}

// Builds a row of five buttons numbered from first, so 1315 gives 1315 to 1319, and stores them in
// the caller's array. The row owns the buttons; connecting them is left to the caller.
QWidget* CBrushPage::CurveButtons(int first, QToolButton* buttons[5]) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        buttons[i] = new QToolButton(row);
        buttons[i]->setObjectName(QString::number(first + i));
        buttons[i]->setIcon(CurveIcon(i));
        buttons[i]->setToolTip(QString::fromLatin1(kCurveTips[i]));
        buttons[i]->setAutoRaise(true);
        buttons[i]->setFixedSize(22, 22);
        layout->addWidget(buttons[i]);
    }
    // Only the line or curve button has a state to show; the other four are single commands.
    buttons[0]->setCheckable(true);
    layout->addStretch(1);
    return row;
}

// --- Base ---

CBrushBasePage::CBrushBasePage(CPaintBrush& brush, QWidget* parent)
    : CBrushPage(brush, kTemplateId, parent), m_style(new QComboBox(this)),
      m_track(new QCheckBox(QStringLiteral("Track Stroke Direction"), this)) {
    m_style->setObjectName(QStringLiteral("1321"));
    // The position in this list is stored as the brush's style and compared with the CPaintBrush
    // constants in ShowByStyle(), so the order is part of the data. Adding an entry also means
    // raising the upper limit of 6 in Fill().
    m_style->addItems({QStringLiteral("Paint Brush"), QStringLiteral("Bristle"),
                       QStringLiteral("Chalk"), QStringLiteral("Oil Paint"),
                       QStringLiteral("Chinese Brush"), QStringLiteral("Crayon"),
                       QStringLiteral("Charcoal")});
    m_track->setObjectName(QStringLiteral("1328"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Style"), m_style);
    layout->addRow(m_track);
    m_width = AddSlider(709, QStringLiteral("Width|P"), 1, 255);
    m_aspect = AddSlider(802, QStringLiteral("Aspect|%"), 0, 100);
    m_angle = AddSlider(805, QStringLiteral("Angle|A"), 0, 360);
    m_spacing = AddSlider(808, QStringLiteral("Spacing|%"), 1, 1000);
    m_density = AddSlider(809, QStringLiteral("Density|%"), 1, 100);
    m_distribute = AddSlider(810, QStringLiteral("Distribute|%"), 10, 90);
    for (CSliderCtrlEdit* slider : {m_width, m_aspect, m_angle, m_spacing, m_density, m_distribute})
        layout->addRow(slider);
    // activated and clicked come from the user alone, not from setCurrentIndex() or setChecked(),
    // so loading the page does not raise them.
    connect(m_style, &QComboBox::activated, this, [this] { Changed(); });
    connect(m_track, &QCheckBox::clicked, this, [this] { Changed(); });
    Fill();
}

// Density is offered for every style but the paint brush, distribute for the bristle alone. A
// hidden slider keeps its value and Read() still takes it, so changing the style and back loses
// neither setting.
void CBrushBasePage::ShowByStyle() {
    m_density->setVisible(m_brush.style != CPaintBrush::kPaintBrush);
    m_distribute->setVisible(m_brush.style == CPaintBrush::kBristle);
}

void CBrushBasePage::Fill() {
    m_filling = true;
    // A style outside 0..6 is shown as the nearest entry and the brush is left as it is for now:
    // style 9 shows "Charcoal", and the next edit on this page stores 6.
    m_style->setCurrentIndex(std::clamp(m_brush.style, 0, 6));
    m_track->setChecked(m_brush.trackStrokeDirection != 0);
    m_width->SetValue(m_brush.size);
    // Aspect, density and distribute are fractions in the brush and percent on the sliders: 0.25
    // shows as 25, and Read() turns it back into 0.25. Width, angle and spacing pass unscaled.
    m_aspect->SetValue(m_brush.aspect * 100.0f);
    m_angle->SetValue(m_brush.angle);
    m_spacing->SetValue(m_brush.spacing);
    m_density->SetValue(m_brush.density * 100.0f);
    m_distribute->SetValue(m_brush.distribute * 100.0f);
    ShowByStyle();
    m_filling = false;
}

// Takes every control, not just the one that moved, so the page must have been filled from the
// current brush before. A combo box without a selection gives -1, which is stored as 0.
void CBrushBasePage::Read() {
    m_brush.style = std::max(m_style->currentIndex(), 0);
    m_brush.trackStrokeDirection = m_track->isChecked() ? 1 : 0;
    m_brush.size = m_width->GetValue();
    m_brush.aspect = m_aspect->GetValue() * 0.01f;
    m_brush.angle = m_angle->GetValue();
    m_brush.spacing = m_spacing->GetValue();
    m_brush.density = m_density->GetValue() * 0.01f;
    m_brush.distribute = m_distribute->GetValue() * 0.01f;
    // The style may be what changed, so the sliders that depend on it are shown or hidden again.
    ShowByStyle();
}

// --- Material ---

CBrushMaterialPage::CBrushMaterialPage(CPaintBrush& brush, QWidget* parent)
    : CBrushPage(brush, kTemplateId, parent),
      m_texture(MakeIcon(this, 1111, CColorIconCtrl::kStyleMaterialFolder)),
      m_tone(MakeIcon(this, 1110, CColorIconCtrl::kStylePatternFolder)),
      m_reverse(new QCheckBox(QStringLiteral("Reverse"), this)) {
    auto* layout = new QVBoxLayout(this);
    auto* textureGroup = new QGroupBox(QStringLiteral("Texture"), this);
    auto* textureLayout = new QHBoxLayout(textureGroup);
    textureLayout->addWidget(m_texture);
    auto* textureSliders = new QVBoxLayout;
    m_textureDegree = AddSlider(110, QStringLiteral("Degree|%"), 0, 100);
    m_textureScale = AddSlider(1330, QStringLiteral("Scale|%"), 10, 200);
    textureSliders->addWidget(m_textureDegree);
    textureSliders->addWidget(m_textureScale);
    // AddSlider() made the sliders children of the page; adding their layout here moves them into
    // the group box.
    textureLayout->addLayout(textureSliders);
    layout->addWidget(textureGroup);

    auto* toneGroup = new QGroupBox(QStringLiteral("Tone"), this);
    auto* toneLayout = new QHBoxLayout(toneGroup);
    toneLayout->addWidget(m_tone);
    auto* toneSliders = new QVBoxLayout;
    m_toneDegree = AddSlider(1293, QStringLiteral("Degree|%"), 0, 100);
    m_toneScale = AddSlider(113, QStringLiteral("Scale|%"), 10, 200);
    m_reverse->setObjectName(QStringLiteral("1329"));
    toneSliders->addWidget(m_toneDegree);
    toneSliders->addWidget(m_toneScale);
    toneSliders->addWidget(m_reverse);
    toneLayout->addLayout(toneSliders);
    layout->addWidget(toneGroup);
    layout->addStretch(1);
    for (CColorIconCtrl* icon : {m_texture, m_tone})
        connect(icon, &CCustomControl::Notify, this, [this](int, int code) {
            // The icon sends other notices too; a changed fill is the one that alters the brush.
            if (code == CColorIconCtrl::kNotifyFillChanged)
                Changed();
        });
    connect(m_reverse, &QCheckBox::clicked, this, [this] { Changed(); });
    Fill();
}

// Hands the brush's scale and degree to the icons as factors, so a scale of 150 becomes 1.5. The
// last argument is true for the tone while its mode is 0, that is, while "Reverse" is off; the
// texture has no such setting and passes true.
void CBrushMaterialPage::SetupIcons() {
    m_texture->Setup(m_brush.materialTexture.scale * 0.01f, m_brush.materialTexture.amount * 0.01f,
                     true);
    m_tone->Setup(m_brush.tone.scale * 0.01f, m_brush.tone.amount * 0.01f, m_brush.tone.mode == 0);
}

void CBrushMaterialPage::Fill() {
    m_filling = true;
    m_texture->SetTextureFile(QString::fromStdString(m_brush.materialTexture.path));
    m_tone->SetTextureFile(QString::fromStdString(m_brush.tone.path));
    // These amounts and scales are percent in the brush itself and pass unscaled, unlike
    // shapeTexture.amount on the Shape page, which is a fraction.
    m_textureDegree->SetValue(m_brush.materialTexture.amount);
    m_textureScale->SetValue(m_brush.materialTexture.scale);
    m_toneDegree->SetValue(m_brush.tone.amount);
    m_toneScale->SetValue(m_brush.tone.scale);
    m_reverse->setChecked(m_brush.tone.mode != 0);
    SetupIcons();
    m_filling = false;
}

void CBrushMaterialPage::Read() {
    m_brush.materialTexture.path = m_texture->GetCurrentName().toStdString();
    m_brush.tone.path = m_tone->GetCurrentName().toStdString();
    m_brush.materialTexture.amount = m_textureDegree->GetValue();
    m_brush.materialTexture.scale = m_textureScale->GetValue();
    m_brush.tone.amount = m_toneDegree->GetValue();
    m_brush.tone.scale = m_toneScale->GetValue();
    m_brush.tone.mode = m_reverse->isChecked() ? 1 : 0;
    // SetupIcons() reads the brush and not the controls, so it has to follow the assignments
    // above.
    SetupIcons();
}

// --- Shape ---

CBrushShapePage::CBrushShapePage(CPaintBrush& brush, QWidget* parent)
    : CBrushPage(brush, kTemplateId, parent), m_shape(new QComboBox(this)),
      m_curve(MakeCurve(this, 109, QStringLiteral("Transparency"))),
      m_texture(MakeIcon(this, 1111, CColorIconCtrl::kStyleBrushTextureFolder)),
      m_scale(new QCheckBox(QStringLiteral("Scale"), this)) {
    m_shape->setObjectName(QStringLiteral("704"));
    // The position in this list is stored as the brush's shape: 0 for elliptical, 1 for rectangle.
    m_shape->addItems({QStringLiteral("Elliptical"), QStringLiteral("Rectangle")});
    m_scale->setObjectName(QStringLiteral("1322"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* shapeRow = new QFormLayout;
    shapeRow->addRow(QStringLiteral("Shape"), m_shape);
    left->addLayout(shapeRow);
    left->addWidget(m_curve, 1);
    left->addWidget(CurveButtons(1315, m_buttons));
    layout->addLayout(left, 1);
    auto* textureGroup = new QGroupBox(QStringLiteral("Texture"), this);
    auto* textureLayout = new QVBoxLayout(textureGroup);
    textureLayout->addWidget(m_texture);
    m_degree = AddSlider(110, QStringLiteral("Degree|%"), 0, 100);
    textureLayout->addWidget(m_degree);
    textureLayout->addWidget(m_scale);
    auto* fit = new QPushButton(QStringLiteral("Set As Brush Size"), textureGroup);
    fit->setObjectName(QStringLiteral("3"));
    textureLayout->addWidget(fit);
    textureLayout->addStretch(1);
    layout->addWidget(textureGroup);

    connect(m_shape, &QComboBox::activated, this, [this] { Changed(); });
    connect(m_scale, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(m_texture, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CColorIconCtrl::kNotifyFillChanged)
            Changed();
    });
    connect(m_curve, &CCustomControl::Notify, this, [this](int, int code) {
        if (code != CCurverCtrl::kNotifyCurveChanged)
            return;
        // The curve goes into the brush here because Read() does not touch it. It is brought to
        // 0..255 both ways, the range ShowCurve() displays; Changed() then reads the other
        // controls and tells the dialog.
        CToneCurve curve;
        m_curve->GetCurve(&curve);
        curve.Rescale(0, 255, 0, 255);
        m_brush.SetTransparencyCurve(curve);
        Changed();
    });
    for (int i = 0; i < 5; ++i)
        connect(m_buttons[i], &QToolButton::clicked, this, [this, i] { CurveCommand(i); });
    connect(fit, &QPushButton::clicked, this, [this] {
        m_brush.FitSizeToShapeTexture();
        Fill();
        emit BrushChanged();
    });
    Fill();
}

// Brings the curve control and the line or curve button in step with the brush. Qt flips a
// checkable button by itself on a click, so the brush's flag is set on it again; setChecked()
// raises no clicked signal and so starts no second command.
void CBrushShapePage::LoadCurve() {
    CSplineCurve curve;
    m_brush.GetTransparencyCurve(curve);
    ShowCurve(*m_curve, curve);
    m_buttons[0]->setChecked(m_brush.transparencyLinear != 0);
}

// Carries out button index of the curve row. It works on the brush and not through Changed(), so
// the page's other controls are not read; it therefore emits BrushChanged itself and reloads the
// curve from the result.
void CBrushShapePage::CurveCommand(int index) {
    switch (index) {
    case 0:
        m_brush.transparencyLinear = m_brush.transparencyLinear ? 0 : 1;
        break;
    case 1:
        m_brush.InvertTransparency();
        break;
    case 2:
        m_brush.ReverseTransparency();
        break;
    case 3: {
        // The selected point is known to the control alone, so the point is deleted there first
        // and the remaining curve is then copied into the brush.
        m_curve->DeleteSelectedPoint();
        CToneCurve curve;
        m_curve->GetCurve(&curve);
        m_brush.SetTransparencyCurve(curve);
        break;
    }
    default:
        m_brush.ResetTransparency();
        break;
    }
    emit BrushChanged();
    LoadCurve();
}

void CBrushShapePage::Fill() {
    m_filling = true;
    // As on the Base page, a value out of range is shown as the nearest entry and reaches the
    // brush only with the next Read().
    m_shape->setCurrentIndex(std::clamp(m_brush.shape, 0, 1));
    m_texture->SetTextureFile(QString::fromStdString(m_brush.shapeTexture.path));
    // The degree is a fraction in the brush: 0.4 shows as 40, and Read() multiplies by 0.01 to get
    // back.
    m_degree->SetValue(m_brush.shapeTexture.amount * 100.0f);
    m_scale->setChecked(m_brush.textureScale != 0);
    LoadCurve();
    m_filling = false;
}

// Leaves the transparency curve out: the curve's notice and CurveCommand() store it when it
// changes.
void CBrushShapePage::Read() {
    m_brush.shape = std::max(m_shape->currentIndex(), 0);
    m_brush.shapeTexture.path = m_texture->GetCurrentName().toStdString();
    m_brush.shapeTexture.amount = m_degree->GetValue() * 0.01f;
    m_brush.textureScale = m_scale->isChecked() ? 1 : 0;
}

// --- Pressure ---

CBrushPressurePage::CBrushPressurePage(CPaintBrush& brush, QWidget* parent)
    : CBrushPage(brush, kTemplateId, parent),
      m_size(MakeCurve(this, 109, QStringLiteral("Size Sensitivity"))),
      m_alpha(MakeCurve(this, 1329, QStringLiteral("Alpha Sensitivity"))) {
    auto* layout = new QVBoxLayout(this);
    auto* curves = new QHBoxLayout;
    // Ties each curve control to its buttons, its first button id and its table in the brush, so
    // one loop builds both columns. The ids run from 1315 to 1319 and from 1320 to 1324 without
    // overlapping.
    const struct {
        CCurverCtrl* curve;
        QToolButton** buttons;
        int first;
        CBrushCurveTable* table;
    } rows[] = {{m_size, m_sizeButtons, 1315, &m_brush.sizeSensitivity},
                {m_alpha, m_alphaButtons, 1320, &m_brush.alphaSensitivity}};
    for (const auto& row : rows) {
        auto* column = new QVBoxLayout;
        column->addWidget(row.curve, 1);
        column->addWidget(CurveButtons(row.first, row.buttons));
        curves->addLayout(column);
        // The lambdas copy the pointers, since rows ends with the constructor. The tables are
        // members of the dialog's brush, which SetBrush() assigns in place, so the pointers still
        // hold after another brush is loaded.
        for (int i = 0; i < 5; ++i)
            connect(row.buttons[i], &QToolButton::clicked, this,
                    [this, table = row.table, curve = row.curve, i] {
                        CurveCommand(*table, *curve, i);
                    });
    }
    layout->addLayout(curves, 1);
    m_end = AddSlider(811, QStringLiteral("End Transition|%"), 0, 100);
    m_start = AddSlider(812, QStringLiteral("Start Transition|%"), 0, 100);
    layout->addWidget(m_end);
    layout->addWidget(m_start);
    for (CCurverCtrl* curve : {m_size, m_alpha})
        connect(curve, &CCustomControl::Notify, this, [this](int, int code) {
            if (code != CCurverCtrl::kNotifyCurveChanged)
                return;
            // The handler does not ask which curve sent the notice; it stores both, each brought
            // to 0..255 in both directions.
            for (auto [control, table] : {std::pair{m_size, &m_brush.sizeSensitivity},
                                          std::pair{m_alpha, &m_brush.alphaSensitivity}}) {
                CToneCurve read;
                control->GetCurve(&read);
                read.Rescale(0, 255, 0, 255);
                table->SetCurve(read);
            }
            Changed();
        });
    Fill();
}

// Loads both curves and both line or curve buttons from the brush. The button arrays turn into
// pointers inside the tuples, so buttons[0] is the page's own button and not a copy.
void CBrushPressurePage::LoadCurves() {
    for (auto [control, table, buttons] :
         {std::tuple{m_size, &m_brush.sizeSensitivity, m_sizeButtons},
          std::tuple{m_alpha, &m_brush.alphaSensitivity, m_alphaButtons}}) {
        CSplineCurve curve;
        table->GetCurve(curve);
        ShowCurve(*control, curve);
        buttons[0]->setChecked(table->linear != 0);
    }
}

// The Shape page's commands for one of the two tables. table and curve must belong together, since
// deleting a point reads the control and writes the table. Both curves are reloaded afterwards,
// although only one has changed.
void CBrushPressurePage::CurveCommand(CBrushCurveTable& table, CCurverCtrl& curve, int index) {
    switch (index) {
    case 0:
        table.linear = table.linear ? 0 : 1;
        break;
    case 1:
        table.Invert();
        break;
    case 2:
        table.Reverse();
        break;
    case 3: {
        curve.DeleteSelectedPoint();
        CToneCurve read;
        curve.GetCurve(&read);
        table.SetCurve(read);
        break;
    }
    default:
        table.Reset();
        break;
    }
    emit BrushChanged();
    LoadCurves();
}

void CBrushPressurePage::Fill() {
    m_filling = true;
    // The transitions are held on the slider's scale of 0 to 100, so neither Fill() nor Read()
    // converts them.
    m_end->SetValue(m_brush.endTransition);
    m_start->SetValue(m_brush.startTransition);
    LoadCurves();
    m_filling = false;
}

// Takes the two sliders only; the sensitivity curves are stored by their notice handler and by
// CurveCommand().
void CBrushPressurePage::Read() {
    m_brush.endTransition = m_end->GetValue();
    m_brush.startTransition = m_start->GetValue();
}

// --- Dialog ---

CBrushEditDlg::CBrushEditDlg(QWidget* parent)
    : QDialog(parent),
      m_preview(new CBrushDrawCtrl(this, CBrushDrawCtrl::kId, CBrushDrawCtrl::kStyleNoEditButton)),
      m_tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("BrushEdit"));
    setWindowTitle(QStringLiteral("Brush Edit"));
    m_tabs->setObjectName(QString::number(kTabsId));
    m_base = new CBrushBasePage(m_brush, this);
    m_shape = new CBrushShapePage(m_brush, this);
    m_material = new CBrushMaterialPage(m_brush, this);
    m_pressure = new CBrushPressurePage(m_brush, this);
    // The order of the tabs comes from these calls, not from the order in which the pages were
    // built.
    m_tabs->addTab(m_base, QStringLiteral("Base"));
    m_tabs->addTab(m_material, QStringLiteral("Material"));
    m_tabs->addTab(m_shape, QStringLiteral("Shape"));
    m_tabs->addTab(m_pressure, QStringLiteral("Pressure"));
    // Whichever page reports a change, the preview gets the whole brush again. The casts give the
    // list one element type, as the four pages are of different classes.
    for (CBrushPage* page :
         {static_cast<CBrushPage*>(m_base), static_cast<CBrushPage*>(m_shape),
          static_cast<CBrushPage*>(m_material), static_cast<CBrushPage*>(m_pressure)})
        connect(page, &CBrushPage::BrushChanged, this, [this] { m_preview->SetBrush(m_brush); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // Both buttons just close the dialog with a result. Nothing is copied out here, so after an
    // accepted dialog the caller has to fetch the brush with GetBrush().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_preview->setFixedSize(96, 96);
    auto* side = new QVBoxLayout;
    side->addWidget(m_preview);
    side->addStretch(1);
    side->addWidget(buttons);
    buttons->setOrientation(Qt::Vertical);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(side);
    Refresh();
}

// Loads the preview and all pages from the brush. Filling a page emits no BrushChanged, so the
// preview has to be set here as well.
void CBrushEditDlg::Refresh() {
    m_preview->SetBrush(m_brush);
    for (CBrushPage* page :
         {static_cast<CBrushPage*>(m_base), static_cast<CBrushPage*>(m_shape),
          static_cast<CBrushPage*>(m_material), static_cast<CBrushPage*>(m_pressure)})
        page->Fill();
}

// Assigns into the existing brush rather than replacing the object, which keeps the pages'
// references and the Pressure page's table pointers valid.
void CBrushEditDlg::SetBrush(const CPaintBrush& brush) {
    m_brush = brush;
    Refresh();
}

// Uses CopySettings() and not assignment, so CPaintBrush decides which parts of target are
// replaced; SetBrush() takes over the whole brush.
void CBrushEditDlg::GetBrush(CPaintBrush& target) const {
    target.CopySettings(m_brush);
}

// --- Name ---

CBrushNameDlg::CBrushNameDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("BrushName"));
    setWindowTitle(QStringLiteral("Brush Name"));
    m_edit->setObjectName(QString::number(kEditId));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Name"), m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    KeepTitleWhole(*this);
}

void CBrushNameDlg::SetName(const QString& name) {
    m_edit->setText(name);
}

// Returns the text as typed. OK does not check it, so the name can be empty or consist of spaces.
QString CBrushNameDlg::GetName() const {
    return m_edit->text();
}
