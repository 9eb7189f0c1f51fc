#include "tree_diff.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "../case_fold.h"
#include "../os.h"
#include "mapping.h"

namespace kavo::os::host {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// The entries of one view by frn, the last given of each frn alone: (frn, index) in frn order.
using ByFrn = std::vector<std::pair<uint64_t, uint32_t>>;

ByFrn last_of_each_frn(const std::vector<TreeEntry>& entries) {
    ByFrn order(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) order[i] = {entries[i].frn, i};
    std::sort(order.begin(), order.end());
    ByFrn last;
    last.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (i + 1 == order.size() || order[i + 1].first != order[i].first) last.push_back(order[i]);
    return last;
}

// The folders of `before` (the last entry of each frn, when it is a folder): a small map, where
// every lookup of an entry's parent goes.
using Folders = std::unordered_map<uint64_t, uint32_t>;

uint32_t find_folder(const Folders& folders, uint64_t frn) {
    const auto found = folders.find(frn);
    return found == folders.end() ? kNone : found->second;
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
    ChainMemo(const std::vector<TreeEntry>& before, const Folders& folders, uint64_t root)
        : before_(before), folders_(folders), root_(root), memo_(before.size(), kUnknown) {}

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
            const uint32_t up = find_folder(folders_, parent);
            if (up == kNone || memo_[up] == kVisiting) {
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
    const Folders& folders_;
    const uint64_t root_;
    std::vector<uint8_t> memo_;
    std::vector<uint32_t> chain_;
};

}  // namespace

void write_tree_differences(const std::vector<TreeEntry>& before,
                            const std::vector<TreeEntry>& after, uint64_t root,
                            const TreeRecordSink& sink) {
    // Each entry's counterpart in the other view, joined by frn in one pass over both.
    const ByFrn old_by_frn = last_of_each_frn(before);
    const ByFrn new_by_frn = last_of_each_frn(after);
    std::vector<uint32_t> now_of(before.size(), kNone), was_of(after.size(), kNone);
    std::vector<bool> last_met(after.size(), false);
    for (const auto& [frn, k] : new_by_frn) last_met[k] = true;
    for (size_t o = 0, n = 0; o < old_by_frn.size() && n < new_by_frn.size();) {
        if (old_by_frn[o].first < new_by_frn[n].first) {
            ++o;
        } else if (new_by_frn[n].first < old_by_frn[o].first) {
            ++n;
        } else {
            now_of[old_by_frn[o].second] = new_by_frn[n].second;
            was_of[new_by_frn[n].second] = old_by_frn[o].second;
            ++o, ++n;
        }
    }
    Folders folders, new_folders;
    for (const auto& [frn, i] : old_by_frn)
        if (before[i].is_directory) folders.emplace(frn, i);
    for (const auto& [frn, k] : new_by_frn)
        if (after[k].is_directory) new_folders.emplace(frn, k);

    // Only entries that lead to the root were described; their parents are all folders.
    ChainMemo placed(before, folders, root);
    const auto reaches = [&](uint32_t i) {
        return placed.get(i, true, false, [](uint32_t, bool up) { return up; });
    };
    // So in the view after: a walk can meet a folder that is deleted while it walks, then meet its
    // inode again as something else, and what it met inside leads nowhere.
    ChainMemo placed_now(after, new_folders, root);
    const auto reaches_now = [&](uint32_t k) {
        return placed_now.get(k, true, false, [](uint32_t, bool up) { return up; });
    };

    // What is gone or changed its kind, and what moved.
    std::vector<bool> deleted(before.size(), false);
    std::vector<uint32_t> moved;
    std::unordered_set<uint64_t> new_parents, old_parents;
    for (const auto& [frn, i] : old_by_frn) {
        if (!reaches(i)) continue;
        const uint32_t now = now_of[i];
        if (now == kNone || after[now].is_directory != before[i].is_directory ||
            !reaches_now(now)) {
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
        for (const auto& [frn, i] : old_by_frn)
            if (new_parents.contains(before[i].parent) && reaches(i))
                held_before.emplace(place_key(before[i].parent, before[i].name), before[i].frn);
        for (const auto& [frn, i] : new_by_frn)
            if (old_parents.contains(after[i].parent))
                held_now.emplace(place_key(after[i].parent, after[i].name), after[i].frn);
        for (const uint32_t i : moved) {
            const TreeEntry& now = after[now_of[i]];
            const auto target = held_before.find(place_key(now.parent, now.name));
            const auto source = held_now.find(place_key(before[i].parent, before[i].name));
            if ((target != held_before.end() && target->second != now.frn) ||
                (source != held_now.end() && source->second != now.frn))
                deleted[i] = true;
        }
    }

    // Deleted, or beneath a deleted folder (whose delete takes it along).
    ChainMemo doomed_memo(before, folders, root);
    const auto doomed = [&](uint32_t i) {
        return doomed_memo.get(i, false, true,
                               [&](uint32_t at, bool up) { return up || deleted[at]; });
    };
    for (const auto& [frn, i] : old_by_frn) {
        if (!deleted[i]) continue;
        const uint32_t up =
            before[i].parent == root ? kNone : find_folder(folders, before[i].parent);
        if (up == kNone || !doomed(up))
            sink(before[i].frn, before[i].parent, usn_reason::file_delete, before[i].is_directory,
                 before[i].name);
    }

    for (uint32_t k = 0; k < after.size(); ++k) {
        const TreeEntry& now = after[k];
        if (now.frn == root || !last_met[k] || !reaches_now(k)) continue;
        const uint32_t was = was_of[k];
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
