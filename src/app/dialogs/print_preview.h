// The print preview of the current frame: the printer's page with the frame
// where it prints, a bar with Print, Close and the print scale (1 to 300
// tenths of the output size), and a drag of the picture that moves where
// it prints. The placement is the document's print placement, so the
// preview and the print after it agree, and the next preview starts where
// this one left it.
#pragma once

#include "app/core/document.h"

#include <QDialog>
#include <QImage>

#include <functional>

class CSliderCtrlEdit;
class QPrinter;

class CMyPreviewView : public QWidget {
    Q_OBJECT

public:
    // printer: the page's size in device units; frame: the output frame.
    CMyPreviewView(QPrinter& printer, QImage frame, QWidget* parent = nullptr);

    // The page and the frame in view pixels.
    QRectF PageRect() const;
    QRectF FrameRect() const;

    QSize sizeHint() const override { return {520, 600}; }

signals:
    void placementChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPrinter& m_printer;
    QImage m_frame;
    bool m_dragging = false;
    QPoint m_last;
};

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kZoomId = 1149;

    // print: prints the frame through the printer (the Print button, after
    // the print dialog).
    CPrintPreviewDlg(QPrinter& printer, QImage frame, std::function<void(QPrinter&)> print,
                     QWidget* parent = nullptr);

    QPrinter& Printer() const { return m_printer; }
    CMyPreviewView* View() const { return m_view; }
    CSliderCtrlEdit* Zoom() const { return m_zoom; }
    // The Print button: the print dialog, then the print; the preview
    // closes after a print.
    void Print();
    // Replaces the print dialog (tests): true to print.
    void SetPrintAsker(std::function<bool(QPrinter&)> ask) { m_ask = std::move(ask); }

private:
    QPrinter& m_printer;
    std::function<void(QPrinter&)> m_print;
    std::function<bool(QPrinter&)> m_ask;
    CMyPreviewView* m_view = nullptr;
    CSliderCtrlEdit* m_zoom = nullptr;
};
