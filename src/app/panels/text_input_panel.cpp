/*
 * Keeps one set of text attributes, m_attrib, in step with the panel's controls, the text tool and
 * the current text figure. A changed control goes through ApplyToTextFigure: TakeControls reads
 * the controls into m_attrib and passes it to the defaults and the tool, then WriteInto changes
 * the figure. Typing takes the same path through OnTextTyped but holds its undo step open across
 * keystrokes until EndTypingRun commits it. LoadFromFigure works the other way, from figure to
 * controls, with m_loading raised so that signals from controls being filled are not taken for the
 * user's input.
 */
#include "app/panels/text_input_panel.h"

#include "app/panels/tool_option_page.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_model.h"
#include "foundation/text/font_list.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "tools/text_tools.h"
#include "ui/picture_button.h"
#include "ui/value_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include <string>
#include <vector>

namespace {

// Runs work, which reloads the panels, and gives the focus back to the
// control the user was in.
template <class Work> void KeepingFocus(Work work) {
    QWidget* focus = QApplication::focusWidget();
    work();
    if (focus)
        focus->setFocus();
}

// The picture is named without an extension, since the constructor tries it as a program picture
// first and adds ".tga" only for the fallback.
struct CPictureButton {
    int id;
    const char* text;
    const char* picture;
};

// This order is the order on the tool row. The choice itself is an index into kAlignmentIds, not
// into this table.
const CPictureButton kAlignmentButtons[] = {
    {521, "Horizon left align", "TextAlignLeft"},
    {526, "Horizon Center align", "TextAlignCenter"},
    {1050, "Horizon right align", "TextAlignRight"},
    {1053, "Horizon left-right align", "TextAlignJustify"},
    {1054, "Vertical left align", "TextVAlignLeft"},
    {1055, "Vertical Center align", "TextVAlignCenter"},
    {1056, "Vertical right align", "TextVAlignRight"},
    {1057, "Vertical left-right align", "TextVAlignJustify"},
};

const char* const kSymbolFonts[] = {"Webdings", "Wingdings", "Wingdings 2", "Wingdings 3"};

// Encodes in one or two bytes, so the code must stay below 0x800. For 0xE9 the upper bits give
// 0xC0 | 3 = 0xC3 and the lower six give 0x80 | 0x29 = 0xA9.
std::string Utf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// The edit box's text with its line breaks as line feeds. Unlike the box's
// plain-text form, it keeps no-break spaces.
QString EditBoxText(const QPlainTextEdit* edit) {
    QString text = edit->document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// An empty text that is not in the list gives index -1, which clears the selection. Inserting and
// selecting both can send currentIndexChanged, so callers raise m_loading first.
void SelectByText(QComboBox* combo, const QString& text) {
    int index = combo->findText(text);
    // A face the list lacks (a text made on another system) is kept.
    if (index < 0 && !text.isEmpty()) {
        combo->insertItem(0, text);
        index = 0;
    }
    combo->setCurrentIndex(index);
}

} // namespace

CTextInputPanel::CTextInputPanel(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_fontList(new QComboBox(this)),
      m_symbolFontList(new QComboBox(this)), m_textEdit(new QPlainTextEdit(this)),
      m_symbolList(new QListWidget(this)),
      m_textMode(new QRadioButton(QStringLiteral("Input Text"), this)),
      m_symbolMode(new QRadioButton(QStringLiteral("Special Symbol"), this)),
      m_recalc(new QCheckBox(
          QStringLiteral("Recalculate font size when creating a new text object"), this)) {
    setObjectName(QStringLiteral("TextInputPanel"));
    // Must come before the UpdateData(false) below, which fills the controls from m_attrib.
    LoadDefaultTextAttrib(m_attrib);
    m_fontList->setObjectName(QString::number(kFontList));
    m_symbolFontList->setObjectName(QString::number(kSymbolFontList));
    m_textEdit->setObjectName(QString::number(kTextEdit));
    m_symbolList->setObjectName(QString::number(kSymbolList));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Font"), this), 0, 0);
    grid->addWidget(m_fontList, 0, 1, 1, 3);
    // Shares its cell with the list of text fonts, as the symbol list shares one with the edit
    // box; ShowModeControls keeps one of each pair visible.
    grid->addWidget(m_symbolFontList, 0, 1, 1, 3);
    for (const char* face : kSymbolFonts)
        m_symbolFontList->addItem(QString::fromLatin1(face));

    auto addPicture = [this](int id, const QString& text, const char* picture) {
        auto* button = new CBmpBtn(id, text, this);
        if (!button->SetProgramPicture(QString::fromLatin1(picture), text))
            button->SetImage(QStringLiteral("%1.tga").arg(QLatin1String(picture)), true, text);
        button->SetCheckable(true);
        button->setFixedSize(26, 26);
        return button;
    };
    auto* styleRow = new QHBoxLayout;
    for (const auto& [id, text] : {std::pair{int(kItalic), "Italic"}, {int(kBold), "Bold"}}) {
        CBmpBtn* button = addPicture(id, QString::fromLatin1(text), text);
        connect(button, &CBmpBtn::clicked, this, [this](int clicked) { OnStyleClicked(clicked); });
        styleRow->addWidget(button);
    }
    for (const CPictureButton& entry : kAlignmentButtons) {
        CBmpBtn* button = addPicture(entry.id, QString::fromLatin1(entry.text), entry.picture);
        connect(button, &CBmpBtn::clicked, this, [this] { OnAlignmentClicked(); });
        styleRow->addWidget(button);
    }
    styleRow->addStretch();
    grid->addLayout(styleRow, 1, 0, 1, 4);

    // Each entry makes a button and, one column to its right, the edit for the same measure. Both
    // buttons open the same menu, which sets width and height together.
    const struct {
        int buttonId;
        const char* buttonText;
        int editId;
        int row;
        int column;
    } sizes[] = {{kWidthMenu, "Width", kCharWidth, 2, 0},
                 {kHeightMenu, "Height", kCharHeight, 2, 2}};
    for (const auto& size : sizes) {
        auto* button = new QPushButton(QString::fromLatin1(size.buttonText), this);
        button->setObjectName(QString::number(size.buttonId));
        connect(button, &QPushButton::clicked, this, [this, button] { ShowSizeMenu(button); });
        grid->addWidget(button, size.row, size.column);
        auto* edit = new CValueEditCtrl(this, size.editId, 0);
        edit->SetRange(kMinCharSize, kMaxCharSize);
        edit->SetFormat(4, 0);
        grid->addWidget(edit, size.row, size.column + 1);
    }
    const struct {
        const char* label;
        int editId;
        int column;
    } spacings[] = {{"Pitch", kPitch, 0}, {"Distance", kDistance, 2}};
    for (const auto& spacing : spacings) {
        grid->addWidget(new QLabel(QString::fromLatin1(spacing.label), this), 3, spacing.column);
        auto* edit = new CValueEditCtrl(this, spacing.editId, 0);
        edit->SetRange(-1024, 1024);
        edit->SetFormat(4, 1);
        grid->addWidget(edit, 3, spacing.column + 1);
    }
    for (const int id : {int(kCharWidth), int(kCharHeight), int(kPitch), int(kDistance)}) {
        // Waits for the end of an edit, so the values passed on the way to it do not each change
        // the figure.
        connect(ValueEdit(id), &CCustomControl::Command, this, [this](int, int code) {
            if (code == kNotifyChangeComplete)
                ApplyToTextFigure();
        });
    }

    m_textMode->setObjectName(QString::number(kTextMode));
    m_symbolMode->setObjectName(QString::number(kSymbolMode));
    grid->addWidget(m_textMode, 4, 0, 1, 2);
    grid->addWidget(m_symbolMode, 4, 2, 1, 2);
    grid->addWidget(m_textEdit, 5, 0, 1, 4);
    grid->addWidget(m_symbolList, 5, 0, 1, 4);
    m_symbolList->setViewMode(QListView::IconMode);
    m_symbolList->setFlow(QListView::LeftToRight);
    m_symbolList->setWrapping(true);
    m_symbolList->setResizeMode(QListView::Adjust);
    m_symbolList->setGridSize(QSize(64, 72));
    m_recalc->setObjectName(QString::number(kRecalcFontSize));
    grid->addWidget(m_recalc, 6, 0, 1, 4);
    auto* hint =
        new QLabel(QStringLiteral("Drag and Drop Area on the Canvas to Create Text Object"), this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 7, 0, 1, 4);
    grid->setRowStretch(5, 1);

    std::vector<std::string> families;
    EnumTrueTypeFamilies(families);
    for (const std::string& family : families)
        m_fontList->addItem(QString::fromStdString(family));

    m_symbolFontList->setCurrentIndex(0);
    // Filled before the UpdateData below, which may select a row in it.
    FillSymbolList();
    UpdateData(false);
    ShowModeControls();

    // The signals from here on are connected after the first filling of the controls, so building
    // the panel changes no figure.
    connect(m_textMode, &QRadioButton::clicked, this, [this] { OnModeClicked(); });
    connect(m_symbolMode, &QRadioButton::clicked, this, [this] { OnModeClicked(); });
    connect(m_fontList, &QComboBox::currentIndexChanged, this, [this] { ApplyToTextFigure(); });
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] { OnTextTyped(); });
    m_textEdit->installEventFilter(this);
    // Each keystroke starts the timer again, so it fires only after a pause of kTypingRunMs.
    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(kTypingRunMs);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { EndTypingRun(); });
    // The controls are stored first because RebuildSymbolFont takes the face from m_attrib, not
    // from the combo box. During a load that store would read half-filled controls back, hence the
    // guard.
    connect(m_symbolFontList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        UpdateData(true);
        RebuildSymbolFont();
        ApplyToTextFigure();
    });
    // The row is -1 when the list has no current item. The row is remembered before applying,
    // because the exchange builds the text from m_selectedSymbol and does not ask the list.
    connect(m_symbolList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_selectionGuard || m_loading || row < 0)
            return;
        m_selectedSymbol = row;
        ApplyToTextFigure();
    });
    connect(m_recalc, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        SyncTool();
        ::ApplyPanelToCurrentObject(Scene());
    });

    Observer().Attach(&Scene());
    Observer().SetHints({kHintAll, kHintProject});
}

