// The drag of one file out of a Qt window: its file URL as text/uri-list, a copy offered only.
#pragma once

#include <functional>

#include "drag_out/native_file_drag.h"

class QMimeData;
class QObject;

namespace kavo::drag_out {

class QtFileDragPerformer final : public FileDragPerformer {
public:
    // `window`: the window the drag starts from, null while it is not open.
    explicit QtFileDragPerformer(std::function<QObject*()> window);

    // Runs Qt's drag loop, which returns when the drop ends; a drop anywhere or a cancel is
    // success. Must be called on the application's thread.
    Result<void> perform_native_file_drag(const std::string& page_path,
                                          const std::filesystem::path& file) override;

private:
    std::function<QObject*()> window_;
};

// The drag's data for a file: its file URL.
QMimeData* file_drag_data(const std::filesystem::path& file);

}  // namespace kavo::drag_out
