// The line widths of the curve and free-hand tools survive a restart
// through the profile.
#include "app/panels/tool_profile.h"
#include "app_fixture.h"
#include "builtins/builtins.h"
#include "tools/curve_tools.h"
#include "tools/paint/paint_tools.h"
#include "tools/paint/selection_area_tools.h"
#include "tools/tool_panel_link.h"
#include "tools/tool_table.h"

#include <QSettings>

// Plays two program runs in one process: the first scene saves its tools' widths to an ini file
// and is destroyed, then a second scene with freshly built tools loads them. The two share nothing
// but the file path and the context.
TEST_F(CAppTest, LineWidthsSurviveARestartThroughTheProfile) {
    RegisterBuiltins();
    const QString path = QString::fromStdString(TempPath("widths.ini"));
    const std::pair<int32_t, int> widths[] = {
        {kToolCurve, 5}, {kToolArbLine, 9}, {kToolFreeHand, 3}};
    // The width lives in two unrelated tool classes, so the curve tool is tried first and any
    // other id is taken to be a free-hand tool. Only the three ids in the table may be passed,
    // since the second cast is not checked for null.
    const auto widthOf = [](CToolManager& tools, int32_t id) {
        CTool* tool = tools.FindTool(id);
        if (auto* curve = dynamic_cast<CCurveTool*>(tool))
            return curve->lineWidth;
        return dynamic_cast<CFreeHandTool*>(tool)->lineWidth;
    };
    {
        // The block is the first run. At its end the QSettings object is destroyed, which writes
        // pending values to the file.
        CSceneManager first(SceneSettingsFiles::Ignore);
        CToolSite site(first, context.tools);
        BuildTools(first.GetToolManager(), site);
        dynamic_cast<CCurveTool*>(first.GetToolManager().FindTool(kToolCurve))->lineWidth = 5;
        dynamic_cast<CFreeHandTool*>(first.GetToolManager().FindTool(kToolArbLine))->lineWidth = 9;
        dynamic_cast<CFreeHandTool*>(first.GetToolManager().FindTool(kToolFreeHand))->lineWidth = 3;
        QSettings profile(path, QSettings::IniFormat);
        SaveToolLineWidths(first.GetToolManager(), profile);
        // The tools were built with the site, which is declared after the scene and so destroyed
        // before it. Removing them here keeps them from outliving the site.
        first.GetToolManager().RemoveAll();
    }
    CSceneManager second(SceneSettingsFiles::Ignore);
    CToolSite site(second, context.tools);
    BuildTools(second.GetToolManager(), site);
    // The curve tool must start at something other than the 5 that was saved, or the check after
    // loading would prove nothing.
    EXPECT_EQ(widthOf(second.GetToolManager(), kToolCurve), 2) << "the default before loading";
    QSettings profile(path, QSettings::IniFormat);
    LoadToolLineWidths(second.GetToolManager(), profile);
    for (const auto& [id, width] : widths)
        EXPECT_EQ(widthOf(second.GetToolManager(), id), width) << id;
    second.GetToolManager().RemoveAll();
}

// A hand-edited or damaged profile must not give the tools widths that the
// option panel cannot show: they would draw lines too wide to render, or
// none at all.
TEST_F(CAppTest, DamagedLineWidthsInTheProfileStayInThePanelRange) {
    RegisterBuiltins();
    const QString path = QString::fromStdString(TempPath("damaged.ini"));
    // The text as it stands in the file and the width the curve tool should end with. Numbers are
    // brought to the nearest limit, so -7 and 0 become the minimum and 101 the maximum, while 1
    // and 100 are kept. Text such as zz is no number and changes nothing.
    struct Case {
        const char* stored;
        int expected;
    };
    // The curve tool starts at 2: an unreadable entry keeps it.
    const Case cases[] = {
        {"-7", CCurverToolValues::kMinLineWidth},
        {"0", CCurverToolValues::kMinLineWidth},
        {"2000000000", CCurverToolValues::kMaxLineWidth},
        {"101", CCurverToolValues::kMaxLineWidth},
        {"zz", 2},
        {"", 2},
        {"1", 1},
        {"100", 100},
    };
    for (const Case& c : cases) {
        {
            // The inner block destroys this object and so writes the entry out before the loading
            // code opens the file. Each pass overwrites the same key.
            QSettings profile(path, QSettings::IniFormat);
            profile.setValue(QStringLiteral("Paint/Curve"), QString::fromLatin1(c.stored));
        }
        // A new scene for each case puts the curve tool back at 2; with a shared one, an
        // unreadable entry would leave the width of the case before.
        CSceneManager scene(SceneSettingsFiles::Ignore);
        CToolSite site(scene, context.tools);
        BuildTools(scene.GetToolManager(), site);
        QSettings profile(path, QSettings::IniFormat);
        LoadToolLineWidths(scene.GetToolManager(), profile);
        EXPECT_EQ(dynamic_cast<CCurveTool*>(scene.GetToolManager().FindTool(kToolCurve))->lineWidth,
                  c.expected)
            << "stored \"" << c.stored << "\"";
        scene.GetToolManager().RemoveAll();
    }
}