CTextInputPanel::~CTextInputPanel() {
    // Ending the run tells the scene's observers; this panel, half gone,
    // is no longer one of them.
    Scene().RemoveObserver(&Observer());
    // Commits what was typed last and also takes back the closer given to the undo manager, which
    // captures this panel and must not outlive it.
    EndTypingRun();
    SaveDefaultTextAttrib(m_attrib);
}

QRadioButton* CTextInputPanel::ModeButton(int id) const {
    return id == kSymbolMode ? m_symbolMode : id == kTextMode ? m_textMode : nullptr;
}

// Null for an unknown id. DoDataExchange uses the result unchecked, so the two style ids and every
// id in kAlignmentIds must have a button made in the constructor.
CBmpBtn* CTextInputPanel::Button(int id) const {
    for (CBmpBtn* button : findChildren<CBmpBtn*>()) {
        if (button->Id() == id)
            return button;
    }
    return nullptr;
}

CValueEditCtrl* CTextInputPanel::ValueEdit(int id) const {
    return FindControlAs<CValueEditCtrl>(this, id);
}

// The recalculate flag is taken from the tool before SyncTool writes to it; in the other order the
// panel would overwrite the tool's setting. The text attributes go only from the panel to the
// tool. A null tool detaches it.
void CTextInputPanel::SetTool(CTextTool* tool) {
    m_tool = tool;
    if (m_tool)
        SetRecalcFontSize(m_tool->GetRecalcFontSize());
    SyncTool();
}

