/*
 * Builds the panel that edits a simulated control: a bar of kind buttons with drawn pictures, the
 * common values, and a page of special values that changes with the kind. The maker holds the
 * current item and calls LoadControls when it changes, which fills the controls and picks the
 * page. The other way, a finished edit goes through Apply, which stores the controls into the item
 * and then has the maker apply it to the figure. The m_loading flag keeps the first path from
 * starting the second. The maker is created after all the controls and goes before them, because
 * its handler reaches into them.
 */
#include "app/panels/sim_control_panel.h"

#include "app/panels/add_frames_dlg.h"
#include "app/simctl/sim_control_pages.h"
#include "scene/scene_manager.h"
#include "simctl/sim_control_item.h"
#include "ui/custom_control.h"
#include "ui/program_pictures.h"
#include "ui/value_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The order is the order on the bar, which BuildKindBar fills nine to a row, so the first nine
// make the upper row and kSimHScroll, at index 11, lands third in the lower one.
const int kSimControlBarCommands[18] = {
    kSimSelectCommand, kSimDialog, kSimButton,   kSimProgress, kSimCheckBox, kSimRadioBox,
    kSimEdit,          kSimStatic, kSimComboBox, kSimListBox,  kSimGroupBox, kSimHScroll,
    kSimVScroll,       kSimSpin,   kSimSlider,   kSimTab,      kSimDateTime, kSimMonthCalendar,
};

