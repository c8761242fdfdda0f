/*
 * Carries named byte formats and one picture between the program and the system clipboard. Open
 * starts a session with a fresh format list, the setters fill m_pending through Pending, and Close
 * hands that object over in one step. While m_pending exists, the getters read it instead of the
 * system clipboard, so a session sees its own writes. Data still pending when the object is
 * destroyed without Close never reaches the clipboard.
 */
#include "app/core/qt_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>

CQtClipboard::CQtClipboard() = default;
CQtClipboard::~CQtClipboard() = default;

bool CQtClipboard::Open() {
    m_heldFormats.reset();
    m_open = QGuiApplication::clipboard() != nullptr;
    return m_open;
}

void CQtClipboard::Close() {
    // setMimeData takes ownership, so the pointer is released, not copied; a session that only
    // read has nothing pending and leaves the clipboard alone.
    if (m_pending)
        QGuiApplication::clipboard()->setMimeData(m_pending.release());
    m_open = false;
    m_heldFormats.reset();
}

void CQtClipboard::Empty() {
    m_pending = std::make_unique<QMimeData>();
}

QMimeData& CQtClipboard::Pending() {
    if (m_pending)
        return *m_pending;
    // Not emptied first: what the clipboard holds stays beside the new data.
    const QStringList formats = Formats();
    // Made only after the formats were read: from here on Formats answers from m_pending, which is
    // still empty.
    m_pending = std::make_unique<QMimeData>();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* held = clipboard && !formats.isEmpty() ? clipboard->mimeData() : nullptr;
    if (!held)
        return *m_pending;
    // The picture goes over as an image, because application/x-qt-image is Qt's name for an image
    // variant and not a byte format; the loop below skips it for that reason.
    if (HasPicture(formats))
        m_pending->setImageData(held->imageData());
    for (const QString& format : formats) {
        if (format != QStringLiteral("application/x-qt-image"))
            m_pending->setData(format, held->data(format));
    }
    return *m_pending;
}

QStringList CQtClipboard::Formats() const {
    if (m_pending)
        return m_pending->formats();
    if (m_heldFormats)
        return *m_heldFormats;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* held = clipboard ? clipboard->mimeData() : nullptr;
    QStringList formats = held ? held->formats() : QStringList();
    // Kept only between Open and Close; outside a session another program may change the clipboard
    // at any moment.
    if (m_open)
        m_heldFormats = formats;
    return formats;
}

bool CQtClipboard::HasPicture(const QStringList& formats) const {
    return std::any_of(formats.begin(), formats.end(), [](const QString& format) {
        return format == QStringLiteral("application/x-qt-image") ||
               format.startsWith(QStringLiteral("image/"));
    });
}

const QMimeData* CQtClipboard::Current() const {
    if (m_pending)
        return m_pending.get();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

void CQtClipboard::SetData(const std::string& format, std::vector<uint8_t> bytes) {
    Pending().setData(
        QString::fromStdString(format),
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

bool CQtClipboard::GetData(const std::string& format, std::vector<uint8_t>& bytes) const {
    const QString name = QString::fromStdString(format);
    // Tells a missing format from an empty one: a missing one returns false and leaves bytes as
    // they were, one of zero length returns true with bytes empty.
    if (!Formats().contains(name))
        return false;
    const QMimeData* data = Current();
    if (!data)
        return false;
    const QByteArray read = data->data(name);
    bytes.assign(read.begin(), read.end());
    return true;
}

void CQtClipboard::SetPicture(const CArgbImage& picture) {
    const int width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0)
        return;
    // 0xAARRGGBB words, rows top down: QImage's ARGB32 exactly.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), picture.Row(y), size_t(width) * sizeof(uint32_t));
    Pending().setImageData(image);
}

bool CQtClipboard::GetPicture(CArgbImage& picture) const {
    if (!HasPicture(Formats()))
        return false;
    const QMimeData* data = Current();
    if (!data)
        return false;
    // The image may arrive in another pixel layout, and the row copy below needs 32-bit ARGB
    // words. One that cannot be read comes out null, and picture is then left unchanged.
    const QImage image =
        qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    picture = CArgbImage(RECT{0, 0, image.width(), image.height()});
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.Row(y), image.constScanLine(y),
                    size_t(image.width()) * sizeof(uint32_t));
    return true;
}
