/*
 * Builds the option panels of the paint tools and moves values between their controls and the
 * tool. A brush panel keeps a brush of its own: SetBrush shows it through WriteControls, and a
 * control's change runs ReadControls, then the preview, then ApplyToTool. Derived panels extend
 * those steps, and their constructors make the controls first, then call SetBrush, then
 * ConnectChanges. The fill, spray and colour picker panels have no such brush and write their
 * controls straight to the tool. In each panel the tool may be null, and its part is then skipped.
 */
#include "app/panels/paint_tool_panels.h"

#include "app/panels/brush_edit_dlg.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/tool_option_page.h"
#include "scene/scene_manager.h"
#include "tools/paint/paint_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kSpinStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

// The tip pictures of the shape buttons, drawn here.
QIcon TipIcon(bool square) {
    QPixmap picture(24, 24);
    // A new QPixmap has undefined pixels, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Both shapes are centred on the 24 pixel picture: the square runs from 5 to 19 and the circle
    // from 4.5 to 19.5, so each has its middle at 12.
    if (square)
        painter.drawRect(5, 5, 14, 14);
    else
        painter.drawEllipse(QRectF(4.5, 4.5, 15, 15));
    return QIcon(picture);
}

// The tools' colour and material swatches have no style of their own: a
// click opens the "Color And Texture" panel for them, as their tips say.
CColorIconCtrl* ColourSwatch(QWidget* parent, int id) {
    auto* swatch = new CColorIconCtrl(parent, id, 0);
    swatch->setMinimumSize(48, 24);
    return swatch;
}

// Calls done when the control completes a change of its value (a value
// edit) or its fill (a swatch).
template <typename Done>
void OnControlChange(CCustomControl* control, QObject* receiver, Done done) {
    // One handler serves both signals, because the kind of control is not known here and the two
    // kinds report under different codes. Other codes are ignored, so the tool is not written
    // while a value is still changing. The connections end with the receiver.
    auto handler = [done](int, int code) {
        if (code == kNotifyChangeComplete || code == CColorIconCtrl::kNotifyFillChanged)
            done();
    };
    QObject::connect(control, &CCustomControl::Command, receiver, handler);
    QObject::connect(control, &CCustomControl::Notify, receiver, handler);
}

// The fill, spray and colour picker tools hold a bare colour, while a swatch takes a fill style;
// this wraps the one in the other.
CFillStyle SolidFill(uint32_t colour) {
    CFillStyle fill;
    fill.kind = 0;
    fill.SetSolidColour(colour);
    return fill;
}

} // namespace

// --- Brush panels ---

CBrushOptionPanel::CBrushOptionPanel(CSceneManager& scene, int templateId, CBrushDrivenTool* tool,
                                     QWidget* parent)
    : COptionPanel(scene, templateId, parent), m_tool(tool), m_form(nullptr),
      m_preview(new CBrushDrawCtrl(this)), m_round(new QToolButton(this)),
      m_square(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview);
    auto* tips = new QHBoxLayout;
    for (auto [button, id, square, tip] :
         {std::tuple{m_round, kRoundTipId, false, "Round brush tip"},
          std::tuple{m_square, kSquareTipId, true, "Square brush tip"}}) {
        button->setObjectName(QString::number(id));
        button->setIcon(TipIcon(square));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(32, 32);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(QString::fromLatin1(tip));
        tips->addWidget(button);
        // A checkable button toggles itself before clicked is sent, so a click on the checked one
        // would leave neither checked. Setting both here makes them act as a pair.
        connect(button, &QToolButton::clicked, this, [this, square] {
            m_brush.shape = square ? 1 : 0;
            m_round->setChecked(!square);
            m_square->setChecked(square);
            // Takes the other controls into m_brush as well, so the preview and the tool get the
            // new shape together with the values now shown.
            ReadControls();
            m_preview->SetBrush(m_brush);
            ApplyToTool();
        });
    }
    tips->addStretch(1);
    layout->addLayout(tips);
    m_preview->setFixedSize(80, 72);
    connect(m_preview, &CBrushDrawCtrl::EditRequested, this, [this] { EditBrush(); });
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    layout->addStretch(1);
    // Only copied, not shown: the derived panel's controls do not exist yet, so its constructor
    // calls SetBrush once they do. Without a tool the panel starts from a default brush.
    if (tool)
        m_brush = tool->Brush();
}