namespace {

// Screen units: the 18-unit picture leaves 4 units free on each side of a 26-unit button.
constexpr int kButtonSide = 26;
constexpr int kPictureSide = 18;

const QColor kFace(212, 208, 200);
const QColor kShadow(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kField(255, 255, 255);
const QColor kBlue(10, 36, 106);
const QColor kInk(0, 0, 0);

// A raised (or sunken) box of the classic controls, in the 20-unit grid.
void Bevel(QPainter& p, const QRectF& r, bool sunken, const QColor& fill) {
    // The fill goes first and without a pen, so that the four edge lines lie on top of it and keep
    // their own colours.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    // Light falls from the top left: a raised box has its upper and left edges light and the
    // others dark, and a sunken box turns this round.
    p.setPen(QPen(sunken ? kShadow : kField, 1));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QPen(sunken ? kField : kDark, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Filling the path takes the colour directly, so the painter's current pen and brush neither
// matter nor change.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    p.fillPath(ClosedPath({a, b, c}), kInk);
}

// A scroll bar across (or down) the grid: the trough, the two arrow
// buttons and the thumb.
void ScrollBar(QPainter& p, bool vertical) {
    // Drawn across; down is the same with x and y swapped.
    const auto at = [vertical](qreal x, qreal y) {
        return vertical ? QPointF(y, x) : QPointF(x, y);
    };
    // Both corners go through the swap, so width and height change places too: box(0, 6, 20, 8)
    // runs from (0, 6) to (20, 14) across, and from (6, 0) to (14, 20) down.
    const auto box = [&at](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(at(x, y), at(x + w, y + h));
    };
    // The trough has to come first, since the two end buttons and the thumb are painted over parts
    // of it, and the arrows over the buttons.
    Bevel(p, box(0, 6, 20, 8), true, QColor(236, 233, 216));
    Bevel(p, box(0, 6, 5, 8), false, kFace);
    Bevel(p, box(15, 6, 5, 8), false, kFace);
    Bevel(p, box(7, 6, 5, 8), false, kFace);
    Triangle(p, at(1.5, 10), at(3.5, 8), at(3.5, 12));
    Triangle(p, at(18.5, 10), at(16.5, 8), at(16.5, 12));
}

// The drop-down button at the right of a field.
void DropButton(QPainter& p, const QRectF& r) {
    Bevel(p, r, false, kFace);
    // Only the x of the arrow follows the box. Its y stays between 9 and 11, which is the middle
    // for a button from y 6 to 14, so a box at another height would need other values here.
    const qreal middle = r.center().x();
    Triangle(p, QPointF(middle - 1.5, 9), QPointF(middle + 1.5, 9), QPointF(middle, 11));
}

// The pen stays set to this colour afterwards; a caller that draws more outlines must set its own.
void Lines(QPainter& p, const QColor& colour, std::initializer_list<QLineF> lines) {
    p.setPen(QPen(colour, 1));
    for (const QLineF& line : lines)
        p.drawLine(line);
}

// Each picture in a 20 x 20 grid.
bool DrawPicture(QPainter& p, int command) {
    // The cases leave their pens and brushes behind in the painter, so each sets what it needs,
    // and the caller has to save and restore the painter around the call.
    switch (command) {
    case kSimSelectCommand: {
        const QPainterPath arrow =
            ClosedPath({{4, 2}, {4, 16}, {7.5, 12.5}, {10, 18}, {12, 17}, {9.5, 11.5}, {14, 11.5}});
        p.fillPath(arrow, kField);
        p.setPen(QPen(kInk, 1));
        p.drawPath(arrow);
        p.fillRect(QRectF(14, 2, 3, 3), kBlue);
        p.fillRect(QRectF(14, 15, 3, 3), kBlue);
        return true;
    }
    case kSimDialog:
        Bevel(p, QRectF(1, 2, 18, 16), false, kFace);
        p.fillRect(QRectF(2, 3, 16, 4), kBlue);
        p.fillRect(QRectF(15, 4, 2, 2), kFace);
        Bevel(p, QRectF(11, 13, 6, 3), false, kFace);
        return true;
    case kSimButton:
        Bevel(p, QRectF(1, 5, 18, 10), false, kFace);
        Lines(p, kInk, {QLineF(6, 10, 14, 10)});
        return true;
    case kSimProgress:
        Bevel(p, QRectF(1, 6, 18, 8), true, kField);
        // The blocks start at 3, 6.5, 10 and 13.5, so the last ends at 16 and the rest of the
        // trough up to 19 stays empty, as in a bar partly done.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(3 + i * 3.5, 8, 2.5, 4), kBlue);
        return true;
    case kSimCheckBox:
        Bevel(p, QRectF(3, 3, 14, 14), true, kField);
        p.setPen(QPen(kInk, 2));
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(9, 13), QPointF(14, 6)}));
        return true;
    case kSimRadioBox:
        p.setPen(QPen(kShadow, 1));
        p.setBrush(kField);
        p.drawEllipse(QRectF(3, 3, 14, 14));
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(7.5, 7.5, 5, 5));
        return true;
    case kSimEdit:
        Bevel(p, QRectF(1, 5, 18, 10), true, kField);
        Lines(p, kInk, {QLineF(4, 7, 4, 13), QLineF(3, 7, 5, 7), QLineF(3, 13, 5, 13)});
        return true;
    case kSimStatic:
        p.setPen(QPen(kInk, 1.5));
        p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(7, 4), QPointF(11, 16)}));
        p.drawLine(QLineF(5, 12, 9, 12));
        Lines(p, kInk, {QLineF(13, 16, 17, 16), QLineF(13, 12, 17, 12)});
        return true;
    case kSimComboBox:
        Bevel(p, QRectF(1, 5, 18, 10), true, kField);
        DropButton(p, QRectF(12, 6, 6, 8));
        return true;
    case kSimListBox:
        Bevel(p, QRectF(2, 1, 16, 18), true, kField);
        p.fillRect(QRectF(3, 7, 14, 3), kBlue);
        Lines(p, kInk, {QLineF(4, 4, 14, 4), QLineF(4, 12.5, 13, 12.5), QLineF(4, 16, 12, 16)});
        return true;
    case kSimGroupBox:
        // The top edge is drawn in two pieces, leaving a gap from 4 to 12 in which the ink line
        // from 5 to 11 stands for the caption.
        Lines(p, kShadow,
              {QLineF(2, 5, 4, 5), QLineF(12, 5, 18, 5), QLineF(2, 5, 2, 18), QLineF(2, 18, 18, 18),
               QLineF(18, 5, 18, 18)});
        Lines(p, kInk, {QLineF(5, 5, 11, 5)});
        return true;
    case kSimHScroll:
    case kSimVScroll:
        ScrollBar(p, command == kSimVScroll);
        return true;
    case kSimSpin:
        Bevel(p, QRectF(6, 2, 8, 8), false, kFace);
        Bevel(p, QRectF(6, 10, 8, 8), false, kFace);
        Triangle(p, QPointF(10, 4), QPointF(7.5, 7.5), QPointF(12.5, 7.5));
        Triangle(p, QPointF(10, 16), QPointF(7.5, 12.5), QPointF(12.5, 12.5));
        return true;
    case kSimSlider: {
        // The groove comes before the thumb, whose filled shape must cover the groove's middle.
        Bevel(p, QRectF(1, 8, 18, 3), true, kField);
        const QPainterPath thumb = ClosedPath({{8, 5}, {12, 5}, {12, 13}, {10, 15}, {8, 13}});
        p.fillPath(thumb, kFace);
        p.setPen(QPen(kDark, 1));
        p.drawPath(thumb);
        Lines(p, kInk, {QLineF(2, 17, 2, 19), QLineF(10, 17, 10, 19), QLineF(18, 17, 18, 19)});
        return true;
    }
    case kSimTab:
        Bevel(p, QRectF(1, 7, 18, 11), false, kFace);
        Bevel(p, QRectF(1, 3, 8, 5), false, kFace);
        Bevel(p, QRectF(9, 4, 7, 3.5), false, QColor(200, 196, 188));
        // This strip hides the page's top edge and the tab's bottom edge below the first tab, so
        // that tab looks joined to the page; the second keeps the line beneath it. It must
        // therefore be painted last.
        p.fillRect(QRectF(2, 7, 6.5, 1.5), kFace);
        return true;
    case kSimDateTime:
        Bevel(p, QRectF(1, 5, 18, 10), true, kField);
        // The dashes run from 3 to 5, 6.5 to 8.5 and 10 to 12, ending just before the drop-down
        // button at 13.
        for (int i = 0; i < 3; ++i)
            Lines(p, kInk, {QLineF(3 + i * 3.5, 10, 5 + i * 3.5, 10)});
        DropButton(p, QRectF(13, 6, 5, 8));
        return true;
    case kSimMonthCalendar:
        Bevel(p, QRectF(1, 1, 18, 18), false, kField);
        p.fillRect(QRectF(2, 2, 16, 4), kBlue);
        // Twelve day squares, with the one in the second row and third column, at (11, 11.5), in
        // red as the marked day.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.fillRect(QRectF(3 + col * 4, 8 + row * 3.5, 2, 2),
                           row == 1 && col == 2 ? QColor(200, 0, 0) : kInk);
        return true;
    default:
        // A command without a picture leaves the painter untouched and reports false.
        return false;
    }
}

