/*
 * Turns a control item into a Qt widget that is meant to be drawn as a picture, not used.
 * CreateCommonControlWidget chooses by the item's kind, casts the item down to that kind's class
 * and passes it to a builder function or a widget class. Where Qt's own properties are enough, the
 * builder only sets them; elsewhere a small subclass overrides the painting or the tab sizes. The
 * classes that paint for themselves take their colours from the Active or the Disabled palette
 * group alone, so the picture does not change when a window loses focus. Widgets made of several
 * parts are owned through their outer widget, which is what the caller receives.
 */
#include "app/simctl/sim_common_painters.h"

#include "simctl/sim_common_kinds.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Dates are spelt as a US English system shows them, whatever the
// machine's own language.
QLocale DateLocale() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The seconds count from the start of 1970 in UTC, and a negative count gives a moment before it.
// Both the date picker and the calendar read their item's time through here, so they agree on
// which day a given count falls.
QDateTime TimeOf(int32_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Qt format strings. A single M, d or h is written without a leading zero, and AP turns h into a
// twelve hour clock, so 15:04:05 shows as 3:04:05 PM.
const char* const kShortDate = "M/d/yyyy";
const char* const kLongDate = "dddd, MMMM d, yyyy";
const char* const kTime = "h:mm:ss AP";

// The position is a percentage. QProgressBar ignores a value outside its range instead of clamping
// it, so a caller has to pass 0 to 100 for the bar to show it.
std::unique_ptr<QWidget> MakeProgress(int position) {
    auto bar = std::make_unique<QProgressBar>();
    bar->setRange(0, 100);
    bar->setValue(position);
    bar->setTextVisible(false);
    return bar;
}

std::unique_ptr<QWidget> MakeScroll(const CSimScrollItem& item, Qt::Orientation orientation) {
    auto bar = std::make_unique<QScrollBar>(orientation);
    // A page of p over 0..maximum leaves maximum - p + 1 as the last
    // position the thumb can take.
    const int page = item.ShownPage();
    // With a maximum of 100 and a page of 10 the range is 0 to 91. A page of 0 counts as 1 here,
    // since subtracting -1 would stretch the range to 101.
    bar->setRange(0, item.ShownMaximum() - std::max(page - 1, 0));
    bar->setPageStep(page);
    // Set after the range, because the scroll bar clamps its value to the range it has at that
    // moment: a position of 95 in the case above stands at 91.
    bar->setValue(item.ShownPosition());
    return bar;
}

// A track bar: the style's groove, ticks and thumb, with the selection
// range drawn into the groove and the single tick beside the others.
class CSimSliderPicture : public QSlider {
public:
    // Copies what painting needs out of the item, so the widget keeps no reference to it and may
    // outlive it.
    explicit CSimSliderPicture(const CSimSliderItem& item)
        : QSlider(item.orientation ? Qt::Vertical : Qt::Horizontal), m_tick(item.ShownTick()),
          m_selectionStart(item.ShownSelectionStart()), m_selectionEnd(item.ShownSelectionEnd()),
          m_showSelection(item.enableSelection != 0) {
        // The minimum at the top of an upright track, as on the left of a
        // lying one.
        setInvertedAppearance(orientation() == Qt::Vertical);
        // The range comes before the value. A new slider runs from 0 to 99, so a position of 150
        // out of 200 set first would be cut to 99.
        setRange(0, item.ShownRange());
        setValue(item.ShownPosition());
        if (!item.ticksShown)
            setTickPosition(NoTicks);
        else if (item.point == 0)
            setTickPosition(TicksBothSides);
        else if (item.point == 1 || item.point == 2)
            setTickPosition(TicksAbove); // the same side as TicksLeft
        else
            setTickPosition(TicksBelow);
        // Automatic ticks every frequency positions; without them only the
        // two ends carry one.
        setTickInterval(item.autoTick ? item.TickFrequency() : std::max(item.ShownRange(), 1));
    }

protected:
    // One style option serves both drawing passes and the measuring between them; only its
    // subControls change. That keeps the groove, the ticks and the thumb in agreement about where
    // a value lies.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        // A picture, not a control in use: no focus or hover look, which
        // would come and go between captures.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        // The groove, then what is drawn here (the selection and the
        // ticks, in the window text colour as a track bar has them), then
        // the thumb over it all.
        opt.subControls = QStyle::SC_SliderGroove;
        // Tick marks are left out of subControls, so the style draws none of its own and the ones
        // painted below are not doubled.
        p.drawComplexControl(QStyle::CC_Slider, opt);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        const bool lying = orientation() == Qt::Horizontal;
        // length is the thumb's size along the track and span the distance its leading edge can
        // travel. A track 200 wide with a thumb of 10 has a span of 190.
        const int length = lying ? handle.width() : handle.height();
        const int span = (lying ? width() : height()) - length;
        // The difference between where the style really puts the thumb and where the plain
        // calculation puts it. If value 50 of 0 to 100 calculates to 95 but the thumb's left edge
        // is at 97, offset is 2, and at(50) gives 2 + 5 + 95 = 102.
        const int offset = (lying ? handle.left() : handle.top()) -
                           QStyle::sliderPositionFromValue(minimum(), maximum(), opt.sliderPosition,
                                                           span, opt.upsideDown);
        // The centre of the thumb standing at v, along the track.
        const auto at = [&](int v) {
            return offset + length / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, opt.upsideDown);
        };
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        // An empty or reversed selection draws nothing, even when the selection is enabled.
        if (m_showSelection && m_selectionEnd > m_selectionStart) {
            // When upsideDown is set, positions run backwards and from is the larger of the two;
            // the min and max below keep the rectangle valid either way.
            const int from = at(m_selectionStart), to = at(m_selectionEnd);
            QRect band = lying ? QRect(QPoint(std::min(from, to), groove.top()),
                                       QPoint(std::max(from, to), groove.bottom()))
                               : QRect(QPoint(groove.left(), std::min(from, to)),
                                       QPoint(groove.right(), std::max(from, to)));
            // One pixel comes off each long side, so the groove's edge still frames the band.
            band = lying ? band.adjusted(0, 1, 0, -1) : band.adjusted(1, 0, -1, 0);
            p.fillRect(band, palette().color(group, QPalette::Highlight));
        }
        if (tickPosition() != NoTicks) {
            p.setPen(palette().color(group, QPalette::WindowText));
            // Draws one mark at value v, reaching depth pixels inwards from the widget's edge: a
            // depth of 3 covers pixels 0 to 2. The two sides are tested as separate bits because
            // TicksBothSides has both set.
            const auto tick = [&](int v, int depth) {
                const int c = at(v);
                if (tickPosition() & TicksAbove) {
                    if (lying)
                        p.drawLine(c, 0, c, depth - 1);
                    else
                        p.drawLine(0, c, depth - 1, c);
                }
                if (tickPosition() & TicksBelow) {
                    if (lying)
                        p.drawLine(c, height() - depth, c, height() - 1);
                    else
                        p.drawLine(width() - depth, c, width() - 1, c);
                }
            };
            // Every interval from the minimum, and always the maximum;
            // ticks closer than a pixel make one solid row.
            const int64_t interval = std::max(tickInterval(), 1);
            // Counted in 64 bits so that neither the difference nor a product of i and interval
            // can overflow. A range of 0 to 10 with an interval of 3 gives a count of 3, hence
            // ticks at 0, 3, 6 and 9; the call after the loops adds the one at 10.
            const int64_t count = (int64_t(maximum()) - minimum()) / interval;
            if (count > span) {
                // Bounds the work by the widget's length instead of the range: a million positions
                // over a span of 190 cost 191 ticks. If the widget is shorter than its thumb, span
                // is negative and this loop draws nothing.
                for (int pixel = 0; pixel <= span; ++pixel)
                    tick(QStyle::sliderValueFromPosition(minimum(), maximum(), pixel, span), 3);
            } else {
                for (int64_t i = 0; i <= count; ++i)
                    tick(int(minimum() + i * interval), 3);
            }
            tick(maximum(), 3);
            // The single tick set on its own reaches a little further.
            if (m_tick >= minimum() && m_tick <= maximum())
                tick(m_tick, 5);
        }
        opt.subControls = QStyle::SC_SliderHandle;
        p.drawComplexControl(QStyle::CC_Slider, opt);
    }