// Shape 0 is the round tip; any other value gives the square button.
QToolButton* CBrushOptionPanel::TipButton(int shape) const {
    return shape ? m_square : m_round;
}

// Adds a row to m_form, which the base constructor has made by the time a derived one calls this.
// The object name is the id as text, so findChild can reach the control by its number.
CValueEditCtrl* CBrushOptionPanel::AddValue(const QString& label, int id, double minimum,
                                            double maximum) {
    auto* edit = new CValueEditCtrl(this, id, kSpinStyle);
    edit->setObjectName(QString::number(id));
    edit->SetRange(minimum, maximum);
    edit->setMinimumHeight(22);
    m_form->addRow(label, edit);
    return edit;
}

QCheckBox* CBrushOptionPanel::AddCheck(const QString& text, int id) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    m_form->addRow(box);
    return box;
}

// Replaces the panel's brush and shows it. The tool is not told, so a caller that means to change
// the tool must follow with ApplyToTool.
void CBrushOptionPanel::SetBrush(const CPaintBrush& brush) {
    m_brush = brush;
    // The tip buttons follow the shape only when tipResourceId is negative; for a value of 0 or
    // more they stay as they were.
    if (m_brush.tipResourceId < 0) {
        m_round->setChecked(m_brush.shape == 0);
        m_square->setChecked(m_brush.shape == 1);
    }
    m_preview->SetBrush(m_brush);
    WriteControls();
}

// The controls are read first, so whatever CopySettings does not carry over stays as the user has
// it. SetBrush then shows the merged brush before the tool gets it.
void CBrushOptionPanel::TakeLibraryBrush(const CPaintBrush& brush) {
    ReadControls();
    m_brush.CopySettings(brush);
    SetBrush(m_brush);
    ApplyToTool();
}