// The pixmap has 36 x 36 pixels at a device pixel ratio of 2, so the painter works in an 18 x 18
// space while the icon keeps its detail on high-density screens. The ratio must be set before the
// painter opens, as the painter takes its scale from it. A new pixmap has undefined content, hence
// the transparent fill.
QIcon ButtonIcon(int command) {
    QPixmap picture(kPictureSide * 2, kPictureSide * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSimControlButtonPicture(p, QRect(0, 0, kPictureSide, kPictureSide), command);
    // Painting has to end before the pixmap is handed to the icon, since copying a pixmap with an
    // active painter is not allowed.
    p.end();
    return QIcon(picture);
}

} // namespace

bool DrawSimControlButtonPicture(QPainter& painter, const QRect& box, int command) {
    // Saving here undoes both the transform and the pens and brushes that DrawPicture leaves set.
    painter.save();
    painter.translate(box.topLeft());
    // Translating before scaling keeps the offset in the caller's units: in an 18 x 18 box at (4,
    // 4) the scale is 0.9, and grid point (20, 20) lands on (22, 22). Width and height scale
    // separately, so a box that is not square stretches the picture.
    painter.scale(box.width() / 20.0, box.height() / 20.0);
    const bool drawn = DrawPicture(painter, command);
    painter.restore();
    return drawn;
}

