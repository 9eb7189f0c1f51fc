#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "os/case_fold.h"
#include "os/os.h"
#include "src/search/content_decoding.h"
#include "src/search/text_stream.h"

namespace kavo {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// 4096 bytes of text with `count` copies of `byte` spread evenly over even and odd offsets.
Bytes text_with(size_t count, unsigned char byte) {
    Bytes out(4096, 'a');
    for (size_t i = 0; i < count; ++i) out[i * 4096 / count] = byte;
    return out;
}

Bytes ascii_as_utf16(std::string_view text, bool big_endian) {
    Bytes out;
    for (const char c : text) {
        if (big_endian) out.push_back(0);
        out.push_back(static_cast<unsigned char>(c));
        if (!big_endian) out.push_back(0);
    }
    return out;
}

TEST(DetectContentEncoding, MarksZerosAndControlBytes) {
    struct Case {
        const char* name;
        Bytes head;
        DetectedEncoding expected;
    };
    const std::string plain = "int main() {\r\n\treturn 0;\f\v\n}\n";
    const Case cases[] = {
        {"empty", {}, DetectedEncoding::Text},
        {"utf-8 bom", bytes_of("\xEF\xBB\xBFhi"), DetectedEncoding::Text},
        {"utf-16le bom", {0xFF, 0xFE}, DetectedEncoding::Utf16Le},
        {"utf-16be bom", {0xFE, 0xFF, 0, 'a'}, DetectedEncoding::Utf16Be},
        {"plain text", bytes_of(plain), DetectedEncoding::Text},
        {"ascii as utf-16le", ascii_as_utf16("hello world, text", false),
         DetectedEncoding::Utf16Le},
        {"ascii as utf-16be", ascii_as_utf16("hello world, text", true), DetectedEncoding::Utf16Be},
        {"410 zeros", text_with(410, 0), DetectedEncoding::Binary},
        {"408 zeros", text_with(408, 0), DetectedEncoding::Text},
        {"820 control bytes", text_with(820, 0x01), DetectedEncoding::Binary},
        {"819 control bytes", text_with(819, 0x1F), DetectedEncoding::Text},
        {"few zeros in a short head", bytes_of(std::string("ab\0cd\0ef\0gh\0ij\0kl\0mn\0op\0", 24)),
         DetectedEncoding::Binary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detect_content_encoding(c.head.data(), c.head.size()), c.expected) << c.name;
}

// Every byte value, many times in a head whose length is no multiple of a block: only bytes
// below 9 (zero aside) and from 14 to 31 are control bytes.
TEST(DetectContentEncoding, ControlBytesAreExactlyTheTablesValues) {
    for (unsigned value = 1; value < 256; ++value) {
        Bytes head(4091, 'a');
        for (size_t i = 0; i < head.size(); i += 4) head[i] = static_cast<unsigned char>(value);
        const bool control = value < 9 || (value >= 14 && value <= 31);
        EXPECT_EQ(detect_content_encoding(head.data(), head.size()),
                  control ? DetectedEncoding::Binary : DetectedEncoding::Text)
            << value;
    }
}

TEST(Utf8IncompleteTail, KeepsOnlyAnUnfinishedSequence) {
    struct Case {
        Bytes buffer;
        size_t tail;
    };
    const Case cases[] = {
        {{}, 0},
        {bytes_of("abc"), 0},
        {bytes_of("ab\xC3"), 1},         // lead byte alone
        {bytes_of("ab\xC3\xA9"), 0},     // complete 2-byte
        {bytes_of("a\xE2\x82"), 2},      // 2 of 3
        {bytes_of("a\xE2\x82\xAC"), 0},  // complete 3-byte
        {bytes_of("\xF0\x9F\x98"), 3},   // 3 of 4
        {bytes_of("\xF0\x9F\x98\x80"), 0},
        {bytes_of("\x80\x80"), 2},           // only continuations: all of it
        {bytes_of("a\x80\x80\x80\x80"), 0},  // more than three continuations
        {bytes_of("a\x41\x80"), 0},          // continuation after no lead byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_incomplete_tail(c.buffer.data(), c.buffer.size()), c.tail);
}

TEST(DecodeBytes, AnsiIsWindows1252AndUtf8ReplacesMalformedBytes) {
    char16_t out[8];
    const Bytes ansi = {0x80, 'a', 0xE9};
    ASSERT_EQ(decode_bytes(ansi.data(), ansi.size(), os::code_page::acp, out), 3u);
    EXPECT_EQ(std::u16string(out, 3), u"\u20ACa\u00E9");
    const Bytes utf8 = bytes_of("\xC3\xA9\xFF");
    ASSERT_EQ(decode_bytes(utf8.data(), utf8.size(), os::code_page::utf8, out), 2u);
    EXPECT_EQ(std::u16string(out, 2), u"\u00E9\uFFFD");
    EXPECT_EQ(decode_bytes(utf8.data(), 0, os::code_page::utf8, out), 0u);
}

// Feeds the chunks to one stream; answers the index of the chunk that found the needle, or -1.
int chunk_that_finds(const char16_t* needle, std::vector<std::u16string> chunks,
                     bool drop_bom = false) {
    std::vector<char16_t> storage;
    const FoldedNeedle folded(needle);
    TextStream stream(folded, storage);
    for (size_t i = 0; i < chunks.size(); ++i) {
        char16_t* out = stream.chunk_buffer(chunks[i].size());
        std::copy(chunks[i].begin(), chunks[i].end(), out);
        if (stream.match(chunks[i].size(), drop_bom && i == 0)) return static_cast<int>(i);
    }
    return -1;
}

TEST(TextStream, FindsANeedleAcrossChunkBorders) {
    EXPECT_EQ(chunk_that_finds(u"needle", {u"xxNEE", u"DLExx"}), 1);
    EXPECT_EQ(chunk_that_finds(u"needle", {u"xxN", u"E", u"", u"ED", u"le"}), 4);
    EXPECT_EQ(chunk_that_finds(u"needle", {u"needl", u"x", u"e"}), -1);
    EXPECT_EQ(chunk_that_finds(u"n", {u"abc", u"xNx"}), 1);
    EXPECT_EQ(chunk_that_finds(u"ab", {u"a", u"", u"b"}), 2);
    EXPECT_EQ(chunk_that_finds(u"", {}), -1);
    EXPECT_EQ(chunk_that_finds(u"", {u""}), 0);
    // A leading byte-order mark goes only when asked for, and only from the front of the chunk.
    EXPECT_EQ(chunk_that_finds(u"\uFEFFab", {u"\uFEFFab"}, true), -1);
    EXPECT_EQ(chunk_that_finds(u"\uFEFFab", {u"\uFEFFab"}, false), 0);
    EXPECT_EQ(chunk_that_finds(u"xa", {u"x", u"\uFEFFa"}, true), -1);
}

// ASCII chunks searched as bytes answer as the same chunks widened would, with the carried tail
// running into and out of chunks of other text.
TEST(TextStream, AsciiChunksAnswerAsTheirWidenedUnits) {
    std::mt19937 random(5);
    const std::u16string ascii = u"aAbK.", other = u"aAbK.\u00E9\u212A";
    const auto pick = [&](const std::u16string& from, size_t length) {
        std::u16string out(length, u'a');
        for (char16_t& unit : out) unit = from[random() % from.size()];
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        std::u16string needle = pick(other, 1 + random() % 5);
        for (char16_t& unit : needle) unit = os::fold_unit(unit);
        std::vector<std::u16string> chunks(1 + random() % 5);
        std::vector<bool> as_bytes;
        for (std::u16string& chunk : chunks) {
            as_bytes.push_back(random() % 2 == 0);
            chunk = pick(as_bytes.back() ? ascii : other, random() % 9);
        }
        std::vector<char16_t> storage;
        const FoldedNeedle folded(needle);
        TextStream stream(folded, storage);
        int found = -1;
        for (size_t i = 0; i < chunks.size() && found < 0; ++i) {
            bool hit = false;
            if (as_bytes[i]) {
                const std::string bytes(chunks[i].begin(), chunks[i].end());
                hit = stream.match_ascii(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size());
            } else {
                std::copy(chunks[i].begin(), chunks[i].end(),
                          stream.chunk_buffer(chunks[i].size()));
                hit = stream.match(chunks[i].size());
            }
            if (hit) found = static_cast<int>(i);
        }
        EXPECT_EQ(found, chunk_that_finds(needle.c_str(), chunks)) << round;
    }
}

}  // namespace
}  // namespace kavo
