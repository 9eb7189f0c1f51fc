// The tests of a record that need no disk: name text, ext: set and extension argument.
#pragma once

#include <string>
#include <unordered_set>

#include "../index/index_store.h"
#include "folded_needle.h"

namespace kavo {

struct CheapTests {
    FoldedNeedle name;  // the query's textLower; empty means no name test
    std::unordered_set<std::u16string> extensions;  // the ext: set
    std::u16string extensionFilter;                 // the normalised extension argument, or ""
    bool folderOnly = false;                        // the extension argument is a folder word

    // False when every record passes.
    bool any() const { return !name.empty() || !extensions.empty() || !extensionFilter.empty(); }
    bool passes(const FileRecord& record) const;
    // The tests but the name test, for a record whose path holds the name text.
    bool passes_besides_name(const FileRecord& record) const;
};

}  // namespace kavo
