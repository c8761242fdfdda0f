/*
 * Lets the user preview a movie, mark an area of its picture and choose how many frames to take,
 * then decodes those frames and adds them to the window's scene. CGrabFramesDlg drives one
 * CGrabFrameSource: tool bar, slider, timer and area edits change the source, after which the
 * widgets are refreshed from it. The m_syncing flag keeps those refreshes from being taken for
 * user input. On OK the settings are copied into a CGrabRequest, from which GrabRequestedFrames
 * works without the dialog, decoding on a worker thread while a local event loop keeps the
 * progress window alive.
 */
#include "app/capture/grab_frames_dlg.h"

#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/dialog_buttons.h"
#include "app/core/remembered_folder.h"
#include "foundation/io/report.h"
#include "media/frame_images.h"
#include "media/movie_grab.h"
#include "ui/program_pictures.h"
#include "ui/value_edit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const char kMovieFolderBlock[] = "MovieFilePath";
// 40 ms gives 25 ticks a second at most; each tick asks the source to step and then refreshes the
// widgets.
constexpr int kPlayTickMs = 40;

// The tool bar's pictures, drawn in the panel's dark grey: 16 x 16.
QIcon ButtonIcon(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // An arrowhead 10 pixels high, centred on y = 8. left is its left edge whichever way it
    // points: triangle(true, 4, 9) has its back at x = 4 and its tip at 13, while triangle(false,
    // 4, 8) has its tip at 4 and its back at 12.
    const auto triangle = [&p](bool right, qreal left, qreal width) {
        const qreal tip = right ? left + width : left;
        const qreal back = right ? left : left + width;
        p.drawPath(ClosedPath({{back, 3}, {tip, 8}, {back, 13}}));
    };
    switch (id) {
    case kGrabOpenVideo:
        p.setBrush(QColor(230, 190, 80));
        p.setPen(ink);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case kGrabPlay:
        triangle(true, 4, 9);
        break;
    case kGrabPause:
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case kGrabStop:
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case kGrabFirstFrame:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(false, 5, 8);
        break;
    case kGrabPreviousFrame:
        triangle(false, 4, 8);
        break;
    case kGrabNextFrame:
        triangle(true, 4, 8);
        break;
    case kGrabLastFrame:
        triangle(true, 3, 8);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

// The id serves as the picture's selector, the action's data for Button and the command passed to
// RunCommand.
struct CButtonEntry {
    int id;
    const char* tip;
};

// The buttons appear in this order. UpdateButtons looks up Play through Last frame without a null
// check, so those entries must stay; an id that ButtonIcon has no case for gets an empty picture.
const CButtonEntry kButtons[] = {
    {kGrabOpenVideo, "Open video file"},
    {kGrabPlay, "Play"},
    {kGrabPause, "Pause"},
    {kGrabStop, "Stop"},
    {kGrabFirstFrame, "First frame"},
    {kGrabPreviousFrame, "Previous frame"},
    {kGrabNextFrame, "Next frame"},
    {kGrabLastFrame, "Last frame"},
};

// QRect::right() and bottom() name the last pixel inside, while the RECTs here end one past it. A
// 320 x 240 widget at the origin has right() = 319 and becomes {0, 0, 320, 240}.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

// The picture of the movie, fitted into the widget, with the area to take
// outlined in red; a drag draws a new area.
class CGrabFramesDlg::CVideoView : public QWidget {
public:
    explicit CVideoView(CGrabFramesDlg& dialog) : QWidget(&dialog), m_dialog(dialog) {
        setMinimumSize(320, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const CGrabFrameSource* source = m_dialog.Source();
        if (!source || !source->IsOpen())
            return;
        // The source decides where the picture lies in the widget, from the area SyncArea gave it;
        // the black fill shows wherever the picture does not reach.
        const CArgbImage& picture = source->GetPicture();
        const RECT display = source->GetDisplayRect();
        const QRect target(display.left, display.top, display.right - display.left,
                           display.bottom - display.top);
        if (picture.HasPixels()) {
            // The QImage wraps the picture's own pixels without copying them, so it must not
            // outlive the picture; here it is used up by the draw that follows. Rows are taken as
            // packed, four bytes a pixel.
            const QImage image(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                               picture.Height(), picture.Width() * 4, QImage::Format_ARGB32);
            p.drawImage(target, image);
        }
        // The selection in widget pixels.
        const RECT video = source->GetVideoRect();
        const RECT selection = source->GetSelection();
        // Also keeps the divisions below from dividing by zero. With a 640 x 480 movie shown at
        // 320 x 240 both factors are 0.5, so a selection starting at x = 100 is outlined 50 pixels
        // right of the picture's left edge.
        if (video.right > 0 && video.bottom > 0) {
            const double sx = double(target.width()) / video.right;
            const double sy = double(target.height()) / video.bottom;
            const QRectF outline(
                target.left() + selection.left * sx, target.top() + selection.top * sy,
                (selection.right - selection.left) * sx, (selection.bottom - selection.top) * sy);
            p.setPen(QPen(Qt::red, 1));
            p.setBrush(Qt::NoBrush);
            // Moving the edges in by half a pixel puts the one-pixel pen on whole pixels inside
            // the area.
            p.drawRect(outline.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (m_dragging) {
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.drawRect(QRect(m_from, m_to).normalized());
        }
    }
    // The source fits the picture to the widget's size, so it has to learn of each resize before
    // the next paint or drag mapping.
    void resizeEvent(QResizeEvent*) override { m_dialog.SyncArea(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        m_from = m_to = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_dragging)
            return;
        m_to = event->position().toPoint();
        update();
    }
    // The drag is clipped to the widget, since the mouse can be let go outside it. A plain click
    // gives a 1 x 1 rectangle, and a straight line is one pixel thin, so both fail the size test
    // and leave the area as it was.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        m_to = event->position().toPoint();
        const QRect dragged = QRect(m_from, m_to).normalized() & rect();
        if (dragged.width() > 1 && dragged.height() > 1)
            m_dialog.SelectOnPicture(dragged);
        update();
    }

private:
    CGrabFramesDlg& m_dialog;
    bool m_dragging = false;
    QPoint m_from, m_to;
};

// chooseFile may be empty, in which case OpenVideoFile shows Qt's own file dialog. The tool bar
// and the value edits have to exist before the closing UpdateButtons and before a movie is opened,
// because Button and Field look them up by id and their callers use the result unchecked.
CGrabFramesDlg::CGrabFramesDlg(FileChooser chooseFile, QWidget* parent)
    : QDialog(parent), m_chooseFile(std::move(chooseFile)) {
    setWindowTitle(QStringLiteral("Grab Frames"));
    setObjectName(QStringLiteral("GrabFramesDlg"));
    m_view = new CVideoView(*this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 0);
    m_time = new QLabel(QStringLiteral("00:00 / 00:00"), this);
    m_time->setMinimumWidth(110);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BuildToolBar();
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setReadOnly(true);

    auto* area = new QGroupBox(QStringLiteral("Area"), this);
    auto* areaForm = new QFormLayout(area);
    const struct {
        int id;
        const char* label;
        double minimum;
    } areaFields[] = {{kGrabLeft, "Left", 0},
                      {kGrabTop, "Top", 0},
                      {kGrabWidth, "Width", 8},
                      {kGrabHeight, "Height", 8}};
    for (const auto& field : areaFields) {
        auto* edit = new CValueEditCtrl(area, field.id,
                                        kValueEditArrows | kValueEditSpin | kValueEditBorder);
        edit->SetRange(field.minimum, 2048);
        areaForm->addRow(QString::fromLatin1(field.label), edit);
        // Reacts to finished changes only, and m_syncing leaves out the values that ShowArea
        // writes itself; without it, ShowArea would re-enter OnAreaEdited after the first field,
        // while the others still held old values.
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            if (code == kNotifyChangeComplete && !m_syncing)
                OnAreaEdited();
        });
    }
    auto* unit = new QGroupBox(QStringLiteral("Time Format"), this);
    auto* unitRow = new QHBoxLayout(unit);
    m_seconds = new QRadioButton(QStringLiteral("Second"), unit);
    m_frames = new QRadioButton(QStringLiteral("Frame"), unit);
    m_seconds->setChecked(true);
    unitRow->addWidget(m_seconds);
    unitRow->addWidget(m_frames);
    // Connected after the first setChecked, so construction does not trigger it. The two buttons
    // exclude each other, so one button's toggled signal reports a switch in either direction.
    connect(m_seconds, &QRadioButton::toggled, this, [this](bool) { OnUnitChanged(); });

    auto* takeForm = new QFormLayout;
    const struct {
        int id;
        const char* label;
        double minimum, maximum, value;
        int width, decimals;
    } takeFields[] = {{kGrabInterval, "Interval", 0, 3600, 1.0, 6, 2},
                      {kGrabCount, "Count", 1, 256, 1, 4, 0},
                      {kGrabScale, "Scale", 0.01, 4, 1.0, 4, 2}};
    for (const auto& field : takeFields) {
        auto* edit = new CValueEditCtrl(this, field.id,
                                        kValueEditArrows | kValueEditSpin | kValueEditBorder);
        edit->SetRange(field.minimum, field.maximum);
        edit->SetFormat(field.width, field.decimals);
        if (field.id == kGrabScale)
            edit->SetStep(0.01);
        edit->SetValue(field.value);
        takeForm->addRow(QString::fromLatin1(field.label), edit);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(area);
    side->addWidget(unit);
    side->addLayout(takeForm);
    side->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(m_view, 1);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(m_time);
    left->addLayout(sliderRow);
    left->addWidget(m_toolBar);
    left->addWidget(m_pathEdit);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(MakeOkCancelButtons(*this));

    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) { RefreshTime(position); });
    // Seeks when the user moves the slider. SyncSlider sets the value under m_syncing, so
    // following playback does not seek the source back to where it already is.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_syncing || !m_source)
            return;
        m_source->Seek(position);
        RefreshTime(position);
        UpdateButtons();
        m_view->update();
    });
    m_playTimer.setInterval(kPlayTickMs);
    connect(&m_playTimer, &QTimer::timeout, this, [this] { OnTick(); });
    UpdateButtons();
}

