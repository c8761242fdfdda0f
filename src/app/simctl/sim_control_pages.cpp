/*
 * Builds the small Qt forms that edit the fields peculiar to one kind of simulated control, and
 * moves values between those forms and the item bound to them. A page's constructor adds its
 * controls in display order, and each Add call also records a binding of control, id and item
 * field. Exchange walks those bindings in either direction, so a new field needs only one Add
 * call. Signals the user sets off lead to NotifyChanged, while loading stays quiet.
 * CreateSimControlPage picks the page by the item's kind, which must match the item's class
 * because the fields are reached by an unchecked cast.
 */
#include "app/simctl/sim_control_pages.h"

#include "simctl/sim_common_kinds.h"
#include "simctl/sim_standard_kinds.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Control ids the pages share.
constexpr int kPositionId = 1147;
// An id needs to be unique only among the controls of the same type on one page, since lookups
// search that page's own bindings. The same number may therefore serve another purpose on another
// page.
constexpr int kFlatId = 1174;
constexpr int kMultiLineId = 1176;
constexpr int kAlignId = 1194;
constexpr int kBorderId = 1198;
constexpr int kHorizontalScrollId = 1199;
constexpr int kVerticalScrollId = 1200;
constexpr int kScrollBarOnLeftId = 1201;
constexpr int kNoIntegralHeightId = 1202;
constexpr int kSortId = 1203;
constexpr int kDatePickerId = 1216;
constexpr int kDateFormatId = 1219;

// How a picker shows a date.
const char* const kDateDisplay = "yyyy-MM-dd";
// The "Format" entry that shows a time.
constexpr int kTimeFormat = 2;

