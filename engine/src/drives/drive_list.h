// The drives the system lists, with file system, type and whether the raw volume opens.
#pragma once

#include <string>
#include <vector>

namespace kavo {

struct DriveRecord {
    std::u16string letter;
    std::u16string path;
    std::u16string filesystem;  // as the volume reports it; "" when it cannot be read
    std::u16string driveType;
    bool isNtfs = false;
    bool canOpenVolume = false;
};

std::vector<DriveRecord> enumerate_drives();
std::string write_drives_json(const std::vector<DriveRecord>& drives);

}  // namespace kavo
