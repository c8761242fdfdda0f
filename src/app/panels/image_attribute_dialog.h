// "Image Attribute Adjust": the brightness, hue, saturation and contrast of
// a swatch's picture, its flip and mirror, and how it fills the area. Each
// finished change goes at once into the swatch's image fill as a change of
// the user's (the swatch draws it again and reports it); Cancel puts the
// seven values back as they were when the dialog opened, reported once
// more.
#pragma once

#include "foundation/fill/fill_style.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class CColorIconCtrl;
class QCheckBox;
class QComboBox;

class CImageAttributeDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11188;
    static constexpr int kBrightnessId = 1146;
    static constexpr int kHueId = 1049;
    static constexpr int kSaturationId = 1050;
    static constexpr int kContrastId = 1147;
    static constexpr int kFlipId = 1052;
    static constexpr int kMirrorId = 1053;
    static constexpr int kFillStyleId = 1297;

    // Over the swatch's window; a swatch without an image fill shows the
    // controls disabled.
    explicit CImageAttributeDlg(CColorIconCtrl& swatch);

    QCheckBox* FlipBox() const { return m_flip; }
    QCheckBox* MirrorBox() const { return m_mirror; }
    QComboBox* FillStyleList() const { return m_fillStyle; }

    void reject() override;

private:
    // The change into the swatch's image fill, as a change of the user's.
    void Apply(const std::function<void(CTexturePlacement& placement)>& change);

    QPointer<CColorIconCtrl> m_swatch;
    // The values as the dialog found them; none without an image fill.
    std::optional<CTexturePlacement> m_saved;
    QCheckBox* m_flip;
    QCheckBox* m_mirror;
    QComboBox* m_fillStyle;
};
