// The text tool's option panel: the text (or one symbol of a symbol font),
// the font face, the character width and height, the pitch and line
// distance, bold and italic, and one of eight alignments. Every change is
// saved at once as the default text attributes and written into the
// selected Text figure as one undo step; the text tool creates new texts
// with the panel's attributes.
#pragma once

#include "figures/text/text_attrib.h"
#include "ui/option_panel.h"

#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <string>

class CBmpBtn;
class CFigureChange;
class CTextObject;
class CTextTool;
class CValueEditCtrl;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

class CTextInputPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 1051;
    enum ControlId : int {
        kFontList = 428,
        kSymbolFontList = 11267,
        kItalic = 716,
        kBold = 1058,
        kCharWidth = 1157,
        kCharHeight = 1159,
        kWidthMenu = 1301,
        kHeightMenu = 1302,
        kPitch = 706,
        kDistance = 609,
        kTextMode = 1160,
        kSymbolMode = 1163,
        kTextEdit = 1071,
        kSymbolList = 11262,
        kRecalcFontSize = 1323,
    };
    // The alignment buttons in alignment-index order: 0..3 horizontal
    // left, centre, right, both ends; 4..7 the same for vertical text.
    static constexpr std::array<int, 8> kAlignmentIds{521, 526, 1050, 1053, 1054, 1055, 1056, 1057};
    // The symbol list holds the character codes from here to 255.
    static constexpr int kFirstSymbolCode = 33;
    static constexpr int kSymbolCount = 223;
    static constexpr int kMinCharSize = 8;
    static constexpr int kMaxCharSize = 1024;
    // Keys typed into the text within this time of each other make one undo
    // step.
    static constexpr int kTypingRunMs = 700;
    // The sizes of the size menu, in its order.
    static constexpr std::array<int, 17> kMenuSizes{16,  20,  24,  28,  32,  48,  64,  80, 96,
                                                    112, 128, 160, 192, 256, 352, 432, 512};

    // The attributes start as the saved default.
    explicit CTextInputPanel(CSceneManager& scene, QWidget* parent = nullptr);
    // Saves the attributes as the default.
    ~CTextInputPanel() override;

    void SetTextAttrib(const CTextAttrib& attrib);
    void GetTextAttrib(CTextAttrib& out) const { out.Copy(m_attrib); }
    void SetRecalcFontSize(int on);
    int GetRecalcFontSize();
    // The text tool whose attributes follow the panel's; may be null.
    void SetTool(CTextTool* tool);

    void LoadFromFigure(CGraph* figure) override;

    // The size menu's choice: width and height both become size.
    void OnSizeCommand(int size);
    // Ends the running typing step now: its "after" state is recorded.
    void EndTypingRun();
    int GetAlignmentIndex() const { return m_alignmentIndex; }

    QComboBox* FontList() const { return m_fontList; }
    QComboBox* SymbolFontList() const { return m_symbolFontList; }
    QPlainTextEdit* TextEdit() const { return m_textEdit; }
    QListWidget* SymbolList() const { return m_symbolList; }
    QRadioButton* ModeButton(int id) const;
    CBmpBtn* Button(int id) const;
    CValueEditCtrl* ValueEdit(int id) const;
    QCheckBox* RecalcBox() const { return m_recalc; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text tool and the selected Text figure take the panel's values,
    // as one undo step.
    void ApplyToTextFigure();
    void OnTextTyped();
    // Reads the controls, saves the default and hands the values to the
    // tool; the current Text figure, or null.
    CTextObject* TakeControls();
    void WriteInto(CTextObject& text);
    // The panel reloads from the figure and the other observers hear of it.
    void Reload();
    void ShowModeControls();
    void RebuildSymbolFont();
    void FillSymbolList();
    void OnModeClicked();
    void OnAlignmentClicked();
    void OnStyleClicked(int id);
    void ShowSizeMenu(QWidget* anchor);
    void SyncTool();

    CTextAttrib m_attrib;
    int m_selectedSymbol = 0;
    int m_alignmentIndex = 0;
    int m_recalcFontSize = 0;
    bool m_selectionGuard = false;
    // Loading the controls raises their change signals; those are not edits.
    bool m_loading = false;
    CTextTool* m_tool = nullptr;
    // The text the edit box was last given or last read, and the box's form
    // of it: until the user changes the box, the text keeps its own line
    // breaks and spaces, which the box shows in its own way.
    std::string m_shownSource;
    QString m_shownText;
    // The typing run under way, its "before" recorded; null between runs.
    std::unique_ptr<CFigureChange> m_typingRun;
    QTimer m_typingTimer;

    QComboBox* m_fontList;
    QComboBox* m_symbolFontList;
    QPlainTextEdit* m_textEdit;
    QListWidget* m_symbolList;
    QRadioButton* m_textMode;
    QRadioButton* m_symbolMode;
    QCheckBox* m_recalc;
};
