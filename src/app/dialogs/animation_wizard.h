// The Animation Wizard: a new project from pictures and movies in four
// steps (the scene size, the files with their in, stay and out times and
// key-frame effects, the speed, and done), built when the user finishes.
#pragma once

#include "tools/animation_wizard_build.h"

#include <QWizard>

#include <vector>

struct CAppContext;
class CSceneManager;
class QComboBox;
class QListWidget;

class CAnimationWizard : public QWizard {
    Q_OBJECT

public:
    enum Page { kSizePage, kFilesPage, kRatePage, kDonePage };
    static constexpr int kWidthId = 407;
    static constexpr int kHeightId = 502;
    static constexpr int kInTimeId = 702;
    static constexpr int kStayTimeId = 705;
    static constexpr int kOutTimeId = 708;
    static constexpr int kDelayId = 803;

    CAnimationWizard(CSceneManager& scene, CAppContext& context, QWidget* parent = nullptr);

    // The files of page 2, in list order.
    std::vector<CWizardItem> Items() const;
    // Adds files to the list as "Add Image" and "Add Movie" do.
    void AddFiles(const QStringList& paths);
    QComboBox* SizeCombo() const { return m_sizes; }
    QListWidget* FileList() const { return m_files; }
    QSize ChosenSize() const;
    // What the last Finish made.
    const CWizardBuild& LastBuild() const { return m_build; }

    void accept() override;

private:
    QWidget* BuildSizePage();
    QWidget* BuildFilesPage();
    QWidget* BuildRatePage();
    QWidget* BuildDonePage();
    void OnSizeTyped();
    void OnFileSelection();
    void OnTimesChanged();
    void OnEffectChosen();
    void AddImages();
    void AddMovie();
    void DeleteFiles();

    CSceneManager& m_scene;
    CAppContext& m_context;
    QComboBox* m_sizes = nullptr;
    QListWidget* m_files = nullptr;
    QComboBox* m_inEffect = nullptr;
    QComboBox* m_outEffect = nullptr;
    CWizardBuild m_build;
    bool m_loading = false;
};
