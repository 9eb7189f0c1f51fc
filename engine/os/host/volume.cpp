// Raw volumes: opening "\\.\X:" and the FSCTL dispatch (journal calls and the enumeration).
#include "volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host.h"
#include "journal.h"
#include "volume_walk.h"

namespace kavo::os {
namespace {

// Large enough for the header and the longest record (a 255-byte name is at most 255 units).
constexpr uint32_t kSmallestEnumBuffer = 8 + 1024;

// A handle for an open raw volume. The functions below recognise it by dynamic_cast, so any other
// handle kind fails as invalid_handle.
struct VolumeHandle final : HandleObject {
    explicit VolumeHandle(host::Drive drive) : drive(std::move(drive)) {}
    host::Drive drive;
    // The enumeration in progress; its cursor is the count of calls that it has answered.
    std::unique_ptr<host::VolumeWalk> walk;
    // The caller passes this value back as start_file_reference_number to continue; passing 0
    // restarts the walk.
    uint64_t cursor = 0;
};

// The drive's folder with its links resolved: it may itself be a link (a user's ~/Data), while
// nothing beneath it is followed.
std::string resolved_folder(const std::string& folder) {
    // realpath given nullptr allocates the result, which unique_ptr releases with std::free. If
    // resolution fails, the folder is used as given.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : folder;
}

bool enumerate(VolumeHandle& volume, const void* in, uint32_t in_size, void* out, uint32_t out_size,
               uint32_t* bytes_returned) {
    if (in == nullptr || in_size < sizeof(MftEnumData) || out == nullptr)
        return host::fail(error::invalid_parameter);
    // 8 + 1024 = 1032 bytes, so at least one record fits after the header. Otherwise a call could
    // return no records, which the caller would read as the end.
    if (out_size < kSmallestEnumBuffer) return host::fail(error::insufficient_buffer);
    MftEnumData request;
    std::memcpy(&request, in, sizeof request);
    // Start 0 begins a new walk. The old walk is reset first so its threads are stopped and joined
    // before the new walk starts its own.
    if (request.start_file_reference_number == 0) {
        volume.walk.reset();
        volume.walk =
            std::make_unique<host::VolumeWalk>(resolved_folder(volume.drive.folder),
                                               volume.drive.device, host::link_names(volume.drive));
        volume.cursor = 0;
    } else if (!volume.walk || request.start_file_reference_number != volume.cursor) {
        return host::fail(error::invalid_parameter);
    }
    auto* bytes = static_cast<unsigned char*>(out);
    // Records go after the 8-byte header. The walk's read blocks until the space is full or the
    // walk has ended.
    const size_t written = volume.walk->read(bytes + 8, out_size - 8);
    // Zero bytes means every record has been handed out. The walk is freed, so the next call must
    // start again at 0.
    if (written == 0) {
        volume.walk.reset();
        return host::fail(error::handle_eof);
    }
    ++volume.cursor;
    // The header carries the new cursor: the first answered call returns 1.
    std::memcpy(bytes, &volume.cursor, 8);
    if (bytes_returned != nullptr) *bytes_returned = static_cast<uint32_t>(8 + written);
    return true;
}

}  // namespace

bool device_io_control(Handle device, uint32_t control_code, const void* in, uint32_t in_size,
                       void* out, uint32_t out_size, uint32_t* bytes_returned) {
    auto* volume = device == nullptr || device == invalid_handle()
                       ? nullptr
                       : dynamic_cast<VolumeHandle*>(device);
    // Zeroed first so that every failure reports 0 bytes.
    if (bytes_returned != nullptr) *bytes_returned = 0;
    if (volume == nullptr) return host::fail(error::invalid_handle);
    switch (control_code) {
        case fsctl::query_usn_journal: {
            // The output buffer must hold the whole 56-byte structure.
            if (out == nullptr || out_size < sizeof(UsnJournalData))
                return host::fail(error::insufficient_buffer);
            UsnJournalData data;
            // A failure is passed through as false.
            if (!host::journal_query(volume->drive, data)) return false;
            std::memcpy(out, &data, sizeof data);
            if (bytes_returned != nullptr) *bytes_returned = sizeof data;
            return true;
        }
        case fsctl::create_usn_journal: {
            if (in == nullptr || in_size < sizeof(CreateUsnJournalData))
                return host::fail(error::invalid_parameter);
            CreateUsnJournalData request;
            std::memcpy(&request, in, sizeof request);
            return host::journal_create(volume->drive, request);
        }
        case fsctl::read_usn_journal: {
            if (in == nullptr || in_size < sizeof(ReadUsnJournalData))
                return host::fail(error::invalid_parameter);
            ReadUsnJournalData request;
            std::memcpy(&request, in, sizeof request);
            // journal_read sets bytes_returned itself.
            return host::journal_read(volume->drive, request, out, out_size, bytes_returned);
        }
        case fsctl::enum_usn_data:
            return enumerate(*volume, in, in_size, out, out_size, bytes_returned);
        // Any other control code fails with not_supported.
        default: return host::fail(error::not_supported);
    }
}

std::string journal_notice(Handle volume) {
    const auto* open = volume == nullptr || volume == invalid_handle()
                           ? nullptr
                           : dynamic_cast<const VolumeHandle*>(volume);
    // Handles that are not volumes get an empty string.
    return open == nullptr ? std::string() : host::journal_notice(open->drive);
}

}  // namespace kavo::os

namespace kavo::os::host {

bool is_volume_path(std::u16string_view path) {
    // For example, "\\.\C:" is exactly 6 units. The letter at index 4 is not checked here.
    return path.size() == 6 && path.substr(0, 4) == u"\\\\.\\" && path[5] == u':';
}

Handle open_volume(std::u16string_view path) {
    // Expects a path that is_volume_path accepted, so index 4 holds the drive letter.
    const std::optional<Drive> drive = drive_for_letter(path[4]);
    if (!drive) {
        set_last_error_code(error::file_not_found);
        return invalid_handle();
    }
    // Only a volume served as NTFS gives raw access; the name is compared in any letter case.
    std::string filesystem = drive->filesystem;
    // The lowercasing covers ASCII only, which is enough for "NTFS" to match "ntfs".
    for (char& c : filesystem) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (filesystem != "ntfs") {
        set_last_error_code(error::access_denied);
        return invalid_handle();
    }
    // O_DIRECTORY makes the open fail when the folder is not a directory.
    const int fd = ::open(drive->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        set_last_error_code(error_from_errno(errno));
        return invalid_handle();
    }
    // The folder as it is now, in case it was replaced since the table was read.
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    // errno is saved before close, because close may change it.
    const int err = errno;
    ::close(fd);
    if (!stated) {
        set_last_error_code(error_from_errno(err));
        return invalid_handle();
    }
    auto* volume = new VolumeHandle(*drive);
    // The device ID comes from this fstat rather than from the drive table, so the walk stays on
    // the device the folder is on now.
    volume->drive.device = st.st_dev;
    return volume;
}

}  // namespace kavo::os::host