CGrabFramesDlg::~CGrabFramesDlg() = default;

// Play and Pause are checkable because they show a state as well as give a command. The pause
// button's check is also the dialog's record of being paused, which UpdateButtons reads.
void CGrabFramesDlg::BuildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    for (const CButtonEntry& entry : kButtons) {
        QAction* action =
            m_toolBar->addAction(ButtonIcon(entry.id), QString::fromLatin1(entry.tip));
        action->setToolTip(QString::fromLatin1(entry.tip));
        action->setData(entry.id);
        action->setCheckable(entry.id == kGrabPlay || entry.id == kGrabPause);
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
}

QAction* CGrabFramesDlg::Button(int id) const {
    for (QAction* action : m_toolBar->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

// The ids must be unique among the dialog's controls. Callers use the result without a null check,
// so pass only ids that the constructor made an edit for.
CValueEditCtrl* CGrabFramesDlg::Field(int id) const {
    return FindControlAs<CValueEditCtrl>(this, id);
}

// The choice labelled "Second" makes the source count in milliseconds, so 5 seconds on the slider
// is 5000 steps.
GrabTimeUnit CGrabFramesDlg::Unit() const {
    return m_frames->isChecked() ? GrabTimeUnit::Frames : GrabTimeUnit::Milliseconds;
}

QString CGrabFramesDlg::TimeText() const {
    return m_time->text();
}

// A dialog gets a show event each time it is shown again, so the flag limits the automatic file
// dialog to the first. The zero timer lets this event finish before the file dialog starts its own
// loop.
void CGrabFramesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The dialog opens with the Open dialog; a movie chosen there starts
    // on its first frame.
    QTimer::singleShot(0, this, [this] { OpenVideoFile(); });
}

void CGrabFramesDlg::OpenVideoFile() {
    const QString title = QStringLiteral("Movie File");
    const QString filter = QStringLiteral(
        "Movies (*.mpg *.mpeg *.avi *.mov *.mp4 *.mkv *.webm *.swf *.flc *.fli *.MPG *.AVI *.MOV "
        "*.MP4);;All files (*)");
    const QString folder = LoadRememberedFolder(kMovieFolderBlock);
    // The two choosers take their arguments in different orders: the supplied one wants the filter
    // before the folder, Qt's the folder before the filter.
    const QString path = m_chooseFile ? m_chooseFile(title, filter, folder)
                                      : QFileDialog::getOpenFileName(this, title, folder, filter);
    // Cancelling yields an empty path and leaves the current movie in place. The folder is
    // remembered only once a movie from it has opened.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (OpenPath(path))
        RememberFolderOf(kMovieFolderBlock, path);
}

// Sets up and opens a new source before giving up the old one, so m_source never points to a
// source that failed to open. A failure closes the previous movie as well and clears m_path, and
// with an empty path GrabRequestedFrames takes nothing.
bool CGrabFramesDlg::OpenPath(const QString& path) {
    m_playTimer.stop();
    auto source = std::make_unique<CGrabFrameSource>();
    source->SetPath(path.toStdString());
    source->SetArea(ToRect(m_view->rect()));
    source->SetTimeUnit(Unit());
    if (!source->Open()) {
        ReportMessage("The file format is not supported!", ReportKind::Error,
                      path.toStdString() + ": " + source->GetError());
        m_source.reset();
        m_path.clear();
        m_pathEdit->clear();
        m_view->update();
        UpdateButtons();
        return false;
    }
    m_source = std::move(source);
    m_path = path;
    m_pathEdit->setText(path);
    const RECT video = m_source->GetVideoRect();
    // m_area does not hold edges: its right and bottom fields store the width and height, as the
    // edits show them. The two readings agree here because left and top are 0.
    m_area = RECT{0, 0, video.right, video.bottom};
    ShowArea();
    SyncSlider();
    RefreshTime();
    UpdateButtons();
    m_view->update();
    return true;
}

void CGrabFramesDlg::SyncArea() {
    if (m_source)
        m_source->SetArea(ToRect(m_view->rect()));
}

// Writes m_area into the edits. m_syncing is a plain flag shared with SyncSlider, so neither may
// be called inside the other's guarded part, or the inner one would clear it too early.
void CGrabFramesDlg::ShowArea() {
    m_syncing = true;
    Field(kGrabLeft)->SetValue(m_area.left);
    Field(kGrabTop)->SetValue(m_area.top);
    Field(kGrabWidth)->SetValue(m_area.right);
    Field(kGrabHeight)->SetValue(m_area.bottom);
    m_syncing = false;
}

// Turns the edited left, top, width and height into edges, clips them to the movie and writes the
// result back. In a movie 320 wide, left 300 with width 100 gives a right edge of 400, clipped to
// 320, so the width becomes 20.
void CGrabFramesDlg::OnAreaEdited() {
    const int left = int(Field(kGrabLeft)->GetValue());
    const int top = int(Field(kGrabTop)->GetValue());
    const int width = int(Field(kGrabWidth)->GetValue());
    const int height = int(Field(kGrabHeight)->GetValue());
    // With no movie there is nothing to clip against, so the numbers are kept as typed; opening a
    // movie replaces them with its whole picture.
    if (!m_source) {
        m_area = RECT{left, top, width, height};
        return;
    }
    const RECT video = m_source->GetVideoRect();
    const RECT clipped{std::clamp(left, 0, video.right), std::clamp(top, 0, video.bottom),
                       std::clamp(left + width, 0, video.right),
                       std::clamp(top + height, 0, video.bottom)};
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
        // Nothing of the movie inside: the area stays as it was.
        ShowArea();
        return;
    }
    m_area =
        RECT{clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top};
    m_source->SetSelection(clipped);
    ShowArea();
    m_view->update();
}

