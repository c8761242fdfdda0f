/*
 * Builds grid rows of sample controls: two image lists with drawn cells, three curve controls with
 * curves set, and one row of colour icons that differ in style and fill. Small helpers make the
 * fill values, and Place creates a control from a template through the registry and appends it
 * beside its label. AddColourControlsPartB runs the three Add functions in turn, and since a new
 * row number comes from the grid's rowCount, the call order is the order on the page. The grid
 * must already sit on a widget, because grid.parentWidget() becomes the parent of the controls
 * Place creates.
 */
#include "colour_gallery_b.h"

#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_swatch.h"
#include "foundation/raster/argb_image.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/control_registry.h"
#include "ui/curver_ctrl.h"
#include "ui/image_list_ctrl.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The two stops sit at the ends, 0 and 1, so a single midpoint is set, and 0.5 puts it halfway
// between them.
CFillStyle Gradient(uint32_t from, uint32_t to, int32_t shape, float angle) {
    CFillStyle fill;
    fill.kind = 1;
    CGradientFill gradient;
    gradient.stopCount = 2;
    gradient.colours[0] = from;
    gradient.colours[1] = to;
    gradient.positions[0] = 0.0f;
    gradient.positions[1] = 1.0f;
    gradient.midPoints[0] = 0.5f;
    gradient.shapeKind = shape;
    gradient.angle = angle;
    fill.SetGradient(gradient);
    return fill;
}

CFillStyle Colour(uint32_t argb) {
    CFillStyle fill;
    fill.SetSolidColour(argb);
    return fill;
}

// The texture is laid on a solid fill and is not a fill kind of its own. The name and the object
// created from that name are set together so that they agree.
CFillStyle Textured(uint32_t argb, const char* texture) {
    CFillStyle fill = Colour(argb);
    fill.texture.name = texture;
    fill.texture.texture = GetTextureRegistry().Create(texture);
    return fill;
}

// A picture file for the picture swatch, drawn here so that nothing is read
// from elsewhere.
std::string GalleryPicture() {
    // The name is fixed, so a later run writes over the same file in the temporary directory
    // instead of adding another.
    const QString path = QDir::temp().filePath(QStringLiteral("quorvane-gallery-picture.png"));
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(40, 90, 160));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 200, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(44, 16), 10, 10);
    painter.setBrush(QColor(30, 120, 50));
    painter.drawPolygon(QPolygon({QPoint(0, 48), QPoint(24, 20), QPoint(48, 48)}));
    // Painting ends before the save, so that the image is complete and no longer in use by the
    // painter.
    painter.end();
    picture.save(path);
    return path.toStdString();
}

// T must be the class that the registry creates for the entry's class name, since the cast is not
// checked. The size comes from entry.rect, while the layout decides the position.
template <class T> T* Place(QGridLayout& grid, const char* label, const CControlTemplate& entry) {
    auto* control = static_cast<T*>(CreateControl(entry, grid.parentWidget()));
    control->setFixedSize(entry.rect.size());
    // The row is read once, before the label is added, because adding the label raises rowCount
    // and the control would land one row lower. Qt reports one row for an empty grid, so the first
    // control then goes to row 1.
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(QString::fromLatin1(label)), row, 0, Qt::AlignTop);
    grid.addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignTop);
    return control;
}