private:
    // A slider value, not a pixel. One outside the range means there is no single tick.
    int m_tick;
    int m_selectionStart, m_selectionEnd;
    bool m_showSelection;
};

// An up-down control: two arrow buttons, one above the other.
class CSimSpinPicture : public QWidget {
public:
    // A bare QWidget without a layout has no size hint of its own, so this one supplies it.
    QSize sizeHint() const override { return QSize(16, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        const int half = height() / 2;
        // The lower button takes the odd pixel: a height of 25 is split into 12 and 13, leaving no
        // bare row at the bottom.
        const QRect halves[] = {QRect(0, 0, width(), half),
                                QRect(0, half, width(), height() - half)};
        const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp,
                                                   QStyle::PE_IndicatorArrowDown};
        for (int i = 0; i < 2; ++i) {
            QStyleOptionButton button;
            button.initFrom(this);
            // Must follow initFrom, which sets the rectangle to the whole widget; otherwise both
            // buttons would cover each other.
            button.rect = halves[i];
            button.state |= QStyle::State_Raised;
            p.drawPrimitive(QStyle::PE_PanelButtonCommand, button);
            QStyleOption arrow;
            arrow.initFrom(this);
            // A quarter of the shorter side, but at least 2 pixels. A half of 16 by 12 gets an
            // inset of 3 and leaves 10 by 6 for the arrow.
            const int inset = std::max(2, std::min(halves[i].width(), halves[i].height()) / 4);
            arrow.rect = halves[i].adjusted(inset, inset, -inset, -inset);
            p.drawPrimitive(arrows[i], arrow);
        }
    }
};

