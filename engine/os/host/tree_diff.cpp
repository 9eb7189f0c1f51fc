#include "tree_diff.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "../case_fold.h"
#include "../os.h"
#include "mapping.h"

namespace kavo::os::host {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Indices of `entries` sorted by frn, the last given of each frn alone.
std::vector<uint32_t> last_of_each_frn(const std::vector<TreeEntry>& entries) {
    std::vector<uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return entries[a].frn < entries[b].frn; });
    std::vector<uint32_t> last;
    last.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (i + 1 == order.size() || entries[order[i + 1]].frn != entries[order[i]].frn)
            last.push_back(order[i]);
    return last;
}

uint32_t find_frn(const std::vector<TreeEntry>& entries, const std::vector<uint32_t>& by_frn,
                  uint64_t frn) {
    const auto found = std::lower_bound(
        by_frn.begin(), by_frn.end(), frn,
        [&](uint32_t index, uint64_t value) { return entries[index].frn < value; });
    return found != by_frn.end() && entries[*found].frn == frn ? *found : kNone;
}

// A place in a folder as the engine's paths tell places apart: the folder and the folded name.
std::string place_key(uint64_t parent, std::string_view name) {
    std::u16string folded = from_host_name(name);
    for (char16_t& unit : folded) unit = fold_unit(unit);
    std::string key(sizeof parent + folded.size() * sizeof(char16_t), '\0');
    std::memcpy(key.data(), &parent, sizeof parent);
    std::memcpy(key.data() + sizeof parent, folded.data(), folded.size() * sizeof(char16_t));
    return key;
}

// A property of each entry of `before` that follows from its own and its folder's: answered
// for the whole chain up to the root (or to a folder already answered) at once.
class ChainMemo {
public:
    ChainMemo(const std::vector<TreeEntry>& before, const std::vector<uint32_t>& by_frn,
              uint64_t root)
        : before_(before), by_frn_(by_frn), root_(root), memo_(before.size(), kUnknown) {}

    // `own(i, from_parent)`: the entry's answer given its folder's (the root's is `at_root`; a
    // folder that is not in `before` or not a folder gives `broken`).
    template <typename Own>
    bool get(uint32_t index, bool at_root, bool broken, const Own& own) {
        chain_.clear();
        bool answer = false;
        for (uint32_t at = index;;) {
            if (memo_[at] != kUnknown) {
                answer = memo_[at] == kYes;
                break;
            }
            memo_[at] = kVisiting;
            chain_.push_back(at);
            const uint64_t parent = before_[at].parent;
            if (parent == root_) {
                answer = at_root;
                break;
            }
            const uint32_t up = find_frn(before_, by_frn_, parent);
            if (up == kNone || !before_[up].is_directory || memo_[up] == kVisiting) {
                answer = broken;
                break;
            }
            at = up;
        }
        for (auto link = chain_.rbegin(); link != chain_.rend(); ++link) {
            answer = own(*link, answer);
            memo_[*link] = answer ? kYes : kNo;
        }
        return memo_[index] == kYes;
    }

private:
    static constexpr uint8_t kUnknown = 0, kVisiting = 1, kYes = 2, kNo = 3;
    const std::vector<TreeEntry>& before_;
    const std::vector<uint32_t>& by_frn_;
    const uint64_t root_;
    std::vector<uint8_t> memo_;
    std::vector<uint32_t> chain_;
};

}  // namespace

void write_tree_differences(const std::vector<TreeEntry>& before,
                            const std::vector<TreeEntry>& after, uint64_t root,
                            const TreeRecordSink& sink) {
    const std::vector<uint32_t> old_by_frn = last_of_each_frn(before);
    const std::vector<uint32_t> new_by_frn = last_of_each_frn(after);
    const auto new_of = [&](uint64_t frn) { return find_frn(after, new_by_frn, frn); };

    // Only entries that lead to the root were described; their parents are all folders.
    ChainMemo placed(before, old_by_frn, root);
    const auto reaches = [&](uint32_t i) {
        return placed.get(i, true, false, [](uint32_t, bool up) { return up; });
    };

    // What is gone or changed its kind, and what moved.
    std::vector<bool> deleted(before.size(), false);
    std::vector<uint32_t> moved;
    std::unordered_set<uint64_t> new_parents, old_parents;
    for (const uint32_t i : old_by_frn) {
        if (!reaches(i)) continue;
        const uint32_t now = new_of(before[i].frn);
        if (now == kNone || after[now].is_directory != before[i].is_directory) {
            deleted[i] = true;
        } else if (after[now].parent != before[i].parent || after[now].name != before[i].name) {
            moved.push_back(i);
            new_parents.insert(after[now].parent);
            old_parents.insert(before[i].parent);
        }
    }
    // A move into a place something else held, or out of a place something else holds now.
    if (!moved.empty()) {
        std::unordered_map<std::string, uint64_t> held_before, held_now;
        for (const uint32_t i : old_by_frn)
            if (new_parents.contains(before[i].parent) && reaches(i))
                held_before.emplace(place_key(before[i].parent, before[i].name), before[i].frn);
        for (const uint32_t i : new_by_frn)
            if (old_parents.contains(after[i].parent))
                held_now.emplace(place_key(after[i].parent, after[i].name), after[i].frn);
        for (const uint32_t i : moved) {
            const TreeEntry& now = after[new_of(before[i].frn)];
            const auto target = held_before.find(place_key(now.parent, now.name));
            const auto source = held_now.find(place_key(before[i].parent, before[i].name));
            if ((target != held_before.end() && target->second != now.frn) ||
                (source != held_now.end() && source->second != now.frn))
                deleted[i] = true;
        }
    }

    // Deleted, or beneath a deleted folder (whose delete takes it along).
    ChainMemo doomed_memo(before, old_by_frn, root);
    const auto doomed = [&](uint32_t i) {
        return doomed_memo.get(i, false, true,
                               [&](uint32_t at, bool up) { return up || deleted[at]; });
    };
    for (const uint32_t i : old_by_frn) {
        if (!deleted[i]) continue;
        const uint32_t up =
            before[i].parent == root ? kNone : find_frn(before, old_by_frn, before[i].parent);
        if (up == kNone || !doomed(up))
            sink(before[i].frn, before[i].parent, usn_reason::file_delete, before[i].is_directory,
                 before[i].name);
    }

    for (uint32_t k = 0; k < after.size(); ++k) {
        const TreeEntry& now = after[k];
        if (now.frn == root || new_of(now.frn) != k) continue;
        const uint32_t was = find_frn(before, old_by_frn, now.frn);
        if (was == kNone || !reaches(was) || doomed(was)) {
            sink(now.frn, now.parent, usn_reason::file_create | usn_reason::close, now.is_directory,
                 now.name);
        } else if (before[was].parent != now.parent || before[was].name != now.name) {
            sink(now.frn, before[was].parent, usn_reason::rename_old_name, now.is_directory,
                 before[was].name);
            sink(now.frn, now.parent, usn_reason::rename_new_name, now.is_directory, now.name);
        }
    }
}

}  // namespace kavo::os::host
