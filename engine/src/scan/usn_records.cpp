#include "usn_records.h"

#include <cstring>

#include "../../os/os.h"

namespace kavo {
namespace {

template <typename T>
T read_at(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

constexpr uint32_t kSmallestRecord = 64;

}  // namespace

std::u16string UsnRecord::name() const {
    std::u16string text(nameLength / 2, u'\0');
    std::memcpy(text.data(), nameBytes, text.size() * 2);
    return text;
}

UsnRecordWalker::UsnRecordWalker(const void* block, size_t length)
    : block_(static_cast<const unsigned char*>(block)), length_(length) {}

bool UsnRecordWalker::next(UsnRecord& out) {
    namespace at = os::usn_record;
    while (offset_ + 4 <= length_) {
        const unsigned char* record = block_ + offset_;
        const uint32_t recordLength = read_at<uint32_t>(record + at::record_length);
        if (recordLength == 0) break;
        offset_ += recordLength;
        if (offset_ > length_) break;
        if (recordLength < kSmallestRecord || read_at<uint16_t>(record + at::major_version) != 2)
            continue;
        const uint16_t nameLength = read_at<uint16_t>(record + at::file_name_length);
        const uint16_t nameOffset = read_at<uint16_t>(record + at::file_name_offset);
        if (uint32_t{nameOffset} + nameLength > recordLength) continue;
        out.frn = read_at<uint64_t>(record + at::file_reference_number);
        out.parentFrn = read_at<uint64_t>(record + at::parent_file_reference_number);
        out.usn = read_at<int64_t>(record + at::usn);
        out.reason = read_at<uint32_t>(record + at::reason);
        out.attributes = read_at<uint32_t>(record + at::file_attributes);
        out.nameBytes = record + nameOffset;
        out.nameLength = nameLength;
        return true;
    }
    offset_ = length_;
    return false;
}

}  // namespace kavo
