// The colour page's HSV pickers: "ColorPalCtrl", a field that lays two of
// hue, saturation and value across its area with the third fixed, and
// "ColorBarCtrl", a bar that runs the third. The page relays what one
// picks to the other and to the channel sliders; the colours they
// exchange are 0x00RRGGBB.
#pragma once

#include "foundation/raster/hsv_colour.h"
#include "ui/custom_control.h"

#include <QImage>

// What the field and the bar share: the mode, the colour, the picture of
// the colours under the mouse and the drag that picks from it.
class CColourPicker : public CCustomControl {
    Q_OBJECT

public:
    CColourPicker(QWidget* parent, int id, uint32_t style, const QString& text);

    ColourFieldMode Mode() const { return m_mode; }
    // The colour last set or picked, exactly as it was handed over: a
    // colour shown and not picked anew is given back unchanged.
    uint32_t Colour() const { return m_colour; }
    // The colour's components as the control holds them; a pick sets them
    // from the place picked (the bar's top picks hue 360).
    const CHsvColour& Hsv() const { return m_hsv; }

    // The page hands the control a colour. keepIndicator leaves the
    // indicator where it is and changes only the picture (the control the
    // colour was picked on keeps its place). Sends nothing.
    void SetColour(uint32_t rgb, bool keepIndicator);
    // The page switches the mode and hands over the colour to show in it.
    // Sends nothing.
    void SetMode(ColourFieldMode mode, uint32_t rgb);

    // The picture of the colours, one pixel per client pixel.
    const QImage& Picture() const { return m_picture; }

signals:
    // While the mouse drags over the control: the colour under it.
    void ColourPicking(uint32_t rgb);
    // The button that dragged was released.
    void ColourPicked();

protected:
    virtual void PlaceIndicator() = 0;
    virtual void BuildPicture() = 0;
    // The indicator follows the cursor; the components under it.
    virtual CHsvColour PickAt(QPoint pos) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    ColourFieldMode m_mode = ColourFieldMode::HueSaturation;
    CHsvColour m_hsv{0.5f, 0.5f, 0.5f};
    QImage m_picture;

private:
    uint32_t m_colour = 0;
    // Until the page hands over a colour the indicator stays where it
    // starts.
    bool m_hasColour = false;
    bool m_picking = false;
};

class CColorPalCtrl : public CColourPicker {
    Q_OBJECT

public:
    // A new field shows value 0.9 with its indicator at the top left.
    CColorPalCtrl(QWidget* parent, int id, uint32_t style = 0, const QString& text = {});

    QPoint Indicator() const { return m_indicator; }
    // The component the mode holds fixed across the field.
    float Fixed() const { return m_fixed; }

signals:
    // The mode chosen in the field's menu. The field stays as it is until
    // the page sends the mode back with SetMode, so that the bar and the
    // field change together.
    void ModeChosen(ColourFieldMode mode);

protected:
    void PlaceIndicator() override;
    void BuildPicture() override;
    CHsvColour PickAt(QPoint pos) override;
    void paintEvent(QPaintEvent* event) override;
    // A right press offers the modes.
    void mousePressEvent(QMouseEvent* event) override;

private:
    float m_fixed = 0.9f;
    QPoint m_indicator{0, 0};
};

class CColorBarCtrl : public CColourPicker {
    Q_OBJECT

public:
    // A new bar runs value at hue 0.5 and saturation 0.5, its indicator
    // 30 pixels down.
    CColorBarCtrl(QWidget* parent, int id, uint32_t style = 0, const QString& text = {});

    int IndicatorY() const { return m_indicatorY; }

protected:
    void PlaceIndicator() override;
    void BuildPicture() override;
    CHsvColour PickAt(QPoint pos) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_indicatorY = 30;
};