// The rectangle comes in widget pixels and is mapped to movie pixels by the source. If nothing is
// left after mapping, the old area stays. The source gets edges, while m_area gets width and
// height.
void CGrabFramesDlg::SelectOnPicture(const QRect& rect) {
    if (!m_source)
        return;
    const RECT mapped = m_source->MapToVideo(ToRect(rect));
    if (mapped.right <= mapped.left || mapped.bottom <= mapped.top)
        return;
    m_area = RECT{mapped.left, mapped.top, mapped.right - mapped.left, mapped.bottom - mapped.top};
    m_source->SetSelection(mapped);
    ShowArea();
    m_view->update();
}

// The source must change its unit first, because the slider's range and position and the time text
// are then read from it in that unit.
void CGrabFramesDlg::OnUnitChanged() {
    if (!m_source)
        return;
    m_source->SetTimeUnit(Unit());
    SyncSlider();
    RefreshTime();
}

// Both calls need the guard: setRange can itself move the value into the new range and so emit
// valueChanged, which would seek the movie.
void CGrabFramesDlg::SyncSlider() {
    m_syncing = true;
    m_slider->setRange(0, m_source ? m_source->GetLength() : 0);
    m_slider->setValue(m_source ? m_source->GetPosition() : 0);
    m_syncing = false;
}

