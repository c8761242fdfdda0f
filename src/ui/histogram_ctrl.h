// "HistogramCtrl": the grey-level histogram of a picture, one bar per level
// from black at the left to white at the right, scaled so that the most
// frequent level fills the height. The filter setup dialog hands it the
// picture being filtered.
#pragma once

#include "foundation/raster/grey_histogram.h"
#include "ui/custom_control.h"

#include <optional>

class CArgbImage;

class CHistogramCtrl : public CCustomControl {
    Q_OBJECT

public:
    // The histogram's frame is inset this far at the left and the right;
    // the bars fill the frame's inside.
    static constexpr int kInset = 6;

    CHistogramCtrl(QWidget* parent, int id, uint32_t style = 0, const QString& text = {});

    // Counts the picture's levels, replacing what an earlier picture gave.
    // An empty picture (no width) leaves the control blank.
    void SetImage(const CArgbImage& picture);
    const std::optional<CGreyHistogram>& Histogram() const { return m_histogram; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<CGreyHistogram> m_histogram;
};
