// What a record's path says about it: its name, its extension and the extension tests.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "../index/index_store.h"

namespace kavo {

// The part after the last '\' or '/'; the whole path when it has neither.
std::u16string_view record_name(std::u16string_view path);
// The extension's units as stored (not lower-cased); empty for folders and for names whose
// last '.' is their first or last unit or missing.
std::u16string_view record_extension_view(const FileRecord& record);
// The lower-cased extension, or "".
std::u16string record_extension(const FileRecord& record);

// Equal after folding `raw` unit by unit; `lowered` is already lower-cased.
bool equals_folded(std::u16string_view raw, std::u16string_view lowered);

// The ext: operator test over the set of lower-cased extensions.
bool matches_extension_tokens(const FileRecord& record,
                              const std::unordered_set<std::u16string>& extensions);

}  // namespace kavo
