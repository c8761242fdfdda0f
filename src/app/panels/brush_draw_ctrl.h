// "BrushDrawCtrl": the current brush of a paint tool's panel or of the
// Brush Edit dialog. It shows one dab of its own copy of the brush and is the
// user's door to the brush library: a click makes the owning panel the one
// the library hands double-clicked brushes to, a double click or the small
// edit button asks the owner to edit the brush, and the right-button menu
// shows the library, adds the brush to it or replaces its selected brush.
#pragma once

#include "paint/paint_brush.h"

#include <QPointer>
#include <QWidget>

class CBrushStyleDlg;
class QMenu;
class QToolButton;

// A panel that takes brushes double-clicked in the library. The library
// hands the brush to the panel last registered, which copies what it needs.
class IBrushPanel {
public:
    virtual ~IBrushPanel() = default;
    virtual void TakeLibraryBrush(const CPaintBrush& brush) = 0;
};

class CBrushDrawCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kId = 107;
    // Style bit: no edit button (the Brush Edit dialog's preview).
    static constexpr uint32_t kStyleNoEditButton = 0x8;
    static constexpr int kEditButtonId = 512;
    // The commands of the right-button menu.
    static constexpr int kCmdEdit = 32984;
    static constexpr int kCmdShowLibrary = 32976;
    static constexpr int kCmdAddToLibrary = 32770;
    static constexpr int kCmdReplaceInLibrary = 32768;

    explicit CBrushDrawCtrl(QWidget* parent, int id = kId, uint32_t style = 0);
    ~CBrushDrawCtrl() override;

    // The control's brush becomes a full copy of brush and is drawn at once.
    void SetBrush(const CPaintBrush& brush);
    // The brush as it was set: drawing it changes nothing of it.
    const CPaintBrush& GetBrush() const { return m_brush; }

    // The library the control's commands reach; without one they do
    // nothing.
    void SetLibrary(CBrushStyleDlg* library);
    CBrushStyleDlg* Library() const;

    QToolButton* EditButton() const { return m_editButton; }
    QMenu* Menu() const { return m_menu; }
    // The reduction the last drawing shrank the brush by ("X2").
    int LastReduction() const { return m_reduction; }

signals:
    // The owner is asked to edit the brush (a double click, the edit button,
    // the menu's "Edit").
    void EditRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RegisterOwner();
    void ShowLibrary();

    CPaintBrush m_brush;
    QPointer<CBrushStyleDlg> m_library;
    QToolButton* m_editButton = nullptr;
    QMenu* m_menu = nullptr;
    int m_reduction = 1;
};
