// What the host files share of the path mapping: host names (bytes) <-> engine names (UTF-16),
// and the resolution of an engine path to its drive and host path.
//
// Host names are bytes, mostly UTF-8; engine names are UTF-16 Windows names, where '\' separates.
// Valid UTF-8 without a '\' is the same text on both sides. Every byte the engine's text cannot
// carry as itself, a '\' or a byte of an ill-formed sequence, becomes the unit U+F000 + its value
// (U+F05C, U+F080..U+F0FF), and back. So that the mapping stays one-to-one, the valid UTF-8 of
// these same code points in a host name is taken byte by byte as well. Other units of
// U+F000..U+F0FF are ordinary characters both ways: none of them ever stands for a byte, so an
// engine name cannot reach a '/', a NUL or any other ASCII byte through them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "drive_table.h"

namespace kavo::os::host {

// The engine name of a host name, or of a host path with its '/' kept.
std::u16string from_host_name(std::string_view host);
// The same into `out`, which has room for host.size() units (a byte never gives more than one);
// answers the units written.
size_t from_host_name(std::string_view host, char16_t* out);
// Appends the host name of an engine name to `out`; an unpaired surrogate becomes U+FFFD.
void append_host_name(std::u16string_view engine, std::string& out);

struct HostPath {
    std::string path;      // absolute host path
    bool is_root = false;  // the drive's own folder
};

// "X:", then nothing or a separator and the rest; either separator; "." and ".." are resolved
// lexically, ".." stopping at the root, as Windows normalises a full path. nullopt (with
// path_not_found set) when the path names no drive.
std::optional<HostPath> resolve_engine_path(std::u16string_view engine_path);

}  // namespace kavo::os::host
