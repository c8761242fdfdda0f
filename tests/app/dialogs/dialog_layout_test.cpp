// Every dialog and panel of the program, opened at the size its layout
// gives it: no label, check box, radio button, push button, group title or
// table header section is narrower than its text. The suite runs at screen
// scale 1 with the other widget tests and once more at scale 2 on its own,
// where it also saves a montage of some dialogs to look at.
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
#include "app_fixture.h"
#include "clipped_texts.h"
#include "effects/core/effect_param_dlg.h"
#include "effects/core/effect_registry.h"
#include "figures/kinds/painter_object.h"
#include "scene/tool_manager.h"
#include "scene/undo_manager.h"
#include "ui/colour_icon_ctrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    // cut off in it; its picture is kept for the montage.
    std::vector<std::string> Check(const std::string& name, std::unique_ptr<QWidget> window) {
        if (!window)
            return {}; // a tool or an effect without a panel
        window->adjustSize();
        window->show();
        QCoreApplication::processEvents();
        std::vector<std::string> found = ClippedTexts(*window, name);
        // Each page of its tabs and stacks is looked at too.
        for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
            const int shown = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                stack->setCurrentIndex(page);
                QCoreApplication::processEvents();
                for (std::string& line : ClippedTexts(*window, name))
                    if (std::find(found.begin(), found.end(), line) == found.end())
                        found.push_back(std::move(line));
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

TEST_F(DialogLayout, EveryDialogShowsItsTextsWhole) {
    std::vector<std::string> clipped;
    for (const CWindowCase& dialog : Dialogs())
        for (const std::string& line : Check(dialog.name, dialog.make()))
            clipped.push_back(line);
    for (const std::string& line : clipped)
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
}

} // namespace
