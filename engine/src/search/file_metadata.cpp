#include "file_metadata.h"

#include "../../os/os.h"

namespace kavo {

int64_t filetime_to_unix(uint64_t filetime) {
    constexpr uint64_t kUnixEpoch = 116444736000000000ull;
    if (filetime < kUnixEpoch) return 0;
    return static_cast<int64_t>((filetime - kUnixEpoch) / 10000000ull);
}

bool read_file_metadata(const std::u16string& path, uint64_t& size, int64_t& createdUnix,
                        int64_t& modifiedUnix) {
    os::FileAttributeData data;
    if (!os::get_file_attributes_ex(path, data)) return false;
    size = data.file_size;
    createdUnix = filetime_to_unix(data.creation_time);
    modifiedUnix = filetime_to_unix(data.last_write_time);
    return true;
}

bool metadata_error_drops_hit(uint32_t code) {
    switch (code) {
        case 2:    // file not found
        case 3:    // path not found
        case 21:   // device not ready
        case 53:   // network path not found
        case 67:   // network name not found
        case 123:  // invalid name
            return true;
        default: return false;
    }
}

}  // namespace kavo
