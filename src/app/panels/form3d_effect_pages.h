// The pages of the 3-D form effects in the effect panel: Page Curl,
// Explode, Cylinder and Sphere, Twist, Rotate 3D, Scroll With Rotate 3D,
// Tile and Tile Transition ("Flag" shares the water effects' page). A
// change is one undo step per drag and keys the effect at the current frame
// where a keyed value changed; a setting the key does not hold (a radius, a
// style, a picture) is the same at every frame.
#pragma once

#include "app/panels/lit_effect_page.h"
#include "foundation/geometry/geometry.h"

class CColorIconCtrl;
class QCheckBox;
class QComboBox;
class QPushButton;

// The fold's direction and the roll's radius, Degree, the light switch and
// "Modify Light".
class CPageCurlPage final : public CLitEffectPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11106;
    static constexpr int kDegreeId = 1083;
    static constexpr int kDirectionId = 1084;
    static constexpr int kRadiusId = 1085;
    static constexpr int kLightId = 1086;
    static constexpr int kModifyLightId = 1146;

    explicit CPageCurlPage(QWidget* parent);

    QCheckBox* LightCheck() const { return m_lightCheck; }
    QPushButton* ModifyLightButton() const { return m_modifyLight; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    EffectLights* BoundLights() const override;

private:
    QCheckBox* m_lightCheck;
    QPushButton* m_modifyLight;
};

// Degree, and the flight of the pieces: velocity, acceleration, gravity.
class CExplodePage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11162;

    explicit CExplodePage(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// Cylinder and Sphere: the turn of the wrapped shape about each axis, and
// how far the picture is wrapped.
class CWrapPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11161;

    // maximum: the largest angle of the three turns, in degrees.
    CWrapPage(QWidget* parent, int maximum);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// Degree; the maximum angle is kept on the page, hidden.
class CTwistPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11120;
    static constexpr int kMaxAngleId = 1148;

    explicit CTwistPage(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// The turn about the three axes and the point it turns about, shared by
// Rotate 3D and Scroll With Rotate 3D.
class CRotationPage : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kRotateXId = 1078;
    static constexpr int kCenterXId = 1081;
    static constexpr int kCenterYId = 1082;

protected:
    CRotationPage(int templateId, QWidget* parent);
    void AddRotation(int maximum);
    void AddCentre();
    void ExchangeRotation(CDataExchange& dx, CVector3& rotation, CFPoint& centre);
};

class CRotate3DPage final : public CRotationPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11104;

    explicit CRotate3DPage(QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// The scroll's direction, position and window length besides the turn.
class CScrollRotate3DPage final : public CRotationPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11109;
    static constexpr int kDirectionId = 1083;
    static constexpr int kPositionId = 1084;
    static constexpr int kLengthId = 1086;

    explicit CScrollRotate3DPage(QWidget* parent);

    QComboBox* DirectionCombo() const { return m_direction; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QComboBox* m_direction;
};

// Tile and Tile Transition: the style of the turn, Degree and the blocks
// across and down; Tile Transition also shows its second picture and
// chooses it with "Transition Image".
class CTilePage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTileTemplateId = 11194;
    static constexpr int kTransitionTemplateId = 11173;
    static constexpr int kStyleId = 1081;
    static constexpr int kDegreeId = 1147;
    static constexpr int kAcrossId = 1312;
    static constexpr int kDownId = 1313;
    static constexpr int kPictureId = 24400;
    static constexpr int kChooseId = 1305;

    enum class EKind { Tile, Transition };

    CTilePage(QWidget* parent, EKind kind);

    QComboBox* StyleCombo() const { return m_style; }
    // Null on the Tile page.
    CColorIconCtrl* Picture() const { return m_picture; }
    QPushButton* ChooseButton() const { return m_choose; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QComboBox* m_style;
    CColorIconCtrl* m_picture = nullptr;
    QPushButton* m_choose = nullptr;
};

// Registers the pages of the 3-D form effects but Flag's.
void RegisterForm3DEffectPages();