// The Fill and Spray Gun colours live as four bytes under the keys as the
// profile spells them ("... Blure" for blue); values out of a byte or out
// of the panels' ranges are not taken as they stand.
TEST_F(CAppTest, PaintToolSettingsLiveInThePaintAndBlurToolSections) {
    RegisterBuiltins();
    const QString path = QString::fromStdString(TempPath("paint.ini"));
    {
        // Good and bad entries are mixed on purpose: the four Fill colour bytes, the tolerance and
        // the Blur values are usable, while the Gun's size of 500, degree of 2 and red of 300 are
        // not.
        QSettings profile(path, QSettings::IniFormat);
        profile.setValue(QStringLiteral("Paint/Fill"), 12);
        profile.setValue(QStringLiteral("Paint/Fill Color Alpha"), 255);
        profile.setValue(QStringLiteral("Paint/Fill Color Red"), 0x12);
        profile.setValue(QStringLiteral("Paint/Fill Color Green"), 0x34);
        profile.setValue(QStringLiteral("Paint/Fill Color Blure"), 0x56);
        profile.setValue(QStringLiteral("Paint/Gun Size"), 500);
        profile.setValue(QStringLiteral("Paint/Gun Degree"), 2);
        profile.setValue(QStringLiteral("Paint/Gun Color Red"), 300);
        profile.setValue(QStringLiteral("Blur Tool/Degree"), 70);
        profile.setValue(QStringLiteral("Blur Tool/Daub"), 0);
    }
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CToolSite site(scene, context.tools);
    BuildTools(scene.GetToolManager(), site);
    CToolManager& tools = scene.GetToolManager();
    QSettings profile(path, QSettings::IniFormat);
    LoadPaintToolSettings(tools, profile);
    auto* fill = dynamic_cast<CFillTool*>(tools.FindTool(kToolPainterFill));
    auto* gun = dynamic_cast<CGunTool*>(tools.FindTool(kToolGun));
    auto* blur = dynamic_cast<CBlurTool*>(tools.FindTool(kToolBlur));
    // Each cast gives null when the tool is missing or of another class, so the test stops here
    // before any of the three is used.
    ASSERT_TRUE(fill && gun && blur);
    EXPECT_EQ(fill->tolerance, 12);
    // The four bytes are packed with alpha on top, then red, green and blue: 255, 0x12, 0x34 and
    // 0x56 make 0xFF123456.
    EXPECT_EQ(fill->colour, 0xFF123456u);
    // The Gun's size is lowered from 500 to 64 and its degree raised from 2 to 5, the nearest
    // values allowed.
    EXPECT_EQ(gun->size, 64);
    EXPECT_EQ(gun->degree, 5);
    EXPECT_EQ((gun->colour >> 16) & 0xFF, 0u) << "a red of 300 is no byte";
    EXPECT_EQ(blur->degree, 70.0f);
    EXPECT_EQ(blur->daub, 0);
    // Four different bytes, so a mix-up of channels on saving would show: alpha is 0x80, red 0xFF,
    // green 0x80 in the middle and blue 0x40 at the low end.
    gun->colour = 0x80FF8040u;
    SavePaintToolSettings(tools, profile);
    EXPECT_EQ(profile.value(QStringLiteral("Paint/Gun Color Alpha")).toInt(), 0x80);
    EXPECT_EQ(profile.value(QStringLiteral("Paint/Gun Color Blure")).toInt(), 0x40);
    tools.RemoveAll();
}

// The wand's tolerance and the Light and Saturation degrees: read back
// within their ranges, written where they were read.
TEST_F(CAppTest, WandToleranceAndRetouchDegreesLiveInTheProfile) {
    RegisterBuiltins();
    const QString path = QString::fromStdString(TempPath("selection.ini"));
    {
        QSettings profile(path, QSettings::IniFormat);
        // One entry of each sort: 300 is too large and comes back as 255, 80 is in range and is
        // kept, and the text under Saturation is no number, so that tool stays at 50.
        profile.setValue(QStringLiteral("Paint/MagicWood"), 300);
        profile.setValue(QStringLiteral("Light Tool/Degree"), 80);
        profile.setValue(QStringLiteral("Saturation Tool/Degree"), QStringLiteral("damaged"));
    }
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CToolSite site(scene, context.tools);
    BuildTools(scene.GetToolManager(), site);
    CToolManager& tools = scene.GetToolManager();
    QSettings profile(path, QSettings::IniFormat);
    LoadPaintToolSettings(tools, profile);
    auto* wand = dynamic_cast<CMagicWoodTool*>(tools.FindTool(kToolMagicWand));
    auto* light = dynamic_cast<CLightTool*>(tools.FindTool(kToolLight));
    auto* saturation = dynamic_cast<CSaturationTool*>(tools.FindTool(kToolSaturation));
    ASSERT_TRUE(wand && light && saturation);
    EXPECT_EQ(wand->tolerance, 255);
    EXPECT_EQ(light->degree, 80);
    EXPECT_EQ(saturation->degree, 50);
    // Both new values differ from what the file holds and from what was loaded, so the checks
    // below pass only if saving really wrote them.
    wand->tolerance = 12;
    saturation->degree = 30;
    SavePaintToolSettings(tools, profile);
    // Read through the same QSettings object that was saved to, which returns new values at once,
    // before they are written to the file.
    EXPECT_EQ(profile.value(QStringLiteral("Paint/MagicWood")).toInt(), 12);
    EXPECT_EQ(profile.value(QStringLiteral("Saturation Tool/Degree")).toInt(), 30);
    tools.RemoveAll();
}
