/*
 * Builds the slider pages that edit the 3-D form effects and moves values between the controls and
 * the bound effect. A constructor adds the controls under numeric ids; DoDataExchange finds the
 * effect by its type and exchanges values under the same ids, so an id changed in one place must
 * change in the other. One exchange call serves both loading and saving, as the direction lies in
 * the CDataExchange object. When an effect of another type is bound, the exchange does nothing.
 */
#include "app/panels/form3d_effect_pages.h"

#include "effects/core/effect_ids.h"
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/explode.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/tile.h"
#include "effects/sfx/twist.h"
#include "figures/decorations/fill_render.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives null both when no form effect is bound and when it is of another class, so callers test
// the result.
template <class T> T* BoundForm(const CEffectParamDlg& page) {
    return dynamic_cast<T*>(page.GetFormEffect());
}

constexpr int kWrapDegreeId = 1147;

// Cylinder or Sphere, whichever is bound: Degree and the three turns.
template <class TEffect> bool ExchangeWrap(CDataExchange& dx, const CEffectParamDlg& page) {
    // The return value tells the caller whether TEffect was the bound class, so that it can try
    // the next one.
    auto* effect = BoundForm<TEffect>(page);
    if (!effect)
        return false;
    // Held by reference, because a save writes through these fields into the effect's key; a copy
    // would lose the edit.
    auto& key = effect->Key();
    DDX_SliderCtrlEdit(dx, CRotationPage::kRotateXId, key.rotation.x);
    DDX_SliderCtrlEdit(dx, CRotationPage::kRotateXId + 1, key.rotation.y);
    DDX_SliderCtrlEdit(dx, CRotationPage::kRotateXId + 2, key.rotation.z);
    DDX_SliderCtrlEdit(dx, kWrapDegreeId, key.degree);
    return true;
}

} // namespace

// --- Page Curl ---------------------------------------------------------------------

CPageCurlPage::CPageCurlPage(QWidget* parent) : CLitEffectPage(kTemplateId, parent) {
    AddSlider(kDirectionId, QStringLiteral("Direction|A"), 0, 360, EProtocol::Standard);
    AddSlider(kRadiusId, QStringLiteral("Radius"), 2, 1000, EProtocol::Standard);
    AddSlider(kDegreeId, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
    m_lightCheck = AddCheck(QStringLiteral("Enable Light"));
    m_lightCheck->setObjectName(QString::number(kLightId));
    m_modifyLight = new QPushButton(QStringLiteral("Modify Light"), this);
    m_modifyLight->setObjectName(QString::number(kModifyLightId));
    Layout()->addWidget(m_modifyLight);
    // The stretch comes last and takes the spare height, which keeps the controls together at the
    // top.
    Layout()->addStretch(1);
    connect(m_modifyLight, &QPushButton::clicked, this, [this] { OnModifyLight(); });
}

void CPageCurlPage::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CPageCurlEffect>(*this);
    if (!effect)
        return;
    // The degree alone sits in the key; direction, radius and the light switch are fields of the
    // effect.
    DDX_SliderCtrlEdit(dx, kDirectionId, effect->direction);
    DDX_SliderCtrlEdit(dx, kRadiusId, effect->radius);
    DDX_SliderCtrlEdit(dx, kDegreeId, effect->Key().degree);
    DDX_Check(dx, m_lightCheck, effect->lightOn);
}

// The pointer leads into the bound effect, so it must not outlive that effect; null means that no
// page curl is bound.
EffectLights* CPageCurlPage::BoundLights() const {
    auto* effect = BoundForm<CPageCurlEffect>(*this);
    return effect ? &effect->lights : nullptr;
}

// --- Explode -----------------------------------------------------------------------

