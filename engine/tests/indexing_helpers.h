// Waiting on indexing runs and reading the index, for the indexing and live-update tests.
#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "kavo_engine.h"
#include "src/core/text.h"
#include "src/index/index_store.h"

namespace kavo::test {

// Polls `condition` until it holds or a generous deadline passes; answers the last result.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline bool run_finished() {
    return eventually([] { return !kavo_is_indexing(); });
}

// The index's paths in index order, read the way a search reads them.
inline std::vector<std::u16string> index_paths() {
    std::shared_lock lock(index_lock);
    std::vector<std::u16string> paths;
    for (const FileRecord& record : index_records) paths.emplace_back(record.path);
    return paths;
}

inline std::vector<std::u16string> sorted(std::vector<std::u16string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

inline std::vector<std::u16string> folded(std::vector<std::u16string> paths) {
    for (std::u16string& path : paths) to_lower_in_place(path);
    return sorted(std::move(paths));
}

}  // namespace kavo::test
