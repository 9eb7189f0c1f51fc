#include <string_view>

#include "scanners.h"

namespace kavo {

bool resolve_frn_path(uint64_t frn, uint64_t rootFrn, const std::u16string& rootPath,
                      const DirectoryMap& dirMap, PathCache& pathCache, FrnSet& visiting,
                      std::u16string& path) {
    // Climb until a known path: the cache or the root.
    std::vector<std::pair<uint64_t, const DirectoryNode*>> chain;
    const std::u16string* base = nullptr;
    bool reached = false;
    for (uint64_t current = frn;;) {
        if (const auto cached = pathCache.find(current); cached != pathCache.end()) {
            base = &cached->second;
            reached = true;
            break;
        }
        if (current == rootFrn) {
            base = &rootPath;
            reached = true;
            break;
        }
        const auto node = dirMap.find(current);
        if (node == dirMap.end() || !visiting.insert(current).second) break;
        chain.emplace_back(current, &node->second);
        current = node->second.parentFrn;
    }
    for (const auto& link : chain) visiting.erase(link.first);
    if (!reached) return false;

    // Walk back down, caching each level's path.
    std::u16string built = *base;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        if (!built.empty() && built.back() != u'\\') built.push_back(u'\\');
        built += link->second->name;
        pathCache[link->first] = built;
    }
    path = std::move(built);
    return true;
}

}  // namespace kavo
