// Every dialog and panel of the program, opened at the size its layout
// gives it: no label, check box, radio button, push button, group title or
// table header section is narrower than its text, no window narrower than
// its title, no menu entry narrower than its text. Every text they show,
// and the menus and the object list, is spelt right: none holds a word of
// the list of known misspellings, a double space or a byte shown as a
// percentage. The suite runs at screen scale 1 with the other widget tests
// and once more at scale 2 on its own, where it also saves a montage of
// some dialogs to look at.
#include "app/capture/screen_recording.h"
#include "app/commands/objects_wizard.h"
#include "app/commands/tween_dialog.h"
#include "app/dialogs/animation_wizard.h"
#include "app/dialogs/load_sample_dlg.h"
#include "app/dialogs/print_preview.h"
#include "app/dialogs/project_setup_dlg.h"
#include "app/dialogs/system_setup_dlg.h"
#include "app/export/export_animation_dlg.h"
#include "app/export/export_package_dialog.h"
#include "app/export/render_progress_dlg.h"
#include "app/import/load_part_image_dialog.h"
#include "app/panels/add_frames_dlg.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/brush_edit_dlg.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/decoration/decoration_library_dialog.h"
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/decoration/shadow_point_dialog.h"
#include "app/panels/effect_panel.h"
#include "app/panels/effect_param_dialog.h"
#include "app/panels/image_attribute_dialog.h"
#include "app/panels/media_panels.h"
#include "app/panels/particle_library_dialog.h"
#include "app/panels/text_input_panel.h"
#include "app/panels/texture_effect_dialog.h"
#include "app/panels/texture_pages.h"
#include "app/panels/tool_panel_presenter.h"
#include "app/panels/toolbox_window.h"
#include "app/panels/transform_alpha_page.h"
#include "app/shell/main_frame.h"
#include "app/timeline/align_time_dialog.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframe_presets_dialog.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "app/timeline/timeline_track_window.h"
#include "app_fixture.h"
#include "clipped_texts.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_param_dlg.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/painter_object.h"
#include "scene/tool_manager.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/slider_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The width a window needs for its title bar to show its title whole: the
// title in the title bar's font, and room for the bar's icon and buttons
// (three of 24 pixels, an icon of 24, 16 of margins).
int TitleBarNeeds(const QWidget& window) {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return metrics.horizontalAdvance(window.windowTitle().trimmed()) + 112;
}

// A window whose title is cut off, as a line naming it; empty for none.
std::string ClippedTitle(const QWidget& window, const std::string& name) {
    if (window.windowTitle().isEmpty() || window.width() >= TitleBarNeeds(window))
        return {};
    return name + ": title \"" + window.windowTitle().toStdString() + "\" is " +
           std::to_string(window.width()) + " wide, needs " + std::to_string(TitleBarNeeds(window));
}

// The entries of a menu and of its popups narrower than their text and
// key, as lines naming the menu and the entry.
void ClippedMenuEntries(QMenu& menu, const std::string& where, std::vector<std::string>& found) {
    menu.ensurePolished();
    menu.adjustSize();
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = ShownText(action->text());
        QString key = action->shortcut().toString(QKeySequence::NativeText);
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            key = text.mid(tab + 1);
            text.truncate(tab);
        }
        const QFontMetrics metrics(action->font().resolve(menu.font()));
        const int needs = metrics.horizontalAdvance(text) +
                          (key.isEmpty() ? 0 : metrics.horizontalAdvance(key) + 8);
        const int has = menu.actionGeometry(action).width();
        if (has < needs)
            found.push_back(where + " > \"" + text.toStdString() + "\" is " + std::to_string(has) +
                            " wide, needs " + std::to_string(needs));
        if (QMenu* popup = action->menu())
            ClippedMenuEntries(*popup, where + " > " + text.toStdString(), found);
    }
}

// A text the user reads, with where it shows.
struct CShownText {
    std::string where;
    QString text;
};

