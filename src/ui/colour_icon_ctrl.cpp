/*
 * Shows a fill as a swatch and lets the user change it by clicking, dropping or editing its
 * texture. The fill lives in m_fill; a change to it calls Invalidate, and the next paint rebuilds
 * the cached preview through RenderPreview. User changes also call NotifyFill once the fill is
 * stored, while SetFillStyle alone stays silent, which lets the DDX functions load a dialog
 * without echoes. The style word decides which fill kinds are accepted, which folder a picture is
 * looked up in and what the corner box does. m_removed hides a picture without forgetting it, so
 * it can be restored.
 */
#include "ui/colour_icon_ctrl.h"

#include "foundation/fill/fill_swatch.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "foundation/raster/byte_mask.h"
#include "ui/fill_drag.h"
#include "ui/picture_button.h"

#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <qdrawutil.h>

#include <filesystem>

namespace {

// The low twelve bits restrict the fill kind; the transparent-colour box
// (0x1000) is not among them.
constexpr uint32_t kRestrictingBits = 0x0FFF;
// The folder styles the corner box and HasImageFile look at.
constexpr uint32_t kFolderBits = 0x0040 | 0x0080 | 0x0400 | 0x0800;
// The styles whose tips and right click speak of setting and removing files.
constexpr uint32_t kFileHintBits = 0x0040 | 0x0080 | 0x0100 | 0x0200 | 0x0400 | 0x0800;

const char kColourEditHint[] =
    "Edit: first click to set it as the current color of the color and "
    "texture picker, Second use the color and texture picker to edit it.";

bool IsRestricting(uint32_t style) {
    return (style & kRestrictingBits) != 0;
}

// The error_code overload makes a path that cannot be examined count as missing instead of
// throwing out of a paint or mouse handler. A directory is not a file here.
bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

CColorIconCtrl::CColorIconCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text), m_renderer(&RenderSwatchFill) {
    // The first matching style wins, so a picture style outranks the two colour styles. With none
    // of them the kind stays as CFillStyle sets it up.
    if (style & kStyleImageFile)
        m_fill.kind = 2;
    else if (style & kStyleFixedColour)
        m_fill.kind = 0;
    else if (style & kStyleColourPicker)
        m_fill.kind = 1;
    setAcceptDrops(true);
    if (style & kStyleTextureButton) {
        // Three grain strokes where the installation has no picture of
        // its own.
        m_textureButton = MakeDataPictureButton(
            kTextureButtonId, "Texture_Edit.tga", QStringLiteral("Edit Texture Effect"),
            kCornerBoxSize,
            [](QPainter& painter, const QRect& r) {
                painter.setPen(QPen(QColor(90, 50, 20), 1.2));
                for (int i = 0; i < 3; ++i) {
                    // The strokes lie 3, 6 and 9 pixels below the top; control points 2 above and
                    // 2 below the line give each a slight wave.
                    const qreal y = r.top() + 3.0 + 3.0 * i;
                    QPainterPath stroke(QPointF(r.left() + 2.0, y));
                    stroke.cubicTo(QPointF(r.left() + 5.0, y - 2.0),
                                   QPointF(r.left() + 7.0, y + 2.0), QPointF(r.right() - 1.0, y));
                    painter.drawPath(stroke);
                }
            },
            this);
        connect(m_textureButton, &CBmpBtn::clicked, this, [this] { EditTextureEffect(); });
        PlaceTextureButton();
    }
}

// The one kind a restricted swatch takes: 1 gradient, 2 picture, 0 plain colour. No value means
// unrestricted: a style of just 0x1000 lies outside the twelve restricting bits, so such a swatch
// takes every kind.
std::optional<int> CColorIconCtrl::AcceptedFillKind(uint32_t style) {
    if (!IsRestricting(style))
        return std::nullopt;
    if (style & kStyleGradient)
        return 1;
    if (style & kStyleImageFile)
        return 2;
    return 0;
}

bool CColorIconCtrl::AcceptsFillKind(int kind) const {
    const std::optional<int> accepted = AcceptedFillKind(Style());
    return !accepted || *accepted == kind;
}

// An empty renderer is replaced by the built-in one, so RenderPreview can call m_renderer without
// testing it. The default picture and the texture loader may be empty and are tested where they
// are used.
void CColorIconCtrl::SetFillRenderer(FillRenderer renderer) {
    m_renderer = renderer ? std::move(renderer) : FillRenderer(&RenderSwatchFill);
    Invalidate();
}

