// The Qt drag of a file: its data, and the checks before the drag loop runs. The offscreen
// platform's drag loop ends at once, as a drop on no target does.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <future>
#include <memory>

#include "drag_out/qt/qt_file_drag.h"

namespace kavo::drag_out {
namespace {

TEST(QtFileDrag, OffersTheFileUrlAsAUriList) {
    std::unique_ptr<QMimeData> data(file_drag_data("/tmp/kavo docs/r\xc3\xa9port #1.pdf"));
    ASSERT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(data->data("text/uri-list").trimmed().toStdString(),
              "file:///tmp/kavo%20docs/r%C3%A9port%20%231.pdf");
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), "/tmp/kavo docs/r\xc3\xa9port #1.pdf");
}

// A byte that is not UTF-8 stays that byte, never U+FFFD, which names another file.
TEST(QtFileDrag, KeepsTheBytesOfANameThatIsNotUtf8) {
    std::unique_ptr<QMimeData> data(file_drag_data("/tmp/bad\xffname\\x.txt"));
    EXPECT_EQ(data->data("text/uri-list").trimmed().toStdString(),
              "file:///tmp/bad%FFname%5Cx.txt");
}

TEST(QtFileDrag, NeedsTheWindowAndTheMainThread) {
    QObject window;
    QtFileDragPerformer with_window([&] { return &window; });
    EXPECT_TRUE(with_window.perform_native_file_drag("C:\\tmp\\a.txt", "/tmp/a.txt"));

    QtFileDragPerformer closed([] { return nullptr; });
    Result<void> no_window = closed.perform_native_file_drag("C:\\tmp\\a.txt", "/tmp/a.txt");
    ASSERT_FALSE(no_window);
    EXPECT_TRUE(no_window.error().starts_with("Failed to access the native window handle: "));

    auto elsewhere =
        std::async(std::launch::async, [&] {
            return with_window.perform_native_file_drag("C:\\tmp\\a.txt", "/tmp/a.txt");
        }).get();
    ASSERT_FALSE(elsewhere);
    EXPECT_TRUE(elsewhere.error().starts_with("Failed to start the native file drag: "));
}

}  // namespace
}  // namespace kavo::drag_out
