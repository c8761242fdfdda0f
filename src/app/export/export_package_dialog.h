// "Export Animation Package": what the self-running package carries besides
// the animation (media/package_file.h): the message box style picture from
// the program's "Gif" folder, the sound, the window's message with its font
// and colour, where the window starts and ends on the screen, its size, how
// often it loops, and the file to write.
#pragma once

#include "media/package_file.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CExportSaveDialog;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class CExportPackageDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11116;
    // The style list's first entry: no picture.
    static constexpr const char* kNoStyle = "(None)";

    // The record's defaults; the custom size from the profile.
    explicit CExportPackageDlg(QWidget* parent = nullptr);
    // Keeps the custom size in the profile.
    ~CExportPackageDlg() override;

    // The bytes of the animation block and of the player program, which
    // the size estimate counts. An animation not rendered yet (the command
    // renders it after OK) is named in the estimate instead.
    void SetSizes(std::optional<uint64_t> animationBytes, uint64_t playerBytes);

    // Runs the dialog in a loop of its own without blocking its owner: the
    // main window stays usable while the dialog is open. QDialog::Accepted
    // when it ended with OK.
    int DoModal();

    std::string ExePath() const;
    std::string SoundPath() const;
    // The chosen style picture in StyleFolder(); empty for "(None)" and for
    // a name that would lead out of the folder.
    std::string GetStylePath() const;
    // The attribute record as the dialog holds it, with the message.
    CExeAnimAttrib CreateAnimAttrib() const;
    // "%d KB": the package's estimated size; "%d KB and the animation" while
    // the animation's size is not known.
    QString SizeText() const;

    // The style pictures: "(None)", then the names of the folder's GIF
    // pictures, then of its EMF pictures; the first is selected.
    void FillStyleList();
    // The program folder's "Gif" folder, with a trailing '/'.
    static std::string StyleFolder();

    // Tests answer the file dialogs ("...", "Import Style") here: the path
    // chosen, empty for cancelled.
    void SetFileDialogAnswer(std::function<QString(CExportSaveDialog&)> answer) {
        m_fileAnswer = std::move(answer);
    }

    QListWidget* StyleList() const { return m_styles; }
    QLineEdit* ExeEdit() const { return m_exe; }
    QLineEdit* SoundEdit() const { return m_sound; }
    QLineEdit* MessageEdit() const { return m_message; }
    QLabel* Preview() const { return m_preview; }
    QPushButton* ChooseSoundButton() const { return m_chooseSound; }
    QPushButton* ChooseExeButton() const { return m_chooseExe; }
    QPushButton* ImportStyleButton() const { return m_importStyle; }

    // OK: an empty executable path is refused with a message and the
    // dialog stays.
    void accept() override;

private:
    void OnStyleChange();
    void OnChooseSound();
    void OnChooseExe();
    void OnImportStyle();
    void OnFont();
    void OnColour();
    void ShowColour();
    void EstimateSize();

    CExeAnimAttrib m_attrib;
    std::optional<uint64_t> m_animationBytes = 0;
    uint64_t m_playerBytes = 0;
    // The style picture's block, for the estimate; recounted when the
    // style or the size changes.
    uint64_t m_styleBytes = 0;
    std::function<QString(CExportSaveDialog&)> m_fileAnswer;

    QListWidget* m_styles;
    QLabel* m_preview;
    QLineEdit* m_sound;
    QLineEdit* m_exe;
    QLineEdit* m_message;
    QLineEdit* m_size;
    QPushButton* m_chooseSound;
    QPushButton* m_chooseExe;
    QPushButton* m_importStyle;
    QPushButton* m_font;
    QPushButton* m_colour;
    QComboBox* m_start;
    QComboBox* m_end;
    QButtonGroup* m_dimension = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QButtonGroup* m_loop = nullptr;
    QSpinBox* m_loopCount = nullptr;
};
