// The parameter pages of the procedural textures: one borderless page per
// texture kind, holding its sliders (and Cellular's shape list) over a
// working copy of the texture's parameters. A change the user finishes on a
// page (a slider let go, a value typed, a shape chosen) is reported at once
// with the page's texture, so that whoever shows the texture can draw it
// again while the page is still open; a slider on its way is not reported.
//
// The textures live in the model, which knows no windows: the pages are
// found by the texture's registry name (CreateTextureParamDialog).
#pragma once

#include "foundation/fill/texture_ref.h"
#include "ui/panel_dialog.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QVBoxLayout;

class CTextureParamDlg : public CPanelDialog {
    Q_OBJECT

public:
    // The page's report of a changed texture.
    static constexpr int kNotifyTextureChanged = 135;
    // Every page that has a Direction shows it in this edit, 0 .. 360 degrees.
    static constexpr int kDirectionId = 1070;

    ~CTextureParamDlg() override;

    // The registry name of the page's texture kind.
    const std::string& TextureName() const { return m_name; }
    // Copies every parameter of a texture of the page's kind and shows them;
    // a texture of another kind changes nothing.
    void SetTexture(const CTextureEffect& texture);
    // Copies the page's parameters into a texture of its kind.
    void GetTexture(CTextureEffect& texture) const;

signals:
    // A finished change: the page's name and parameters, valid during the
    // call only.
    void TextureChanged(const CTextureRef& texture);

protected:
    CTextureParamDlg(int templateId, std::string name, std::unique_ptr<CTextureEffect> working,
                     QWidget* parent);

    template <class TTexture> TTexture& Working() { return static_cast<TTexture&>(*m_working); }
    // A slider over a parameter, or for kDirectionId the edit with its dial.
    void AddParam(int id, const QString& caption, int minimum, int maximum, float& field);
    // A drop-down list whose item index is the parameter.
    void AddChoice(int id, const QString& caption, const QStringList& items, int32_t& field);

    void DoDataExchange(CDataExchange& dx) override;
    // Enter and Esc go on to the dialog the page sits in.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct CBinding {
        int id;
        float* value;   // a slider's or the Direction edit's
        int32_t* index; // a list's
        QComboBox* list;
    };
    static void Exchange(CDataExchange& dx, const CBinding& binding);
    // Only the control the user changed is read, so that a value shown
    // clamped or rounded is not written back unless it was edited.
    void OnParamChanged(int id);

    std::string m_name;
    std::unique_ptr<CTextureEffect> m_working;
    std::vector<CBinding> m_bindings;
    QVBoxLayout* m_layout;
};

class CNoEffectTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11232;
    explicit CNoEffectTextureDlg(QWidget* parent);
};

class CCellularTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11227;
    static constexpr int kShapeId = 1342;
    explicit CCellularTextureDlg(QWidget* parent);
};

class CMarbleTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11225;
    explicit CMarbleTextureDlg(QWidget* parent);
};

class CMetalTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11226;
    explicit CMetalTextureDlg(QWidget* parent);
};

class CScaratchTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11228;
    explicit CScaratchTextureDlg(QWidget* parent);
};

class CStoneTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11229;
    explicit CStoneTextureDlg(QWidget* parent);
};

class CWoodTextureDlg final : public CTextureParamDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 11224;
    explicit CWoodTextureDlg(QWidget* parent);
};

// The page of the texture's kind, a child of parent, showing the texture's
// parameters; null for a kind without a page (a name the program does not
// know, or a kind whose texture is not built).
CTextureParamDlg* CreateTextureParamDialog(const CTextureRef& texture, QWidget* parent);