CExplodePage::CExplodePage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    // The ids are plain numbers repeated in DoDataExchange. They are distinct within this page
    // only: 1147 is the acceleration here, but the degree on the Twist and Tile pages.
    AddSlider(1145, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
    AddSlider(1146, QStringLiteral("Velocity"), 0, 100, EProtocol::Standard);
    AddSlider(1147, QStringLiteral("Accelerate"), 0, 100, EProtocol::Standard);
    AddSlider(1148, QStringLiteral("Gravity"), 0, 100, EProtocol::Standard);
    Layout()->addStretch(1);
}

void CExplodePage::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CExplodeEffect>(*this)) {
        DDX_SliderCtrlEdit(dx, 1145, effect->Key().degree);
        DDX_SliderCtrlEdit(dx, 1146, effect->velocity);
        DDX_SliderCtrlEdit(dx, 1147, effect->accelerate);
        DDX_SliderCtrlEdit(dx, 1148, effect->gravity);
    }
}

// --- Cylinder and Sphere -----------------------------------------------------------

CWrapPage::CWrapPage(QWidget* parent, int maximum) : CTransitionPage(kTemplateId, parent) {
    // The page borrows the rotation ids but does not derive from CRotationPage, so it adds its
    // three sliders itself. The maximum comes from the registration, 360 for Cylinder and 720 for
    // Sphere.
    const int x = CRotationPage::kRotateXId;
    AddSlider(x, QStringLiteral("X Axis Rotate"), 0, maximum, EProtocol::Standard);
    AddSlider(x + 1, QStringLiteral("Y Axis Rotate"), 0, maximum, EProtocol::Standard);
    AddSlider(x + 2, QStringLiteral("Z Axis Rotate"), 0, maximum, EProtocol::Standard);
    AddSlider(kWrapDegreeId, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
    Layout()->addStretch(1);
}

void CWrapPage::DoDataExchange(CDataExchange& dx) {
    // The first call returns false without touching dx when no cylinder is bound, and only then is
    // the sphere tried. With neither bound, no value moves.
    if (!ExchangeWrap<CCylinderEffect>(dx, *this))
        ExchangeWrap<CSphereEffect>(dx, *this);
}

// --- Twist -------------------------------------------------------------------------

CTwistPage::CTwistPage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {
    AddSlider(1147, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
    // Hidden, but still part of the exchange below, so the effect's maxAngle passes through this
    // slider on loading and on saving. An explicit hide also holds when the page itself is shown.
    AddSlider(kMaxAngleId, QStringLiteral("Max Angle|A"), 0, 1080, EProtocol::Standard)
        ->setVisible(false);
    Layout()->addStretch(1);
}

void CTwistPage::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CTwistEffect>(*this)) {
        DDX_SliderCtrlEdit(dx, 1147, effect->Key().degree);
        DDX_SliderCtrlEdit(dx, kMaxAngleId, effect->maxAngle);
    }
}

// --- Rotate 3D and Scroll With Rotate 3D ---------------------------------------------

CRotationPage::CRotationPage(int templateId, QWidget* parent)
    : CTransitionPage(templateId, parent) {}

// Takes the ids 1078, 1079 and 1080, just below kCenterXId, so one more id in this run would
// collide with the centre's. The maximum is 1080 for Rotate 3D and 360 for Scroll With Rotate 3D.
void CRotationPage::AddRotation(int maximum) {
    AddSlider(kRotateXId, QStringLiteral("Rotate X|A"), 0, maximum, EProtocol::Standard);
    AddSlider(kRotateXId + 1, QStringLiteral("Rotate Y|A"), 0, maximum, EProtocol::Standard);
    AddSlider(kRotateXId + 2, QStringLiteral("Rotate Z|A"), 0, maximum, EProtocol::Standard);
}

void CRotationPage::AddCentre() {
    AddSlider(kCenterXId, QStringLiteral("Center X|%"), 0, 100, EProtocol::Standard);
    AddSlider(kCenterYId, QStringLiteral("Center Y|%"), 0, 100, EProtocol::Standard);
}