QFont SimControlItemFont(const CSimControlItem& item) {
    QFont font(QString::fromStdString(item.faceName));
    // The item's height may be negative, as StoreSimControlFont writes it, so its size alone
    // counts; the lower bound of 1 is there because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, std::abs(item.height)));
    // Black lies above the DemiBold limit that StoreSimControlFont tests, so a bold item is still
    // bold after a trip through a QFont.
    font.setWeight(item.bold ? QFont::Black : QFont::Normal);
    font.setItalic(item.italic != 0);
    return font;
}

void StoreSimControlFont(const QFont& font, CSimControlItem& item) {
    item.faceName = font.family().toStdString().substr(0, kMaxSimFaceNameBytes);
    // A font set in points reports a pixel size of -1; QFontInfo then gives the size really used
    // on screen.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Stored as a negative height between -1 and -1000: 16 pixels become -16, which
    // SimControlItemFont turns back into 16.
    item.height = -std::clamp(pixels, 1, 1000);
    item.italic = font.italic() ? 1 : 0;
    item.bold = font.weight() >= QFont::DemiBold ? 1 : 0;
}

// Builds the controls from top to bottom and creates the maker last. OnSelectMode ends the work
// because it needs both the bar and the maker, and it gives the panel a defined starting mode.
CSimControlPanel::CSimControlPanel(CSceneManager& scene, CSimControlTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_kinds(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    layout->addWidget(bar);
    BuildKindBar(bar);

    m_common = new QGroupBox(QStringLiteral("Common"), this);
    layout->addWidget(m_common);
    auto* common = new QGridLayout(m_common);
    // Positions may be negative, but width and height start at 1, so the rectangle that
    // StoreControls builds from them keeps its right and bottom beyond its left and top.
    const struct {
        int id;
        const char* label;
        int minimum;
    } values[] = {{kLeftId, "Left", -1000},
                  {kTopId, "Top", -1000},
                  {kWidthId, "Width", 1},
                  {kHeightId, "Height", 1}};
    int row = 0;
    for (const auto& v : values) {
        auto* edit = new CValueEditCtrl(m_common, v.id,
                                        kValueEditArrows | kValueEditSpin | kValueEditBorder);
        edit->SetRange(v.minimum, 1000);
        edit->SetFormat(5, 0);
        m_values[v.id] = edit;
        // Two value pairs share a row, with labels in columns 0 and 2 and edits in 1 and 3: the
        // third value, Width, gets row 1, column 0.
        const int column = (row % 2) * 2;
        common->addWidget(new QLabel(QString::fromLatin1(v.label), m_common), row / 2, column);
        common->addWidget(edit, row / 2, column + 1);
        // Only a completed change is applied; the notifications sent while a value is still moving
        // are passed over.
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            if (code == kNotifyChangeComplete)
                Apply();
        });
        ++row;
    }
    const struct {
        int id;
        const char* label;
    } flags[] = {{kStaticEdgeId, "StaticEdge"},
                 {kClientEdgeId, "ClientEdge"},
                 {kModelFrameId, "Modal Frame"},
                 {kDisabledId, "Disabled"},
                 {kFocusedId, "Focused"}};
    int flagIndex = 0;
    for (const auto& f : flags) {
        auto* box = new QCheckBox(QString::fromLatin1(f.label), m_common);
        m_flags[f.id] = box;
        // The flags begin at row 2, below the two rows of values, two to a row and each two
        // columns wide. The fifth gets row 4, so the text can start at row 5; a sixth would still
        // fit, a seventh would not.
        common->addWidget(box, 2 + flagIndex / 2, (flagIndex % 2) * 2, 1, 2);
        // The clicked signal comes from the user and not from setChecked, so LoadControls can set
        // the boxes without applying anything.
        connect(box, &QCheckBox::clicked, this, [this] { Apply(); });
        ++flagIndex;
    }
    common->addWidget(new QLabel(QStringLiteral("Text"), m_common), 5, 0);
    m_text = new QPlainTextEdit(m_common);
    m_text->setFixedHeight(54);
    common->addWidget(m_text, 5, 1, 1, 3);
    // The text edit has no signal for a finished edit, so eventFilter watches for it losing the
    // focus.
    m_text->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    m_font = new QPushButton(QStringLiteral("Font"), m_common);
    m_animation = new QPushButton(QStringLiteral("Animation"), m_common);
    buttons->addWidget(m_font);
    buttons->addWidget(m_animation);
    common->addLayout(buttons, 6, 0, 1, 4);
    connect(m_font, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(m_animation, &QPushButton::clicked, this, [this] { OnAnimation(); });

    m_special = new QGroupBox(QStringLiteral("Special"), this);
    auto* special = new QVBoxLayout(m_special);
    m_kindName = new QLabel(m_special);
    m_kindName->setWordWrap(true);
    special->addWidget(m_kindName);
    layout->addWidget(m_special);
    layout->addStretch(1);

    m_maker = std::make_unique<CSimControlMaker>(scene, tool);
    // The maker reports a change of its item through this handler, and the panel then shows that
    // item afresh.
    m_maker->SetItemChangedHandler([this] { LoadControls(); });
    OnSelectMode();
}

