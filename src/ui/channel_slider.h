// "CSliderBarCtrl": one slider per channel of an ARGB colour on the colour
// page, 0..255, with a small thumb pointing down at a strip of the
// channel's colour (a grey ramp for alpha). The page hands all four the
// colour it shows; each takes its own channel's byte.
#pragma once

#include "ui/slider_bar.h"

// The style word names the channel.
enum ChannelSliderStyle : uint32_t {
    kChannelSliderAlpha = 0x2,
    kChannelSliderRed = 0x4,
    kChannelSliderGreen = 0x8,
    kChannelSliderBlue = 0x10,
};

// The numbers the page's relaying knows the channels by.
enum class ColourChannel : uint8_t {
    Alpha = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
};

class CSliderBarCtrl : public CSliderCtrlBar {
    Q_OBJECT

public:
    CSliderBarCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // From the style word; a word naming no channel is taken as alpha.
    ColourChannel Channel() const { return m_channel; }
    // The page hands over the colour it shows (0xAARRGGBB): the slider
    // shows its channel's byte. Sends nothing.
    void SetColour(uint32_t argb);

signals:
    // The user moves the value: while dragging (and for a click beside the
    // thumb, first) ChannelChanging, at the end ChannelChanged.
    void ChannelChanging(uint8_t value, ColourChannel channel);
    void ChannelChanged(uint8_t value, ColourChannel channel);

protected:
    void OnThumbJumped() override;
    void OnThumbMoved() override;
    void OnThumbReleased() override;
    void paintEvent(QPaintEvent* event) override;

private:
    ColourChannel m_channel;
};