void CColorIconCtrl::SetDefaultPicture(DefaultPicture picture) {
    m_defaultPicture = std::move(picture);
    Invalidate();
}

void CColorIconCtrl::SetTextureLoader(TextureLoader loader) {
    m_textureLoader = std::move(loader);
    Invalidate();
}

// Only marks the preview stale and asks for a paint; the rendering waits for Preview, so several
// setters in a row cost one rebuild.
void CColorIconCtrl::Invalidate() {
    m_previewValid = false;
    update();
}

// Tells both kinds of listener, the control notification first and the Qt signal second. Call it
// after m_fill is changed, since a listener may read the fill back at once.
void CColorIconCtrl::NotifyFill() {
    SendNotify(kNotifyFillChanged);
    emit FillChanged(m_fill.kind);
}

void CColorIconCtrl::SetFillStyle(const CFillStyle& fill) {
    m_fill = fill;
    Invalidate();
}

void CColorIconCtrl::ChangeFillFromUser(const CFillStyle& fill) {
    // A swatch for one kind is never turned into another by a chooser that
    // serves every swatch.
    if (!AcceptsFillKind(fill.kind))
        return;
    SetFillStyle(fill);
    NotifyFill();
}

// A removed picture is reported as a plain colour 0, although m_fill still holds it for a later
// restore. Code that wants what the user sees must read through here.
void CColorIconCtrl::ReadFill(CFillStyle& out) const {
    if (m_removed) {
        out = CFillStyle();
        out.SetSolidColour(0);
        return;
    }
    out = m_fill;
}

void CColorIconCtrl::SetTextureFile(const QString& path) {
    m_removed = false;
    CFillStyle fill;
    fill.kind = 2;
    fill.SetImageFile(path.toStdString());
    // A path without a file is still kept as the picture's path; only the fill's colour is cleared
    // for it.
    if (!FileExists(path.toStdString()))
        fill.colour = 0;
    SetFillStyle(fill);
}

// Gives the path as stored, not the one ResolvedFill finds, so a picture kept by a relative name
// shows that name in its tip.
QString CColorIconCtrl::GetCurrentName() const {
    const CImageFill* image = m_fill.ImagePart();
    if (!image || m_removed)
        return QString();
    return QString::fromStdString(image->path);
}

// These three values reach only the grey pictures that the texture loader delivers;
// RenderImagePart passes them on. Other fills look the same whatever they are.
void CColorIconCtrl::Setup(float scale, float adjustment, bool noInvert) {
    m_patternScale = scale;
    m_patternAdjustment = adjustment;
    m_patternNoInvert = noInvert;
    Invalidate();
}

bool CColorIconCtrl::IsFolderStyle() const {
    return (Style() & kFolderBits) != 0;
}

// Works on a copy, so m_fill keeps the path it was given and only the preview and the file checks
// see the resolved one. A part that is not a picture, or whose partKind is not 1, comes back
// unchanged. When the lookup finds nothing the path becomes empty, which FileExists rejects.
CFillStyle CColorIconCtrl::ResolvedFill() const {
    CFillStyle fill(m_fill);
    auto* image = dynamic_cast<CImageFill*>(fill.typedPart.get());
    if (!image || image->partKind != 1)
        return fill;
    const uint32_t style = Style();
    const std::string& path = image->path;
    std::string found;
    // The order of the tests matters when several folder bits are set: the first match alone
    // decides where to look. Only the brush texture style has a second folder to fall back on.
    if (style & kStyleBrushTextureFolder) {
        found = ResolveResourcePath(path, "/BrushTexture/");
        if (found.empty())
            found = ResolveResourcePath(path, "/Material/");
    } else if (style & kStyleMaskFolder) {
        found = ResolveResourcePath(path, "/Mask/");
    } else if (style & kStylePatternFolder) {
        found = ResolveResourcePath(path, "/Pattern/");
    } else if (style & (kStyleMaterialPaths | kStyleMaterialFolder)) {
        found = ResolveResourcePath(path, "/Material/");
    } else if (style & kStyleWipeFolder) {
        found = ResolveResourcePath(path, "/Wipe/");
    } else {
        found = FileExists(path) ? path : ResolveImagePath(path);
    }
    image->path = found;
    return fill;
}

