// The directory walk: the drive's folders through the find calls, depth first from a stack.
#include "../../os/os.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "scanners.h"

namespace kavo {
namespace {

constexpr size_t kRecordHint = 240000;
constexpr size_t kStackHint = 8192;
constexpr uint64_t kProgressEvery = 4096;

// Closes the search on every way out of a folder.
class Search {
public:
    explicit Search(os::Handle handle) : handle_(handle) {}
    ~Search() {
        if (handle_ != os::invalid_handle()) os::find_close(handle_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    os::Handle get() const { return handle_; }

private:
    os::Handle handle_;
};

std::u16string joined(const std::u16string& folder, const std::u16string& name) {
    std::u16string path = folder;
    if (path.empty() || path.back() != u'\\') path.push_back(u'\\');
    return path += name;
}

}  // namespace

bool scan_volume_walk(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                      uint64_t generation, bool& cancelled, std::string& errorText) {
    scan = VolumeScan{};
    cancelled = false;
    const std::u16string rootPath = letter + u":\\";
    const auto is_superseded = [&] { return superseded(index_generation, generation); };

    const uint32_t rootAttributes = os::get_file_attributes(rootPath);
    if (rootAttributes == os::attr::invalid || (rootAttributes & os::attr::directory) == 0) {
        errorText = with_error_code(
            "Fallback indexing failed because drive root is not accessible.", os::get_last_error());
        return false;
    }

    RecordStore records;
    records.reserve(kRecordHint, 0);
    std::vector<std::u16string> stack;
    stack.reserve(kStackHint);
    stack.push_back(rootPath);
    uint64_t next = 1;
    while (!stack.empty()) {
        if (is_superseded()) {
            cancelled = true;
            return false;
        }
        const std::u16string folder = std::move(stack.back());
        stack.pop_back();
        os::FindData entry;
        Search search(os::find_first_file_ex(joined(folder, u"*"), os::FindInfoLevel::basic, entry,
                                             os::find_flag::large_fetch));
        if (search.get() == os::invalid_handle()) continue;
        do {
            if (is_superseded()) {
                cancelled = true;
                return false;
            }
            if (entry.name == u"." || entry.name == u"..") continue;
            std::u16string full = joined(folder, entry.name);
            const bool isDirectory = (entry.attributes & os::attr::directory) != 0;
            if (isDirectory) {
                if ((entry.attributes & os::attr::reparse_point) == 0) stack.push_back(full);
                if (!includeFolders) continue;
            }
            records.push_back(FileRecord{next++, 0, full, isDirectory});
            if (records.size() % kProgressEvery == 0) indexed_count.store(records.size());
        } while (os::find_next_file(search.get(), entry));
    }

    scan.records = std::move(records);
    scan.rootPath = rootPath;
    return true;
}

}  // namespace kavo