// Known misspellings and odd words, each a whole word and case as written,
// a byte shown as a percentage, and double spaces between words.
const QRegularExpression& Misspelt() {
    static const QRegularExpression pattern(QStringLiteral(
        "\\b(Pesudo|Channle|Liner|CharCoal|Horiziontal|ModelFrame|Skirl|TrapeZia|Quicktime|"
        "Quictime|AutoDesk|Clipbord|Decration|dynmaic|Applicatin|Curver|Elipse|"
        "Allow Error|Color Pic|Scale Len)\\b|\\b255 %|\\S  +\\S"));
    return pattern;
}

// A row of the object list named by a stored type name that is not how
// the kind is spelt ("star" is the star figure's, "a shooting star" is
// not a row's name).
const QRegularExpression& StoredTypeName() {
    static const QRegularExpression pattern(QStringLiteral("^(Curver|Elipse|star)\\b"));
    return pattern;
}

// The misspelt texts of the list, as lines naming where each shows; the
// object list's rows are held to its names too.
std::vector<std::string> MisspeltTexts(const std::vector<CShownText>& texts) {
    std::vector<std::string> found;
    for (const CShownText& shown : texts) {
        QRegularExpressionMatch match = Misspelt().match(shown.text);
        if (!match.hasMatch() && shown.where == "object list")
            match = StoredTypeName().match(shown.text);
        if (match.hasMatch())
            found.push_back(shown.where + ": \"" + shown.text.toStdString() + "\" has \"" +
                            match.captured().toStdString() + "\"");
    }
    return found;
}

void AddMenuTexts(const QMenu& menu, const std::string& where, std::vector<CShownText>& texts) {
    if (!menu.title().isEmpty())
        texts.push_back({where, ShownText(menu.title())});
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        texts.push_back({where, ShownText(action->text())});
        if (!action->toolTip().isEmpty())
            texts.push_back({where + " tip", action->toolTip()});
        if (QMenu* popup = action->menu())
            AddMenuTexts(*popup, where + " > " + ShownText(popup->title()).toStdString(), texts);
    }
}