bool CColorIconCtrl::HasImageFile() const {
    if (!IsFolderStyle() || !m_fill.ImagePart())
        return false;
    const CImageFill* resolved = ResolvedFill().ImagePart();
    return resolved && FileExists(resolved->path);
}

// Empty for swatches without a corner box, which callers use as the test for having one. In a
// swatch 40 pixels wide the inner area spans columns 1 to 38, and the box ends at column 38,
// inside the border.
QRect CColorIconCtrl::CornerBox() const {
    if (!(Style() & kStyleTransparentBox) && !IsFolderStyle())
        return QRect();
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    return QRect(inner.right() + 1 - kCornerBoxSize, inner.top(), kCornerBoxSize, kCornerBoxSize);
}

QString CColorIconCtrl::GetTipText() const {
    if (m_fill.kind == 0) {
        // The colour is unpacked from 0xAARRGGBB: 0xFF102030 reads Alpha = 255, R = 16, G = 32, B
        // = 48.
        const uint32_t c = m_fill.colour;
        return QString::asprintf("Alpha = %d,R = %d,G = %d,B = %d   ", int(c >> 24),
                                 int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)) +
               QLatin1String(kColourEditHint);
    }
    if (m_fill.kind != 2)
        return QString();
    QString text = GetCurrentName();
    // Without a name, as for a removed picture, the break is left out too, so the tip does not
    // open with a blank line.
    const QString lineBreak = text.isEmpty() ? QString() : QStringLiteral("\n");
    if (Style() & kFileHintBits)
        return text + lineBreak +
               QStringLiteral("Click left Mouse button to set the file,click right Mouse button "
                              "to remove the file ");
    if (!(Style() & kStyleFixedColour))
        return text + lineBreak +
               QStringLiteral("Click right Mouse button to set the texture attributes");
    return text;
}

// The corner box has its own tips, which name what a click there would do now. A folder swatch
// with no file to remove falls back to the tip of the whole swatch.
QString CColorIconCtrl::TipTextAt(const QPoint& p) const {
    const QRect box = CornerBox();
    if (box.isEmpty() || !box.contains(p))
        return GetTipText();
    if (!IsFolderStyle())
        return QStringLiteral("Set Transparent Color");
    if (m_removed)
        return QStringLiteral("Restore the Original File");
    if (HasImageFile())
        return QStringLiteral("Remove the Current File");
    return GetTipText();
}

// Unlike OpenChooser, this looks at no style and has no fallback: without a picture chooser
// nothing happens.
void CColorIconCtrl::OpenPictureChooser() {
    if (m_pictureChooser)
        m_pictureChooser(*this);
}

// Tries the choosers from the most specific to the plainest: the picture chooser for picture
// swatches, then the general one, then Qt's colour dialog. A fixed colour swatch opens none of
// them unless it also has the picker style.
void CColorIconCtrl::OpenChooser() {
    if ((Style() & kStyleFixedColour) && !(Style() & kStyleColourPicker))
        return;
    if ((Style() & kStyleImageFile) && m_pictureChooser) {
        m_pictureChooser(*this);
        return;
    }
    if (m_chooser) {
        m_chooser(*this);
        return;
    }
    // Without the program's panel only a plain colour can be chosen.
    if (m_fill.kind != 0 || !AcceptsFillKind(0))
        return;
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgba(m_fill.colour), this, QStringLiteral("Color"),
                               QColorDialog::ShowAlphaChannel);
    // An invalid colour is how QColorDialog reports Cancel; the fill then stays untouched and
    // nobody is notified.
    if (!chosen.isValid())
        return;
    // Starting from the current fill carries its other attributes over to the new colour.
    CFillStyle fill(m_fill);
    fill.SetSolidColour(chosen.rgba());
    ChangeFillFromUser(fill);
}

