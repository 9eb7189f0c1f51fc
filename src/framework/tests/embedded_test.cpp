/*
 * Tests EmbeddedAssets, whose entries each hold a path, a content type, Brotli-compressed bytes
 * and the unpacked size. get returns the decompressed content with its type. It returns nothing
 * for a truncated stream, a name without its leading slash, or an unknown name.
 */
#include "framework/embedded.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

namespace kavo::framework {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
    // The buffer is sized to the encoder's worst case plus a margin. size goes in as the capacity
    // and comes back as the bytes actually written.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    size_t size = out.size();
    // Quality 5, default window, text mode.
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

TEST(EmbeddedAssets, ServesFilesDecompressedAndNothingElse) {
    const std::string page = "<!doctype html><title>KavoSearch</title>";
    const auto packed = compress(page);
    auto damaged = packed;
    // Cut to half its length while still declaring the full page size, so decompression cannot
    // succeed.
    damaged.resize(damaged.size() / 2);
    // Compressing an empty string still gives a valid stream, whose declared size is 0.
    const auto empty = compress("");
    const EmbeddedFile files[] = {
        {"/index.html", "text/html", packed.data(), packed.size(), page.size()},
        {"/broken.js", "text/javascript", damaged.data(), damaged.size(), page.size()},
        {"/empty.css", "text/css", empty.data(), empty.size(), 0},
    };
    const EmbeddedAssets assets(files);

    auto index = assets.get("/index.html");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->content, page);
    EXPECT_EQ(index->mime, "text/html");
    auto css = assets.get("/empty.css");
    ASSERT_TRUE(css);
    EXPECT_EQ(css->content, "");
    EXPECT_FALSE(assets.get("/broken.js"));
    EXPECT_FALSE(assets.get("index.html"));
    EXPECT_FALSE(assets.get("/missing.html"));
}

}  // namespace
}  // namespace kavo::framework