// Takes the two parts by reference, so it serves both effect classes without knowing either. It
// addresses the sliders of AddRotation and AddCentre, so a page that uses it needs to have called
// both.
void CRotationPage::ExchangeRotation(CDataExchange& dx, CVector3& rotation, CFPoint& centre) {
    DDX_SliderCtrlEdit(dx, kRotateXId, rotation.x);
    DDX_SliderCtrlEdit(dx, kRotateXId + 1, rotation.y);
    DDX_SliderCtrlEdit(dx, kRotateXId + 2, rotation.z);
    DDX_SliderCtrlEdit(dx, kCenterXId, centre.x);
    DDX_SliderCtrlEdit(dx, kCenterYId, centre.y);
}

CRotate3DPage::CRotate3DPage(QWidget* parent) : CRotationPage(kTemplateId, parent) {
    AddRotation(1080);
    AddCentre();
    Layout()->addStretch(1);
}

void CRotate3DPage::DoDataExchange(CDataExchange& dx) {
    if (auto* effect = BoundForm<CRotate3DEffect>(*this))
        ExchangeRotation(dx, effect->Key().rotation, effect->center);
}

CScrollRotate3DPage::CScrollRotate3DPage(QWidget* parent)
    : CRotationPage(kTemplateId, parent),
      m_direction(AddCombo(kDirectionId, QStringLiteral("Scroll direction"),
                           {QStringLiteral("Left to right"), QStringLiteral("Right to left"),
                            QStringLiteral("Top to bottom"), QStringLiteral("Bottom to top")})) {
    AddRotation(360);
    AddCentre();
    AddSlider(kPositionId, QStringLiteral("Scroll Position|%"), 0, 100, EProtocol::Standard);
    AddSlider(kLengthId, QStringLiteral("Scroll Length|%"), 0, 100, EProtocol::Standard);
    Layout()->addStretch(1);
}

void CScrollRotate3DPage::DoDataExchange(CDataExchange& dx) {
    auto* effect = BoundForm<CScrollRotate3DEffect>(*this);
    if (!effect)
        return;
    // The index of the entry is exchanged, so the order of the texts in the constructor carries
    // meaning: 0 is left to right and 3 is bottom to top.
    DDX_ComboIndex(dx, m_direction, effect->direction);
    ExchangeRotation(dx, effect->Key().rotation, effect->center);
    DDX_SliderCtrlEdit(dx, kPositionId, effect->Key().position);
    DDX_SliderCtrlEdit(dx, kLengthId, effect->scrollLength);
}

// --- Tile and Tile Transition ------------------------------------------------------

namespace {

// The position in the list is the style number exchanged with the effect. The diagonal comes last,
// as 4, so that 0 to 3 name the same styles on both pages.
QStringList TileStyles(CTilePage::EKind kind) {
    QStringList styles{QStringLiteral("Horizon Style0"), QStringLiteral("Horizon Style1"),
                       QStringLiteral("Vertical Style0"), QStringLiteral("Vertical Style1")};
    // The diagonal turn has no half-turn form.
    if (kind == CTilePage::EKind::Tile)
        styles.push_back(QStringLiteral("Diagonal style"));
    return styles;
}

} // namespace

