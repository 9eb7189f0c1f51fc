// The finder's file reads against the real files.
#include "../search/file_metadata.h"
#include "content_access.h"
#include "content_hash.h"
#include "file_compare.h"

namespace kavo {
namespace {

bool read_duplicate_metadata(const std::u16string& path, FileMetadata& out) {
    return read_file_metadata(path, out.size, out.createdUnix, out.modifiedUnix);
}

constexpr ContentAccess kDiskAccess{read_duplicate_metadata, partial_hashes, full_hashes,
                                    files_equal};

}  // namespace

const ContentAccess& disk_content_access() { return kDiskAccess; }

}  // namespace kavo