// Every text a window shows: its title, its labels, buttons, group titles,
// tabs, list and table items with their headers, combo box items, edit
// hints, the custom controls' captions and units, tool tips and the
// entries of its menus. A value edit showing a byte (0 to 255) with a
// percent sign is told as its caption with "255 %".
std::vector<CShownText> ShownTexts(QWidget& window, const std::string& name) {
    std::vector<CShownText> texts;
    auto add = [&](const QWidget& widget, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.push_back({name + " " + widget.metaObject()->className(), text});
    };
    add(window, window.windowTitle());
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        add(*widget, widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QTextDocument document;
            document.setHtml(label->text());
            add(*label,
                Qt::mightBeRichText(label->text()) ? document.toPlainText() : label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(*button, ShownText(button->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(*group, ShownText(group->title()));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(*combo, combo->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(*tabs, ShownText(tabs->tabText(i)));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(*edit, edit->placeholderText());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; model && row < std::min(model->rowCount(), 500); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    add(*view, model->index(row, column).data(Qt::DisplayRole).toString());
            for (int column = 0; model && column < model->columnCount(); ++column)
                add(*view, model->headerData(column, Qt::Horizontal).toString());
        } else if (auto* slider = qobject_cast<CSliderCtrlEdit*>(widget)) {
            add(*slider, slider->Caption() + QLatin1Char(' ') + slider->Unit());
            if (slider->Unit().trimmed() == QLatin1String("%") && slider->GetMaximum() == 255)
                add(*slider, slider->Caption() + QStringLiteral(" 255 %"));
        } else if (auto* control = qobject_cast<CCustomControl*>(widget)) {
            add(*control, QString(control->Text()).replace(QLatin1Char('|'), QLatin1Char(' ')));
        }
        for (const QMenu* menu : widget->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            AddMenuTexts(*menu, name + " menu", texts);
    }
    return texts;
}

struct CWindowCase {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
};

class DialogLayout : public CAppTest {
protected:
    static void SetUpTestSuite() { RegisterEffectPages(); }

    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->SetCurrentFrame(0, true);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }

    // Shows the window at the size its layout asks for and lists what is
    // cut off in it (its title too, for one of the program's own windows);
    // its picture is kept for the montage, its misspelt texts in misspelt.
    std::vector<std::string> Check(const std::string& name, std::unique_ptr<QWidget> window,
                                   bool ownWindow = false) {
        if (!window)
            return {}; // a tool or an effect without a panel
        window->adjustSize();
        window->show();
        QCoreApplication::processEvents();
        std::vector<std::string> found = ClippedTexts(*window, name);
        if (ownWindow) {
            if (std::string title = ClippedTitle(*window, name); !title.empty())
                found.push_back(std::move(title));
        }
        for (std::string& line : MisspeltTexts(ShownTexts(*window, name)))
            misspelt.push_back(std::move(line));
        // Each page of its tabs and stacks is looked at too.
        for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
            const int shown = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                stack->setCurrentIndex(page);
                QCoreApplication::processEvents();
                for (std::string& line : ClippedTexts(*window, name))
                    if (std::find(found.begin(), found.end(), line) == found.end())
                        found.push_back(std::move(line));
                for (std::string& line : MisspeltTexts(ShownTexts(*window, name)))
                    if (std::find(misspelt.begin(), misspelt.end(), line) == misspelt.end())
                        misspelt.push_back(std::move(line));
            }
            stack->setCurrentIndex(shown);
        }
        shots.push_back({name, window->grab()});
        window->hide();
        return found;
    }

    std::vector<CWindowCase> Dialogs() {
        CSceneManager& s = *scene;
        CAppContext& c = context;
        return {
            {"Add Frames", [] { return std::make_unique<CAddFramesDlg>(false); }},
            {"Add Frames (simulated control)",
             [] { return std::make_unique<CAddFramesDlg>(true); }},
            {"Animation Wizard", [&] { return std::make_unique<CAnimationWizard>(s, c); }},
            {"Load Sample",
             [] { return std::make_unique<CLoadSampleDlg>([](const QString&) { return false; }); }},
            {"Project Setup", [&] { return std::make_unique<CProjectSetupDlg>(s, presets); }},
            {"System Setup", [&] { return std::make_unique<CSystemSetupDlg>(s, [] {}); }},
            {"Print Preview",
             [&] {
                 QImage frameImage(64, 48, QImage::Format_ARGB32);
                 frameImage.fill(Qt::darkBlue);
                 return std::make_unique<CPrintPreviewDlg>(printer, frameImage, [](QPrinter&) {});
             }},
            {"Export Animation", [&] { return std::make_unique<CExportAnimationDlg>(s); }},
            {"Export Package", [] { return std::make_unique<CExportPackageDlg>(); }},
            {"Render Progress", [] { return std::make_unique<CRenderProgressDlg>(); }},
            {"Load Part of Image", [] { return std::make_unique<CLoadPartImageDlg>(); }},
            {"Brush Edit", [] { return std::make_unique<CBrushEditDlg>(); }},
            {"Brush Name", [] { return std::make_unique<CBrushNameDlg>(); }},
            {"Brush Style", [&] { return std::make_unique<CBrushStyleDlg>(c); }},
            {"Colour and Texture",
             [&] { return std::make_unique<CColorTextureDlg>(s, c, nullptr); }},
            {"Decoration Library", [&] { return std::make_unique<CDecorationLibDlg>(s); }},
            {"Eye and Lights", [] { return std::make_unique<CEyeLightDlg>(); }},
            {"Cast Point", [] { return std::make_unique<CShadowPointDlg>(); }},
            {"Image Attribute",
             [&] {
                 swatch = std::make_unique<CColorIconCtrl>(nullptr, 1, 0);
                 return std::make_unique<CImageAttributeDlg>(*swatch);
             }},
            {"Particle Library", [] { return std::make_unique<CParticleLibraryDlg>(nullptr); }},
            {"Texture Effect", [] { return std::make_unique<CTextureEffectDlg>(); }},
            {"Align Time", [&] { return std::make_unique<CAlignTimeDlg>(s); }},
            {"Key Frame Effect Setup",
             [&] { return std::make_unique<CKeyFrameEffectSetupDlg>(s); }},
            {"Keyframes Setup", [&] { return std::make_unique<CKeyframesSetupDlg>(s, false); }},
            {"Keyframes Setup (stay)",
             [&] { return std::make_unique<CKeyframesSetupDlg>(s, true); }},
            {"Tween", [&] { return std::make_unique<CTweenDlg>(s); }},
            {"Objects Wizard", [&] { return std::make_unique<CObjectsWizardDlg>(s, c); }},
            {"Key Frame Preset Choice",
             [&] { return std::make_unique<CKeyFramePresetChoiceDlg>(s); }},
        };
    }

    std::vector<CWindowCase> Panels() {
        CSceneManager& s = *scene;
        CAppContext& c = context;
        std::vector<CWindowCase> panels{
            {"Decoration page", [&] { return std::make_unique<CObjectPropertyDlg>(s, nullptr); }},
            {"Text Input", [&] { return std::make_unique<CTextInputPanel>(s); }},
            {"Transform and Alpha", [&] { return std::make_unique<CTransformAlphaPage>(s); }},
            {"Image figure", [&] { return std::make_unique<CImageObjectDlg>(s, c); }},
            {"Movie figure", [&] { return std::make_unique<CMoviePropertyPanel>(s, c); }},
            {"Form Effects",
             [&] { return std::make_unique<CEffectPanelDlg>(s, EEffectKind::Form); }},
            {"Image Effects",
             [&] { return std::make_unique<CEffectPanelDlg>(s, EEffectKind::Image); }},
        };
        // Each tool's option panel.
        CToolManager& tools = scene->GetToolManager();
        for (int i = 0; i < tools.GetToolCount(); ++i) {
            std::vector<CTool*> entry{tools.GetAt(i)};
            for (int m = 0; m < entry[0]->GetSubToolCount(); ++m)
                entry.push_back(entry[0]->GetSubTool(m));
            for (CTool* tool : entry)
                panels.push_back({"Tool panel " + tool->GetPictureWord(), [&s, tool] {
                                      return std::unique_ptr<QWidget>(
                                          CreateToolOptionPanel(s, *tool));
                                  }});
        }
        // Each effect's parameter page.
        for (EEffectKind kind : {EEffectKind::Form, EEffectKind::Image})
            for (const auto& effect : GetEffectRegistry(kind).List())
                panels.push_back({std::string(kind == EEffectKind::Form ? "Form" : "Image") +
                                      " effect page " + std::to_string(effect.id),
                                  [kind, id = effect.id]() -> std::unique_ptr<QWidget> {
                                      auto host = std::make_unique<QWidget>();
                                      CEffectParamDlg* page =
                                          CreateEffectDialog(kind, id, host.get());
                                      if (!page)
                                          return nullptr;
                                      auto* widget = dynamic_cast<QWidget*>(page);
                                      widget->setParent(nullptr);
                                      host.reset();
                                      return std::unique_ptr<QWidget>(widget);
                                  }});
        return panels;
    }

    QPrinter printer;
    std::vector<QSize> presets;
    std::unique_ptr<CColorIconCtrl> swatch;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<std::string, QPixmap>> shots;
    std::vector<std::string> misspelt;
};

// The judge itself: cut texts of each kind are found, whole ones are not.
TEST(DialogLayoutJudge, FindsEachKindOfCutText) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* whole = new QLabel(QStringLiteral("Whole label"), &dialog);
    auto* label = new QLabel(QStringLiteral("Italic"), &dialog);
    auto* check = new QCheckBox(QStringLiteral("Bold"), &dialog);
    auto* radio = new QRadioButton(QStringLiteral("Middle"), &dialog);
    auto* push = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    auto* group = new QGroupBox(QStringLiteral("Dimensions"), &dialog);
    auto* table = new QTableWidget(1, 2, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("Frames"), QStringLiteral("Name")});
    table->horizontalHeader()->resizeSection(0, 8);
    label->setFixedWidth(12);
    check->setFixedWidth(15);
    radio->setFixedWidth(18);
    push->setFixedWidth(10);
    group->setFixedWidth(20);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{whole, label, check, radio, push, group, table})
        layout->addWidget(widget);
    dialog.show();
    QCoreApplication::processEvents();
    const std::vector<std::string> found = ClippedTexts(dialog, "Judge");
    const char* const cut[] = {"\"Italic\"", "\"Bold\"",       "\"Middle\"",
                               "\"Cancel\"", "\"Dimensions\"", "\"Frames\""};
    EXPECT_EQ(found.size(), std::size(cut));
    for (const char* text : cut)
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [text](const std::string& line) {
                                    return line.find(text) != std::string::npos;
                                }),
                  1)
            << text;
}

