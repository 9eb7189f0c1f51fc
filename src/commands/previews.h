// Previews as data URLs: images, PDF documents and videos up to their type's size cap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavo::commands {

struct PreviewType {
    std::string_view mime;
    uint64_t cap;  // the largest size previewed, in bytes
};

// The type of an extension compared after ASCII lower-casing; nullopt when not previewed.
std::optional<PreviewType> preview_type(std::string_view extension);
// The type of a file by its name's extension (the text after the last dot, unless that dot
// begins the name), for a page or a native path; nullopt when not previewed.
std::optional<PreviewType> preview_type_of_file(std::string_view path);

// "data:{mime};base64,{bytes}" of a regular file at a page path.
Result<std::string> load_preview_data_url(const std::string& path);

}  // namespace kavo::commands
