#include "framework/embedded.h"

#include <brotli/decode.h>

namespace kavo::framework {

std::optional<std::string> brotli_decompress(std::span<const unsigned char> data,
                                             std::size_t raw_size) {
    std::string out(raw_size, '\0');
    std::size_t out_size = raw_size;
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    if (BrotliDecoderDecompress(data.size(), data.data(), &out_size, dst) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        out_size != raw_size) {
        return std::nullopt;
    }
    return out;
}

const EmbeddedFile* EmbeddedAssets::find(std::string_view path) const {
    for (const auto& file : files_) {
        if (path == file.path) return &file;
    }
    return nullptr;
}

bool EmbeddedAssets::contains(std::string_view path) const { return find(path) != nullptr; }

std::optional<PageFile> EmbeddedAssets::get(std::string_view path) const {
    const EmbeddedFile* file = find(path);
    if (!file) return std::nullopt;
    auto content = brotli_decompress({file->data, file->size}, file->raw_size);
    if (!content) return std::nullopt;
    return PageFile{file->mime, std::move(*content)};
}

}  // namespace kavo::framework