// The judge of titles, menu entries and words: what is cut or misspelt is
// found, what is whole and right is not.
TEST(DialogLayoutJudge, FindsCutTitlesAndMenuEntriesAndMisspeltWords) {
    QDialog narrow;
    narrow.setWindowTitle(QStringLiteral("Align the Time of the Selected Objects"));
    narrow.setFixedWidth(120);
    QDialog wide;
    wide.setWindowTitle(narrow.windowTitle());
    wide.setFixedWidth(TitleBarNeeds(wide));
    EXPECT_FALSE(ClippedTitle(narrow, "narrow").empty());
    EXPECT_TRUE(ClippedTitle(wide, "wide").empty());

    QMenu menu;
    menu.addAction(QStringLiteral("&Open Project File...\tCtrl+O"));
    menu.addMenu(QStringLiteral("2D Form Effect"))->addAction(QStringLiteral("Scale Lens"));
    std::vector<std::string> cut;
    ClippedMenuEntries(menu, "menu", cut);
    EXPECT_TRUE(cut.empty()) << cut.front();

    const std::pair<const char*, bool> words[] = {
        {"Pesudo Color", true},
        {"Pseudo Color", false},
        {"Bring Object  to Front", true},
        {"Bring Object to Front", false},
        {"Visual in actual size ", false},
        {"  indented", false},
        {"Liner", true},
        {"Linear", false},
        {"Color Pic", true},
        {"Color Picker", false},
        {"Scale Len", true},
        {"Scale Lens", false},
        {"Start", false},
        {"shooting star", false},
        {"Open Quicktime Movie", true},
        {"Open QuickTime Movie", false},
        {"Transparency 255 %", true},
        {"Degree 100 %", false},
        {"Skirl X", true},
        {"TrapeZia T", true},
        {"Trapezium Top", false},
    };
    for (const auto& [text, wrong] : words) {
        const std::vector<std::string> found = MisspeltTexts({{"judge", QString::fromUtf8(text)}});
        EXPECT_EQ(found.size(), wrong ? 1u : 0u) << text;
    }
    // The object list's rows are named as the kinds are spelt.
    const std::pair<const char*, bool> rows[] = {
        {"star [ 00:00:01 ]", true},   {"Star [ 00:00:01 ]", false},
        {"Elipse [ 00:00:01 ]", true}, {"Ellipse [ 00:00:01 ]", false},
        {"Curver [ 00:00:01 ]", true}, {"Curve [ 00:00:01 ]", false},
        {"Transparency", false},       {"Scale Len", true},
    };
    for (const auto& [text, wrong] : rows) {
        const std::vector<std::string> found =
            MisspeltTexts({{"object list", QString::fromUtf8(text)}});
        EXPECT_EQ(found.size(), wrong ? 1u : 0u) << text;
    }
}

