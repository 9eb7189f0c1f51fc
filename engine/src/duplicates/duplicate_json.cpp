/*
 * Turns the scan's results and its shared progress counters into JSON text. The groups writer
 * emits one object per group, with that group's kept files nested in a files array. The status
 * writer loads each atomic counter once and derives a two-decimal percent from them.
 */
#include "duplicate_json.h"

#include <algorithm>

#include "../core/json.h"
#include "../core/state.h"

namespace kavo {
namespace {

void write_file(JsonWriter& json, const DuplicateFileRecord& file) {
    json.begin_object();
    json.key("name").string(file.name);
    json.key("path").string(file.path);
    json.key("size").unsigned_number(file.size);
    json.key("createdUnix").signed_number(file.createdUnix);
    json.key("modifiedUnix").signed_number(file.modifiedUnix);
    json.end_object();
}

void write_group(JsonWriter& json, const DuplicateGroupRecord& group) {
    json.begin_object();
    // groupId is narrow hex text from format_group_id, so it goes through string_utf8, while names
    // and paths are u16string.
    json.key("groupId").string_utf8(group.groupId);
    json.key("size").unsigned_number(group.size);
    json.key("totalBytes").unsigned_number(group.totalBytes);
    // This is the cluster's full count, which exceeds the files listed below whenever
    // maxFilesPerGroup cut the list short.
    json.key("fileCount").unsigned_number(group.fileCount);
    json.key("files").begin_array();
    for (const DuplicateFileRecord& file : group.files) write_file(json, file);
    json.end_array().end_object();
}

}  // namespace

std::string write_duplicate_groups_json(const std::vector<DuplicateGroupRecord>& groups) {
    // A starting capacity of 320 bytes per group, plus 2 for the enclosing brackets.
    JsonWriter json(320 * groups.size() + 2);
    json.begin_array();
    for (const DuplicateGroupRecord& group : groups) write_group(json, group);
    json.end_array();
    return json.take();
}

std::string write_duplicate_status_json() {
    // The counts first: a full count read here was stored after the scan ended (scan_gate).
    const uint64_t scanned = dup_scanned.load(std::memory_order_acquire);
    const uint64_t total = dup_total.load(std::memory_order_relaxed);
    const bool running = dup_running.load();
    const bool cancel = dup_cancel.load(std::memory_order_relaxed);
    const uint64_t groups = dup_groups.load(std::memory_order_relaxed);
    // Example: 1999 of 2000 gives 99.95. 19999 of 20000 gives 99.995, which the cap below holds at
    // 99.99.
    double percent =
        total == 0
            ? 0.0
            : std::min(100.0, static_cast<double>(scanned) * 100.0 / static_cast<double>(total));
    // Two decimals would round 99.995 and above up: only a finished count reads 100.00.
    if (scanned < total) percent = std::min(percent, 99.99);

    JsonWriter json;
    json.begin_object();
    json.key("running").boolean(running);
    json.key("cancelRequested").boolean(cancel);
    json.key("scannedFiles").unsigned_number(scanned);
    json.key("totalFiles").unsigned_number(total);
    json.key("groupsFound").unsigned_number(groups);
    json.key("progressPercent").fixed_number(percent, 2);  // as "%.2f"
    json.end_object();
    return json.take();
}

}  // namespace kavo
