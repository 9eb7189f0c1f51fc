#include "cheap_tests.h"

#include "record_names.h"

namespace kavo {

bool CheapTests::passes(const FileRecord& record) const {
    return name.found_in(record.path) && passes_besides_name(record);
}

bool CheapTests::passes_besides_name(const FileRecord& record) const {
    if (!matches_extension_tokens(record, extensions)) return false;
    if (extensionFilter.empty()) return true;
    if (folderOnly) return record.isDirectory;
    return !record.isDirectory && equals_folded(record_extension_view(record), extensionFilter);
}

}  // namespace kavo
