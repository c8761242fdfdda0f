// "Shadow cast point modify": where a cast shadow is thrown from. The square
// field ("ShadowEyeCtrl") carries the point's x and y as a marker, the
// slider its z; every change is told at once (LiveUpdate) so that the
// owner's canvas follows, and the owner gives the point back on Cancel
// (EditCastPoint does both).
#pragma once

#include "app/panels/decoration/point_marker_ctrl.h"

#include <QDialog>

#include <functional>

struct CAppContext;
class CSliderCtrlBar;

class CShadowEyeCtrl : public CPointMarkerCtrl {
    Q_OBJECT

public:
    static constexpr int kId = 1073;
    // x runs from -4 at the left edge to 4 at the right, y from 0.5 at the
    // top to 8.5 at the bottom.
    static constexpr float kFirstX = -4.0f;
    static constexpr float kFirstY = 0.5f;
    static constexpr float kExtent = 8.0f;

    explicit CShadowEyeCtrl(QWidget* parent, int id = kId, uint32_t style = 0);

    // Keeps the point and puts the marker on it (at the edge for a point
    // beyond the field).
    void SetPoint(const CVector3& point);
    // x and y of the point set, or where the user put the marker.
    void GetPoint(float& x, float& y) const;

protected:
    void PlaceMarkers() override;
    void DrawMarkers(QPainter& painter) const override;

private:
    CVector3 m_point{0.0f, 0.0f, 0.0f};
};

class CShadowPointDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kZSliderId = 228;
    static constexpr int kZMinimum = -100;
    static constexpr int kZMaximum = 100;

    explicit CShadowPointDlg(QWidget* parent = nullptr);

    void SetCastPoint(const CVector3& point);
    // The point as the user left it: x and y from the marker once it was
    // moved, z from the slider once it was moved; the values set otherwise,
    // exactly (a z beyond the slider's range, a fraction, are kept).
    CVector3 GetCastPoint() const;

    CShadowEyeCtrl* Field() const { return m_field; }
    CSliderCtrlBar* ZSlider() const { return m_zSlider; }

signals:
    // The marker was released or the slider let go: GetCastPoint has the
    // new point.
    void LiveUpdate();

private:
    CShadowEyeCtrl* m_field = nullptr;
    CSliderCtrlBar* m_zSlider = nullptr;
    CVector3 m_point{0.0f, 0.0f, 0.0f};
    bool m_zMoved = false;
};

// The owner's run of the dialog on point: apply gets each live change at
// once and, when the run ends other than with OK, the point as it was. True
// on OK with point holding the user's point.
bool EditCastPoint(const CAppContext& context, QWidget* parent, CVector3& point,
                   const std::function<void(const CVector3&)>& apply);
