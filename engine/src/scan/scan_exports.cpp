// The export scan_mft: one master-file-table scan answered as JSON, the index untouched.
#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/last_error.h"
#include "../core/text.h"
#include "scanners.h"

namespace kavo {

std::string scan_mft_json(const RecordStore& records) {
    JsonWriter json(112 * records.size() + 2);
    json.begin_array();
    for (const FileRecord& record : records) {
        const std::u16string_view path = record.path;
        const size_t slash = path.find_last_of(u"\\/");
        json.begin_object()
            .key("name")
            .string(slash == std::u16string::npos ? path : path.substr(slash + 1))
            .key("path")
            .string(path)
            .key("isDirectory")
            .boolean(record.isDirectory)
            .end_object();
    }
    return json.end_array().take();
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
