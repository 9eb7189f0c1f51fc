// The position map of a settling and the folder lists, on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/index/folder_tree.h"
#include "src/index/position_shift.h"

namespace kavo {
namespace {

// Positions from `from` up to `to` (excluded), `step` apart.
std::vector<uint32_t> every(uint32_t step, uint32_t from, uint32_t to) {
    // For example, every(2, 0, 6) gives 0, 2 and 4.
    std::vector<uint32_t> positions;
    for (uint32_t i = from; i < to; i += step) positions.push_back(i);
    return positions;
}

// A shift built from a record count and the dropped positions tells whether a position is dropped
// and sends each kept one to the count of kept positions before it: with 6 records and 0 and 5
// dropped, positions 1 to 4 go to 0 to 3. The cases place drops on both sides of multiples of 64.
TEST(PositionShift, KeptRecordsCloseUpInOrder) {
    struct Case {
        const char* what;
        size_t count;
        std::vector<uint32_t> dropped;
    };
    const Case cases[] = {
        {"nothing dropped", 5, {}},
        {"the first and the last", 6, {0, 5}},
        {"a run across a word boundary", 200, {60, 61, 62, 63, 64, 65, 66, 127, 128}},
        {"every other one over several words", 300, every(2, 0, 300)},
        {"all but the last", 130, every(1, 0, 129)},
        {"a whole word", 192, every(1, 64, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PositionShift shift(c.count, c.dropped);
        uint32_t next = 0;
        for (uint32_t i = 0; i < c.count; ++i) {
            const bool gone = std::find(c.dropped.begin(), c.dropped.end(), i) != c.dropped.end();
            EXPECT_EQ(shift.dropped(i), gone) << i;
            if (!gone) {
                EXPECT_EQ(shift(i), next) << i;
                ++next;
            }
        }
    }
}

// Records and folders under frns: 1 is the root, 10 and 20 its folders, 30 beneath 10.
class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each record names its parent frn, and the positions in the store are 0 to 4 in this
        // order.
        records_ = {{100, 10, u"a", false},
                    {101, 20, u"b", false},
                    {102, 10, u"c", false},
                    {103, 30, u"d", false},
                    {104, 1, u"e", false}};
        // The second argument pairs each folder with its parent: 10 and 20 under 1, 30 under 10.
        tree_.build(records_, {{10, 1}, {20, 1}, {30, 10}});
    }
    std::vector<uint32_t> in(uint64_t folder) const {
        std::vector<uint32_t> positions;
        tree_.records_in(folder, positions);
        // Sorted, as only the set of positions is compared, not the order of the list.
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    std::vector<uint64_t> under(uint64_t folder) const {
        // The answer includes the folder itself, so even the unknown 99 gives {99}.
        std::vector<uint64_t> folders = tree_.folders_under(folder);
        std::sort(folders.begin(), folders.end());
        return folders;
    }

    RecordStore records_;
    FolderTree tree_;
};

TEST_F(FolderTreeTest, BuildLinksRecordsAndFolders) {
    using Positions = std::vector<uint32_t>;
    using Folders = std::vector<uint64_t>;
    EXPECT_EQ(in(10), (Positions{0, 2}));
    EXPECT_EQ(in(30), (Positions{3}));
    EXPECT_EQ(in(1), (Positions{4}));
    EXPECT_EQ(in(99), Positions{});
    EXPECT_EQ(under(1), (Folders{1, 10, 20, 30}));
    EXPECT_EQ(under(10), (Folders{10, 30}));
    EXPECT_EQ(under(99), (Folders{99}));
}

TEST_F(FolderTreeTest, PositionChangesKeepTheLists) {
    using Positions = std::vector<uint32_t>;
    struct Step {
        const char* what;
        void (*change)(FolderTree&);
        uint64_t folder;
        Positions want;
    };
    // Steps run in order on the same tree, each checking one folder after all the changes so far.
    // After position 2 leaves folder 10, the last position, 4, moves into 2, so folder 1 holds
    // {2}, and push_back then adds position 4 to folder 10.
    const Step steps[] = {
        {"unlinking the head of a list", [](FolderTree& t) { t.unlink_record(2, 10); }, 10, {0}},
        {"the last record moves into the hole",
         [](FolderTree& t) { t.move_last_to(2, 1); },
         1,
         {2}},
        {"a new last position", [](FolderTree& t) { t.push_back(10); }, 10, {0, 4}},
        {"a record changes folders",
         [](FolderTree& t) {
             t.unlink_record(0, 10);
             t.link_record(0, 20);
         },
         20,
         {0, 1}},
        {"the folder it left", [](FolderTree&) {}, 10, {4}},
        {"dropped positions close up",
         [](FolderTree& t) {
             t.unlink_record(1, 20);
             // With position 1 dropped from five, positions 0, 2, 3 and 4 become 0, 1, 2 and 3:
             // folder 10's 4 becomes 3, folder 1's 2 becomes 1, and folder 30's 3 becomes 2.
             t.close_up(PositionShift(5, {1}), 4);
         },
         10,
         {3}},
        {"the others follow", [](FolderTree&) {}, 20, {0}},
        {"and the moved one", [](FolderTree&) {}, 1, {1}},
        {"as do the deeper ones", [](FolderTree&) {}, 30, {2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(tree_);
        EXPECT_EQ(in(step.folder), step.want);
    }
}

TEST_F(FolderTreeTest, FolderLinksFollowMovesAndEndOnLoops) {
    using Folders = std::vector<uint64_t>;
    struct Step {
        const char* what;
        void (*change)(FolderTree&);
        uint64_t folder;
        Folders want;
    };
    // link_folder moves a folder to a new parent list; an unlinked folder drops out of its
    // parent's walk but keeps its own children; and when two folders are each other's parent, the
    // walk from either still lists each of them only once.
    const Step steps[] = {
        {"a folder moves under another",
         [](FolderTree& t) { t.link_folder(30, 20); },
         20,
         {20, 30}},
        {"and leaves its old parent", [](FolderTree&) {}, 10, {10}},
        {"linking it again under the same parent changes nothing",
         [](FolderTree& t) { t.link_folder(30, 20); },
         1,
         {1, 10, 20, 30}},
        {"an unlinked folder leaves the walk",
         [](FolderTree& t) { t.unlink_folder(20); },
         1,
         {1, 10}},
        {"but keeps what is linked beneath it", [](FolderTree&) {}, 20, {20, 30}},
        {"the root's own node links nothing",
         [](FolderTree& t) { t.link_folder(1, 1); },
         1,
         {1, 10}},
        {"a loop of parent links ends the walk",
         [](FolderTree& t) {
             t.link_folder(20, 30);
             t.link_folder(30, 20);
         },
         20,
         {20, 30}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(tree_);
        EXPECT_EQ(under(step.folder), step.want);
    }
    // subfolders gives only the direct children, so after 20 is unlinked the root holds just 10.
    EXPECT_EQ(tree_.subfolders(1), Folders{10});
}

}  // namespace
}  // namespace kavo