// Takes the position as an argument so that the text can follow the slider's handle without asking
// the source where it is.
void CGrabFramesDlg::RefreshTime(int position) {
    const int length = m_source ? m_source->GetLength() : 0;
    m_time->setText(QString::fromStdString(FormatGrabTime(Unit(), position, length)));
}

void CGrabFramesDlg::RefreshTime() {
    RefreshTime(m_source ? m_source->GetPosition() : 0);
}

void CGrabFramesDlg::UpdateButtons() {
    const bool open = m_source != nullptr;
    const bool playing = open && m_source->IsPlaying();
    // By the frame shown: in milliseconds the slider's end is the movie's
    // length, a frame's time past the last frame.
    const int frame = open ? m_source->GetCurrentFrame() : 0;
    // Frames count from 0: with 100 frames, frame 99 gives 100 >= 100 and is the end. A movie
    // reporting no frames counts as at its end too.
    const bool atEnd = !open || frame + 1 >= m_source->GetFrameCount();
    Button(kGrabPlay)->setEnabled(open && !playing);
    Button(kGrabPlay)->setChecked(playing);
    // While paused the source is not playing, so the button's own check keeps Pause usable to
    // resume, and Stop usable as well.
    Button(kGrabPause)->setEnabled(open && (playing || Button(kGrabPause)->isChecked()));
    Button(kGrabStop)->setEnabled(playing || (open && Button(kGrabPause)->isChecked()));
    Button(kGrabFirstFrame)->setEnabled(open && frame != 0);
    Button(kGrabPreviousFrame)->setEnabled(open && frame != 0);
    Button(kGrabNextFrame)->setEnabled(!atEnd);
    Button(kGrabLastFrame)->setEnabled(!atEnd);
}

