#include "cheap_tests.h"

#include "record_names.h"

namespace kavo {

bool CheapTests::passes(const FileRecord& record) const {
    if (!name.found_in(record.path)) return false;
    if (!matches_extension_tokens(record, extensions)) return false;
    if (extensionFilter.empty()) return true;
    if (folderOnly) return record.isDirectory;
    return !record.isDirectory && equals_folded(record_extension_view(record), extensionFilter);
}

}  // namespace kavo
