// The decoration library: a strip of thumbnails under the decoration page,
// each a decoration set (a whole decoration list: decorations, fill, mask,
// material) drawn on a letter "T". The user adds the current figure's
// decorations, replaces or removes a set through the list's edit button, and
// double-clicks a set to give it to the current figure (one undo step).
//
// The sets live in "Favorate.Sys" of the data folder, written through a
// temporary file on each change; a file that could not be read is never
// written over. The current decoration list (the one new figures take) is
// read from "Current Adron" when the library is made and written there by
// SaveCurrentDecorationList, which runs when the program quits.
#pragma once

#include "figures/decorations/decoration_library.h"

#include <QDialog>

#include <string>

class CArgbImage;
class CGraph;
class CImageListCtrl;
class CSceneManager;
class QMenu;

class CDecorationLibDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kListId = 1180;
    static constexpr int kMinimumSetsToRemove = 3;

    // Reads the library and the current decoration list from the data
    // folder. A child page without caption; the decoration page places it.
    // Its messages go through the report service.
    explicit CDecorationLibDlg(CSceneManager& scene, QWidget* parent = nullptr);

    // Renders every set's thumbnail afresh (the scene's renderer must exist
    // for pictures; without one the cells stay empty). Runs once by itself
    // when the library is first shown with a renderer.
    void BuildThumbnails();

    // The commands of the edit button's menu.
    void OnAddDecoration();
    void OnReplaceDecoration();
    void OnRemoveDecoration();
    // The double click: the selected set becomes the current figure's
    // decorations.
    void ApplySelectedSet();

    // Writes the current decoration list to "Current Adron" (not when that
    // file could not be read); false when nothing was written.
    bool SaveCurrentDecorationList();

    const CDecorationSets& Sets() const { return m_sets; }
    CImageListCtrl* List() const { return m_list; }
    QMenu* EditMenu() const { return m_menu; }
    // The library file could not be read: it stays as it is on disk and
    // nothing is written over it.
    bool IsLoadRefused() const { return m_libraryRefused; }
    std::string LibraryPath() const;
    std::string CurrentListPath() const;

    // A figure the library serves: any but the kinds made of pixels or of
    // other figures.
    static bool IsDecoratable(const CGraph* figure);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The current figure when it is decoratable; else the message, null.
    CGraph* DecoratableFigure(bool tell) const;
    QImage Thumbnail(const CAdronList& set);
    void SaveLibrary();

    CSceneManager& m_scene;
    CImageListCtrl* m_list = nullptr;
    QMenu* m_menu = nullptr;
    CDecorationSets m_sets;
    bool m_libraryRefused = false;
    bool m_currentListRefused = false;
    bool m_thumbnailsBuilt = false;
};