TEST_F(DialogLayout, EveryDialogShowsItsTextsWhole) {
    std::vector<std::string> clipped;
    for (const CWindowCase& dialog : Dialogs())
        for (const std::string& line : Check(dialog.name, dialog.make(), true))
            clipped.push_back(line);
    // The program's small windows of their own: the colour picker and the
    // screen recording's Stop control.
    for (const std::string& line : Check(
             "Color Picker", std::make_unique<CColorPage>(CColorPage::Role::Picker, nullptr), true))
        clipped.push_back(line);
    {
        auto* recording = new CScreenRecording(*frame);
        class CStill : public IScreenFrameSource {
            bool Grab(CArgbImage& picture) override {
                picture.Allocate(RECT{0, 0, 4, 4});
                return picture.HasPixels();
            }
        };
        ASSERT_TRUE(recording->Start(std::make_unique<CStill>(), 100));
        QWidget* control = recording->StopControl();
        ASSERT_NE(control, nullptr);
        for (std::string& line : ClippedTexts(*control, "Stop control"))
            clipped.push_back(std::move(line));
        if (std::string title = ClippedTitle(*control, "Stop control"); !title.empty())
            clipped.push_back(std::move(title));
        for (std::string& line : MisspeltTexts(ShownTexts(*control, "Stop control")))
            misspelt.push_back(std::move(line));
        shots.push_back({"Stop control", control->grab()});
        recording->Stop();
    }
    for (const std::string& line : clipped)
        ADD_FAILURE() << line;
    for (const std::string& line : misspelt)
        ADD_FAILURE() << line;

    // The montage of a few dialogs, at the screen's scale (the run asked
    // for one is sure to get it).
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    const std::vector<std::string> chosen{"Project Setup",   "System Setup", "Export Animation",
                                          "Keyframes Setup", "Tween",        "Load Part of Image"};
    // Two columns, each picture at its own pixels.
    std::vector<QImage> pictures;
    for (const auto& [name, shot] : shots)
        if (std::find(chosen.begin(), chosen.end(), name) != chosen.end()) {
            QImage picture = shot.toImage();
            picture.setDevicePixelRatio(1);
            pictures.push_back(picture);
        }
    ASSERT_EQ(pictures.size(), chosen.size());
    int columnWidth[2] = {0, 0}, height[2] = {0, 0};
    for (size_t i = 0; i < pictures.size(); ++i) {
        columnWidth[i % 2] = std::max(columnWidth[i % 2], pictures[i].width());
        height[i % 2] += pictures[i].height() + 8;
    }
    QImage montage(columnWidth[0] + 8 + columnWidth[1], std::max(height[0], height[1]),
                   QImage::Format_RGB32);
    montage.fill(Qt::white);
    QPainter painter(&montage);
    int y[2] = {0, 0};
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int column = int(i % 2);
        painter.drawImage(column ? columnWidth[0] + 8 : 0, y[column], pictures[i]);
        y[column] += pictures[i].height() + 8;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(montage.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/dialogs-%1x.png")
                                 .arg(int(ratio * 100 + 0.5) / 100.0)));
}