// Works in UTC throughout, so the local time zone cannot shift a stored time: 0 is 1970-01-01
// 00:00:00 everywhere.
QDateTime FromSeconds(int32_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Every time an int32 count of seconds holds.
void SetFullRange(QDateTimeEdit& picker) {
    // The limits are 1901-12-13 20:45:52 and 2038-01-19 03:14:07 UTC, so the picker cannot hold a
    // time the int32 field could not store.
    picker.setDateTimeRange(FromSeconds(std::numeric_limits<int32_t>::min()),
                            FromSeconds(std::numeric_limits<int32_t>::max()));
}

// The picker's time in seconds. A picker showing only the date (or only
// the time) keeps the time of day (or the day) it was loaded with, so a
// switch of the display format loses nothing.
int32_t PickedSeconds(const QDateTimeEdit& picker, int32_t kept) {
    const QDateTime shown = picker.dateTime().toUTC();
    const QDateTime before = FromSeconds(kept);
    const QDateTimeEdit::Sections sections = picker.displayedSections();
    // The visible part comes from the picker, the hidden part from the kept time. With kept 90000
    // (2 January 1970, 01:00) and a date display set to 5 January, the result is 4 * 86400 + 3600
    // = 349200.
    const QDate date = sections & QDateTimeEdit::DateSections_Mask ? shown.date() : before.date();
    const QTime time = sections & QDateTimeEdit::TimeSections_Mask ? shown.time() : before.time();
    const qint64 seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    // Joining a picked day to a kept time of day can leave the int32 range although both halves
    // were valid: 2038-01-19 with a kept 12:00 lies past 03:14:07 and is held to the maximum.
    return int32_t(std::clamp<qint64>(seconds, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
}

} // namespace

CSimControlPageWnd::CSimControlPageWnd(int templateId, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Column 0 holds labels, column 1 the controls and takes the spare width, column 2 an edit
    // placed beside another.
    m_grid->setColumnStretch(1, 1);
}

CSimControlPageWnd::~CSimControlPageWnd() = default;

// The box is a child of the page, which deletes it; the binding holds only a plain pointer. The
// same holds for the controls the other Add methods make.
void CSimControlPageWnd::AddCheck(int id, const char* label, FieldOf field) {
    auto* box = new QCheckBox(QString::fromLatin1(label), this);
    m_grid->addWidget(box, m_row++, 0, 1, 3);
    m_bindings.push_back({Type::Check, id, box, std::move(field)});
    // The clicked signal comes from the user and not from setChecked, so loading the page does not
    // report a change.
    connect(box, &QCheckBox::clicked, this, [this] { NotifyChanged(); });
}

void CSimControlPageWnd::AddCombo(int id, const char* label,
                                  std::initializer_list<const char*> entries, FieldOf field) {
    auto* combo = new QComboBox(this);
    // The order of the entries is part of the stored data: the field holds the index, so
    // reordering or inserting entries changes the meaning of saved items.
    for (const char* entry : entries)
        combo->addItem(QString::fromLatin1(entry));
    m_grid->addWidget(new QLabel(QString::fromLatin1(label), this), m_row, 0);
    m_grid->addWidget(combo, m_row++, 1, 1, 2);
    m_bindings.push_back({Type::Combo, id, combo, std::move(field)});
    // Only a user's choice: loading the page sets the index quietly.
    connect(combo, &QComboBox::activated, this, [this] { NotifyChanged(); });
}

void CSimControlPageWnd::AddValue(int id, const char* label, int minimum, int maximum,
                                  FieldOf field, bool beside) {
    auto* edit = new CValueEditCtrl(this, id, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    edit->SetRange(minimum, maximum);
    edit->SetFormat(5, 0);
    // An edit placed beside another goes into column 2 of the row already counted, so m_row stays
    // put and the label is unused. On an empty page there is no such row, and the edit gets its
    // own row and label.
    if (beside && m_row > 0) {
        m_grid->addWidget(edit, m_row - 1, 2);
    } else {
        m_grid->addWidget(new QLabel(QString::fromLatin1(label), this), m_row, 0);
        m_grid->addWidget(edit, m_row++, 1);
    }
    m_bindings.push_back({Type::Value, id, edit, std::move(field)});
    // Other notification codes of the edit are dropped here, so a change is reported only when the
    // edit says it is complete.
    connect(edit, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            NotifyChanged();
    });
}

void CSimControlPageWnd::AddDate(int id, const char* label, FieldOf field) {
    auto* picker = new QDateTimeEdit(this);
    // FromSeconds yields UTC times, so the picker must display UTC as well, or the shown day and
    // hour would move with the local zone.
    picker->setTimeSpec(Qt::UTC);
    SetFullRange(*picker);
    picker->setDisplayFormat(QString::fromLatin1(kDateDisplay));
    picker->setCalendarPopup(true);
    m_grid->addWidget(new QLabel(QString::fromLatin1(label), this), m_row, 0);
    m_grid->addWidget(picker, m_row++, 1, 1, 2);
    m_bindings.push_back({Type::Date, id, picker, std::move(field)});
    // The time is taken once its editing ends, not at every digit typed:
    // one picture and one undo step for the new time.
    const size_t index = m_bindings.size() - 1;
    // Captures the index, not a reference to the binding, because later Add calls may reallocate
    // m_bindings. On the date and time page two check boxes follow the picker.
    connect(picker, &QDateTimeEdit::editingFinished, this,
            [this, index] { OnDateEdited(m_bindings[index]); });
}

// The signal also arrives when the picker merely loses the focus, so the picked time is compared
// with the stored one and an unchanged picker reports nothing. The hidden half is filled from the
// stored time, so it never counts as a difference.
void CSimControlPageWnd::OnDateEdited(const Binding& binding) {
    CSimControlItem* item = GetItem();
    if (!item)
        return;
    const auto* picker = static_cast<QDateTimeEdit*>(binding.control);
    const int32_t kept = binding.field(*item);
    if (PickedSeconds(*picker, kept) != kept)
        NotifyChanged();
}

// Without an item the controls stay as they are, but AfterExchange still runs, so overrides must
// cope with a null item.
void CSimControlPageWnd::Exchange(bool saving) {
    CSimControlItem* item = GetItem();
    if (item) {
        for (const Binding& b : m_bindings) {
            // A reference into the item itself: assigning to value below writes the item's field.
            int32_t& value = b.field(*item);
            switch (b.type) {
            case Type::Check: {
                // Any nonzero flag shows as checked and is stored back as 1, so a loaded 5 becomes
                // 1 at the next save.
                auto* box = static_cast<QCheckBox*>(b.control);
                if (saving)
                    value = box->isChecked() ? 1 : 0;
                else
                    box->setChecked(value != 0);
                break;
            }
            case Type::Combo: {
                // A stored index outside the entries, such as 7 in a list of three, loads as -1,
                // which leaves nothing chosen.
                auto* combo = static_cast<QComboBox*>(b.control);
                if (saving)
                    value = combo->currentIndex();
                else
                    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
                break;
            }
            case Type::Value: {
                // Saving cuts any fraction toward zero, so 12.7 would be stored as 12.
                auto* edit = static_cast<CValueEditCtrl*>(b.control);
                // Loading clamps a stored value to the edit's range, so a
                // value read from a file out of range is held to it once
                // it is stored back.
                if (saving)
                    value = int32_t(std::trunc(edit->GetValue()));
                else
                    edit->SetValue(value);
                break;
            }
            case Type::Date: {
                // On saving, the field's old value is passed in as the kept time before it is
                // overwritten, which carries the hidden half through repeated saves.
                auto* picker = static_cast<QDateTimeEdit*>(b.control);
                if (saving)
                    value = PickedSeconds(*picker, value);
                else
                    picker->setDateTime(FromSeconds(value));
                break;
            }
            }
        }
    }
    AfterExchange();
}

void CSimControlPageWnd::Refresh() {
    Exchange(false);
}

void CSimControlPageWnd::StoreControls() {
    Exchange(true);
}

// Enter and Escape return without the base call, so the event stays accepted and does not travel
// on to the parent widget. Other keys go to QWidget, which lets them pass upward.
void CSimControlPageWnd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NotifyChanged();
        return;
    case Qt::Key_Escape:
        Refresh();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The type is compared along with the id, which makes the cast valid: the id of a combo box or
// value edit gives null here. The two lookups below follow the same rule.
QCheckBox* CSimControlPageWnd::CheckBox(int id) const {
    for (const Binding& b : m_bindings)
        if (b.id == id && b.type == Type::Check)
            return static_cast<QCheckBox*>(b.control);
    return nullptr;
}

QComboBox* CSimControlPageWnd::ComboBox(int id) const {
    for (const Binding& b : m_bindings)
        if (b.id == id && b.type == Type::Combo)
            return static_cast<QComboBox*>(b.control);
    return nullptr;
}

QDateTimeEdit* CSimControlPageWnd::DatePicker(int id) const {
    for (const Binding& b : m_bindings)
        if (b.id == id && b.type == Type::Date)
            return static_cast<QDateTimeEdit*>(b.control);
    return nullptr;
}

// The template number is only kept for TemplateId(); the layout comes entirely from the order of
// the Add calls, in this page and the ones that follow.
CSimButtonPage::CSimButtonPage(QWidget* parent) : CSimControlPageWnd(11132, parent) {
    AddCheck(1173, "Pushed", Field(&CSimButtonItem::pushed));
    AddCheck(1175, "DefaultButton", Field(&CSimButtonItem::defaultButton));
    AddCheck(kFlatId, "Flat", Field(&CSimButtonItem::flat));
    AddCheck(kMultiLineId, "MultiLine", Field(&CSimButtonItem::multiLine));
}

// CSimRadioBoxPage inherits this constructor, so the items of both kinds must be of class
// CSimCheckItem for the field casts to hold.
CSimCheckBoxPage::CSimCheckBoxPage(QWidget* parent) : CSimControlPageWnd(11136, parent) {
    AddCheck(1192, "Checked", Field(&CSimCheckItem::checked));
    AddCheck(1193, "TextOnLeft", Field(&CSimCheckItem::textOnLeft));
    AddCheck(kFlatId, "Flat", Field(&CSimCheckItem::flat));
    AddCheck(kMultiLineId, "MultiLine", Field(&CSimCheckItem::multiLine));
}

CSimGroupBoxPage::CSimGroupBoxPage(QWidget* parent) : CSimControlPageWnd(11141, parent) {
    // The extra first entry shifts the indices: Left is 1 here, while on the static and edit pages
    // Left is 0 and 1 means Centered.
    AddCombo(kAlignId, "Align", {"Default", "Left", "Right", "Center"},
             Field(&CSimGroupBoxItem::align));
    AddCheck(kFlatId, "Flat", Field(&CSimGroupBoxItem::flat));
}

CSimStaticPage::CSimStaticPage(QWidget* parent) : CSimControlPageWnd(11137, parent) {
    AddCombo(kAlignId, "Align", {"Left", "Centered", "Right"}, Field(&CSimStaticItem::align));
    AddCheck(1195, "CenterVertically", Field(&CSimStaticItem::centerVertically));
    AddCheck(1196, "NoPrefix", Field(&CSimStaticItem::noPrefix));
    AddCheck(1197, "Sunken", Field(&CSimStaticItem::sunken));
    AddCheck(kBorderId, "Border", Field(&CSimStaticItem::border));
}

CSimEditPage::CSimEditPage(QWidget* parent) : CSimControlPageWnd(11138, parent) {
    AddCombo(kAlignId, "Align", {"Left", "Centered", "Right"}, Field(&CSimEditItem::align));
    AddCheck(kMultiLineId, "Multiline", Field(&CSimEditItem::multiline));
    AddCheck(kHorizontalScrollId, "Horizontal Scroll", Field(&CSimEditItem::horizontalScroll));
    AddCheck(kVerticalScrollId, "Vertical Scroll", Field(&CSimEditItem::verticalScroll));
    AddCheck(kScrollBarOnLeftId, "ScrollBar On Left", Field(&CSimEditItem::scrollBarOnLeft));
}

CSimListBoxPage::CSimListBoxPage(QWidget* parent) : CSimControlPageWnd(11139, parent) {
    AddCheck(kSortId, "Sort", Field(&CSimListBoxItem::sort));
    AddCheck(kHorizontalScrollId, "Horizontal Scroll", Field(&CSimListBoxItem::horizontalScroll));
    AddCheck(kVerticalScrollId, "Vertical Scroll", Field(&CSimListBoxItem::verticalScroll));
    AddCheck(kScrollBarOnLeftId, "ScrollBar On Left", Field(&CSimListBoxItem::scrollBarOnLeft));
    AddCheck(kNoIntegralHeightId, "No Integer Height", Field(&CSimListBoxItem::noIntegralHeight));
}

CSimComboBoxPage::CSimComboBoxPage(QWidget* parent) : CSimControlPageWnd(11140, parent) {
    // The shared id carries the combo box type here, not an alignment: 0 is Dropdown, 1 Simple, 2
    // DropList.
    AddCombo(kAlignId, "Type", {"Dropdown", "Simple", "DropList"}, Field(&CSimComboBoxItem::type));
    AddCheck(kSortId, "Sort", Field(&CSimComboBoxItem::sort));
    AddCheck(kVerticalScrollId, "Vertical Scroll", Field(&CSimComboBoxItem::verticalScroll));
    AddCheck(kNoIntegralHeightId, "No Integer Height", Field(&CSimComboBoxItem::noIntegralHeight));
}

CSimDialogPage::CSimDialogPage(QWidget* parent) : CSimControlPageWnd(11133, parent) {
    AddCheck(1186, "TitleBar", Field(&CSimDialogItem::captionBar));
    AddCheck(1187, "SystemMenu", Field(&CSimDialogItem::systemMenu));
    AddCheck(1188, "MinimizeBox", Field(&CSimDialogItem::minimizeBox));
    AddCheck(1189, "MaximizeBox", Field(&CSimDialogItem::maximizeBox));
    AddCheck(1191, "ContextHelp", Field(&CSimDialogItem::contextHelp));
    AddCheck(1192, "ToolWindow", Field(&CSimDialogItem::toolWindow));
    AddCheck(1190, "Right To Left Layout", Field(&CSimDialogItem::rightToLeft));
}

CSimProgressPage::CSimProgressPage(QWidget* parent) : CSimControlPageWnd(11134, parent) {
    AddValue(kPositionId, "Position", 0, 100, Field(&CSimProgressItem::position));
}

// CSimVScrollPage inherits this constructor, so both scroll bar kinds must have items of class
// CSimScrollItem.
CSimHScrollPage::CSimHScrollPage(QWidget* parent) : CSimControlPageWnd(11144, parent) {
    AddValue(1148, "Page", 0, 10000, Field(&CSimScrollItem::page));
    AddValue(1204, "Maximum scrolling", 0, 10000, Field(&CSimScrollItem::maximum));
    AddValue(kPositionId, "Position", 0, 10000, Field(&CSimScrollItem::position));
}

CSimSliderPage::CSimSliderPage(QWidget* parent) : CSimControlPageWnd(11145, parent) {
    AddCombo(1204, "Orientation", {"Horizontal", "Vertical"}, Field(&CSimSliderItem::orientation));
    AddCombo(1205, "Point", {"Both", "Top/Left", "Bottom/Right"}, Field(&CSimSliderItem::point));
    AddValue(1206, "Range", 1, 1000, Field(&CSimSliderItem::range));
    // At least 1: the tick frequency divides the range by it.
    AddValue(1208, "Tick", 1, 1000, Field(&CSimSliderItem::tick));
    AddValue(1209, "Selection", 0, 1000, Field(&CSimSliderItem::selectionStart));
    // Shares the row of the selection start: orientation, point, range and tick take rows 0 to 3,
    // both selection edits row 4, and the position row 5.
    AddValue(1210, "", 0, 1000, Field(&CSimSliderItem::selectionEnd), true);
    AddValue(kPositionId, "Position", 0, 1000, Field(&CSimSliderItem::position));
    AddCheck(1207, "Tick Marks", Field(&CSimSliderItem::ticksShown));
    AddCheck(1211, "Auto Tick", Field(&CSimSliderItem::autoTick));
    AddCheck(1212, "Enable Selection", Field(&CSimSliderItem::enableSelection));
    AddCheck(kBorderId, "Border", Field(&CSimSliderItem::border));
}

// With no bindings an exchange moves nothing, yet the page can be bound and refreshed like the
// others.
CSimSpinPage::CSimSpinPage(QWidget* parent) : CSimControlPageWnd(11206, parent) {}

CSimTabPage::CSimTabPage(QWidget* parent) : CSimControlPageWnd(11146, parent) {
    AddCombo(kAlignId, "Align", {"Right justify", "Fixed width", "Ragged right"},
             Field(&CSimTabItem::align));
    AddValue(1213, "Select", 0, 100, Field(&CSimTabItem::select));
    AddCheck(1208, "Button", Field(&CSimTabItem::button));
    AddCheck(1152, "Bottom", Field(&CSimTabItem::bottom));
    AddCheck(1214, "Vertical", Field(&CSimTabItem::vertical));
    AddCheck(kBorderId, "Border", Field(&CSimTabItem::border));
    AddCheck(1215, "HotTrack", Field(&CSimTabItem::hotTrack));
}

// Both the format combo box and the picker must be added here, since AfterExchange uses them
// without a null check.
CSimDateTimePage::CSimDateTimePage(QWidget* parent) : CSimControlPageWnd(11147, parent) {
    AddCombo(kDateFormatId, "Format", {"Short Date", "Long Date", "Time"},
             Field(&CSimDateTimeItem::format));
    AddDate(kDatePickerId, "Time", Field(&CSimDateTimeItem::time));
    AddCheck(1217, "UseSpinCtrl", Field(&CSimDateTimeItem::useSpinControl));
    AddCheck(1218, "showNone", Field(&CSimDateTimeItem::showNone));
}

// Switches the display only after all bindings were exchanged. When the user changes the format,
// the picker is thus still read under its old display, and the half hidden there comes from the
// item.
void CSimDateTimePage::AfterExchange() {
    QDateTimeEdit* picker = DatePicker(kDatePickerId);
    const QComboBox* format = ComboBox(kDateFormatId);
    // Any other index, including -1 for no choice, gives the date display.
    const bool time = format->currentIndex() == kTimeFormat;
    const QString display = time ? QStringLiteral("HH:mm:ss") : QString::fromLatin1(kDateDisplay);
    // With the display already right, the picker's range and value are left alone.
    if (picker->displayFormat() == display)
        return;
    // A time display pins the picker to the day it shows when the format
    // changes: the item's day. A date display frees the day again.
    const auto* item = static_cast<const CSimDateTimeItem*>(GetItem());
    if (item)
        picker->setDateTime(FromSeconds(item->time));
    picker->setDisplayFormat(display);
    // The one-day range left by a time display must be widened before the item's time is set
    // again, or a time on another day would be held to the old day.
    if (!time)
        SetFullRange(*picker);
    // Set once more now that format and range are final. For 90000 a switch to the time display
    // pins 2 January 1970 and shows 01:00:00.
    if (item)
        picker->setDateTime(FromSeconds(item->time));
}

// The picker here always shows a date, so the time of day in the item's field is kept when another
// day is picked.
CSimMonthCalendarPage::CSimMonthCalendarPage(QWidget* parent) : CSimControlPageWnd(11148, parent) {
    AddDate(kDatePickerId, "today", Field(&CSimMonthCalendarItem::today));
    AddCheck(1220, "DayState", Field(&CSimMonthCalendarItem::dayState));
    AddCheck(1221, "NoTodayCircle", Field(&CSimMonthCalendarItem::noTodayCircle));
    AddCheck(1222, "NoToday", Field(&CSimMonthCalendarItem::noToday));
    AddCheck(1223, "WeekNumbers", Field(&CSimMonthCalendarItem::weekNumbers));
}

CSimMessageBoxPage::CSimMessageBoxPage(QWidget* parent) : CSimControlPageWnd(11135, parent) {}

namespace {

// Gives the page constructors one common function signature, so that the table below can hold them
// as plain pointers.
template <class Page> std::unique_ptr<CSimControlPageWnd> MakePage(QWidget* parent) {
    return std::make_unique<Page>(parent);
}

// Each row pairs a kind with a page whose fields belong to that kind's item class. A wrong pairing
// would still compile, as the cast to the item class is not checked.
const struct {
    int kind;
    std::unique_ptr<CSimControlPageWnd> (*make)(QWidget* parent);
} kPages[] = {
    {kSimButton, MakePage<CSimButtonPage>},
    {kSimCheckBox, MakePage<CSimCheckBoxPage>},
    {kSimRadioBox, MakePage<CSimRadioBoxPage>},
    {kSimGroupBox, MakePage<CSimGroupBoxPage>},
    {kSimStatic, MakePage<CSimStaticPage>},
    {kSimEdit, MakePage<CSimEditPage>},
    {kSimListBox, MakePage<CSimListBoxPage>},
    {kSimComboBox, MakePage<CSimComboBoxPage>},
    {kSimDialog, MakePage<CSimDialogPage>},
    {kSimProgress, MakePage<CSimProgressPage>},
    {kSimHScroll, MakePage<CSimHScrollPage>},
    {kSimVScroll, MakePage<CSimVScrollPage>},
    {kSimSlider, MakePage<CSimSliderPage>},
    {kSimSpin, MakePage<CSimSpinPage>},
    {kSimTab, MakePage<CSimTabPage>},
    {kSimDateTime, MakePage<CSimDateTimePage>},
    {kSimMonthCalendar, MakePage<CSimMonthCalendarPage>},
};

} // namespace

// The caller owns the page although it is also a child of parent, so the page must be destroyed
// before parent, which would otherwise delete it too.
std::unique_ptr<CSimControlPageWnd> CreateSimControlPage(CSimControlItem& item, QWidget* parent) {
    std::unique_ptr<CSimControlPageWnd> page;
    // The search runs to the end of the table, so if a kind were listed twice the later row would
    // win.
    for (const auto& entry : kPages)
        if (entry.kind == item.GetKind())
            page = entry.make(parent);
    // A kind without a row, the message box among them, gets the empty page, so the result is
    // never null.
    if (!page)
        page = std::make_unique<CSimMessageBoxPage>(parent);
    // Binding waits until the constructor has added all the controls, so an exchange finds the
    // complete set.
    page->SetItem(&item);
    return page;
}