void CTextInputPanel::SyncTool() {
    if (!m_tool)
        return;
    m_tool->TextAttrib().Copy(m_attrib);
    m_tool->SetRecalcFontSize(m_recalcFontSize != 0);
}

// Fills the controls and the tool but leaves the current figure alone, since m_loading holds back
// the control signals meanwhile.
void CTextInputPanel::SetTextAttrib(const CTextAttrib& attrib) {
    m_attrib.Copy(attrib);
    UpdateData(false);
    ShowModeControls();
    SyncTool();
}

// The check box is connected by clicked, which setChecked does not send, so this does not apply
// anything to the current object.
void CTextInputPanel::SetRecalcFontSize(int on) {
    m_recalcFontSize = on ? 1 : 0;
    m_recalc->setChecked(m_recalcFontSize != 0);
}

// Asks the check box itself, so the member is brought up to date on the way.
int CTextInputPanel::GetRecalcFontSize() {
    m_recalcFontSize = m_recalc->isChecked() ? 1 : 0;
    return m_recalcFontSize;
}

// Saving reads the controls into m_attrib, loading fills them from it; the four numbers at the end
// go through the same calls in both directions. In symbol mode the text is a single symbol and the
// edit box is left as it is, so its content is still there on the way back to text mode.
void CTextInputPanel::DoDataExchange(CDataExchange& dx) {
    const bool saving = dx.IsSaving();
    CFontStyle& font = m_attrib.fontStyle;
    if (saving) {
        m_attrib.symbolMode = m_symbolMode->isChecked() ? 1 : 0;
        if (m_attrib.symbolMode) {
            font.faceName = m_symbolFontList->currentText().toStdString();
            m_attrib.text = Utf8(char32_t(m_selectedSymbol + kFirstSymbolCode));
        } else {
            const QString shown = EditBoxText(m_textEdit);
            // While the box still shows what was loaded, the source string is kept as it came, not
            // rebuilt from the box. A byte that is not valid UTF-8 shows as a replacement
            // character, yet goes back unchanged. The first real edit replaces the source with the
            // box's text.
            if (shown != m_shownText) {
                m_shownText = shown;
                m_shownSource = shown.toStdString();
            }
            m_attrib.text = m_shownSource;
            font.faceName = m_fontList->currentText().toStdString();
        }
        m_recalcFontSize = m_recalc->isChecked() ? 1 : 0;
        font.italic = Button(kItalic)->GetCheck() ? 1 : 0;
        font.bold = Button(kBold)->GetCheck() ? 1 : 0;
        // The index holds both choices: 0 to 3 for horizontal text, 4 to 7 for vertical. Index 6
        // gives vertical 1 and alignment 2, and loading turns these back into 2 + 4 = 6.
        m_attrib.vertical = m_alignmentIndex >= 4 ? 1 : 0;
        m_attrib.alignment = m_alignmentIndex % 4;
    } else {
        // Raised before the first control is touched: filling the combo boxes and the edit box
        // sends change signals, which would otherwise write a half-loaded panel into the figure.
        m_loading = true;
        (m_attrib.symbolMode ? m_symbolMode : m_textMode)->setChecked(true);
        if (m_attrib.symbolMode) {
            SelectByText(m_symbolFontList, QString::fromStdString(font.faceName));
            // The symbol is the text's first character; a UTF-8 text may
            // spell it in two bytes.
            const std::u32string codes = DecodeUtf8(m_attrib.text);
            const int code = codes.empty() ? 0 : int(codes[0]);
            // A code outside the symbol range leaves the selected symbol as it was.
            if (code >= kFirstSymbolCode && code < kFirstSymbolCode + kSymbolCount) {
                m_selectedSymbol = code - kFirstSymbolCode;
                m_selectionGuard = true;
                m_symbolList->setCurrentRow(m_selectedSymbol);
                m_selectionGuard = false;
            }
        } else {
            // The box is refilled only when its text really differs. setPlainText puts the cursor
            // at the start and drops the box's own undo history, which would disturb the user at
            // the reload after each keystroke.
            if (m_attrib.text != m_shownSource || EditBoxText(m_textEdit) != m_shownText) {
                m_textEdit->setPlainText(QString::fromStdString(m_attrib.text));
                m_shownSource = m_attrib.text;
                // Read back from the box and not taken from the source, because the box may hold
                // the text in another form and the next comparison is made with the box.
                m_shownText = EditBoxText(m_textEdit);
            }
            SelectByText(m_fontList, QString::fromStdString(font.faceName));
        }
        m_recalc->setChecked(m_recalcFontSize != 0);
        Button(kItalic)->SetCheck(font.italic & 0xFF ? 1 : 0);
        Button(kBold)->SetCheck(font.bold ? 1 : 0);
        // A stored alignment out of range is brought to the nearest valid one, so the index stays
        // within 0 to 7: alignment 9 in vertical text gives 3 + 4 = 7.
        m_alignmentIndex = std::clamp(m_attrib.alignment, 0, 3) + (m_attrib.vertical ? 4 : 0);
        for (size_t i = 0; i < kAlignmentIds.size(); ++i)
            Button(kAlignmentIds[i])->SetCheck(int(i) == m_alignmentIndex);
    }
    DDX_EditCtrlInt(dx, kCharWidth, font.width);
    DDX_EditCtrlInt(dx, kCharHeight, font.height);
    DDX_EditCtrl(dx, kPitch, m_attrib.pitch);
    DDX_EditCtrl(dx, kDistance, m_attrib.lineDistance);
    // Lowered last, so the four number edits above are still covered when loading.
    m_loading = false;
}

