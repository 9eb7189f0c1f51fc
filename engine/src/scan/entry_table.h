// What the master-file-table enumeration keeps: every entry's parent link and name, names back
// to back in one text, in the order they came. At build time the directory map from frn to its
// entry (a later entry of the same frn replaces the earlier) is made in shards side by side;
// the paths are then built in parallel, straight into the records' text store, in the map's
// iteration order (shard after shard).
#pragma once

#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "../index/index_store.h"

namespace kavo {

class EntryTable {
public:
    EntryTable(size_t entriesHint, size_t nameUnitsHint);

    // nameBytes: UTF-16LE, possibly unaligned, nameUnits > 0.
    void add(uint64_t frn, uint64_t parentFrn, const unsigned char* nameBytes, size_t nameUnits,
             bool isDirectory);
    // The root's node {rootFrn, "", folder}, in place of whatever the enumeration gave it.
    void set_root(uint64_t rootFrn);

    // The records of every named entry (folders only with includeFolders) whose parent chain
    // reaches the root, in the map's order. false when `stop` answered true between steps.
    template <typename Stop>
    bool build_records(uint64_t rootFrn, const std::u16string& rootPath, bool includeFolders,
                       RecordStore& out, Stop stop) {
        return build(rootFrn, rootPath, includeFolders, out, &stop,
                     [](void* s) { return (*static_cast<Stop*>(s))(); });
    }

    // The folder nodes and the root's node, as the index keeps them; after build_records.
    DirectoryMap folder_map() const;

private:
    struct Entry {
        uint64_t frn;
        uint64_t parentFrn;
        uint32_t nameStart;
        uint16_t nameUnits;
        bool isDirectory;
    };
    class Builder;
    using Shard = boost::unordered_flat_map<uint64_t, uint32_t, boost::hash<uint64_t>,
                                            std::equal_to<uint64_t>,
                                            PageAllocator<std::pair<const uint64_t, uint32_t>, 0>>;

    bool build(uint64_t rootFrn, const std::u16string& rootPath, bool includeFolders,
               RecordStore& out, void* stop, bool (*stopped)(void*));
    void make_map(unsigned threads);
    // The map's value for frn: the entry's position, with kFolder set for a folder; or kMissing.
    uint32_t find(uint64_t frn) const;
    std::u16string_view name(const Entry& entry) const {
        return {names_.data() + entry.nameStart, entry.nameUnits};
    }

    RawArray<Entry> entries_;
    RawArray<char16_t> names_;
    std::vector<Shard> shards_;
};

}  // namespace kavo
