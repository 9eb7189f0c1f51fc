// The export scan_mft: one master-file-table scan answered as JSON, the index untouched.
#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/last_error.h"
#include "../core/text.h"
#include "scanners.h"

namespace kavo {

std::string scan_mft_json(const RecordStore& records) {
    std::string json;
    json.reserve(112 * records.size() + 2);
    json.push_back('[');
    for (const FileRecord& record : records) {
        if (json.size() > 1) json.push_back(',');
        const std::u16string_view path = record.path;
        const size_t slash = path.find_last_of(u"\\/");
        json.push_back('{');
        json_append_key(json, "name");
        json_append_string(json, slash == std::u16string::npos ? path : path.substr(slash + 1));
        json.push_back(',');
        json_append_key(json, "path");
        json_append_string(json, path);
        json.push_back(',');
        json_append_key(json, "isDirectory");
        json_append_bool(json, record.isDirectory);
        json.push_back('}');
    }
    json.push_back(']');
    return json;
}

}  // namespace kavo

extern "C" char* scan_mft(const char* drive) {
    using namespace kavo;
    VolumeScan scan;
    bool cancelled = false;
    std::string errorText;
    if (!scan_volume_mft(normalize_drive_letter(drive), scan, false, 0, cancelled, errorText)) {
        set_last_error(errorText.empty() ? "scan_mft failed." : errorText);
        return nullptr;
    }
    return json_result(scan_mft_json(scan.records), "Failed to allocate scan_mft result buffer.");
}
