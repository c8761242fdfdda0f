// The system clipboard for the figure clipboard: each named format is a
// MIME type of the same name, and the picture is the clipboard's image.
// Writes gather in one QMimeData until Close, so a copy puts all of its
// formats on the clipboard at once; without Empty they join what the
// clipboard held.
#pragma once

#include "scene/clipboard.h"

#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

class CQtClipboard final : public IClipboard {
public:
    CQtClipboard();
    ~CQtClipboard() override;

    bool Open() override;
    void Close() override;
    void Empty() override;
    void SetData(const std::string& format, std::vector<uint8_t> bytes) override;
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override;
    void SetPicture(const CArgbImage& picture) override;
    bool GetPicture(CArgbImage& picture) const override;

private:
    QMimeData& Pending();
    // The formats another program offers are asked for once while the
    // clipboard is open: each question waits for that program, seconds
    // when it hangs, and Qt asks again on every format looked for.
    QStringList Formats() const;
    bool HasPicture(const QStringList& formats) const;
    // What reads see: the data being written, else the clipboard's.
    const QMimeData* Current() const;

    std::unique_ptr<QMimeData> m_pending;
    bool m_open = false;
    mutable std::optional<QStringList> m_heldFormats;
};