void CColorIconCtrl::EditTextureEffect() {
    if (!m_textureEditor) {
        ReportMessage("Edit Texture Effect: the Texture Effect Setup dialog is not available in "
                      "this version; the texture stays as it is.",
                      ReportKind::Information);
        return;
    }
    // The swatch's own texture follows every change for the live preview,
    // so Cancel puts back this copy, not whatever the dialog holds then.
    CTextureRef kept;
    kept = m_fill.texture;
    CTextureRef chosen;
    chosen = m_fill.texture;
    // The editor runs from a copy: a swatch closed with its window during
    // the run takes its own along.
    const TextureEditor editor = m_textureEditor;
    // The editor may run long enough for the swatch to be destroyed. QPointer turns null then, and
    // both the live callback and the code after the run test it before touching a member.
    const QPointer<CColorIconCtrl> alive(this);
    emit EditRunStarted();
    const bool ok = editor(*this, chosen, [this, alive](const CTextureRef& texture) {
        if (!alive)
            return;
        m_fill.texture = texture;
        Invalidate();
        NotifyFill();
    });
    if (!alive)
        return;
    // Cancel notifies as well: the live changes have already told listeners about textures that
    // are now withdrawn, so they must read the fill again.
    m_fill.texture = ok ? chosen : kept;
    Invalidate();
    NotifyFill();
    emit EditRunFinished();
}

// Follows the same pattern as EditTextureEffect, with a copied callback and a liveness check, but
// takes no result back. It neither invalidates nor notifies, so an adjuster's change shows only if
// it is made through calls that do.
void CColorIconCtrl::AdjustImage() {
    if (!m_imageAdjuster) {
        ReportMessage("Image Attribute Adjust: the dialog is not available in this version.",
                      ReportKind::Information);
        return;
    }
    const ImageAdjuster adjuster = m_imageAdjuster;
    const QPointer<CColorIconCtrl> alive(this);
    emit EditRunStarted();
    adjuster(*this);
    if (alive)
        emit EditRunFinished();
}

// Sits in the bottom right corner, one pixel inside the edge, under the corner box's column.
// Called again on every resize because the position depends on the size; swatches without the
// button skip it.
void CColorIconCtrl::PlaceTextureButton() {
    if (m_textureButton)
        m_textureButton->setGeometry(width() - 1 - kCornerBoxSize, height() - 1 - kCornerBoxSize,
                                     kCornerBoxSize, kCornerBoxSize);
}

void CColorIconCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    PlaceTextureButton();
    m_previewValid = false;
}

// Draws the fill into a transparent picture and lays that over a checkerboard, so transparent
// parts show the board. A kind below 0 uses the default picture if one is set, a gradient or
// picture part its own renderer path, and the rest a plain colour. A removed picture lands in the
// last branch with colour 0, which leaves the bare board.
void CColorIconCtrl::RenderPreview() {
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    m_preview.Allocate(RECT{0, 0, w, h});
    DrawSwatchCheckerboard(m_preview);
    CArgbImage picture(RECT{0, 0, w, h});
    picture.Fill(0);
    const uint32_t style = Style();
    const bool restricting = IsRestricting(style);
    if (m_fill.kind < 0 && m_defaultPicture) {
        CArgbImage drawn = m_defaultPicture(w, h);
        // A default picture of another size is dropped, since the compositing below works with a
        // picture as large as the preview.
        if (drawn.Width() == w && drawn.Height() == h)
            picture = std::move(drawn);
    } else if (m_fill.typedPart && m_fill.kind != 0 && !m_removed) {
        if (m_fill.ImagePart()) {
            // A restricted swatch draws a picture only if it has the picture style. After a failed
            // render the picture is cleared, so no half-drawn result stays.
            if ((!restricting || (style & kStyleImageFile)) && !RenderImagePart(picture))
                picture.Fill(0);
        } else if (m_fill.GradientPart()) {
            if (!restricting || (style & kStyleGradient)) {
                CFillStyle fill(m_fill);
                if (style & kStyleGradient) {
                    // Gradient swatches show the stops left to right, on a
                    // copy: showing a fill never changes it.
                    CGradientFill gradient;
                    fill.GetGradient(gradient);
                    gradient.angle = 0;
                    gradient.shapeKind = 0;
                    fill.SetGradient(gradient);
                }
                if (!m_renderer(fill, picture))
                    picture.Fill(0);
            }
        }
    } else {
        // Colour 0 draws nothing at all. Other colours go through the renderer, so the fill's
        // remaining attributes can show, and fall back to a flat area if it fails.
        const uint32_t colour = m_fill.kind == 0 && !m_removed ? m_fill.colour : 0;
        if (colour != 0) {
            CFillStyle fill(m_fill);
            fill.SetSolidColour(colour);
            if (!m_renderer(fill, picture))
                picture.Fill(colour);
        }
    }
    CompositeOverSwatch(picture, m_preview);
    m_previewValid = true;
}