// Tabs of one width, the widest tab's, for "Fixed width".
class CSimTabBar : public QTabBar {
public:
    explicit CSimTabBar(bool fixedWidth) : m_fixedWidth(fixedWidth) {}

protected:
    // With fixed width, tabs of 40, 60 and 50 all report 60. On an upright bar the text runs along
    // the height, so there the heights are made equal.
    QSize tabSizeHint(int index) const override {
        QSize own = QTabBar::tabSizeHint(index);
        if (!m_fixedWidth)
            return own;
        const bool upright = shape() == RoundedWest || shape() == RoundedEast;
        for (int i = 0; i < count(); ++i) {
            // The base class is named on purpose: calling the override here would recurse without
            // end.
            const QSize other = QTabBar::tabSizeHint(i);
            if (upright)
                own.setHeight(std::max(own.height(), other.height()));
            else
                own.setWidth(std::max(own.width(), other.width()));
        }
        return own;
    }

private:
    bool m_fixedWidth;
};

class CSimTabPicture : public QTabWidget {
public:
    // QTabWidget::setTabBar is protected, hence the subclass. It has to be called before any tab
    // is added, which the constructor guarantees, and the tab widget takes ownership of the bar.
    explicit CSimTabPicture(bool fixedWidth) { setTabBar(new CSimTabBar(fixedWidth)); }
};

// "Button": the tabs as push buttons in a row, the selected one pressed,
// without the tab page's frame.
std::unique_ptr<QWidget> MakeTabButtons(const std::vector<std::string>& lines, int selected,
                                        bool upright) {
    auto row = std::make_unique<QWidget>();
    // The casts give both branches one pointer type, which the conditional operator needs. Passing
    // row as the parent installs the layout and lets row own it.
    QBoxLayout* layout = upright ? static_cast<QBoxLayout*>(new QVBoxLayout(row.get()))
                                 : static_cast<QBoxLayout*>(new QHBoxLayout(row.get()));
    // Keeps the layout from forcing a minimum size on the row, so it can be made smaller than its
    // buttons would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(lines[i]));
        // Checkable has to come first, as a button that is not checkable ignores setChecked.
        button->setCheckable(true);
        button->setChecked(int(i) == selected);
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    // Takes up the space left over, so the buttons stay packed at the start of the row.
    layout->addStretch(1);
    return row;
}

