// The finder's file reads against the real files.
#include "../../os/os.h"
#include "content_access.h"
#include "content_hash.h"
#include "file_compare.h"

namespace kavo {
namespace {

constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

int64_t file_time_to_unix(uint64_t file_time) {
    if (file_time < kUnixEpochFileTime) return 0;
    return static_cast<int64_t>((file_time - kUnixEpochFileTime) / 10000000ull);
}

bool read_duplicate_metadata(const std::u16string& path, FileMetadata& out) {
    os::FileAttributeData data;
    if (!os::get_file_attributes_ex(path, data)) return false;
    out.size = data.file_size;
    out.createdUnix = file_time_to_unix(data.creation_time);
    out.modifiedUnix = file_time_to_unix(data.last_write_time);
    return true;
}

constexpr ContentAccess kDiskAccess{read_duplicate_metadata, partial_hash, full_hash,
                                    files_equal};

}  // namespace

const ContentAccess& disk_content_access() { return kDiskAccess; }

}  // namespace kavo