void CGrabFramesDlg::OnTick() {
    // Once the source can step no further the timer stops, and the refresh below still runs so
    // that the last position and the released buttons show.
    if (!m_source || !m_source->Step()) {
        m_playTimer.stop();
        Button(kGrabPause)->setChecked(false);
    }
    SyncSlider();
    RefreshTime();
    UpdateButtons();
    m_view->update();
}

void CGrabFramesDlg::RunCommand(int id) {
    // Handled ahead of the test for a source, as it is the one command that works with no movie
    // open.
    if (id == kGrabOpenVideo) {
        OpenVideoFile();
        return;
    }
    if (!m_source)
        return;
    const int current = m_source->GetCurrentFrame();
    switch (id) {
    case kGrabPlay:
        m_source->Play();
        Button(kGrabPause)->setChecked(false);
        m_playTimer.start();
        break;
    case kGrabPause:
        m_source->TogglePause();
        // A click has already flipped the checkable action, so its state is set again from what
        // the source really does. The timer follows the same answer: it runs after resuming and
        // rests while paused.
        Button(kGrabPause)->setChecked(!m_source->IsPlaying());
        if (m_source->IsPlaying())
            m_playTimer.start();
        else
            m_playTimer.stop();
        break;
    case kGrabStop:
        m_source->Stop();
        m_playTimer.stop();
        Button(kGrabPause)->setChecked(false);
        break;
    case kGrabFirstFrame:
        m_source->Rewind();
        break;
    case kGrabLastFrame:
        m_source->SeekEnd();
        break;
    case kGrabPreviousFrame:
        // Steps by frame number in both time units, and stays put on frame 0.
        if (current > 0)
            m_source->SeekFrame(current - 1);
        break;
    case kGrabNextFrame:
        // Never past the movie's last frame, in either unit.
        if (current + 1 < m_source->GetFrameCount())
            m_source->SeekFrame(current + 1);
        break;
    default:
        return;
    }
    SyncSlider();
    RefreshTime();
    UpdateButtons();
    m_view->update();
}

