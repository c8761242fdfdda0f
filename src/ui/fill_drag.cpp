/*
 * Packs a fill style into drag data as a binary record and unpacks it on the drop side. Reading
 * checks the format first and parses the bytes after that, handing the parser's reason on to the
 * caller.
 */
#include "ui/fill_drag.h"

#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_style_record.h"

#include <QByteArray>
#include <QMimeData>

#include <string>
#include <vector>

QMimeData* MakeFillMimeData(const CFillStyle& fill) {
    const std::vector<uint8_t> bytes = StoreFillStyleRecord(fill);
    auto* mime = new QMimeData;
    // QByteArray copies the bytes, so the vector may go out of scope on return.
    mime->setData(QString::fromLatin1(kFillStyleMimeType),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return mime;
}

bool OffersFill(const QMimeData* mime) {
    return mime && mime->hasFormat(QString::fromLatin1(kFillStyleMimeType));
}

bool ReadFillMimeData(const QMimeData* mime, CFillStyle& fill, QString* error) {
    // Null mime data ends here too, as OffersFill is false for it.
    if (!OffersFill(mime)) {
        if (error)
            *error = QStringLiteral("the dragged data holds no fill");
        return false;
    }
    const QByteArray bytes = mime->data(QString::fromLatin1(kFillStyleMimeType));
    std::string why;
    if (!ReadFillStyleRecord(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             size_t(bytes.size()), fill, why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}
