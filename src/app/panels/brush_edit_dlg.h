// The "Brush Edit" dialog: every setting of a brush on four pages (Base,
// Material, Shape, Pressure) with a live preview of the dab. The dialog
// edits its own copy; the caller's brush changes only when it reads the
// result with GetBrush after OK. The "Brush Name" dialog asks a brush's name.
#pragma once

#include "paint/paint_brush.h"

#include <QDialog>

class CBrushDrawCtrl;
class CColorIconCtrl;
class CCurverCtrl;
class CSliderCtrlEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

// A page of the dialog: it shows the brush it points into and writes every
// change the user makes straight into it, then says so.
class CBrushPage : public QWidget {
    Q_OBJECT

public:
    CBrushPage(CPaintBrush& brush, int templateId, QWidget* parent);
    // The brush into the controls (no change is reported).
    virtual void Fill() = 0;

signals:
    // The page changed the brush (notification 1001).
    void BrushChanged();

protected:
    // A slider with its edit, "Caption|unit", in the page's form.
    CSliderCtrlEdit* AddSlider(int id, const QString& text, int minimum, int maximum);
    // Reads the controls into the brush and reports it.
    void Changed();
    virtual void Read() = 0;
    // A row of the five curve buttons, ids first .. first + 4.
    QWidget* CurveButtons(int first, QToolButton* buttons[5]);

    CPaintBrush& m_brush;
    bool m_filling = false;
};

class CBrushBasePage : public CBrushPage {
public:
    static constexpr int kTemplateId = 11213;
    CBrushBasePage(CPaintBrush& brush, QWidget* parent);
    void Fill() override;

protected:
    void Read() override;

private:
    void ShowByStyle();
    QComboBox* m_style;
    QCheckBox* m_track;
    CSliderCtrlEdit* m_width;
    CSliderCtrlEdit* m_aspect;
    CSliderCtrlEdit* m_angle;
    CSliderCtrlEdit* m_spacing;
    CSliderCtrlEdit* m_density;
    CSliderCtrlEdit* m_distribute;
};

class CBrushMaterialPage : public CBrushPage {
public:
    static constexpr int kTemplateId = 11214;
    CBrushMaterialPage(CPaintBrush& brush, QWidget* parent);
    void Fill() override;

protected:
    void Read() override;

private:
    void SetupIcons();
    CColorIconCtrl* m_texture;
    CSliderCtrlEdit* m_textureDegree;
    CSliderCtrlEdit* m_textureScale;
    CColorIconCtrl* m_tone;
    CSliderCtrlEdit* m_toneDegree;
    CSliderCtrlEdit* m_toneScale;
    QCheckBox* m_reverse;
};

class CBrushShapePage : public CBrushPage {
public:
    static constexpr int kTemplateId = 11215;
    CBrushShapePage(CPaintBrush& brush, QWidget* parent);
    void Fill() override;
    // The curve control from the brush's transparency curve.
    void LoadCurve();
    CCurverCtrl* Curve() const { return m_curve; }

protected:
    void Read() override;

private:
    void CurveCommand(int index);
    QComboBox* m_shape;
    CCurverCtrl* m_curve;
    QToolButton* m_buttons[5];
    CColorIconCtrl* m_texture;
    CSliderCtrlEdit* m_degree;
    QCheckBox* m_scale;
};

class CBrushPressurePage : public CBrushPage {
public:
    static constexpr int kTemplateId = 11216;
    CBrushPressurePage(CPaintBrush& brush, QWidget* parent);
    void Fill() override;
    void LoadCurves();
    CCurverCtrl* SizeCurve() const { return m_size; }
    CCurverCtrl* AlphaCurve() const { return m_alpha; }

protected:
    void Read() override;

private:
    void CurveCommand(CBrushCurveTable& table, CCurverCtrl& curve, int index);
    CCurverCtrl* m_size;
    CCurverCtrl* m_alpha;
    QToolButton* m_sizeButtons[5];
    QToolButton* m_alphaButtons[5];
    CSliderCtrlEdit* m_end;
    CSliderCtrlEdit* m_start;
};

class CBrushEditDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 108;
    static constexpr int kTabsId = 710;

    explicit CBrushEditDlg(QWidget* parent = nullptr);

    // The edited brush becomes a full copy of brush.
    void SetBrush(const CPaintBrush& brush);
    // The edited settings into target, which keeps its own paint.
    void GetBrush(CPaintBrush& target) const;
    const CPaintBrush& EditedBrush() const { return m_brush; }

    CBrushDrawCtrl* Preview() const { return m_preview; }
    QTabWidget* Tabs() const { return m_tabs; }
    CBrushBasePage* BasePage() const { return m_base; }
    CBrushMaterialPage* MaterialPage() const { return m_material; }
    CBrushShapePage* ShapePage() const { return m_shape; }
    CBrushPressurePage* PressurePage() const { return m_pressure; }

private:
    void Refresh();

    CPaintBrush m_brush;
    CBrushDrawCtrl* m_preview;
    QTabWidget* m_tabs;
    CBrushBasePage* m_base;
    CBrushMaterialPage* m_material;
    CBrushShapePage* m_shape;
    CBrushPressurePage* m_pressure;
};

class CBrushNameDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 141;
    static constexpr int kEditId = 1052;
    explicit CBrushNameDlg(QWidget* parent = nullptr);
    void SetName(const QString& name);
    QString GetName() const;

private:
    QLineEdit* m_edit;
};
