// The system clipboard as the program writes it: data of one format adds to
// what the clipboard holds until it is emptied.
#include "app/core/qt_clipboard.h"
#include "app_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Reads one format's bytes from the system clipboard. An absent format and one holding no bytes
// both give an empty vector.
std::vector<uint8_t> Held(const char* format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(format)))
        return {};
    const QByteArray bytes = data->data(QString::fromLatin1(format));
    return {bytes.begin(), bytes.end()};
}

using QtClipboardTest = CAppTest;

TEST_F(QtClipboardTest, KeysJoinAFigureOnTheClipboardUntilItIsEmptied) {
    auto* held = new QMimeData;
    held->setData(QStringLiteral("GRAPH2D_FMT"), QByteArray("\x01\x02\x03", 3));
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    held->setImageData(picture);
    // The clipboard takes ownership of the mime data, so held is not deleted here.
    QGuiApplication::clipboard()->setMimeData(held);

    CQtClipboard clipboard;
    ASSERT_TRUE(clipboard.Open());
    // Empty is not called in this first round, so the new format has to join the figure's bytes
    // and the picture already there.
    clipboard.SetData("KEYFAME_FMT", {9, 8});
    clipboard.Close();
    EXPECT_EQ(Held("KEYFAME_FMT"), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(Held("GRAPH2D_FMT"), (std::vector<uint8_t>{1, 2, 3}));
    CArgbImage kept;
    ASSERT_TRUE(clipboard.GetPicture(kept));
    // Width and height differ, so a picture kept with its sides swapped would fail.
    EXPECT_EQ(kept.Width(), 4);
    EXPECT_EQ(kept.Height(), 3);

    // Emptied first, only the new data stays.
    ASSERT_TRUE(clipboard.Open());
    // Comes after Open and before SetData: the old formats go first, then the new bytes are
    // written. The key data and the picture must both be gone afterwards, though neither was
    // named.
    clipboard.Empty();
    clipboard.SetData("GRAPH2D_FMT", {7});
    clipboard.Close();
    EXPECT_EQ(Held("GRAPH2D_FMT"), (std::vector<uint8_t>{7}));
    EXPECT_TRUE(Held("KEYFAME_FMT").empty());
    EXPECT_FALSE(clipboard.GetPicture(kept));
}

} // namespace
