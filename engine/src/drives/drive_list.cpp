#include "drive_list.h"

#include "../../os/os.h"
#include "../core/json.h"
#include "../core/text.h"
#include "../scan/scanners.h"

namespace kavo {
namespace {

constexpr uint32_t kFileSystemNameUnits = 260;

const char16_t* drive_type_word(uint32_t type) {
    switch (type) {
        case os::drive_type::no_root_dir: return u"no-root";
        case os::drive_type::removable: return u"removable";
        case os::drive_type::fixed: return u"fixed";
        case os::drive_type::remote: return u"network";
        case os::drive_type::cdrom: return u"cdrom";
        case os::drive_type::ramdisk: return u"ramdisk";
        default: return u"unknown";
    }
}

}  // namespace

std::vector<DriveRecord> enumerate_drives() {
    std::vector<DriveRecord> drives;
    std::u16string buffer;
    // A drive that appears between two calls makes the second ask for more room than it had.
    for (uint32_t needed = os::get_logical_drive_strings(0, nullptr);;) {
        if (needed == 0) return drives;
        buffer.assign(needed + 1, u'\0');
        const uint32_t written = os::get_logical_drive_strings(needed + 1, buffer.data());
        if (written == 0) return drives;
        if (written <= needed) break;
        needed = written;
    }
    for (size_t at = 0; at < buffer.size() && buffer[at] != u'\0';) {
        const std::u16string root(buffer.c_str() + at);
        at += root.size() + 1;
        if (root.size() <= 1) continue;
        char16_t letter = root[0];
        if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
        if (letter < u'A' || letter > u'Z') continue;

        DriveRecord drive;
        drive.letter = std::u16string(1, letter);
        drive.path = root;
        drive.driveType = drive_type_word(os::get_drive_type(root));
        char16_t name[kFileSystemNameUnits] = {};
        if (os::get_volume_information(root, name, kFileSystemNameUnits)) drive.filesystem = name;
        // The name is kept as the volume gives it; only a copy is lower-cased to compare.
        std::u16string lowered = drive.filesystem;
        to_lower_in_place(lowered);
        drive.isNtfs = lowered == u"ntfs";
        drive.canOpenVolume = drive.isNtfs && can_open_volume(drive.letter);
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::string write_drives_json(const std::vector<DriveRecord>& drives) {
    JsonWriter json(120 * drives.size() + 2);
    json.begin_array();
    for (const DriveRecord& drive : drives) {
        json.begin_object();
        json.key("letter").string(drive.letter);
        json.key("path").string(drive.path);
        json.key("filesystem").string(drive.filesystem);
        json.key("driveType").string(drive.driveType);
        json.key("isNtfs").boolean(drive.isNtfs);
        json.key("canOpenVolume").boolean(drive.canOpenVolume);
        json.end_object();
    }
    json.end_array();
    return json.take();
}

}  // namespace kavo
