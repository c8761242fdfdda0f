/*
 * Builds a real Qt widget for a control item, shows it off screen and turns it into pixels and an
 * inside/outside map for a figure. CaptureSimControl wraps the figure's item in a
 * CSimControlWindow, whose constructor goes through CreateSimControlWidget: that picks a maker by
 * kind, then applies font, enabled state and size. The widget is shrunk so that it and its drawn
 * edges together come to the item's size. EdgeWidth ties sizing, grabbing and the region together,
 * so a change to one edge touches all three. The window keeps a reference to the item, which must
 * therefore outlive it.
 */
#include "app/simctl/sim_control_window.h"

#include "app/simctl/sim_common_painters.h"
#include "simctl/sim_standard_kinds.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A caption's lines joined with line feeds, for a control that wraps.
QString MultiLineText(const std::string& caption) {
    QStringList lines;
    for (const std::string& line : SplitCaptionLines(caption))
        lines << Text(line);
    return lines.join('\n');
}

// "&x" underlines x in a window's text and "&&" shows one "&": the
// control's mnemonic marks, which a label without "no prefix" hides.
QString WithoutPrefixMarks(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the character after it as it stands, so "&File" gives "File"
        // and "A&&B" gives "A&B". A lone "&" at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

QFont ItemFont(const CSimControlItem& item) {
    QFont font(Text(item.faceName));
    // A negative height is the character height in pixels; a positive one
    // the cell height, of which the characters take about four fifths.
    const int height = item.height < 0 ? -item.height : item.height * 4 / 5;
    // A height of -13 gives 13 pixels and a height of 20 gives 16. A height of 0 is raised to 1,
    // because Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::clamp(height, 1, 512));
    font.setItalic(item.italic != 0);
    // Bold uses QFont::Black, a heavier weight than QFont::Bold.
    font.setWeight(item.bold ? QFont::Black : QFont::Normal);
    return font;
}

// Code 1 is centre, 2 is right and everything else is left. MakeGroupBox reads its align field
// with different codes, so the two can't share this function.
Qt::Alignment HorizontalAlign(int32_t align) {
    switch (align) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The bars are either always on or always off, so the picture depends on the item's flags and not
// on whether the text happens to overflow.
void SetScrollBars(QAbstractScrollArea& area, int32_t horizontal, int32_t vertical, int32_t left) {
    area.setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A scroll bar on the left: the area's layout mirrored, its text not.
    if (left) {
        area.setLayoutDirection(Qt::RightToLeft);
        area.viewport()->setLayoutDirection(Qt::LeftToRight);
    }
}

// The dialog window of the Dialog kind: a thick frame, the caption bar with
// its buttons, and an empty client area.
class CSimDialogPicture : public QWidget {
public:
    explicit CSimDialogPicture(const CSimDialogItem& item) : m_item(item) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        const QRect all = rect();
        p.fillRect(all, pal.color(QPalette::Window));
        // The thick frame: a raised panel two pixels deep, then a band of
        // the window's colour.
        qDrawWinPanel(&p, all, pal, false);
        // Two pixels of raised panel plus two of the window's colour.
        const int frame = 4;
        QRect inner = all.adjusted(frame, frame, -frame, -frame);
        if (!m_item.captionBar)
            return;
        const bool tool = m_item.toolWindow != 0;
        // The bar grows with the caption font: a font 20 pixels high gives a bar of 24, while a
        // small font leaves the minimum of 18, or 15 for a tool window.
        const int barHeight = std::max(tool ? 15 : 18, p.fontMetrics().height() + 4);
        QRect bar(inner.left(), inner.top(), inner.width(), barHeight);
        // Focused: the active caption; otherwise the inactive one.
        const QColor from = m_item.focused ? QColor(0, 0, 128) : QColor(128, 128, 128);
        const QColor to = m_item.focused ? QColor(16, 132, 208) : QColor(192, 192, 192);
        QLinearGradient shade(bar.topLeft(), bar.topRight());
        shade.setColorAt(0, from);
        shade.setColorAt(1, to);
        p.fillRect(bar, shade);

        // Buttons from the right: close, then maximise and minimise, or
        // the help button.
        const int side = barHeight - 4;
        // The last free pixel column, shared with the lambda below, which moves it left past each
        // button it draws. With side 14 and right 98, a button covers columns 85 to 98 and the
        // next one ends at 82, two columns further on.
        int right = bar.right() - 2;
        const auto button = [&](const char* glyph) {
            const QRect box(right - side + 1, bar.top() + 2, side, side);
            qDrawWinButton(&p, box, pal, false, &pal.brush(QPalette::Button));
            p.setPen(pal.color(QPalette::ButtonText));
            QFont small = font();
            small.setPixelSize(std::max(6, side - 4));
            small.setBold(true);
            p.setFont(small);
            p.drawText(box, Qt::AlignCenter, QString::fromUtf8(glyph));
            right -= side + 2;
        };
        if (m_item.systemMenu)
            button("\u00d7");
        // Either flag brings both buttons. The first one drawn stands furthest right, so maximise
        // is drawn before minimise. The help button appears only when this pair does not.
        if (!tool && (m_item.minimizeBox || m_item.maximizeBox)) {
            button("\u25a1");
            button("_");
        } else if (m_item.contextHelp) {
            button("?");
        }
        int textLeft = bar.left() + 3;
        if (m_item.systemMenu && !tool) {
            // The system menu's icon: a small window.
            const QRect icon(textLeft, bar.top() + (barHeight - 12) / 2, 12, 12);
            p.fillRect(icon, Qt::white);
            // Cuts nine of the twelve rows, leaving the top three as the small window's title bar.
            p.fillRect(icon.adjusted(0, 0, 0, -9), QColor(0, 0, 128));
            p.setPen(Qt::black);
            // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence
            // the -1 to stay inside the icon.
            p.drawRect(icon.adjusted(0, 0, -1, -1));
            textLeft = icon.right() + 4;
        }
        p.setPen(Qt::white);
        // Starts again from the widget's font, because the button lambda leaves its small glyph
        // font set on the painter.
        QFont captionFont = font();
        captionFont.setBold(true);
        p.setFont(captionFont);
        // Ends where the leftmost button begins, so a long caption is clipped there instead of
        // running under the buttons.
        const QRect textBox(textLeft, bar.top(), right - textLeft, barHeight);
        const Qt::Alignment side2 = m_item.rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(textBox, side2 | Qt::AlignVCenter, Text(m_item.caption));
    }

private:
    const CSimDialogItem& m_item;
};

std::unique_ptr<QWidget> MakeButton(const CSimButtonItem& item) {
    auto button = std::make_unique<QPushButton>(item.multiLine ? MultiLineText(item.caption)
                                                               : Text(item.caption));
    button->setDefault(item.defaultButton != 0);
    button->setFlat(item.flat != 0);
    // Only the pressed look: setDown emits no pressed or clicked signal.
    button->setDown(item.pushed != 0);
    return button;
}

// One body for check boxes and radio buttons, since both take their text, checked state and layout
// direction through the same calls. Mirroring the layout is what moves the text to the left of the
// mark.
template <class Box> std::unique_ptr<QWidget> MakeCheck(const CSimCheckItem& item) {
    auto box =
        std::make_unique<Box>(item.multiLine ? MultiLineText(item.caption) : Text(item.caption));
    box->setChecked(item.checked != 0);
    if (item.textOnLeft)
        box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

std::unique_ptr<QWidget> MakeGroupBox(const CSimGroupBoxItem& item) {
    auto box = std::make_unique<QGroupBox>(Text(item.caption));
    // Here 2 is right and 3 is centre, unlike the codes HorizontalAlign takes.
    box->setAlignment(item.align == 2   ? Qt::AlignRight
                      : item.align == 3 ? Qt::AlignHCenter
                                        : Qt::AlignLeft);
    box->setFlat(item.flat != 0);
    return box;
}

std::unique_ptr<QWidget> MakeStatic(const CSimStaticItem& item) {
    const QString text = MultiLineText(item.caption);
    // With noPrefix the "&" characters are ordinary text and stay; otherwise they are taken out
    // here.
    auto label = std::make_unique<QLabel>(item.noPrefix ? text : WithoutPrefixMarks(text));
    label->setAlignment(HorizontalAlign(item.align) |
                        (item.centerVertically ? Qt::AlignVCenter : Qt::AlignTop));
    label->setWordWrap(true);
    // Sunken wins when both flags are set, as a label has a single frame style.
    if (item.sunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (item.border)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    return label;
}

// Single-line and multi-line items need different Qt classes; the scroll bar flags matter only to
// the multi-line one.
std::unique_ptr<QWidget> MakeEdit(const CSimEditItem& item) {
    if (!item.multiline) {
        auto edit = std::make_unique<QLineEdit>(Text(item.caption));
        edit->setAlignment(HorizontalAlign(item.align) | Qt::AlignVCenter);
        // Setting the text leaves the cursor at its end, which would scroll a long text to its
        // tail. Position 0 shows the beginning.
        edit->setCursorPosition(0);
        return edit;
    }
    auto edit = std::make_unique<QPlainTextEdit>(MultiLineText(item.caption));
    SetScrollBars(*edit, item.horizontalScroll, item.verticalScroll, item.scrollBarOnLeft);
    // Lines run on past the edge when there is a horizontal bar to reach them, and wrap at the
    // widget's width when there is none.
    edit->setLineWrapMode(item.horizontalScroll ? QPlainTextEdit::NoWrap
                                                : QPlainTextEdit::WidgetWidth);
    // defaultTextOption returns a copy, so the alignment takes effect only once the option is set
    // back. Starting from the current one keeps its other settings.
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(HorizontalAlign(item.align));
    edit->document()->setDefaultTextOption(option);
    return edit;
}

std::unique_ptr<QWidget> MakeListBox(const CSimListBoxItem& item) {
    auto list = std::make_unique<QListWidget>();
    for (const std::string& line : SplitCaptionLines(item.caption))
        list->addItem(Text(line));
    if (item.sort)
        list->sortItems();
    // No row can be highlighted in the picture.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    SetScrollBars(*list, item.horizontalScroll, item.verticalScroll, item.scrollBarOnLeft);
    return list;
}

std::unique_ptr<QWidget> MakeComboBox(const CSimComboBoxItem& item) {
    QStringList entries;
    for (const std::string& line : SplitCaptionLines(item.caption))
        entries << Text(line);
    // Sorting comes before the selection is applied, so the selected index counts rows of the
    // sorted list in every style.
    if (item.sort)
        entries.sort();
    const int selected = item.SelectedIndex();
    if (item.Style() == SimComboStyle::Simple) {
        // The simple style: an edit field over a list that is always shown.
        auto box = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(box.get());
        // The control takes the item's size, however small.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        // An index outside the list gives an empty edit field, because value() falls back to an
        // empty string. The edit and the list get their parent, and so their owner, when the
        // layout takes them in below.
        auto* edit = new QLineEdit(entries.value(selected));
        auto* list = new QListWidget;
        // Lets the list shrink below its usual minimum when the item is small.
        list->setMinimumSize(1, 1);
        list->addItems(entries);
        list->setCurrentRow(selected);
        list->setVerticalScrollBarPolicy(item.verticalScroll ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAsNeeded);
        layout->addWidget(edit);
        // The stretch of 1 gives the list all the height the edit field leaves.
        layout->addWidget(list, 1);
        return box;
    }
    auto combo = std::make_unique<QComboBox>();
    // Only the drop-down style lets the text be typed; the remaining style is pick-only.
    combo->setEditable(item.Style() == SimComboStyle::DropDown);
    combo->addItems(entries);
    combo->setCurrentIndex(selected);
    return combo;
}

// The casts are unchecked: they hold only while GetKind agrees with the item's concrete class.
// Check and radio boxes share one item class. A kind not named here goes to the common controls,
// and a null from there is passed on to the caller.
std::unique_ptr<QWidget> MakeKindWidget(const CSimControlItem& item) {
    switch (item.GetKind()) {
    case kSimButton:
        return MakeButton(static_cast<const CSimButtonItem&>(item));
    case kSimCheckBox:
        return MakeCheck<QCheckBox>(static_cast<const CSimCheckItem&>(item));
    case kSimRadioBox:
        return MakeCheck<QRadioButton>(static_cast<const CSimCheckItem&>(item));
    case kSimGroupBox:
        return MakeGroupBox(static_cast<const CSimGroupBoxItem&>(item));
    case kSimStatic:
        return MakeStatic(static_cast<const CSimStaticItem&>(item));
    case kSimEdit:
        return MakeEdit(static_cast<const CSimEditItem&>(item));
    case kSimListBox:
        return MakeListBox(static_cast<const CSimListBoxItem&>(item));
    case kSimComboBox:
        return MakeComboBox(static_cast<const CSimComboBoxItem&>(item));
    case kSimDialog:
        return std::make_unique<CSimDialogPicture>(static_cast<const CSimDialogItem&>(item));
    default:
        return CreateCommonControlWidget(item);
    }
}

} // namespace

std::unique_ptr<QWidget> CreateSimControlWidget(const CSimControlItem& item) {
    std::unique_ptr<QWidget> widget = MakeKindWidget(item);
    if (!widget)
        return nullptr;
    // With this attribute show() does layout and styling without a window appearing on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    // Never the active window, so no control shows focus or the active
    // colours on one capture and not on the next.
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // The font has to be set before the size hint is read below, as the hint is measured with it.
    widget->setFont(ItemFont(item));
    // Every kind shows the disabled look its item asks for.
    widget->setEnabled(item.disabled == 0);
    const int width = RectWidth(item.rect), height = RectHeight(item.rect);
    // A widget without a hint, such as the dialog picture, reports -1 by -1 and ends up with 8 by
    // 8. Width and height fall back separately, so an item 0 wide and 20 high gets the hint's
    // width and its own height.
    const QSize hint = widget->sizeHint().expandedTo(QSize(8, 8));
    widget->resize(width > 0 ? width : hint.width(), height > 0 ? height : hint.height());
    return widget;
}

// The widget is built from the parameter and not from m_item, because m_widget is declared first
// and m_item is not yet bound at that point.
CSimControlWindow::CSimControlWindow(const CSimControlItem& item)
    : m_widget(CreateSimControlWidget(item)), m_item(item) {
    if (!m_widget)
        return;
    // An item of 100 by 30 with a modal frame has an edge of 3, so its widget becomes 94 by 24.
    // The widget never goes below 1 by 1, so a 4 by 4 item with that frame yields a window of 7 by
    // 7.
    const int edge = EdgeWidth();
    if (edge > 0)
        m_widget->resize((m_widget->size() - QSize(2 * edge, 2 * edge)).expandedTo(QSize(1, 1)));
    // Shown off screen, so that layouts and styles are applied; showing
    // may move a window to the size its layout asks for.
    const QSize size = m_widget->size();
    m_widget->show();
    m_widget->resize(size);
}

CSimControlWindow::~CSimControlWindow() = default;

// Each term must equal the amount GrabPixels moves its ring inwards for the same flag, or the
// edges would overlap the control or leave a gap. With all four set the edge is 7.
int CSimControlWindow::EdgeWidth() const {
    return (HasWindowBorder(m_item) ? 1 : 0) + (m_item.modelFrame ? 3 : 0) +
           (m_item.clientEdge ? 2 : 0) + (m_item.staticEdge ? 1 : 0);
}

POINT CSimControlWindow::GetWindowSize() const {
    if (!m_widget)
        return POINT{0, 0};
    // Worked out from the widget's actual size and not the item's rectangle, which may be empty or
    // smaller than the edges.
    const int edge = EdgeWidth();
    return POINT{m_widget->width() + 2 * edge, m_widget->height() + 2 * edge};
}

// Fills pixels row by row from the top, one 0xAARRGGBB value each, with size.x values to a row.
// Without a widget it returns false and leaves the vector alone.
bool CSimControlWindow::GrabPixels(std::vector<uint32_t>& pixels) {
    if (!m_widget)
        return false;
    const POINT size = GetWindowSize();
    QImage picture(size.x, size.y, QImage::Format_ARGB32);
    picture.fill(m_widget->palette().color(QPalette::Window));
    QPainter p(&picture);
    const int edge = EdgeWidth();
    p.drawPixmap(edge, edge, m_widget->grab());
    // The edges from the outside in: the thin black border, the modal
    // frame (raised), the client edge (sunken, two deep), the static edge
    // (sunken, one deep).
    QRect ring(0, 0, size.x, size.y);
    const QPalette& pal = m_widget->palette();
    if (HasWindowBorder(m_item)) {
        p.setPen(Qt::black);
        p.drawRect(ring.adjusted(0, 0, -1, -1));
        ring.adjust(1, 1, -1, -1);
    }
    if (m_item.modelFrame) {
        qDrawWinPanel(&p, ring, pal, false);
        p.setPen(pal.color(QPalette::Window));
        // The raised panel is two pixels deep; this draws the frame's third pixel in the window's
        // colour. For a ring 20 wide the line runs through columns 2 and 17.
        p.drawRect(ring.adjusted(2, 2, -3, -3));
        ring.adjust(3, 3, -3, -3);
    }
    if (m_item.clientEdge) {
        qDrawWinPanel(&p, ring, pal, true);
        ring.adjust(2, 2, -2, -2);
    }
    // The innermost edge, so the ring needs no further shrinking.
    if (m_item.staticEdge)
        qDrawShadeRect(&p, ring, pal, true, 1, 0);
    // The painter must let go of the image before its rows are read.
    p.end();
    pixels.resize(size_t(size.x) * size_t(size.y));
    for (int y = 0; y < size.y; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        std::copy_n(row, size.x, pixels.begin() + ptrdiff_t(y) * size.x);
    }
    return true;
}

bool CSimControlWindow::GetWindowRegion(std::vector<uint8_t>& inside) {
    if (!m_widget)
        return false;
    // A widget that was never given a mask returns an empty region, which means a plain rectangle;
    // the caller's vector is then untouched.
    const QRegion mask = m_widget->mask();
    if (mask.isEmpty())
        return false;
    const POINT size = GetWindowSize();
    const int edge = EdgeWidth();
    inside.assign(size_t(size.x) * size_t(size.y), 0);
    for (const QRect& r : mask) {
        // Shifted by the same offset at which GrabPixels places the widget. Clipping to the window
        // keeps the fill inside the vector, and a rectangle wholly outside becomes empty, so the
        // loop does not run.
        const QRect shown = r.translated(edge, edge).intersected(QRect(0, 0, size.x, size.y));
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            std::fill_n(inside.begin() + ptrdiff_t(y) * size.x + shown.left(), shown.width(), 1);
    }
    return true;
}

// The control exists only for the length of this call: it is built here, lent to the figure and
// destroyed on return.
bool CaptureSimControl(CSimControlObject& figure, bool recenter) {
    const CSimControlItem* item = figure.GetItem();
    if (!item)
        return false;
    CSimControlWindow window(*item);
    if (!window.Widget())
        return false;
    if (recenter)
        figure.RecenterOnWindow(window);
    else
        figure.CaptureWindow(window);
    return true;
}
