// "ColorIconCtrl": the swatch that option panels and dialogs place to show
// and choose one fill style (a colour, a gradient or an image file, with
// its procedural texture). It draws the fill over a checkerboard, opens a
// chooser on a click, offers a corner box (make the colour transparent, or
// hide and show an image file), an "Edit Texture Effect" button, tool tips,
// and takes fills dropped on it. A changed fill is reported with Notify
// code 35 and FillChanged; a fill set from code is not reported.
//
// The low 16 bits of the style choose what the swatch is for; see the
// kStyle constants. A style with any of the bits 0x001 .. 0x800 restricts
// the swatch to one fill kind (AcceptedFillKind).
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/raster/argb_image.h"
#include "ui/custom_control.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CBmpBtn;
class CByteMask;

class CColorIconCtrl : public CCustomControl {
    Q_OBJECT

public:
    static constexpr uint32_t kStyleGradient = 0x0002;
    static constexpr uint32_t kStyleImageFile = 0x0004;
    static constexpr uint32_t kStyleFixedColour = 0x0008;
    static constexpr uint32_t kStyleColourPicker = 0x0010;
    static constexpr uint32_t kStyleMaterialFolder = 0x0040;
    static constexpr uint32_t kStyleMaskFolder = 0x0080;
    static constexpr uint32_t kStyleMaterialPaths = 0x0100;
    static constexpr uint32_t kStyleWipeFolder = 0x0200;
    static constexpr uint32_t kStyleBrushTextureFolder = 0x0400;
    static constexpr uint32_t kStylePatternFolder = 0x0800;
    static constexpr uint32_t kStyleTransparentBox = 0x1000;
    static constexpr uint32_t kStyleTextureButton = 0x4000;
    static constexpr uint32_t kStyleVideoPreview = 0x8000;
    static constexpr int kNotifyFillChanged = 35;
    static constexpr int kTextureButtonId = 1024;
    static constexpr int kCornerBoxSize = 12;

    // Draws a fill into an image of the swatch's size; false when it could
    // not (the swatch then shows the bare checkerboard).
    using FillRenderer = std::function<bool(const CFillStyle& fill, CArgbImage& image)>;
    // Opens the chooser for the swatch (the program's colour panel, a
    // colour picker or the image chooser), which sets the swatch's fill
    // through SetFillStyle and ChangeFillFromUser.
    using Chooser = std::function<void(CColorIconCtrl& swatch)>;

    CColorIconCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // The kind a restricting style accepts (gradient, then image, else
    // colour); none when the style accepts every kind.
    static std::optional<int> AcceptedFillKind(uint32_t style);
    bool AcceptsFillKind(int kind) const;

    // From code: shown, not reported.
    void SetFillStyle(const CFillStyle& fill);
    const CFillStyle& GetFillStyle() const { return m_fill; }
    // What the owner reads back: the fill, or a transparent colour while the
    // image file is hidden.
    void ReadFill(CFillStyle& out) const;
    // A change the user made (through a chooser): shown and reported.
    void ChangeFillFromUser(const CFillStyle& fill);
    // The image file of an image swatch; a file that does not exist keeps
    // colour 0.
    void SetTextureFile(const QString& path);
    // The image file shown, or "" while it is hidden or there is none.
    QString GetCurrentName() const;
    // Pattern and material previews: scale, adjustment, no-invert.
    void Setup(float scale, float adjustment, bool noInvert);
    bool IsFileRemoved() const { return m_removed; }
    bool IsFolderStyle() const;
    bool HasImageFile() const;
    // The 12 x 12 box at the top right inside the frame, for the styles that
    // have one; empty for the others.
    QRect CornerBox() const;
    QString GetTipText() const;
    // The tip the pointer at p shows (the corner box has its own).
    QString TipTextAt(const QPoint& p) const;

    // The grey picture of a pattern (invert: negative) or material file,
    // scaled by scale, its contrast changed by adjustment; null when it
    // cannot be read.
    enum class TexturePicture { Material, Pattern };
    using TextureLoader = std::function<std::unique_ptr<CByteMask>(
        const std::string& path, TexturePicture kind, float scale, float adjustment, bool invert)>;

