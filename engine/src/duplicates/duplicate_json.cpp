#include "duplicate_json.h"

#include <algorithm>
#include <charconv>

#include "../core/json.h"
#include "../core/state.h"

namespace kavo {
namespace {

void append_file(std::string& out, const DuplicateFileRecord& file) {
    out += '{';
    json_append_key(out, "name");
    json_append_string(out, file.name);
    out += ',';
    json_append_key(out, "path");
    json_append_string(out, file.path);
    out += ',';
    json_append_key(out, "size");
    json_append_uint(out, file.size);
    out += ',';
    json_append_key(out, "createdUnix");
    json_append_int(out, file.createdUnix);
    out += ',';
    json_append_key(out, "modifiedUnix");
    json_append_int(out, file.modifiedUnix);
    out += '}';
}

void append_group(std::string& out, const DuplicateGroupRecord& group) {
    out += '{';
    json_append_key(out, "groupId");
    json_append_string_utf8(out, group.groupId);
    out += ',';
    json_append_key(out, "size");
    json_append_uint(out, group.size);
    out += ',';
    json_append_key(out, "totalBytes");
    json_append_uint(out, group.totalBytes);
    out += ',';
    json_append_key(out, "fileCount");
    json_append_uint(out, group.fileCount);
    out += ',';
    json_append_key(out, "files");
    out += '[';
    for (size_t i = 0; i < group.files.size(); ++i) {
        if (i != 0) out += ',';
        append_file(out, group.files[i]);
    }
    out += "]}";
}

// "%.2f" with a point whatever the process locale.
void append_percent(std::string& out, double percent) {
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    out.append(text, written.ptr);
}

}  // namespace

std::string write_duplicate_groups_json(const std::vector<DuplicateGroupRecord>& groups) {
    std::string out;
    out.reserve(320 * groups.size() + 2);
    out += '[';
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i != 0) out += ',';
        append_group(out, groups[i]);
    }
    out += ']';
    return out;
}

std::string write_duplicate_status_json() {
    const bool running = dup_running.load(std::memory_order_relaxed);
    const bool cancel = dup_cancel.load(std::memory_order_relaxed);
    const uint64_t scanned = dup_scanned.load(std::memory_order_relaxed);
    const uint64_t total = dup_total.load(std::memory_order_relaxed);
    const uint64_t groups = dup_groups.load(std::memory_order_relaxed);
    const double percent =
        total == 0
            ? 0.0
            : std::min(100.0, static_cast<double>(scanned) * 100.0 / static_cast<double>(total));

    std::string out;
    out += '{';
    json_append_key(out, "running");
    json_append_bool(out, running);
    out += ',';
    json_append_key(out, "cancelRequested");
    json_append_bool(out, cancel);
    out += ',';
    json_append_key(out, "scannedFiles");
    json_append_uint(out, scanned);
    out += ',';
    json_append_key(out, "totalFiles");
    json_append_uint(out, total);
    out += ',';
    json_append_key(out, "groupsFound");
    json_append_uint(out, groups);
    out += ',';
    json_append_key(out, "progressPercent");
    append_percent(out, percent);
    out += '}';
    return out;
}

}  // namespace kavo