// Needs a fill with a picture part, which RenderPreview checks first. False means nothing usable
// was drawn, and the caller then clears the picture.
bool CColorIconCtrl::RenderImagePart(CArgbImage& picture) const {
    CFillStyle fill = ResolvedFill();
    const std::string& path = fill.ImagePart()->path;
    if (!FileExists(path))
        return false;
    const uint32_t style = Style();
    if (m_textureLoader && (style & (kStylePatternFolder | kStyleMaterialFolder))) {
        // The brush's tone and material pictures are grey: shown as the
        // brush lays them, at its scale and contrast.
        const bool pattern = (style & kStylePatternFolder) != 0;
        // The last argument asks for inversion, which only pattern pictures get and only while
        // Setup has not switched it off.
        const std::unique_ptr<CByteMask> grey =
            m_textureLoader(path, pattern ? TexturePicture::Pattern : TexturePicture::Material,
                            m_patternScale, m_patternAdjustment, pattern && !m_patternNoInvert);
        if (!grey)
            return false;
        TileGreyPicture(*grey, picture);
        return true;
    }
    // Pictures are previewed plain; their texture shows on the figure.
    fill.texture = CTextureRef();
    return m_renderer(fill, picture);
}

const CArgbImage& CColorIconCtrl::Preview() {
    // The size is compared with the same minimum of 1 that RenderPreview uses; otherwise a swatch
    // of zero width would be rendered anew on every call.
    if (!m_previewValid || m_preview.Width() != std::max(width(), 1) ||
        m_preview.Height() != std::max(height(), 1))
        RenderPreview();
    return m_preview;
}

void CColorIconCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    const CArgbImage& preview = Preview();
    QPainter painter(this);
    // QImage only wraps these pixels and does not copy them, so the preview must not be rebuilt
    // before drawImage is done. A row is width times 4 bytes, without padding.
    const QImage view(reinterpret_cast<const uchar*>(preview.Pixels()), preview.Width(),
                      preview.Height(), preview.Width() * 4, QImage::Format_ARGB32);
    painter.drawImage(0, 0, view);
    const QRect r = rect();
    painter.setPen(QColor(0x98, 0x98, 0x98));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(Qt::black);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size. At width 40
    // the rectangle is 37 wide from column 1, so the frame runs from 1 to 38, just inside the
    // bevel.
    painter.drawRect(r.adjusted(1, 1, -2, -2));
    const QRect box = CornerBox();
    if (box.isEmpty())
        return;
    const int middleY = box.top() + box.height() / 2 - 1;
    const int middleX = box.left() + box.width() / 2 - 1;
    if (Style() & kStyleTransparentBox) {
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawLine(box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2));
        painter.drawLine(box.topRight() + QPoint(-2, 2), box.bottomLeft() + QPoint(2, -2));
    } else if (HasImageFile()) {
        painter.setPen(Qt::black);
        // The bar alone is a minus, for removing the file; once removed, the upright stroke makes
        // it a plus, for restoring it.
        painter.drawLine(box.left() + 2, middleY, box.right() - 3, middleY);
        if (m_removed)
            painter.drawLine(middleX, box.top() + 2, middleX, box.bottom() - 3);
    }
    qDrawShadeRect(&painter, box, palette(), m_cornerPressed, 1);
}

// The corner box only arms on the press and acts on the release, while a left press elsewhere
// opens the chooser at once. An empty corner box contains no point, so swatches without one go
// straight to the chooser.
void CColorIconCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (CornerBox().contains(p)) {
            m_cornerPressed = true;
            repaint();
            return;
        }
        OpenChooser();
        return;
    }
    if (event->button() != Qt::RightButton || (Style() & kStyleFixedColour)) {
        CCustomControl::mousePressEvent(event);
        return;
    }
    const bool hasImage = m_fill.ImagePart() != nullptr;
    if ((Style() & kStyleImageFile) && hasImage && (Style() & kFileHintBits)) {
        // Flips only the flag and leaves m_fill alone, so a second right click brings the same
        // picture back.
        m_removed = !m_removed;
        const std::string path = ResolvedFill().ImagePart()->path;
        if (FileExists(path) ||
            (Style() & (kStyleMaterialFolder | kStyleBrushTextureFolder | kStylePatternFolder))) {
            Invalidate();
            NotifyFill();
        }
        return;
    }
    if (hasImage && (m_fill.kind == 2 || (Style() & kStyleImageFile)))
        AdjustImage();
}

void CColorIconCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_cornerPressed) {
        CCustomControl::mouseReleaseEvent(event);
        return;
    }
    // Disarmed before anything else, so the box is drawn raised again whichever way the release
    // ends. Letting go outside the box cancels the click.
    m_cornerPressed = false;
    if (!CornerBox().contains(event->position().toPoint())) {
        update();
        return;
    }
    if (Style() & kStyleTransparentBox) {
        m_fill.SetSolidColour(0);
        Invalidate();
        NotifyFill();
        return;
    }
    if (HasImageFile()) {
        // The same toggle as the right click: one click removes the file, the next restores it.
        m_removed = !m_removed;
        Invalidate();
        NotifyFill();
        return;
    }
    update();
}

bool CColorIconCtrl::event(QEvent* event) {
    // The tip depends on the position and on the current fill, so it is built on each request
    // instead of being set once as a fixed tool tip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        ShowTip(*help, TipTextAt(help->pos()));
        return true;
    }
    return CCustomControl::event(event);
}

bool CColorIconCtrl::TakesDrag(const QDropEvent& event) const {
    // A swatch never takes its own fill back.
    if (event.source() == this || !OffersFill(event.mimeData()))
        return false;
    CFillStyle fill;
    // Bytes that claim to be a fill but do not read are let through to the
    // drop, which says what is wrong with them; a fill of another kind is
    // simply not taken here.
    return !ReadFillMimeData(event.mimeData(), fill) || AcceptsFillKind(fill.kind);
}

void CColorIconCtrl::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again while the drag moves, so this repeats the test of dragEnterEvent; both must agree
// or the answer would change under the cursor.
void CColorIconCtrl::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CColorIconCtrl::dropEvent(QDropEvent* event) {
    CFillStyle dropped;
    QString error;
    if (event->source() == this) {
        event->ignore();
        return;
    }
    // The fill is read and checked in full before m_fill is touched, so a refused drop leaves the
    // swatch as it was.
    if (!ReadFillMimeData(event->mimeData(), dropped, &error)) {
        ReportMessage("The fill was not dropped: " + error.toStdString(), ReportKind::Warning);
        event->ignore();
        return;
    }
    if (!AcceptsFillKind(dropped.kind)) {
        event->ignore();
        return;
    }
    // A picture dropped on a picture swatch keeps the swatch's placement.
    auto* image = dynamic_cast<CImageFill*>(dropped.typedPart.get());
    if (m_fill.kind == 2 && m_fill.ImagePart() && image && image->partKind == 1)
        image->placement = m_fill.ImagePart()->placement;
    SetFillStyle(dropped);
    NotifyFill();
    event->acceptProposedAction();
    // As a click does, so the dropped fill can be refined at once; the
    // built-in colour dialog is not forced on a drop.
    if (m_chooser)
        OpenChooser();
}

// Saving takes the fill through ReadFill, which turns a removed picture into colour 0; loading
// uses the silent setter. If the dialog has no such control, the caller's fill stays unchanged.
void DDX_ColorIconCtrl(CDataExchange& dx, int id, CFillStyle& fill) {
    auto* swatch = FindControlAs<CColorIconCtrl>(dx.Dialog(), id);
    if (!swatch)
        return;
    if (dx.IsSaving())
        swatch->ReadFill(fill);
    else
        swatch->SetFillStyle(fill);
}

void DDX_ColorIconCtrlColor(CDataExchange& dx, int id, uint32_t& colour) {
    CFillStyle fill;
    if (!dx.IsSaving())
        fill.SetSolidColour(colour);
    DDX_ColorIconCtrl(dx, id, fill);
    // Without this second lookup a missing control would overwrite the caller's colour with that
    // of the untouched local fill.
    if (dx.IsSaving() && FindControlAs<CColorIconCtrl>(dx.Dialog(), id))
        colour = fill.colour;
}

void DDX_ColorIconCtrlGradient(CDataExchange& dx, int id, CGradientFill& gradient) {
    CFillStyle fill;
    if (!dx.IsSaving()) {
        // Kind 1 marks the fill as a gradient, the kind AcceptedFillKind gives for gradient
        // swatches.
        fill.kind = 1;
        fill.SetGradient(gradient);
    }
    DDX_ColorIconCtrl(dx, id, fill);
    if (dx.IsSaving())
        fill.GetGradient(gradient);
}