    // What the swatch shows while its fill is none of its own (a negative
    // kind: a default its owner makes, as the Clone tool's brick wall): the
    // owner's picture at the swatch's size.
    using DefaultPicture = std::function<CArgbImage(int width, int height)>;
    void SetDefaultPicture(DefaultPicture picture);

    void SetFillRenderer(FillRenderer renderer);
    // Pattern and material swatches show their picture in grey through it,
    // tiled with the Setup values; without one they draw the picture as
    // other picture swatches do.
    void SetTextureLoader(TextureLoader loader);
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // The picture chooser of the image-file style: it sets the chosen file
    // through ChangeFillFromUser. Without one, the chooser serves there too.
    void SetPictureChooser(Chooser chooser) { m_pictureChooser = std::move(chooser); }
    // The two dialogs live in the window layer, which gives them here. The
    // texture editor runs the "Texture Effect Setup" dialog from texture and
    // calls changed with each texture the user sets while it is open; true
    // (OK) with the chosen texture in texture, false (Cancel). The image
    // adjuster runs "Image Attribute Adjust" over the swatch's image fill,
    // changing it through ChangeFillFromUser.
    using TextureChanged = std::function<void(const CTextureRef& texture)>;
    using TextureEditor = std::function<bool(CColorIconCtrl& swatch, CTextureRef& texture,
                                             const TextureChanged& changed)>;
    using ImageAdjuster = std::function<void(CColorIconCtrl& swatch)>;
    void SetTextureEditor(TextureEditor editor) { m_textureEditor = std::move(editor); }
    void SetImageAdjuster(ImageAdjuster adjuster) { m_imageAdjuster = std::move(adjuster); }
    // The right-click command on a picture.
    void AdjustImage();
    // What a click does: the picture chooser of an image-file swatch, else
    // the chooser, or without one a colour dialog for a plain colour.
    void OpenChooser();
    // The picture chooser whatever the style, for an owner whose own button
    // chooses the picture of a swatch that only shows it; nothing without
    // one.
    void OpenPictureChooser();
    // The "Edit Texture Effect" command.
    void EditTextureEffect();
    CBmpBtn* TextureButton() const { return m_textureButton; }
    // The swatch as drawn: the fill over the checkerboard, client size.
    const CArgbImage& Preview();

signals:
    void FillChanged(int kind);
    // A dialog run on the swatch (the texture effect, the image adjustment)
    // begins and ends: what it reports in between is one edit of the user's.
    void EditRunStarted();
    void EditRunFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void NotifyFill();
    void Invalidate();
    void RenderPreview();
    // The picture of an image fill: the grey texture of a pattern or
    // material swatch, else the fill renderer's; false: none to show.
    bool RenderImagePart(CArgbImage& picture) const;
    // The fill with its image path resolved in the folder the style names.
    CFillStyle ResolvedFill() const;
    bool TakesDrag(const QDropEvent& event) const;
    void PlaceTextureButton();

    CFillStyle m_fill;
    bool m_removed = false;
    float m_patternScale = 1.0f;
    float m_patternAdjustment = 1.0f;
    bool m_patternNoInvert = false;
    bool m_cornerPressed = false;
    CBmpBtn* m_textureButton = nullptr;
    CArgbImage m_preview;
    bool m_previewValid = false;
    FillRenderer m_renderer;
    TextureLoader m_textureLoader;
    DefaultPicture m_defaultPicture;
    Chooser m_chooser;
    Chooser m_pictureChooser;
    TextureEditor m_textureEditor;
    ImageAdjuster m_imageAdjuster;
};

// Data exchange with a dialog's variables: the whole fill; a colour
// (loading sets a colour fill; saving reads the fill's colour); a gradient
// (through a gradient fill; saving reads the gradient back).
void DDX_ColorIconCtrl(CDataExchange& dx, int id, CFillStyle& fill);
void DDX_ColorIconCtrlColor(CDataExchange& dx, int id, uint32_t& colour);
void DDX_ColorIconCtrlGradient(CDataExchange& dx, int id, CGradientFill& gradient);
