// The records that carry a journal's reader from one view of a volume's tree to another, read
// off small trees: volume root 1, folders and files numbered as they are listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/host/tree_diff.h"
#include "os/os.h"

namespace kavo::os::host {
namespace {

// Frn of the volume root; entries whose parent is kRoot sit at the top level, and parent chains
// end here.
constexpr uint64_t kRoot = 1;

std::string reason_text(uint32_t reason) {
    // Creation must carry exactly file_create together with close. Any other mask prints as its
    // number, so an unexpected record shows in the failure message.
    if (reason == (usn_reason::file_create | usn_reason::close)) return "create";
    if (reason == usn_reason::file_delete) return "delete";
    if (reason == usn_reason::rename_old_name) return "old";
    if (reason == usn_reason::rename_new_name) return "new";
    return "reason " + std::to_string(reason);
}

// Each record as "<what> <frn> in <parent> <name>", with a "/" after a folder's name.
std::vector<std::string> differences(const std::vector<TreeEntry>& before,
                                     const std::vector<TreeEntry>& after) {
    std::vector<std::string> records;
    // The callback runs once per record, in the order written, so each expected list also checks
    // the order.
    write_tree_differences(before, after, kRoot,
                           [&](uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                               std::string_view name) {
                               // For example, folder 5 created in folder 2 under the name "new"
                               // prints as "create 5 in 2 new/".
                               records.push_back(reason_text(reason) + " " + std::to_string(frn) +
                                                 " in " + std::to_string(parent) + " " +
                                                 std::string(name) + (is_directory ? "/" : ""));
                           });
    return records;
}

TreeEntry folder(uint64_t frn, uint64_t parent, std::string_view name) {
    // The last field marks a folder: folder sets it to true, and file sets it to false.
    return {frn, parent, name, true};
}
TreeEntry file(uint64_t frn, uint64_t parent, std::string_view name) {
    return {frn, parent, name, false};
}

TEST(TreeDifferences, TurnTheTreeBeforeIntoTheTreeAfter) {
    struct Case {
        const char* what;
        std::vector<TreeEntry> before, after;
        std::vector<std::string> records;
    };
    // The starting tree: folder docs (2) at the root, file a.txt (3) in docs, and file b.txt (4)
    // at the root.
    const std::vector<TreeEntry> base{folder(2, kRoot, "docs"), file(3, 2, "a.txt"),
                                      file(4, kRoot, "b.txt")};
    // Rules the rows pin down: listing order alone changes nothing. A new folder is created before
    // its content. A deleted folder yields one delete and nothing for its content. A rename or
    // move yields an old/new pair, after the creation of any new parent folder. A change of case
    // alone is a rename. A move onto a place held by a name differing only in case, a swap of two
    // names, or a file that became a folder all yield deletes first and then creates. An entry met
    // twice counts where it was met last.
    const Case cases[] = {
        {"nothing changed, listed in another order",
         base,
         {file(4, kRoot, "b.txt"), folder(2, kRoot, "docs"), file(3, 2, "a.txt")},
         {}},
        {"a new folder before its content",
         base,
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(4, kRoot, "b.txt"),
          folder(5, 2, "new"), file(6, 5, "c.txt")},
         {"create 5 in 2 new/", "create 6 in 5 c.txt"}},
        {"a folder deleted with its content: one delete",
         base,
         {file(4, kRoot, "b.txt")},
         {"delete 2 in 1 docs/"}},
        {"a file renamed, and a folder moved with its content",
         base,
         {folder(5, kRoot, "box"), folder(2, 5, "docs"), file(3, 2, "a.txt"),
          file(4, kRoot, "c.txt")},
         {"create 5 in 1 box/", "old 2 in 1 docs/", "new 2 in 5 docs/", "old 4 in 1 b.txt",
          "new 4 in 1 c.txt"}},
        {"a case-only rename",
         base,
         {folder(2, kRoot, "Docs"), file(3, 2, "a.txt"), file(4, kRoot, "b.txt")},
         {"old 2 in 1 docs/", "new 2 in 1 Docs/"}},
        {"a file renamed over another: the place is never shared",
         base,
         {folder(2, kRoot, "docs"), file(4, 2, "A.TXT")},
         {"delete 3 in 2 a.txt", "delete 4 in 1 b.txt", "create 4 in 2 A.TXT"}},
        {"two names swapped",
         {file(3, kRoot, "x"), file(4, kRoot, "y")},
         {file(3, kRoot, "y"), file(4, kRoot, "x")},
         {"delete 3 in 1 x", "delete 4 in 1 y", "create 3 in 1 y", "create 4 in 1 x"}},
        {"a file that is a folder now, under the same inode",
         base,
         {folder(2, kRoot, "docs"), folder(3, 2, "a.txt"), file(4, kRoot, "b.txt")},
         {"delete 3 in 2 a.txt", "create 3 in 2 a.txt/"}},
        {"an entry met twice counts where it was met last",
         base,
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(4, kRoot, "b.txt"),
          file(3, kRoot, "a.txt")},
         {"old 3 in 2 a.txt", "new 3 in 1 a.txt"}},
        {"a folder met, deleted during the walk and its inode met again as a file",
         base,
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(4, kRoot, "b.txt"),
          folder(5, kRoot, "gone"), file(6, 5, "c.txt"), file(5, kRoot, "reused")},
         {"create 5 in 1 reused"}},
        {"a folder before whose inode is met last as a file: its content goes with it",
         base,
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(4, kRoot, "b.txt"),
          file(2, kRoot, "reused")},
         {"delete 2 in 1 docs/", "create 2 in 1 reused"}},
        {"entries before whose folders do not lead to the root count as absent",
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(7, 9, "lost.txt")},
         {folder(2, kRoot, "docs"), file(3, 2, "a.txt"), file(7, 2, "lost.txt")},
         {"create 7 in 2 lost.txt"}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the row's description.
        SCOPED_TRACE(c.what);
        // Compares the whole list, so a missing, extra or reordered record fails the row.
        EXPECT_EQ(differences(c.before, c.after), c.records);
    }
}

}  // namespace
}  // namespace kavo::os::host