CSimControlPanel::~CSimControlPanel() {
    // The page lets its item go before the maker deletes it.
    if (m_page) {
        // The handler is cleared first, so that nothing the page does while it drops its item can
        // reach Apply.
        m_page->SetChangedHandler({});
        m_page->SetItem(nullptr);
    }
    // The maker leaves the tool before the controls it reloads go.
    m_maker.reset();
}

void CSimControlPanel::BuildKindBar(QWidget* bar) {
    auto* grid = new QGridLayout(bar);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const int command : kSimControlBarCommands) {
        auto* button = new QToolButton(bar);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setIconSize(QSize(kPictureSide, kPictureSide));
        button->setIcon(ButtonIcon(command));
        button->setToolTip(QString::fromStdString(SimControlButtonTip(command)));
        // The command serves as the button's id in the group, so idClicked hands it over directly.
        m_kinds->addButton(button, command);
        m_kindButtons[command] = button;
        grid->addWidget(button, index / 9, index % 9);
        ++index;
    }
    // The empty column after the nine buttons takes all the spare width, which keeps the buttons
    // together at the left.
    grid->setColumnStretch(9, 1);
    m_kinds->setExclusive(true);
    // This signal comes from clicks and not from setChecked, so OnSelectMode and OnSelectKind can
    // check their button without being called again.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int command) {
        if (command == kSimSelectCommand)
            OnSelectMode();
        else
            OnSelectKind(command);
    });
}

// Gives null for a command that is not on the bar, which the callers test before checking the
// button.
QToolButton* CSimControlPanel::KindButton(int command) const {
    const auto it = m_kindButtons.find(command);
    return it == m_kindButtons.end() ? nullptr : it->second;
}

QCheckBox* CSimControlPanel::FlagBox(int id) const {
    const auto it = m_flags.find(id);
    return it == m_flags.end() ? nullptr : it->second;
}

