// The live controls simulated-control figures take their pictures from: the
// real Qt widget of an item's kind, built off screen with the item's font,
// text and flags at the item's size, and lent to the figure as the control
// it captures. The dialog frame and the simple combo box, which Qt has no
// widget for, are drawn by widgets of our own.
#pragma once

#include "simctl/sim_control_object.h"

#include <memory>

class QWidget;

// The widget of the item's kind, not shown, at the item's size (its own
// size hint where the item's rectangle is empty); null for a kind that has
// no painter here. The dialog's picture reads the item while it paints:
// the item must outlive the widget.
std::unique_ptr<QWidget> CreateSimControlWidget(const CSimControlItem& item);

class CSimControlWindow : public ISimControlCapture {
public:
    explicit CSimControlWindow(const CSimControlItem& item);
    ~CSimControlWindow() override;
    CSimControlWindow(const CSimControlWindow&) = delete;
    CSimControlWindow& operator=(const CSimControlWindow&) = delete;

    // Null for a kind without a painter.
    QWidget* Widget() const { return m_widget.get(); }
    POINT GetWindowSize() const override;
    // The widget grabbed off screen, with the edges the item asks for
    // drawn around it.
    bool GrabPixels(std::vector<uint32_t>& pixels) override;
    // The widget's mask, where it has one.
    bool GetWindowRegion(std::vector<uint8_t>& inside) override;

private:
    // Width of the edges drawn around the control, on each side.
    int EdgeWidth() const;

    std::unique_ptr<QWidget> m_widget;
    const CSimControlItem& m_item;
};

// The figure's picture taken again from a control built from its item;
// false, with nothing changed, without an item or for a kind without a
// painter. recenter: the pivot moves onto the new picture's centre.
bool CaptureSimControl(CSimControlObject& figure, bool recenter);
