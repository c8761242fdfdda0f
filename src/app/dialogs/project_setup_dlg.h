// "Project Setup": the project's canvas size (typed or chosen among preset
// sizes), the output frame size and its scale, the fill colour, quality,
// anti-aliasing, frame rate and length. It edits a copy of the project
// settings; the caller applies the copy after OK (ApplyProjectSetup).
#pragma once

#include "scene/settings_records.h"

#include <QDialog>
#include <QSize>

#include <vector>

class CDataExchange;
class CSceneManager;
class QComboBox;
class QLineEdit;

class CProjectSetupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSceneWidthId = 1132;
    static constexpr int kSceneHeightId = 1138;
    static constexpr int kOutputWidthId = 1095;
    static constexpr int kOutputHeightId = 1096;
    static constexpr int kFillColourId = 806;
    static constexpr int kQualityLowId = 907;
    static constexpr int kQualityMiddleId = 905;
    static constexpr int kQualityHighId = 909;
    static constexpr int kAntiAliasId = 1143;
    static constexpr int kFrameRateId = 1139;
    static constexpr int kLengthId = 1344;
    static constexpr int kMinSide = 4;
    static constexpr int kMaxFrameRateShown = 50;
    static constexpr int kMaxLength = 102400;

    // scene: the project whose current canvas and output the output edits
    // keep the aspect of. presets: the sizes offered, filled with the
    // common sizes when empty; a size the project has that the list lacks
    // joins it for the rest of the run.
    CProjectSetupDlg(CSceneManager& scene, std::vector<QSize>& presets, QWidget* parent = nullptr);
    ~CProjectSetupDlg() override;

    void SetSetup(const CProjectSettings& setup);
    const CProjectSettings& GetSetup() const { return m_setup; }

    QComboBox* SizeCombo() const { return m_sizes; }
    QString ScaleText() const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateData(bool save);
    void DoDataExchange(CDataExchange& dx);
    void OnSceneSizeChange();
    void OnSizePreset(int index);
    void OnFrameRateChange();
    void OnOutputWidthChange();
    void OnOutputHeightChange();
    // Selects the combo's entry of the canvas size, appending it first to
    // the list and the combo when it has none.
    void SelectSceneSize();
    void SetScale(double scale);
    void RaiseSceneSize();

    CSceneManager& m_scene;
    std::vector<QSize>& m_presets;
    CProjectSettings m_setup;
    int m_quality = 0;
    bool m_antiAlias = false;
    uint32_t m_fillColour = 0;
    QComboBox* m_sizes = nullptr;
    QLineEdit* m_scale = nullptr;
    double m_savedRate = 0.0;
    bool m_loading = false;
};

// Puts the dialog's settings in the project: hint 3, then 6; the current
// frame stays inside a shortened project. False, with nothing changed, for
// settings no frame can be rendered with.
bool ApplyProjectSetup(CSceneManager& scene, const CProjectSettings& setup);