std::unique_ptr<QWidget> MakeTab(const CSimTabItem& item) {
    // Each line of the caption names one tab. The button look uses only the names, the selection
    // and the direction; align and bottom matter just for real tabs.
    const std::vector<std::string> lines = SplitCaptionLines(item.caption);
    const int selected = item.SelectedTab(int(lines.size()));
    if (item.button)
        return MakeTabButtons(lines, selected, item.vertical != 0);
    auto tabs = std::make_unique<CSimTabPicture>(item.align == 1);
    for (const std::string& line : lines)
        tabs->addTab(new QWidget, QString::fromStdString(line));
    // Only possible once the tabs exist, since an index without a tab is ignored.
    tabs->setCurrentIndex(selected);
    // The bottom flag means the far side: East for upright tabs, South for lying ones. With
    // neither flag set, Qt's default of North stays.
    if (item.vertical)
        tabs->setTabPosition(item.bottom ? QTabWidget::East : QTabWidget::West);
    else if (item.bottom)
        tabs->setTabPosition(QTabWidget::South);
    tabs->setUsesScrollButtons(false);
    return tabs;
}

// A row of a checked box (the "show none" box) and the control beside it.
std::unique_ptr<QWidget> WithCheckBox(QWidget* control) {
    auto row = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(row.get());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* box = new QCheckBox;
    box->setChecked(true);
    // Fills the area around the box with the colour role that entry fields use, so box and field
    // look like one control.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    layout->addWidget(box);
    // Adding the control makes row its parent and owner. The stretch of 1 gives it the width the
    // box does not need.
    layout->addWidget(control, 1);
    return row;
}

std::unique_ptr<QWidget> MakeDateTime(const CSimDateTimeItem& item) {
    auto edit = std::make_unique<QDateTimeEdit>();
    edit->setLocale(DateLocale());
    // The same UTC as in TimeOf, so the machine's time zone has no say in the hour: 3600 seconds
    // show as 1:00:00 AM.
    edit->setTimeSpec(Qt::UTC);
    // Any format other than 1 or 2 falls back to the short date.
    edit->setDisplayFormat(QString::fromLatin1(item.format == 2   ? kTime
                                               : item.format == 1 ? kLongDate
                                                                  : kShortDate));
    edit->setDateTime(TimeOf(item.time));
    // A date opens a calendar from its drop-down button; a time, or a
    // date asked to, steps with up-down arrows.
    edit->setCalendarPopup(item.format != 2 && !item.useSpinControl);
    if (!item.showNone)
        return edit;
    // Ownership is given up here and taken again by the row when its layout adds the control.
    return WithCheckBox(edit.release());
}

// The month of the item's today with that day selected; the today mark
// is the item's today, never the machine's.
class CSimCalendarPicture : public QCalendarWidget {
public:
    CSimCalendarPicture(QDate today, bool circle) : m_today(today), m_circle(circle) {
        setLocale(DateLocale());
        setFirstDayOfWeek(Qt::Sunday);
        // Weekends are written as the other days.
        QTextCharFormat plain;
        // paintCell chooses its own text colours and does not read these formats, so they matter
        // for the row of day names.
        plain.setForeground(palette().brush(QPalette::Text));
        setWeekdayTextFormat(Qt::Saturday, plain);
        setWeekdayTextFormat(Qt::Sunday, plain);
        // A new QCalendarWidget stands at the machine's date. paintCell takes the highlight from
        // the selected date and the dimming from the page, so both have to be moved to the item's
        // day.
        setSelectedDate(today);
        setCurrentPage(today.year(), today.month());
    }

protected:
    void paintCell(QPainter* p, const QRect& rect, QDate date) const override {
        // The calendar hands over its own painter, so the pen, brush and antialiasing set here
        // must not leak into whatever it draws next.
        p->save();
        const QPalette& pal = palette();
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
        // Days of the neighbouring months that fill up the grid are written in the Disabled
        // colour.
        QColor text = pal.color(inMonth ? group : QPalette::Disabled, QPalette::Text);
        p->fillRect(rect, pal.color(group, QPalette::Base));
        if (date == selectedDate()) {
            p->fillRect(rect.adjusted(1, 1, -1, -1), pal.color(group, QPalette::Highlight));
            text = pal.color(group, QPalette::HighlightedText);
        }
        p->setPen(text);
        p->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        if (m_circle && date == m_today) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(QColor(192, 0, 0), 1));
            p->setBrush(Qt::NoBrush);
            // The pen is centred on the outline, so an inset of 1.5 keeps its one pixel stroke
            // between 1 and 2 pixels inside the cell. Without a brush the number beneath stays
            // readable.
            p->drawEllipse(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        p->restore();
    }

private:
    QDate m_today;
    bool m_circle;
};

