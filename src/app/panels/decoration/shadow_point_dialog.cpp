/*
 * Lets the user edit a 3-D point, with x and y on a marker field and z on a slider. The point set
 * is kept beside the controls, and a coordinate is read from its control only after the user moved
 * it, so untouched values come back without rounding. Live updates make EditCastPoint pass the
 * current point to the owner, while the caller's variable changes only on acceptance.
 */
#include "app/panels/decoration/shadow_point_dialog.h"

#include "app/core/window_title.h"
#include "app/panels/decoration/live_dialog_run.h"
#include "ui/slider_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CShadowEyeCtrl::CShadowEyeCtrl(QWidget* parent, int id, uint32_t style)
    : CPointMarkerCtrl(parent, id, style, 1) {
    setFixedSize(sizeHint());
}

void CShadowEyeCtrl::SetPoint(const CVector3& point) {
    m_point = point;
    // From here GetPoint returns the stored x and y until the next drag.
    ClearMoved();
    PlaceMarkers();
    update();
}

void CShadowEyeCtrl::GetPoint(float& x, float& y) const {
    if (!IsMoved(0)) {
        x = m_point.x;
        y = m_point.y;
        return;
    }
    // The field is fixed at 161 pixels square, so the inner side runs from 2 to 159: a marker at x
    // 2 gives -4 and at x 159 gives 4, while the same pixels in y give 0.5 and 8.5.
    const RECT r = InnerRect();
    x = ValueFromMarker(r.left, r.right, Marker(0).x(), kFirstX, kExtent);
    y = ValueFromMarker(r.top, r.bottom, Marker(0).y(), kFirstY, kExtent);
}

void CShadowEyeCtrl::PlaceMarkers() {
    const RECT r = InnerRect();
    SetMarker(0, QPoint(MarkerFromValue(r.left, r.right, m_point.x, kFirstX, kExtent),
                        MarkerFromValue(r.top, r.bottom, m_point.y, kFirstY, kExtent)));
}

void CShadowEyeCtrl::DrawMarkers(QPainter& painter) const {
    DrawCastMarker(painter, Marker(0));
}

CShadowPointDlg::CShadowPointDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Shadow cast point modify"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Cast Point (X - Y)"), this));
    m_field = new CShadowEyeCtrl(this);
    layout->addWidget(m_field, 0, Qt::AlignHCenter);

    auto* zRow = new QGridLayout;
    zRow->addWidget(new QLabel(QStringLiteral("Cast Point"), this), 0, 0, 1, 2);
    zRow->addWidget(new QLabel(QStringLiteral("Z"), this), 1, 0);
    m_zSlider = new CSliderCtrlBar(this, kZSliderId, 0);
    m_zSlider->SetRange(kZMinimum, kZMaximum);
    m_zSlider->setMinimumSize(140, 22);
    zRow->addWidget(m_zSlider, 1, 1);
    layout->addLayout(zRow);

    AddOkCancelButtons(*this, *layout);

    connect(m_field, &CPointMarkerCtrl::MarkerReleased, this, [this] { emit LiveUpdate(); });
    connect(m_zSlider, &CCustomControl::Notify, this, [this](int, int code) {
        // Set on every notice, before the code is tested, so GetCastPoint already reads the slider
        // when LiveUpdate is emitted.
        m_zMoved = true;
        if (code == kSliderNotifyComplete)
            emit LiveUpdate();
    });
    KeepTitleWhole(*this);
}

void CShadowPointDlg::SetCastPoint(const CVector3& point) {
    m_point = point;
    m_zMoved = false;
    m_field->SetPoint(point);
    // The slider shows z where its range allows; the value stays as it is
    // until the user moves the slider.
    const float z = std::isfinite(point.z) ? point.z : 0.0f;
    // The conversion drops the fraction: a z of 12.7 shows as 12 and one of 250 as 100, yet
    // GetCastPoint returns 12.7 or 250 until the slider moves. A NaN would pass through the clamp,
    // hence the finite test before it.
    m_zSlider->SetValue(int(std::clamp(z, float(kZMinimum), float(kZMaximum))));
}

CVector3 CShadowPointDlg::GetCastPoint() const {
    CVector3 point = m_point;
    m_field->GetPoint(point.x, point.y);
    if (m_zMoved)
        point.z = float(m_zSlider->GetValue());
    return point;
}

bool EditCastPoint(const CAppContext& context, QWidget* parent, CVector3& point,
                   const std::function<void(const CVector3&)>& apply) {
    // A copy of its own for the restore call, independent of whatever apply does with the live
    // values.
    const CVector3 kept = point;
    CShadowPointDlg dialog(parent);
    dialog.SetCastPoint(point);
    QObject::connect(&dialog, &CShadowPointDlg::LiveUpdate, &dialog,
                     [&] { apply(dialog.GetCastPoint()); });
    if (!RunLiveDialog(context, dialog, {}, [&] { apply(kept); }))
        return false;
    point = dialog.GetCastPoint();
    // Applied once more on acceptance, which also covers a slider change that had not yet brought
    // a complete notice.
    apply(point);
    return true;
}
