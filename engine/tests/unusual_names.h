// Files whose host names are no plain text for the engine (a '\' inside a name, a byte that is
// not UTF-8), beside the files that a wrong mapping of those names would reach instead. POSIX only.
#pragma once

#include <string>
#include <vector>

#include "temp_drive.h"

namespace kavo::test {

struct UnusualName {
    const char* host;    // the name on the host
    const char* engine;  // the engine's name for it, in UTF-8
};

inline constexpr UnusualName kUnusualNames[] = {
    {"back\\slash.txt", "back\xEF\x81\x9Cslash.txt"},        // '\' as U+F05C
    {"bad\xFFname.txt", "bad\xEF\x83\xBFname.txt"},          // 0xFF as U+F0FF
    {"plain.txt", "plain.txt"},                              // unchanged
    {"back/slash.txt", "back\\slash.txt"},                   // the '\' read as a separator
    {"bad\xEF\xBF\xBDname.txt", "bad\xEF\xBF\xBDname.txt"},  // the byte read as U+FFFD
    {"bad\xEFname.txt", "bad\xEF\x83\xAFname.txt"},          // another byte in its place
};

// Makes every file of kUnusualNames in `folder`, each with its host name as its content; answers
// their engine paths in UTF-8.
inline std::vector<std::string> make_unusual_names(const TempDrive& drive,
                                                   const std::string& folder) {
    std::vector<std::string> paths;
    for (const UnusualName& name : kUnusualNames) {
        drive.write(folder + "/" + name.host, name.host);
        paths.push_back(wide_to_utf8(drive.engine_path(folder)) + "\\" + name.engine);
    }
    return paths;
}

}  // namespace kavo::test