// The "Today:" line under the calendar, with its circle.
class CSimTodayLine : public QWidget {
public:
    CSimTodayLine(QDate today, bool circle) : m_today(today), m_circle(circle) {}
    QSize sizeHint() const override { return QSize(120, fontMetrics().height() + 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        p.fillRect(rect(), palette().color(group, QPalette::Base));
        int left = 4;
        // For a height of 22 side is 16: the ellipse is 25.6 wide and 15 high, starting at y 3.5,
        // and the text moves from 4 to 4 + 25 + 4 = 33. Without the circle the text starts at 4.
        const int side = std::max(6, height() - 6);
        if (m_circle) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(192, 0, 0), 1));
            p.drawEllipse(QRectF(left + 0.5, (height() - side) / 2 + 0.5, side * 1.6, side - 1));
            left += int(side * 1.6) + 4;
        }
        p.setPen(palette().color(group, QPalette::Text));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Today: ") +
                       DateLocale().toString(m_today, QString::fromLatin1(kShortDate)));
    }

private:
    QDate m_today;
    bool m_circle;
};

std::unique_ptr<QWidget> MakeMonthCalendar(const CSimMonthCalendarItem& item) {
    // The day is taken in UTC and passed to both the calendar and the line below it, as is the
    // circle flag, so the two cannot disagree.
    const QDate today = TimeOf(item.today).date();
    const bool circle = item.noTodayCircle == 0;
    auto* calendar = new CSimCalendarPicture(today, circle);
    calendar->setVerticalHeaderFormat(item.weekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                       : QCalendarWidget::NoVerticalHeader);
    auto box = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(box.get());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An explicit minimum overrides the calendar's own, larger one, so that the box can be shrunk
    // below it.
    calendar->setMinimumSize(1, 1);
    // The stretch gives the calendar all the height that the today line does not ask for.
    layout->addWidget(calendar, 1);
    if (!item.noToday)
        layout->addWidget(new CSimTodayLine(today, circle));
    return box;
}

} // namespace

// The casts are unchecked: each relies on the item's class being the one that belongs to its kind.
std::unique_ptr<QWidget> CreateCommonControlWidget(const CSimControlItem& item) {
    switch (item.GetKind()) {
    case kSimProgress:
        return MakeProgress(static_cast<const CSimProgressItem&>(item).ShownPosition());
    case kSimMessageBox:
        // A plain bar: no position set, so it stands empty.
        return MakeProgress(0);
    case kSimHScroll:
        return MakeScroll(static_cast<const CSimScrollItem&>(item), Qt::Horizontal);
    case kSimVScroll:
        return MakeScroll(static_cast<const CSimScrollItem&>(item), Qt::Vertical);
    case kSimSlider:
        return std::make_unique<CSimSliderPicture>(static_cast<const CSimSliderItem&>(item));
    case kSimSpin:
        return std::make_unique<CSimSpinPicture>();
    case kSimTab:
        return MakeTab(static_cast<const CSimTabItem&>(item));
    case kSimDateTime:
        return MakeDateTime(static_cast<const CSimDateTimeItem&>(item));
    case kSimMonthCalendar:
        return MakeMonthCalendar(static_cast<const CSimMonthCalendarItem&>(item));
    default:
        return nullptr;
    }
}

// The widgets built above do not draw this border themselves, so the caller has to ask for it
// separately.
bool HasWindowBorder(const CSimControlItem& item) {
    switch (item.GetKind()) {
    case kSimSlider:
        return static_cast<const CSimSliderItem&>(item).border != 0;
    case kSimTab:
        return static_cast<const CSimTabItem&>(item).border != 0;
    default:
        return false;
    }
}
