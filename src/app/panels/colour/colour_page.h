// "Color": one ARGB colour chosen with a colour field, a colour bar, four
// channel sliders and four channel edits, all kept showing the same colour
// whichever of them the user moves, with a preview and the colour swatches
// of "Color.dat" (a default palette on the first start). The same page,
// made as a window of its own, is the "Color Pic" picker that colour icons
// with the picker style open.
#pragma once

#include "app/panels/colour/material_page.h"
#include "ui/channel_slider.h"

#include <array>
#include <cstdint>

class CColorBarCtrl;
class CColorIconCtrl;
class CColorPalCtrl;
class CValueEditCtrl;

class CColorPage : public CMaterialPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 44;
    static constexpr int kPickerTemplateId = 11079;
    static constexpr int kFieldId = 202;
    static constexpr int kBarId = 207;
    static constexpr int kPreviewId = 301;
    static constexpr std::array<int, 4> kSliderIds{903, 309, 403, 305}; // alpha, red, green, blue
    static constexpr std::array<int, 4> kEditIds{406, 409, 503, 507};
    static constexpr int kColumns = 8;

    enum class Role { PanelPage, Picker };

    CColorPage(Role role, QWidget* parent);

    // Reads the swatches (the default palette when there are none).
    void InitSwatches();
    uint32_t GetColor() const { return m_colour; }
    // Shows the colour in every control; sends nothing.
    void SetColor(uint32_t argb);
    // The swatch's tip: its channels in hexadecimal.
    QString GetSwatchTip(int index) const;

    void PrepareCurrentFill() override;
    // A colour that is a swatch already selects that swatch instead.
    void AddCurrentSwatch() override;

    CColorPalCtrl* Field() const { return m_field; }
    CColorBarCtrl* Bar() const { return m_bar; }
    CSliderBarCtrl* Slider(ColourChannel channel) const { return m_sliders[size_t(channel)]; }
    CValueEditCtrl* Edit(ColourChannel channel) const { return m_edits[size_t(channel)]; }
    CColorIconCtrl* Preview() const { return m_preview; }

signals:
    // While the user moves a control: the colour so far.
    void ColorPicking(uint32_t argb);
    // The move ended (a release, an edit completed, a swatch picked).
    void ColorChosen(uint32_t argb);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Every control but the one the colour came from shows the colour.
    void Broadcast(const QWidget* from);
    // The same but for the four edits.
    void BroadcastToControls(const QWidget* from);
    void OnFieldPicking(uint32_t rgb, const QWidget* from);
    void OnChannel(uint8_t value, ColourChannel channel, bool ended);
    void OnEdit(int code);

    Role m_role;
    uint32_t m_colour = 0;
    CColorPalCtrl* m_field = nullptr;
    CColorBarCtrl* m_bar = nullptr;
    std::array<CSliderBarCtrl*, 4> m_sliders{};
    std::array<CValueEditCtrl*, 4> m_edits{};
    CColorIconCtrl* m_preview = nullptr;
};