// Copies the settings out of the widgets, starting from a fresh request so that nothing from an
// earlier OK remains. The timer stops first, since the dialog object outlives its closing and
// would otherwise go on stepping the preview during the grab.
void CGrabFramesDlg::accept() {
    m_playTimer.stop();
    m_request = CGrabRequest();
    m_request.path = m_path.toStdString();
    const int left = int(Field(kGrabLeft)->GetValue());
    const int top = int(Field(kGrabTop)->GetValue());
    // The request holds true edges, unlike m_area: left 10 and width 100 give a right edge of 110.
    m_request.area = RECT{left, top, left + int(Field(kGrabWidth)->GetValue()),
                          top + int(Field(kGrabHeight)->GetValue())};
    m_request.unit = Unit();
    m_request.interval = Field(kGrabInterval)->GetValue();
    m_request.count = int(Field(kGrabCount)->GetValue());
    m_request.scale = float(Field(kGrabScale)->GetValue());
    if (m_source) {
        m_request.length = m_source->GetLength();
        m_request.frameCount = m_source->GetFrameCount();
        m_request.currentFrame = m_source->GetCurrentFrame();
    }
    QDialog::accept();
}

// Returns the number that AddFrameImages reports, or 0 when no movie was chosen. Call it on the
// GUI thread, as it creates a window and runs an event loop.
int GrabRequestedFrames(IAppWindow& window, const CGrabRequest& request) {
    if (request.path.empty())
        return 0;
    const int step =
        GrabFrameStep(request.unit, request.frameCount, request.interval, request.length);
    // The frames decode on a thread of their own while a progress window,
    // modal to the whole program, offers Cancel: nothing else of the
    // program's windows runs in between.
    QProgressDialog progress(QStringLiteral("Extract Process"), QStringLiteral("Cancel"), 0,
                             std::max(request.count, 1), window.Window());
    progress.setWindowTitle(QStringLiteral("Extract Process"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    CGrabCancel cancel;
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel.requested = true; });
    int count = request.count;
    RECT area = request.area;
    std::vector<CArgbImage> frames;
    std::vector<CGrabMessage> messages;
    QEventLoop loop;
    std::atomic<bool> finished{false};
    // The worker uses this function's locals by reference, so the function must not leave before
    // the join. Widgets belong to the GUI thread, so progress is posted to it as a queued call,
    // with done captured by value.
    std::thread worker([&] {
        GrabMovieFramesQuietly(request.path, request.currentFrame, count, step, frames, area,
                               messages, &cancel, [&progress](int done, int) {
                                   QMetaObject::invokeMethod(
                                       &progress, [&progress, done] { progress.setValue(done); },
                                       Qt::QueuedConnection);
                               });
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // If the worker is already finished, the loop is skipped. If it finishes between this test and
    // exec, its quit is a queued event that waits for the loop and ends it once it runs, so the
    // wait cannot hang.
    if (!finished.load())
        loop.exec();
    // After the join the worker is gone, so count, frames and messages can be read without a lock.
    // The messages are reported here, on the GUI thread, rather than while decoding.
    worker.join();
    progress.close();
    for (const CGrabMessage& message : messages)
        ReportMessage(message.text, message.kind, message.detail);
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    frames.resize(size_t(std::max(count, 0)));
    const int added = AddFrameImages(window.Scene(), frames, request.scale);
    window.UpdateFrame();
    return added;
}

// The dialog stays alive until the function returns, so its request can be passed by reference and
// read throughout the grab. Cancelling leaves the scene untouched.
void GrabVideoFrames(IAppWindow& window) {
    CAppContext& context = window.Context();
    CGrabFramesDlg dialog(context.chooseOpenFile, window.Window());
    if (context.RunModal(dialog) != QDialog::Accepted)
        return;
    GrabRequestedFrames(window, dialog.Request());
}