void CSimControlPanel::LoadFromFigure(CGraph* figure) {
    (void)figure;
    // The figure passed in is not used: the maker finds the current one itself. The maker is null
    // until the constructor's end and once the destructor has reset it.
    if (m_maker)
        m_maker->FollowCurrentFigure();
}

// A caption is taken when the focus leaves the text, not at each key. The event goes on to the
// base class in any case, as the edit itself must still handle it.
bool CSimControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::FocusOut)
        OnTextEdited();
    return COptionPanel::eventFilter(watched, event);
}

// Also works when called from code, not just from a click, so it checks the button itself before
// telling the maker.
void CSimControlPanel::OnSelectMode() {
    if (QToolButton* button = KindButton(kSimSelectCommand))
        button->setChecked(true);
    m_maker->SelectMode();
}

void CSimControlPanel::OnSelectKind(int kind) {
    if (QToolButton* button = KindButton(kind))
        button->setChecked(true);
    m_maker->SelectKind(kind);
}

// Shows the maker's item, or an empty state when there is none: the common group is disabled but
// keeps its last values, and the label tells the user what to do.
void CSimControlPanel::LoadControls() {
    const CSimControlItem* item = m_maker->GetItem();
    // While this is set, Apply and OnTextEdited return at once. Without it, a notification from a
    // control filled early could write the old values of the others into the new item.
    m_loading = true;
    m_common->setEnabled(item != nullptr);
    if (item) {
        m_values[kLeftId]->SetValue(item->rect.left);
        m_values[kTopId]->SetValue(item->rect.top);
        // The panel shows a size where the item holds edges. Subtracting as double keeps edges far
        // apart from overflowing an int.
        m_values[kWidthId]->SetValue(double(item->rect.right) - item->rect.left);
        m_values[kHeightId]->SetValue(double(item->rect.bottom) - item->rect.top);
        m_flags[kStaticEdgeId]->setChecked(item->staticEdge != 0);
        m_flags[kClientEdgeId]->setChecked(item->clientEdge != 0);
        m_flags[kModelFrameId]->setChecked(item->modelFrame != 0);
        m_flags[kDisabledId]->setChecked(item->disabled != 0);
        m_flags[kFocusedId]->setChecked(item->focused != 0);
        // The item breaks lines with a carriage return and a line feed, the edit with a line feed
        // alone; the comparison below would otherwise find a difference in every caption of
        // several lines.
        QString caption = QString::fromStdString(item->caption);
        caption.remove(QLatin1Char('\r'));
        // Rewriting the same text would move the caret of a user typing.
        if (m_text->toPlainText() != caption)
            m_text->setPlainText(caption);
        m_kindName->setText(QString::fromStdString(item->GetName()));
    } else {
        m_kindName->setText(QStringLiteral("Select a simulated control, or a kind to place"));
    }
    ShowPropertyPage(m_maker->GetItem());
    // The bar follows the maker: the select button in select mode or without an item, otherwise
    // the button of the item's kind.
    if (QToolButton* button =
            KindButton(m_maker->IsSelectMode() || !item ? kSimSelectCommand : item->GetKind()))
        button->setChecked(true);
    m_loading = false;
}

void CSimControlPanel::ShowPropertyPage(CSimControlItem* item) {
    // A page is kept while the kind stays the same and only changes its item; another kind, or no
    // item, takes it away.
    if (m_page && (!item || m_page->GetKind() != item->GetKind())) {
        // The page may be inside one of its own controls' handlers.
        m_page->SetChangedHandler({});
        m_page->SetItem(nullptr);
        m_page->hide();
        m_page->deleteLater();
        // Cleared at once although the old page still lives until the event loop deletes it, so
        // that the test below creates a new one.
        m_page = nullptr;
    }
    if (!item)
        return;
    if (!m_page) {
        // The smart pointer gives up the page, which from here on belongs to its parent widget;
        // ShowPropertyPage ends it with deleteLater, not delete.
        m_page = CreateSimControlPage(*item, m_special).release();
        m_page->SetChangedHandler([this] { Apply(); });
        m_special->layout()->addWidget(m_page);
        m_page->show();
        // Laid out at once: a click right after the kind changed finds the
        // controls where they show.
        m_special->layout()->activate();
    }
    // Needed for a kept page as well, which may still hold the previous item of the same kind.
    m_page->SetItem(item);
}