void CBrushOptionPanel::EditBrush() {
    // The editor opens with what the controls show now, not with the brush as last stored.
    ReadControls();
    CBrushEditDlg dialog(this);
    dialog.SetBrush(m_brush);
    // The library may not exist; if it does, it runs the dialog in place of a plain exec. Unless
    // the result is Accepted, the dialog's brush is dropped and neither the controls nor the tool
    // are touched.
    CBrushStyleDlg* library = m_preview->Library();
    if ((library ? library->RunModal(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    dialog.GetBrush(m_brush);
    SetBrush(m_brush);
    ApplyToTool();
}

// Takes the controls' current values into m_brush first, which is why it is not const. The
// reference is to the panel's own brush, so it shows later edits too; copy it to keep a state.
const CPaintBrush& CBrushOptionPanel::GetBrush() {
    ReadControls();
    return m_brush;
}

void CBrushOptionPanel::ReadControls() {
    // Tested because this base makes no size control; the derived constructors do.
    if (m_size)
        m_brush.size = float(m_size->GetValue());
}

void CBrushOptionPanel::WriteControls() {
    if (m_size)
        m_size->SetValue(m_brush.size);
    // The line flag belongs to the tool, not to the brush, so it needs a tool as well as a Line
    // box. The clone panel makes no such box.
    if (m_line && m_tool)
        m_line->setChecked(m_tool->lineFlag != 0);
}

// Derived versions write their own tool fields first and call this last, so the tool is complete
// when ApplyPanelToCurrentObject runs. That call is made even when there is no tool.
void CBrushOptionPanel::ApplyToTool() {
    if (m_tool) {
        m_tool->Brush() = m_brush;
        if (m_line)
            m_tool->lineFlag = m_line->isChecked() ? 1 : 0;
    }
    ::ApplyPanelToCurrentObject(Scene());
}

// The order matters: the preview and the tool are both given m_brush, so without reading first
// they would get the values from before the change.
void CBrushOptionPanel::OnValueChanged() {
    ReadControls();
    m_preview->SetBrush(m_brush);
    ApplyToTool();
}

// Connects the controls that exist at the time of the call, so it must come after the last one is
// made. A second call would connect them again and run each change twice.
void CBrushOptionPanel::ConnectChanges() {
    for (CCustomControl* control : findChildren<CCustomControl*>())
        OnControlChange(control, this, [this] { OnValueChanged(); });
    // QCheckBox sends clicked for a user's click and not for setChecked, so WriteControls does not
    // come back here as a change.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, [this] { OnValueChanged(); });
}

CDegreeBrushPanel::CDegreeBrushPanel(CSceneManager& scene, int templateId, CBrushDrivenTool* tool,
                                     QWidget* parent)
    : CBrushOptionPanel(scene, templateId, tool, parent) {
    m_size = AddValue(QStringLiteral("Size"), kSizeId, 1, 255);
    m_degree = AddValue(QStringLiteral("Degree %"), kDegreeId, 1, 100);
}

// Left to the derived constructor so that it can add rows of its own first, as the blur panel does
// with Line. It must be called before SetBrush, because ReadControls and WriteControls use
// m_switch without a test.
void CDegreeBrushPanel::AddSwitch(const QString& text, int id) {
    m_switch = AddCheck(text, id);
}

void CDegreeBrushPanel::ReadControls() {
    CBrushOptionPanel::ReadControls();
    // The switch and the degree are not part of the brush, so they wait in members of the panel
    // until the derived ApplyToTool hands them to the tool.
    m_switchValue = m_switch->isChecked() ? 1 : 0;
    m_degreeValue = float(m_degree->GetValue());
}

void CDegreeBrushPanel::WriteControls() {
    CBrushOptionPanel::WriteControls();
    // The derived panel loads both members from its tool before the controls show them; if it has
    // no tool they keep the values they had.
    TakeToolValues();
    m_switch->setChecked(m_switchValue != 0);
    m_degree->SetValue(m_degreeValue);
}

CBrushToolOptionDlg::CBrushToolOptionDlg(CSceneManager& scene, CBrushTool* tool, QWidget* parent)
    : CBrushOptionPanel(scene, kTemplateId, tool, parent), m_brushTool(tool),
      m_colour(ColourSwatch(this, kColourId)), m_style(new QComboBox(this)) {
    setObjectName(QStringLiteral("BrushToolOptionDlg"));
    m_colour->setObjectName(QString::number(kColourId));
    m_form->addRow(QStringLiteral("Color"), m_colour);
    m_style->setObjectName(QString::number(kStyleId));
    // An entry's index is stored as the brush's style number, so the order of these names must not
    // change.
    m_style->addItems({QStringLiteral("Paint Brush"), QStringLiteral("Bristle"),
                       QStringLiteral("Chalk"), QStringLiteral("Oil Paint"),
                       QStringLiteral("Chinese Brush"), QStringLiteral("Crayon"),
                       QStringLiteral("Charcoal")});
    m_form->addRow(QStringLiteral("Style"), m_style);
    m_size = AddValue(QStringLiteral("Size"), kSizeId, 1, 255);
    m_aspect = AddValue(QStringLiteral("Aspect %"), kAspectId, 1, 100);
    m_angle = AddValue(QStringLiteral("Angle"), kAngleId, 0, 360);
    m_spacing = AddValue(QStringLiteral("Spacing %"), kSpacingId, 1, 1000);
    m_line = AddCheck(QStringLiteral("Line"), kLineId);
    m_keepAlpha = AddCheck(QStringLiteral("Not Draw on the Transparent Area"), kKeepAlphaId);
    auto* note = new QLabel(
        QStringLiteral(
            "Press [ALT / CONTROL] key to simulate the pressure of the start/end stroke"),
        this);
    note->setWordWrap(true);
    m_form->addRow(note);
    // Loads every control, so all must exist by now; the changes are connected only afterwards.
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
    // ConnectChanges covers custom controls and check boxes, not this combo box. QComboBox sends
    // activated only for a user's choice, so setCurrentIndex in WriteControls does not come back
    // as a change.
    connect(m_style, &QComboBox::activated, this, [this] { OnValueChanged(); });
}

void CBrushToolOptionDlg::ReadControls() {
    CBrushOptionPanel::ReadControls();
    m_brush.angle = float(m_angle->GetValue());
    m_brush.spacing = float(m_spacing->GetValue());
    // The control shows a percentage and the brush holds a fraction. The value is first cut to a
    // whole percent: 45.7 becomes 45 and is stored as 0.45.
    m_brush.aspect = float(int(m_aspect->GetValue())) * 0.01f;
    CFillStyle fill;
    m_colour->ReadFill(fill);
    m_brush.paint = fill;
    // With nothing selected the index is -1, which is stored as style 0, Paint Brush.
    m_brush.style = std::max(m_style->currentIndex(), 0);
}

void CBrushToolOptionDlg::WriteControls() {
    CBrushOptionPanel::WriteControls();
    m_angle->SetValue(m_brush.angle);
    m_spacing->SetValue(m_brush.spacing);
    m_aspect->SetValue(int(m_brush.aspect * 100.0f));
    m_colour->SetFillStyle(m_brush.paint);
    m_style->setCurrentIndex(m_brush.style);
    // keepAlpha is a field of the tool, not of the brush, so it bypasses m_brush: it is shown from
    // the tool here and written back in ApplyToTool.
    if (m_brushTool)
        m_keepAlpha->setChecked(m_brushTool->keepAlpha != 0);
}

void CBrushToolOptionDlg::ApplyToTool() {
    if (m_brushTool)
        m_brushTool->keepAlpha = m_keepAlpha->isChecked() ? 1 : 0;
    CBrushOptionPanel::ApplyToTool();
}

CEreaseToolOptionDlg::CEreaseToolOptionDlg(CSceneManager& scene, CEreaseTool* tool, QWidget* parent)
    : CBrushOptionPanel(scene, kTemplateId, tool, parent) {
    setObjectName(QStringLiteral("EreaseToolOptionDlg"));
    // Size and Line are both handled by the base class, so this panel needs no read, write or
    // apply steps of its own.
    m_size = AddValue(QStringLiteral("Size"), kSizeId, 1, 255);
    m_line = AddCheck(QStringLiteral("Line"), kLineId);
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
}

CBlurToolOptionDlg::CBlurToolOptionDlg(CSceneManager& scene, CBlurTool* tool, QWidget* parent)
    : CDegreeBrushPanel(scene, kTemplateId, tool, parent), m_blurTool(tool) {
    setObjectName(QStringLiteral("BlurToolOptionDlg"));
    m_line = AddCheck(QStringLiteral("Line"), kLineId);
    AddSwitch(QStringLiteral("Daub Mode"), kDaubId);
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
}

// The degree is offered only in daub mode. Its label is a separate widget of the form and has to
// be hidden along with it; labelForField gives null if there is none.
void CBlurToolOptionDlg::ShowDegree() {
    m_degree->setVisible(m_switchValue != 0);
    if (QWidget* label = m_form->labelForField(m_degree))
        label->setVisible(m_switchValue != 0);
}

void CBlurToolOptionDlg::ReadControls() {
    CDegreeBrushPanel::ReadControls();
    // Done on reading too, so a click on Daub Mode shows or hides the degree at once by way of
    // OnValueChanged.
    ShowDegree();
}

void CBlurToolOptionDlg::WriteControls() {
    CDegreeBrushPanel::WriteControls();
    ShowDegree();
}

void CBlurToolOptionDlg::TakeToolValues() {
    if (m_blurTool) {
        m_switchValue = m_blurTool->daub;
        m_degreeValue = m_blurTool->degree;
    }
}

// Writes the values last stored by ReadControls or TakeToolValues, not the controls themselves, so
// a control's change must be read before this is called.
void CBlurToolOptionDlg::ApplyToTool() {
    if (m_blurTool) {
        m_blurTool->daub = m_switchValue;
        m_blurTool->degree = m_degreeValue;
    }
    CBrushOptionPanel::ApplyToTool();
}

CCloneToolOptionDlg::CCloneToolOptionDlg(CSceneManager& scene, CCloneTool* tool, QWidget* parent)
    : CBrushOptionPanel(scene, kTemplateId, tool, parent), m_cloneTool(tool),
      m_material(ColourSwatch(this, kMaterialId)) {
    setObjectName(QStringLiteral("CloneToolOptionDlg"));
    m_material->setObjectName(QString::number(kMaterialId));
    // The tool's own brick wall, until the user picks a material.
    m_material->SetDefaultPicture(&MakeBrickMaterial);
    m_form->addRow(QStringLiteral("Material"), m_material);
    m_size = AddValue(QStringLiteral("Size"), kSizeId, 1, 255);
    if (tool)
        SetBrush(tool->Brush());
    ConnectChanges();
}

// The material is not read here, because it goes to the tool and not into the brush; ApplyToTool
// takes it from the swatch.
void CCloneToolOptionDlg::ReadControls() {
    CBrushOptionPanel::ReadControls();
}

void CCloneToolOptionDlg::WriteControls() {
    CBrushOptionPanel::WriteControls();
    if (m_cloneTool)
        m_material->SetFillStyle(m_cloneTool->material);
}

void CCloneToolOptionDlg::ApplyToTool() {
    // The tool takes the swatch's fill only if its kind is 0 or more and it differs from the
    // tool's material. A change of size alone therefore leaves the material as it is.
    if (m_cloneTool && m_material->GetFillStyle().kind >= 0 &&
        !m_material->GetFillStyle().IsEqual(m_cloneTool->material)) {
        CFillStyle fill;
        m_material->ReadFill(fill);
        m_cloneTool->material = fill;
    }
    CBrushOptionPanel::ApplyToTool();
}

// --- Fill ---

CFillToolOptionDlg::CFillToolOptionDlg(CSceneManager& scene, CFillTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool),
      m_colour(ColourSwatch(this, kColourId)),
      m_tolerance(new CValueEditCtrl(this, kToleranceId, kSpinStyle)) {
    setObjectName(QStringLiteral("FillToolOptionDlg"));
    m_colour->setObjectName(QString::number(kColourId));
    m_tolerance->setObjectName(QString::number(kToleranceId));
    m_tolerance->SetRange(0, 255);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Color"), m_colour);
    form->addRow(QStringLiteral("Allowed Error"), m_tolerance);
    // Loaded before the connections are made, so showing the tool's values does not run Apply.
    if (tool) {
        m_colour->SetFillStyle(SolidFill(tool->colour));
        m_tolerance->SetValue(tool->tolerance);
    }
    for (CCustomControl* control : findChildren<CCustomControl*>())
        OnControlChange(control, this, [this] { Apply(); });
}

void CFillToolOptionDlg::Apply() {
    if (m_tool) {
        // The tool holds a bare colour, so only that part of the swatch's fill is used. The
        // tolerance loses any fraction: 12.9 becomes 12.
        m_tool->colour = m_colour->GetFillStyle().colour;
        m_tool->tolerance = int(m_tolerance->GetValue());
    }
    ::ApplyPanelToCurrentObject(Scene());
}

// --- Spray ---

CGunToolOptionDlg::CGunToolOptionDlg(CSceneManager& scene, CGunTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool),
      m_colour(ColourSwatch(this, kColourId)),
      m_size(new CValueEditCtrl(this, kSizeId, kSpinStyle)),
      m_degree(new CValueEditCtrl(this, kDegreeId, kSpinStyle)),
      m_keepAlpha(new QCheckBox(QStringLiteral("Ignore Transparent Area"), this)) {
    setObjectName(QStringLiteral("GunToolOptionDlg"));
    m_colour->setObjectName(QString::number(kColourId));
    m_size->setObjectName(QString::number(kSizeId));
    m_degree->setObjectName(QString::number(kDegreeId));
    m_keepAlpha->setObjectName(QString::number(kKeepAlphaId));
    // Both ranges are in place before the tool's values are loaded into the controls below.
    m_size->SetRange(10, 64);
    m_degree->SetRange(5, 90);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Color"), m_colour);
    form->addRow(QStringLiteral("Size"), m_size);
    form->addRow(QStringLiteral("Degree %"), m_degree);
    form->addRow(m_keepAlpha);
    if (tool) {
        m_colour->SetFillStyle(SolidFill(tool->colour));
        m_size->SetValue(tool->size);
        m_degree->SetValue(tool->degree);
        m_keepAlpha->setChecked(tool->keepAlpha != 0);
    }
    for (CCustomControl* control : findChildren<CCustomControl*>())
        OnControlChange(control, this, [this] { Apply(); });
    // A check box is not a CCustomControl, so the loop above does not reach it.
    connect(m_keepAlpha, &QCheckBox::clicked, this, [this] { Apply(); });
}

void CGunToolOptionDlg::Apply() {
    // Any change writes all four settings, whichever control it came from; size and degree are cut
    // to whole numbers.
    if (m_tool) {
        m_tool->colour = m_colour->GetFillStyle().colour;
        m_tool->size = int(m_size->GetValue());
        m_tool->degree = int(m_degree->GetValue());
        m_tool->keepAlpha = m_keepAlpha->isChecked() ? 1 : 0;
    }
    ::ApplyPanelToCurrentObject(Scene());
}

// --- Colour picker ---

CAbsorbOptionDlg::CAbsorbOptionDlg(CSceneManager& scene, CAbsorbTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool),
      m_colour(ColourSwatch(this, kColourId)) {
    setObjectName(QStringLiteral("AbsorbOptionDlg"));
    auto* layout = new QVBoxLayout(this);
    // The order of this table is that of m_checks: library, brush, fill, spray. The loading below
    // and Apply use those indexes, so a row cannot be moved on its own.
    const struct {
        int id;
        const char* text;
    } checks[4] = {{1261, "Add the color to the color library"},
                   {1260, "Set the color as brush tool color"},
                   {1262, "Set the color as fill tool color"},
                   {1263, "Set the color as gun fill tool color"}};
    for (int i = 0; i < 4; ++i) {
        m_checks[i] = new QCheckBox(QString::fromLatin1(checks[i].text), this);
        m_checks[i]->setObjectName(QString::number(checks[i].id));
        layout->addWidget(m_checks[i]);
        // Connected before the boxes are loaded from the tool; setChecked does not send clicked,
        // so loading does not run Apply.
        connect(m_checks[i], &QCheckBox::clicked, this, [this] { Apply(); });
    }
    m_colour->setObjectName(QString::number(kColourId));
    layout->addWidget(m_colour);
    layout->addStretch(1);
    if (tool) {
        m_checks[0]->setChecked(tool->addToLibrary != 0);
        m_checks[1]->setChecked(tool->setBrush != 0);
        m_checks[2]->setChecked(tool->setFill != 0);
        m_checks[3]->setChecked(tool->setSpray != 0);
        SetColor(tool->colour);
        // Lets the tool pass a colour to the panel's swatch. The guarded pointer turns a call
        // after the panel is gone into nothing.
        tool->pickListener = [panel = QPointer<CAbsorbOptionDlg>(this)](uint32_t colour) {
            if (panel)
                panel->SetColor(colour);
        };
    }
}

CAbsorbOptionDlg::~CAbsorbOptionDlg() {
    // Writes to the tool, so a tool given to this panel must still exist when the panel is
    // destroyed.
    if (m_tool)
        m_tool->pickListener = nullptr;
}

// Changes the display only. The swatch is not connected to Apply, so neither a new colour here nor
// a change of the swatch is written to the tool.
void CAbsorbOptionDlg::SetColor(uint32_t colour) {
    m_colour->SetFillStyle(SolidFill(colour));
    m_colour->update();
}

void CAbsorbOptionDlg::Apply() {
    if (m_tool) {
        m_tool->addToLibrary = m_checks[0]->isChecked() ? 1 : 0;
        m_tool->setBrush = m_checks[1]->isChecked() ? 1 : 0;
        m_tool->setFill = m_checks[2]->isChecked() ? 1 : 0;
        m_tool->setSpray = m_checks[3]->isChecked() ? 1 : 0;
    }
    ::ApplyPanelToCurrentObject(Scene());
}

// The first matching type wins, so a class derived from one of these tools gets that tool's panel.
// The panel is made with no parent named here, so the caller has to place or delete it; other
// tools give null.
COptionPanel* CreatePaintToolPanel(CSceneManager& scene, CTool& tool) {
    if (auto* brush = dynamic_cast<CBrushTool*>(&tool))
        return new CBrushToolOptionDlg(scene, brush);
    if (auto* erase = dynamic_cast<CEreaseTool*>(&tool))
        return new CEreaseToolOptionDlg(scene, erase);
    if (auto* blur = dynamic_cast<CBlurTool*>(&tool))
        return new CBlurToolOptionDlg(scene, blur);
    if (auto* clone = dynamic_cast<CCloneTool*>(&tool))
        return new CCloneToolOptionDlg(scene, clone);
    if (auto* fill = dynamic_cast<CFillTool*>(&tool))
        return new CFillToolOptionDlg(scene, fill);
    if (auto* gun = dynamic_cast<CGunTool*>(&tool))
        return new CGunToolOptionDlg(scene, gun);
    if (auto* absorb = dynamic_cast<CAbsorbTool*>(&tool))
        return new CAbsorbOptionDlg(scene, absorb);
    return nullptr;
}
