/*
 * Hands a native file drag to the main thread and blocks the calling thread until it reports back.
 * The path must name an existing regular file that has a native form. The performer's result then
 * returns through a promise owned by the queued work.
 */
#include "installed_apps/native_file_drag.h"

#include <sys/stat.h>

#include <future>
#include <memory>

#include "base/page_paths.h"

namespace kavo::commands {

NativeFileDrag::NativeFileDrag(FileDragPerformer& performer, RunOnMainThread run_on_main_thread)
    : performer_(performer), run_on_main_thread_(std::move(run_on_main_thread)) {}

Result<void> NativeFileDrag::start_native_file_drag(const std::string& path) {
    const std::optional<struct stat> item = metadata_of(path);
    if (!item) return Failure{"File does not exist on disk."};
    // Folders and every other item that isn't a regular file are refused.
    if (!S_ISREG(item->st_mode)) return Failure{"Only files can be dragged out of KavoSearch."};
    const std::optional<std::filesystem::path> file = paths::to_native(path);
    if (!file) return Failure{"Failed to create a shell item for '" + path + "'."};

    // The work holds the only promise: dropped without running, it breaks the future.
    auto sender = std::make_shared<std::promise<Result<void>>>();
    std::future<Result<void>> receiver = sender->get_future();
    Result<void> handed = run_on_main_thread_(
        [&performer = performer_, sender = std::move(sender), path, file = *file]() mutable {
            sender->set_value(performer.perform_native_file_drag(path, file));
            // The promise is released as soon as its value is set, instead of waiting for the work
            // object to be destroyed.
            sender.reset();
        });
    if (!handed) return Failure{"Failed to start the native drag request: " + handed.error()};
    try {
        // Blocks until the work runs. If the runner discards the work without running it, the
        // promise is destroyed unset and get throws the future_error caught below.
        return receiver.get();
    } catch (const std::future_error&) {
        return Failure{"Failed to receive the native drag result."};
    }
}

}  // namespace kavo::commands