// Writes the common values only into the item; the figure does not change until ApplyToFigure is
// called.
void CSimControlPanel::StoreControls() {
    CSimControlItem* item = m_maker->GetItem();
    if (!item)
        return;
    const int left = int(m_values[kLeftId]->GetValue());
    const int top = int(m_values[kTopId]->GetValue());
    // The size is turned back into edges: left 10 and width 80 give right 90.
    item->rect = RECT{left, top, left + int(m_values[kWidthId]->GetValue()),
                      top + int(m_values[kHeightId]->GetValue())};
    item->staticEdge = m_flags[kStaticEdgeId]->isChecked() ? 1 : 0;
    item->clientEdge = m_flags[kClientEdgeId]->isChecked() ? 1 : 0;
    item->modelFrame = m_flags[kModelFrameId]->isChecked() ? 1 : 0;
    item->disabled = m_flags[kDisabledId]->isChecked() ? 1 : 0;
    item->focused = m_flags[kFocusedId]->isChecked() ? 1 : 0;
    QString caption = m_text->toPlainText();
    // The reverse of what LoadControls does to the caption. It comes before the cut to the byte
    // limit, so each line break counts as two bytes there.
    caption.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    item->caption = caption.toStdString().substr(0, kMaxSimCaptionBytes);
}

void CSimControlPanel::Apply() {
    if (m_loading)
        return;
    StoreControls();
    m_maker->ApplyToFigure();
}

// Losing the focus alone must not touch the figure, so the shown text is compared with the item's
// caption in the edit's form, and only a real difference is applied.
void CSimControlPanel::OnTextEdited() {
    const CSimControlItem* item = m_maker ? m_maker->GetItem() : nullptr;
    if (m_loading || !item)
        return;
    QString caption = QString::fromStdString(item->caption);
    caption.remove(QLatin1Char('\r'));
    if (caption != m_text->toPlainText())
        Apply();
}

void CSimControlPanel::OnFont() {
    CSimControlItem* item = m_maker->GetItem();
    if (!item)
        return;
    QFont font = SimControlItemFont(*item);
    bool chosen = false;
    // A chooser set in m_chooseFont takes the place of the dialog; it changes the font in place
    // and returns whether one was chosen.
    if (m_chooseFont) {
        chosen = m_chooseFont(font);
    } else {
        const QFont picked = QFontDialog::getFont(&chosen, font, this, QStringLiteral("Font"));
        if (chosen)
            font = picked;
    }
    if (!chosen)
        return;
    // The controls are stored before the font, because LoadControls below refills them from the
    // item and would otherwise drop an edit not yet applied.
    StoreControls();
    StoreSimControlFont(font, *m_maker->GetItem());
    m_maker->ApplyToFigure();
    LoadControls();
}

void CSimControlPanel::OnAnimation() {
    // The check is made on the scene's current object rather than the maker's item, so without a
    // selected simulated control the dialog does not open.
    CGraph* current = Scene().GetCurrentObject();
    if (!current || current->GetTypeName() != kSimControlTypeName)
        return;
    CAddFramesDlg dialog(true, this);
    // Five frames are offered at first; the count used is the one the dialog holds when accepted.
    dialog.SetFrameCount(5);
    const int result = m_runModal ? m_runModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // Only marks the button, since setChecked does not raise idClicked and so does not run
    // OnSelectMode.
    if (QToolButton* button = KindButton(kSimSelectCommand))
        button->setChecked(true);
    m_maker->Animate(dialog.GetFrameCount());
}