// Goes by m_attrib and not by the radio buttons, so it belongs after an exchange in either
// direction.
void CTextInputPanel::ShowModeControls() {
    const bool symbols = m_attrib.symbolMode != 0;
    m_symbolFontList->setVisible(symbols);
    m_symbolList->setVisible(symbols);
    m_fontList->setVisible(!symbols);
    m_textEdit->setVisible(!symbols);
}

// Takes the face from m_attrib, so a new choice must be stored before the call. Without a selected
// symbol font the list keeps its font.
void CTextInputPanel::RebuildSymbolFont() {
    if (m_symbolFontList->currentIndex() < 0)
        return;
    QFont font(QString::fromStdString(m_attrib.fontStyle.faceName));
    font.setPixelSize(64);
    m_symbolList->setFont(font);
}

// Row i shows the code kFirstSymbolCode + i, so a row number and m_selectedSymbol mean the same.
// The guard covers clear and setCurrentRow, whose signals would otherwise count as a choice by the
// user.
void CTextInputPanel::FillSymbolList() {
    m_selectionGuard = true;
    m_symbolList->clear();
    RebuildSymbolFont();
    for (int i = 0; i < kSymbolCount; ++i)
        m_symbolList->addItem(QString(QChar(char16_t(kFirstSymbolCode + i))));
    m_symbolList->setCurrentRow(m_selectedSymbol);
    m_selectionGuard = false;
}

