// The main frame's client area: two rows, the canvas view above and the
// lower pane (frame edit bar and timeline) below. The two pane sizes live in
// the profile; the lower row can be hidden and shown again.
#pragma once

#include <QSplitter>
#include <QString>

class QSettings;

class CFrameSplitter : public QSplitter {
    Q_OBJECT

public:
    // keyNumber names the profile key "Panes_<n>" of section "SplitterWnd6".
    explicit CFrameSplitter(int keyNumber, QWidget* parent = nullptr);

    // Reads the sizes (default 150 and 150) and shows both rows. A stored
    // entry that is not four integers, or whose sizes are below the
    // minimum or beyond any screen, keeps the defaults.
    void LoadPaneSizes(QSettings& profile);
    // Writes "-1 size0 -1 size1", the sizes from before a row was hidden.
    void SavePaneSizes(QSettings& profile);
    void TogglePane(int index);
    bool IsPaneHidden(int index) const { return m_hidden == index; }
    int PaneSize(int index) const { return index == 0 ? m_size0 : m_size1; }

    static constexpr int kDefaultSize = 150;
    static constexpr int kMinimumSize = 10;

private:
    QString Key() const;
    void RememberSizes();

    int m_keyNumber;
    int m_hidden = -1;
    int m_size0 = 100;
    int m_size1 = 100;
};
