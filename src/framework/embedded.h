// The page files compiled into the executable, each stored Brotli-compressed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kavo::framework {

struct EmbeddedFile {
    const char* path;  // absolute within the page: "/index.html", "/assets/index-1a2b.js"
    const char* mime;
    const unsigned char* data;  // Brotli stream
    std::size_t size;
    std::size_t raw_size;
};

struct PageFile {
    std::string mime;
    std::string content;
};

class EmbeddedAssets {
public:
    EmbeddedAssets() = default;
    explicit EmbeddedAssets(std::span<const EmbeddedFile> files) : files_(files) {}

    // The decompressed file at path, or nullopt when there is none (or its stream is damaged).
    std::optional<PageFile> get(std::string_view path) const;
    bool contains(std::string_view path) const;

private:
    const EmbeddedFile* find(std::string_view path) const;
    std::span<const EmbeddedFile> files_;
};

// Brotli decompression of one whole stream whose decompressed size is known.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> data,
                                             std::size_t raw_size);

}  // namespace kavo::framework