CTilePage::CTilePage(QWidget* parent, EKind kind)
    : CTransitionPage(kind == EKind::Tile ? kTileTemplateId : kTransitionTemplateId, parent),
      m_style(AddCombo(kStyleId, QStringLiteral("Style"), TileStyles(kind))) {
    AddSlider(kDegreeId, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
    // Both counts begin at 1, so the sliders cannot ask for zero blocks.
    AddSlider(kAcrossId, QStringLiteral("Horizon Block Count"), 1, 10, EProtocol::Standard);
    AddSlider(kDownId, QStringLiteral("Vertical Block Count"), 1, 10, EProtocol::Standard);
    if (kind == EKind::Transition) {
        // The swatch only shows the picture; the button chooses it.
        m_picture = new CColorIconCtrl(
            this, kPictureId, CColorIconCtrl::kStyleImageFile | CColorIconCtrl::kStyleFixedColour);
        m_picture->SetFillRenderer(&RenderFillToImage);
        m_picture->setFixedSize(64, 48);
        m_choose = new QPushButton(QStringLiteral("Transition Image"), this);
        m_choose->setObjectName(QString::number(kChooseId));
        auto* row = new QHBoxLayout;
        row->addWidget(m_picture);
        row->addWidget(m_choose, 0, Qt::AlignVCenter);
        row->addStretch(1);
        Layout()->addLayout(row);
        connect(m_choose, &QPushButton::clicked, m_picture, &CColorIconCtrl::OpenPictureChooser);
        // Other notification codes are ignored. The handler passes no path on; DoDataExchange
        // reads it from the swatch on a save.
        connect(m_picture, &CCustomControl::Notify, this, [this](int, int code) {
            if (code == CColorIconCtrl::kNotifyFillChanged)
                ChangeInOneStep();
        });
    }
    Layout()->addStretch(1);
}

void CTilePage::DoDataExchange(CDataExchange& dx) {
    auto* tile = BoundForm<CTileEffect>(*this);
    auto* transition = BoundForm<CTileTransitionEffect>(*this);
    // A generic lambda, because the two effects are handled as separate types that share these
    // member names. The block counts go through the Int variant of the exchange.
    const auto exchange = [&](auto& effect) {
        DDX_ComboIndex(dx, m_style, effect.style);
        DDX_SliderCtrlEdit(dx, kDegreeId, effect.Key().degree);
        DDX_SliderCtrlEditInt(dx, kAcrossId, effect.horizontalBlocks);
        DDX_SliderCtrlEditInt(dx, kDownId, effect.verticalBlocks);
    };
    if (tile)
        exchange(*tile);
    if (!transition)
        return;
    exchange(*transition);
    if (!m_picture)
        return;
    if (!dx.IsSaving()) {
        m_picture->SetTextureFile(QString::fromStdString(transition->GetImagePath()));
        return;
    }
    // The picture is read again only when another one was chosen.
    const std::string path = m_picture->GetCurrentName().toStdString();
    // A drag of Degree, for example, saves the whole page while the two paths are equal, so
    // SetImagePath is not called. QString converts to and from std::string as UTF-8, so both sides
    // are in the same encoding.
    if (path != transition->GetImagePath())
        transition->SetImagePath(path);
}

void RegisterForm3DEffectPages() {
    // A lambda here builds its page only when it is called with a parent, so registering creates
    // no widget. Cylinder and Sphere share one class, told apart by the largest angle, and the two
    // tile effects share another, told apart by the kind.
    const struct {
        int id;
        EffectPageWidgetCreator make;
    } pages[] = {
        {kPageCurlEffectId, [](QWidget* parent) { return new CPageCurlPage(parent); }},
        {kExplodeEffectId, [](QWidget* parent) { return new CExplodePage(parent); }},
        {kCylinderEffectId, [](QWidget* parent) { return new CWrapPage(parent, 360); }},
        {kSphereEffectId, [](QWidget* parent) { return new CWrapPage(parent, 720); }},
        {kTwistEffectId, [](QWidget* parent) { return new CTwistPage(parent); }},
        {kRotate3DEffectId, [](QWidget* parent) { return new CRotate3DPage(parent); }},
        {kScrollRotate3DEffectId, [](QWidget* parent) { return new CScrollRotate3DPage(parent); }},
        {kTileEffectId,
         [](QWidget* parent) { return new CTilePage(parent, CTilePage::EKind::Tile); }},
        {kTileTransitionEffectId,
         [](QWidget* parent) { return new CTilePage(parent, CTilePage::EKind::Transition); }},
    };
    for (const auto& page : pages)
        RegisterEffectPage(EEffectKind::Form, page.id, page.make);
}