TEST_F(DialogLayout, EveryPanelShowsItsTextsWhole) {
    std::vector<std::string> clipped;
    for (const CWindowCase& panel : Panels())
        for (const std::string& line : Check(panel.name, panel.make()))
            clipped.push_back(line);
    // The main window's docked panels, each shown on its own (the window
    // itself holds the OpenGL canvas, which this platform cannot show).
    std::vector<QWidget*> docked{
        frame->findChild<CToolboxDlg*>(), frame->findChild<CAttributePanel*>(),
        frame->findChild<CFrameEditBar*>(), frame->findChild<CTimelineDlg*>()};
    for (QWidget* panel : docked) {
        ASSERT_TRUE(panel);
        QWidget* parent = panel->parentWidget();
        panel->setParent(nullptr);
        const std::string name = panel->metaObject()->className();
        panel->adjustSize();
        panel->show();
        QCoreApplication::processEvents();
        for (const std::string& line : ClippedTexts(*panel, name))
            clipped.push_back(line);
        panel->hide();
        panel->setParent(parent);
    }
    // Every panel made was shown and looked at.
    RecordProperty("windows", int(shots.size()));
    for (const std::string& line : clipped)
        ADD_FAILURE() << line;
    for (const std::string& line : misspelt)
        ADD_FAILURE() << line;
}

