#include "drag_out/qt/qt_file_drag.h"

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QThread>
#include <QUrl>

namespace kavo::drag_out {

QtFileDragPerformer::QtFileDragPerformer(std::function<QObject*()> window)
    : window_(std::move(window)) {}

QMimeData* file_drag_data(const std::filesystem::path& file) {
    auto* data = new QMimeData;
    // From the path's bytes: a name that is not UTF-8 keeps its bytes percent-encoded.
    const QByteArray bytes(file.c_str(), static_cast<qsizetype>(file.native().size()));
    data->setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
    return data;
}

Result<void> QtFileDragPerformer::perform_native_file_drag(const std::string&,
                                                           const std::filesystem::path& file) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return Failure{"Failed to start the native file drag: not on the main thread"};
    }
    QObject* window = window_ ? window_() : nullptr;
    if (!window)
        return Failure{"Failed to access the native window handle: the window is not open"};
    // On the heap, as Qt's drag loop wants it: a drop target asks for the data after the drop,
    // once exec() has returned, and Qt deletes the drag when the target has it or the drag was
    // cancelled.
    auto* drag = new QDrag(window);
    drag->setMimeData(file_drag_data(file));
    // The chosen action is not used: dropped, dropped nowhere and cancelled all end the same.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return {};
}

}  // namespace kavo::drag_out
