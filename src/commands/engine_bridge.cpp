#include "commands/engine_bridge.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "kavo_engine.h"
#include "base/text.h"

namespace kavo::commands {

namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::string engine_failure(std::string_view fixed) {
    return engine_last_error().value_or(std::string(fixed));
}

}  // namespace

std::optional<std::string> engine_last_error() {
    const char* text = kavo_last_error();
    if (text == nullptr || *text == '\0') return std::nullopt;
    return valid_utf8(text);
}

Result<std::string> take_engine_text(char* text, std::string_view failure) {
    if (text == nullptr) return Failure{engine_failure(failure)};
    std::string copy(text, std::strlen(text));
    kavo_free_string(text);
    return copy;
}

IndexStatus index_status() {
    IndexStatus status;
    status.indexing = kavo_is_indexing();
    status.ready = kavo_is_index_ready();
    status.indexedCount = kavo_indexed_file_count();
    status.lastError = engine_last_error();
    return status;
}

Result<IndexStatus> start_indexing(const std::optional<std::string>& drive, bool include_folders,
                                   bool include_all_drives) {
    const std::string letter = drive.value_or("C");
    if (holds_nul(letter)) return Failure{"Invalid drive parameter"};
    if (!kavo_start_indexing(letter.c_str(), include_folders, include_all_drives)) {
        return Failure{engine_failure("Failed to start indexing")};
    }
    return index_status();
}

Result<bool> delete_path(const std::string& path, bool recycle_bin) {
    if (holds_nul(path)) return Failure{"Invalid path parameter"};
    if (!kavo_delete_path(path.c_str(), recycle_bin))
        return Failure{engine_failure("Delete failed")};
    return true;
}

bool cancel_search() { return kavo_cancel_search(); }

Result<std::vector<DriveInfo>> list_drives() {
    return read_engine_json<std::vector<DriveInfo>>(
        kavo_list_drives_json(), "Failed to enumerate drives", "Invalid drives payload: ");
}

Result<DuplicateScanStatus> duplicate_scan_status() {
    return read_engine_json<DuplicateScanStatus>(kavo_duplicate_scan_status_json(),
                                                 "Failed to read duplicate scan status.",
                                                 "Invalid duplicate status payload: ");
}

bool cancel_duplicate_scan() { return kavo_cancel_duplicate_scan(); }

Result<EngineSearch> engine_search(const SearchRequest& request) {
    if (holds_nul(request.query)) return Failure{"Invalid query"};
    EngineSearch search;
    search.query = request.query;
    search.extension = request.extension.value_or("");
    if (holds_nul(search.extension)) return Failure{"Invalid extension"};
    search.minSize = request.minSize.value_or(0);
    search.maxSize = request.maxSize.value_or(std::numeric_limits<uint64_t>::max());
    search.minCreatedUnix = request.minCreatedUnix.value_or(std::numeric_limits<int64_t>::min());
    search.maxCreatedUnix = request.maxCreatedUnix.value_or(std::numeric_limits<int64_t>::max());
    search.limit = std::clamp<uint32_t>(request.limit.value_or(200), 1, 5000);
    return search;
}

Result<std::string> run_search_job(const SearchRequest& request) {
    Result<EngineSearch> search = engine_search(request);
    if (!search) return Failure{search.error()};
    const EngineSearch& s = search.value();
    return engine_answer_json<std::vector<SearchResult>>(
        kavo_search_files_json(s.query.c_str(), s.extension.c_str(), s.minSize, s.maxSize,
                               s.minCreatedUnix, s.maxCreatedUnix, s.limit),
        "Search failed", "Invalid search payload: ");
}

DuplicateLimits duplicate_limits(const DuplicateRequest& request) {
    DuplicateLimits limits;
    limits.minSize = request.minSize.value_or(52428800);
    limits.maxGroups = std::clamp<uint32_t>(request.maxGroups.value_or(200), 1, 1000);
    limits.maxFilesPerGroup = std::clamp<uint32_t>(request.maxFilesPerGroup.value_or(80), 2, 400);
    return limits;
}

Result<std::string> run_duplicate_scan_job(const DuplicateLimits& limits) {
    return engine_answer_json<std::vector<DuplicateGroup>>(
        kavo_find_duplicates_json(limits.minSize, limits.maxGroups, limits.maxFilesPerGroup),
        "Failed to find duplicate files.", "Invalid duplicate payload: ");
}

}  // namespace kavo::commands