void CTextInputPanel::OnModeClicked() {
    // Stored first, because both the font and the visible controls below depend on the new mode in
    // m_attrib.
    UpdateData(true);
    if (m_attrib.symbolMode)
        RebuildSymbolFont();
    ShowModeControls();
    ApplyToTextFigure();
}

void CTextInputPanel::OnAlignmentClicked() {
    // The click has toggled the button: the first checked one other than
    // the current is the new choice.
    for (size_t i = 0; i < kAlignmentIds.size(); ++i) {
        if (int(i) != m_alignmentIndex && Button(kAlignmentIds[i])->GetCheck()) {
            // The buttons exclude each other by this code alone. With index 1 current and button 6
            // clicked, button 1 is released and the index becomes 6. A click on the current button
            // finds no other checked one and leaves the index unchanged.
            Button(kAlignmentIds[size_t(m_alignmentIndex)])->SetCheck(0);
            m_alignmentIndex = int(i);
            break;
        }
    }
    ApplyToTextFigure();
}

// The id is not needed: the exchange reads both style buttons.
void CTextInputPanel::OnStyleClicked(int id) {
    (void)id;
    ApplyToTextFigure();
}

void CTextInputPanel::ShowSizeMenu(QWidget* anchor) {
    QMenu menu(this);
    for (const int size : kMenuSizes) {
        QAction* action = menu.addAction(QStringLiteral("%1 x %1").arg(size));
        connect(action, &QAction::triggered, this, [this, size] { OnSizeCommand(size); });
    }
    // Opens below the button, or at the mouse pointer without one.
    menu.exec(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

void CTextInputPanel::OnSizeCommand(int size) {
    // Takes the other controls in first; the reload two lines down would otherwise put back their
    // older values.
    UpdateData(true);
    m_attrib.fontStyle.width = m_attrib.fontStyle.height = size;
    UpdateData(false);
    ApplyToTextFigure();
}

// Returns the current figure if it is a plain text, else null; a CTextObject with another type
// name is not edited here. The defaults and the tool are updated in either case, so with no text
// selected the controls still set up the next one.
CTextObject* CTextInputPanel::TakeControls() {
    UpdateData(true);
    SaveDefaultTextAttrib(m_attrib);
    SyncTool();
    CGraph* current = Scene().GetCurrentObject();
    auto* text = dynamic_cast<CTextObject*>(current);
    return text && current->GetTypeName() == "Text" ? text : nullptr;
}

// The caller must have begun the figure change already, so that the state before this write is
// recorded: ApplyToTextFigure wraps the call in ChangeFigure, OnTextTyped opens its run first.
void CTextInputPanel::WriteInto(CTextObject& text) {
    // The arrangement belongs to the text tool panel: the figure keeps its own.
    const CTextAttrib& own = text.GetTextAttrib();
    // Works on a copy, so m_attrib itself is not altered by the figure's four values.
    CTextAttrib applied;
    applied.Copy(m_attrib);
    applied.rotateChar = own.rotateChar;
    applied.arrangement = own.arrangement;
    applied.reverseCharOrder = own.reverseCharOrder;
    applied.baseline = own.baseline;
    text.SetTextAttrib(applied);
    if (CFigureEditState* state = text.GetEditState())
        state->LoadTextPath(false);
    text.SetModified(1);
    text.GetKeyTracks().NotifyChanged();
}

// Needed while typing: the commit that tells the observers comes only at the end of the run, so
// each keystroke reloads this panel and notifies the scene by hand.
void CTextInputPanel::Reload() {
    KeepingFocus([this] {
        OnSceneUpdate();
        Observer().NotifyChange(kHintProject);
    });
}

void CTextInputPanel::ApplyToTextFigure() {
    if (m_loading)
        return;
    // Closes an open run before the new change, so the typed text and this change are separate
    // undo steps.
    EndTypingRun();
    CTextObject* text = TakeControls();
    if (!text)
        return;
    KeepingFocus([&] { ChangeFigure(Scene(), *text, [&] { WriteInto(*text); }); });
}

void CTextInputPanel::OnTextTyped() {
    // setPlainText sends textChanged too; a text being loaded must not start a run.
    if (m_loading)
        return;
    CTextObject* text = TakeControls();
    if (!text)
        return;
    // A run of keystrokes into one figure is one undo step: the "before"
    // comes with the first key, the "after" when the run ends.
    if (!m_typingRun || &m_typingRun->Figure() != text) {
        EndTypingRun();
        // Made before WriteInto, since it has to record the figure as it was before the first key.
        m_typingRun = std::make_unique<CFigureChange>(Scene(), *text);
        // A step taken back or again before the pause ends the run first.
        Scene().GetUndoManager().SetPendingEditCloser([this] { EndTypingRun(); });
    }
    WriteInto(*text);
    m_typingTimer.start();
    Reload();
}

// May be called at any time and more than once, by the timer, the loss of focus, another change,
// undo or the destructor; without an open run it just stops the timer.
void CTextInputPanel::EndTypingRun() {
    m_typingTimer.stop();
    if (!m_typingRun)
        return;
    // Taken out first: the observers the run tells reload this panel.
    const std::unique_ptr<CFigureChange> run = std::move(m_typingRun);
    // The closer stands for an open run, so it is withdrawn before the commit.
    Scene().GetUndoManager().SetPendingEditCloser(nullptr);
    run->Commit();
}

bool CTextInputPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textEdit && event->type() == QEvent::FocusOut)
        EndTypingRun();
    // The event is only watched and goes on to the base class, so the box still handles its loss
    // of focus.
    return COptionPanel::eventFilter(watched, event);
}

void CTextInputPanel::LoadFromFigure(CGraph* figure) {
    const auto* text = dynamic_cast<const CTextObject*>(figure);
    // Another figure, or none, ends the run; the reload after a keystroke brings the same figure
    // and leaves it open.
    if (m_typingRun && figure != &m_typingRun->Figure())
        EndTypingRun();
    // Without a plain text figure the panel keeps its last values, ready for the next text.
    if (!text || figure->GetTypeName() != "Text")
        return;
    m_attrib.Copy(text->GetTextAttrib());
    // Compared before UpdateData, which sets the combo box to the new face and would hide the
    // difference.
    const bool faceChanged =
        m_symbolFontList->currentText().toStdString() != m_attrib.fontStyle.faceName;
    UpdateData(false);
    ShowModeControls();
    if (m_attrib.symbolMode && faceChanged)
        RebuildSymbolFont();
    // Gives the tool the loaded attributes as well, so it matches what the panel now shows.
    SyncTool();
}
