// The command layer's calls into the engine's C interface.
//
// A JSON export's answer goes through the same steps everywhere: NULL is a failure with the
// engine's last error (or the caller's fixed text when there is none); otherwise the text is
// copied, released with kavo_free_string exactly once, and the copy is read with the strict
// record rules, a fault becoming the caller's payload message. Nothing is cached between calls.
// The long lists go to the page as the engine wrote them when that is already the text the
// record writer would give, and are read and written again otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record_reader.h"
#include "json/record_writer.h"
#include "json/written_form.h"
#include "commands/records.h"
#include "base/result.h"

namespace kavo::commands {

// The engine's last error: absent, or a non-empty text with U+FFFD for invalid UTF-8.
std::optional<std::string> engine_last_error();

// Takes ownership of an export's answer: the copy of its text, or the failure for NULL.
Result<std::string> take_engine_text(char* text, std::string_view failure);

// take_engine_text, then the copy read as T; a fault fails with `payload_failure` + its text.
template <typename T>
Result<T> read_engine_json(char* text, std::string_view failure, std::string_view payload_failure) {
    Result<std::string> copy = take_engine_text(text, failure);
    if (!copy) return Failure{copy.error()};
    Result<T> records = read_json<T>(copy.value());
    if (!records) return Failure{std::string(payload_failure) + records.error()};
    return records;
}

// take_engine_text, then the JSON text of the T it holds: the copy itself when it is in the
// record writer's form, otherwise read as read_engine_json reads it and written again.
template <typename T>
Result<std::string> engine_answer_json(char* text, std::string_view failure,
                                       std::string_view payload_failure) {
    Result<std::string> copy = take_engine_text(text, failure);
    if (!copy || is_written_form<T>(copy.value())) return copy;
    Result<T> records = read_json<T>(copy.value());
    if (!records) return Failure{std::string(payload_failure) + records.error()};
    return write_json(records.value());
}

IndexStatus index_status();
// `drive` absent means "C"; a drive holding U+0000 fails before anything starts.
Result<IndexStatus> start_indexing(const std::optional<std::string>& drive, bool include_folders,
                                   bool include_all_drives);
Result<bool> delete_path(const std::string& path, bool recycle_bin);
bool cancel_search();

Result<std::vector<DriveInfo>> list_drives();
Result<DuplicateScanStatus> duplicate_scan_status();
bool cancel_duplicate_scan();

// A search as the page sends it; absent values take the defaults.
struct SearchRequest {
    std::string query;
    std::optional<std::string> extension;
    std::optional<uint64_t> minSize;
    std::optional<uint64_t> maxSize;
    std::optional<int64_t> minCreatedUnix;
    std::optional<int64_t> maxCreatedUnix;
    std::optional<uint32_t> limit;
};

// The values handed to kavo_search_files_json.
struct EngineSearch {
    std::string query;
    std::string extension;
    uint64_t minSize = 0;
    uint64_t maxSize = 0;
    int64_t minCreatedUnix = 0;
    int64_t maxCreatedUnix = 0;
    uint32_t limit = 0;
    bool operator==(const EngineSearch&) const = default;
};

// Defaults and the limit's bounds; "Invalid query" / "Invalid extension" for a U+0000.
Result<EngineSearch> engine_search(const SearchRequest& request);
// The JSON text of the list of SearchResult.
Result<std::string> run_search_job(const SearchRequest& request);

struct DuplicateRequest {
    std::optional<uint64_t> minSize;
    std::optional<uint32_t> maxGroups;
    std::optional<uint32_t> maxFilesPerGroup;
};

struct DuplicateLimits {
    uint64_t minSize = 0;
    uint32_t maxGroups = 0;
    uint32_t maxFilesPerGroup = 0;
    bool operator==(const DuplicateLimits&) const = default;
};

DuplicateLimits duplicate_limits(const DuplicateRequest& request);
// The JSON text of the list of DuplicateGroup.
Result<std::string> run_duplicate_scan_job(const DuplicateLimits& limits);

}  // namespace kavo::commands