// The menus and the object list, with the sample open and a figure of
// each kind whose stored name is spelt otherwise: every entry whole, every
// word right. A picture of the File, Edit and Tool menus is kept.
TEST_F(DialogLayout, MenusAndTheObjectListShowTheirTextsWholeAndSpeltRight) {
    for (const char* type : {"Curver", "Elipse", "star"}) {
        std::unique_ptr<CGraph> figure = CreateObjectByType(type);
        ASSERT_NE(figure, nullptr) << type;
        figure->SetSpan(0, 25);
        scene->AddObject(std::move(figure));
    }
    // A form effect whose stored name is cut short, on the sample's first
    // figure.
    CGraph* first = scene->GetObjectAt(0);
    first->SetFormEffect(CreateFormEffect(kScaleLenEffectId), nullptr);
    first->GetTimelineItem()->expanded = 1;
    scene->NotifyObservers(kHintProject);
    frame->Commands().UpdateActions();

    std::vector<std::string> clipped;
    std::vector<CShownText> texts;
    std::vector<QMenu*> menus;
    for (QAction* title : frame->menuBar()->actions())
        menus.push_back(title->menu());
    QMenu context;
    frame->FillContextMenu(context);
    menus.push_back(&context);
    CTimelineDlg* pane = frame->findChild<CTimelineDlg*>();
    ASSERT_NE(pane, nullptr);
    std::unique_ptr<QMenu> strip(pane->StripWindow()->BuildContextMenu(nullptr));
    std::unique_ptr<QMenu> track(pane->TrackWindow()->BuildContextMenu(nullptr));
    menus.push_back(strip.get());
    menus.push_back(track.get());
    for (QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        const std::string where = menu->title().isEmpty() ? std::string("context menu")
                                                          : ShownText(menu->title()).toStdString();
        ClippedMenuEntries(*menu, where, clipped);
        AddMenuTexts(*menu, where, texts);
    }
    // The object list as it is drawn: each figure's row and its rows.
    const QStringList rows = pane->StripWindow()->ShownRowTexts();
    ASSERT_GE(rows.size(), scene->GetObjectCount());
    for (const QString& row : rows)
        texts.push_back({"object list", row});
    for (const char* shown : {"Curve [", "Ellipse [", "Star [", "Scale Lens"})
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [shown](const QString& row) {
            return row.startsWith(QLatin1String(shown));
        })) << shown;
    for (const std::string& line : clipped)
        ADD_FAILURE() << line;
    for (const std::string& line : MisspeltTexts(texts))
        ADD_FAILURE() << line;

    // The object list and the menus to look at.
    CTimelineWnd* list = pane->StripWindow();
    list->setFixedSize(320, 600);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(list->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/object-list.png")));
    std::vector<QImage> pictures;
    for (QMenu* menu : {menus[0], menus[1], menus[5]}) {
        menu->adjustSize();
        QImage picture = menu->grab().toImage();
        picture.setDevicePixelRatio(1);
        pictures.push_back(picture);
    }
    int width = 0, height = 0;
    for (const QImage& picture : pictures) {
        width += picture.width() + 8;
        height = std::max(height, picture.height());
    }
    QImage montage(width, height, QImage::Format_RGB32);
    montage.fill(Qt::white);
    QPainter painter(&montage);
    int x = 0;
    for (const QImage& picture : pictures) {
        painter.drawImage(x, 0, picture);
        x += picture.width() + 8;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_TRUE(montage.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/menus-%1x.png")
                                 .arg(int(ratio * 100 + 0.5) / 100.0)));
}

} // namespace
