// The base of the effect pages made of value rows: sliders with their
// caption and unit, combo boxes under a caption, and colour swatches beside
// one. A slider drag is one undo step (a snapshot when it is taken, the
// effect updated while it moves, the second snapshot when it is let go); a
// combo choice or a colour chosen is one step of its own. Each change keys
// the effect at the current frame.
//
// A value a stored project holds outside its control's range shows held to
// the range; it is written back only when its own control changed, so a
// change of another value leaves its bytes as they were.
#pragma once

#include "app/panels/transition_pages.h"

#include <QStringList>

#include <cstdint>

class CColorIconCtrl;
class CEffectParamDlg;
class QComboBox;
class QFormLayout;

class CEffectValuePage : public CTransitionPage {
    Q_OBJECT

public:
    CEffectValuePage(int templateId, QWidget* parent);

protected:
    // A slider of text "Caption|Unit" over minimum..maximum.
    CSliderCtrlEdit* AddValueSlider(int id, const QString& text, int minimum, int maximum);
    // The caption over a combo box of the items, in their order; the box is
    // named by its control id.
    QComboBox* AddCombo(int id, const QString& caption, const QStringList& items);
    // A swatch of one plain colour with its caption before it; a click opens
    // the colour chooser of the program's colour panel.
    CColorIconCtrl* AddColour(int id, const QString& caption);

    // Data exchange of a slider with a float or an int (saving truncates).
    void ExchangeValue(CDataExchange& dx, int id, float& value);
    void ExchangeValue(CDataExchange& dx, int id, int32_t& value);
    // A combo box's item index; a stored index the box does not list shows
    // no item and stays until an item is chosen.
    void ExchangeIndex(CDataExchange& dx, QComboBox* combo, int32_t& index);

private:
    // The combo boxes and the swatches start where a slider draws its
    // caption, in pixels.
    static constexpr int kRowIndent = 6;

    // The rows of the colours added last.
    QFormLayout* m_colourRows = nullptr;
};

// A page of one "Degree|%" slider, 0 to 100, on a value of the bound
// effect's key: Circle Form, Scale Len and Sphere Wave among the form
// effects; Gray, Noise and Mosaic among the image effects.
class CDegreeDlg final : public CEffectValuePage {
    Q_OBJECT

public:
    // The value of the page's bound effect; null while it is bound to none,
    // or to an effect of another class.
    using ValueOf = float* (*)(const CEffectParamDlg& page);

    CDegreeDlg(int templateId, int sliderId, ValueOf valueOf, QWidget* parent);

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    int m_sliderId;
    ValueOf m_valueOf;
};