void AddImageLists(QGridLayout& grid) {
    // Five cells of 23 pixels make 115, and the bar's width is added so that it takes nothing from
    // the cells. The twelve swatches below need three rows of five, 69 pixels of pictures against
    // a height of 60, so they do not fit at once.
    auto* list = Place<CImageListCtrl>(grid, "ImageListCtrl (tips)",
                                       {QStringLiteral("ImageListCtrl"),
                                        1180,
                                        {},
                                        0x1,
                                        QRect(0, 0, 5 * 23 + CImageListCtrl::kBarWidth, 60)});
    list->SetColumns(5);
    const CFillStyle swatches[] = {Colour(0xFFFFFFFF),
                                   Colour(0xFF000000),
                                   Colour(0xFFE03030),
                                   Colour(0x80E03030),
                                   Colour(0xFF3060E0),
                                   Gradient(0xFF000000, 0xFFFFFFFF, 0, 0),
                                   Gradient(0xFFFFFF00, 0xFF0000FF, 1, 0),
                                   Gradient(0xFFFF0000, 0xFF00FF00, 2, 0),
                                   Textured(0xFFC08040, "Wood"),
                                   Textured(0xFF909090, "Marble"),
                                   Colour(0x00000000),
                                   Colour(0xFF20A040)};
    for (const CFillStyle& fill : swatches) {
        // The fill is drawn on its own cleared picture and then laid over the board. That way
        // 0x80E03030 lets the board show half through, and 0x00000000 leaves just the board.
        CArgbImage cell(RECT{0, 0, 23, 23});
        DrawSwatchCheckerboard(cell);
        CArgbImage picture(RECT{0, 0, 23, 23});
        picture.Fill(0);
        RenderSwatchFill(fill, picture);
        CompositeOverSwatch(picture, cell);
        list->InsertImageFromPixels(-1, cell.Pixels());
    }
    list->SetCurSel(3);

    // The width follows the same sum for three cells, 69 plus the bar, with 2 pixels more for this
    // style. SetColumns is not called here, so the column count is left to the control.
    auto* bordered =
        Place<CImageListCtrl>(grid, "ImageListCtrl 0x10",
                              {QStringLiteral("ImageListCtrl"),
                               1181,
                               {},
                               0x10,
                               QRect(0, 0, 3 * 23 + CImageListCtrl::kBarWidth + 2, 48)});
    for (const uint32_t colour : {0xFFFFFFFFu, 0xFFFFC000u, 0xFF00A0A0u, 0xFF7040C0u})
        bordered->InsertImage(-1, [&] {
            QImage image(23, 23, QImage::Format_ARGB32);
            image.fill(QColor::fromRgba(colour));
            return image;
        }());
    bordered->SetCurSel(0);
}

void AddCurves(QGridLayout& grid) {
    auto* curve =
        Place<CCurverCtrl>(grid, "CurverCtrl",
                           {QStringLiteral("CurverCtrl"), 3170, QStringLiteral("Size Sensitivity"),
                            0, QRect(0, 0, 180, 110)});
    CToneCurve tone;
    // The curve rises to 200, drops to 120 and rises again, so it shows both slopes. The range set
    // below stays in tone for the two later curves, which replace just the points.
    tone.points = {{0, 30}, {90, 200}, {170, 120}, {255, 250}};
    tone.SetRange(0, 255, 0, 255);
    curve->SetCurve(tone);

    auto* small =
        Place<CCurverCtrl>(grid, "CurverCtrl 28x28",
                           {QStringLiteral("CurverCtrl"), 3171, QString(), 0, QRect(0, 0, 28, 28)});
    // A straight line from corner to corner, which can still be read at 28 pixels.
    tone.points = {{0, 0}, {255, 255}};
    small->SetCurve(tone);

    auto* source = Place<CTLCurverCtrl>(
        grid, "TLCurverCtrl",
        {QStringLiteral("TLCurverCtrl"), 3172, QString(), 0, QRect(0, 0, 220, 120)});
    tone.points = {{0, 255}, {120, 90}, {255, 20}};
    source->SetCurve(tone);
    source->SetSource(40, 100);
}

void AddSwatches(QGridLayout& grid) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Place is not used here because the icons share one grid row. Each icon gets a column widget
    // of its own as parent, so the repeated id 301 does not clash among siblings.
    const auto swatch = [&](uint32_t style, const CFillStyle& fill, const char* caption) {
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        const CControlTemplate entry{
            QStringLiteral("ColorIconCtrl"), 301, {}, style, QRect(0, 0, 56, 40)};
        auto* control = static_cast<CColorIconCtrl*>(CreateControl(entry, column));
        control->setFixedSize(entry.rect.size());
        // The renderer is handed over before the fill, so it is in place when the fill arrives.
        control->SetFillRenderer(&RenderFillToImage);
        control->SetFillStyle(fill);
        stack->addWidget(control);
        stack->addWidget(new QLabel(QString::fromLatin1(caption)));
        layout->addWidget(column);
    };
    swatch(0x8, Colour(0x80FF0000), "colour 0x8");
    swatch(0x2, Gradient(0xFF2040FF, 0xFFFFE020, 1, 45), "gradient 0x2");
    CFillStyle picture;
    picture.kind = 2;
    picture.SetImageFile(GalleryPicture());
    swatch(0x4, picture, "picture 0x4");
    swatch(0x4000, Textured(0xFFB07040, "Wood"), "texture 0x4000");
    swatch(0x1000, Colour(0xFFFFFFFF), "white 0x1000");
    // The stretch takes the spare width, which keeps the swatches together at the left.
    layout->addStretch(1);
    const int at = grid.rowCount();
    grid.addWidget(new QLabel(QStringLiteral("ColorIconCtrl")), at, 0, Qt::AlignTop);
    grid.addWidget(row, at, 1);
}

} // namespace

void AddColourControlsPartB(QGridLayout& grid) {
    AddImageLists(grid);
    AddCurves(grid);
    AddSwatches(grid);
}
