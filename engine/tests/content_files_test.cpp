// content_matches over real files in every decoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "src/core/text.h"
#include "src/search/content_search.h"
#include "temp_drive.h"

namespace kavo {
namespace {

using test::TempDrive;
using M = ContentMode;

constexpr size_t kChunk = kContentChunk;

std::string utf16(std::u16string_view text, bool big_endian, bool bom) {
    std::string out;
    if (bom) out += big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    }
    return out;
}

// `needle_bytes` placed so that its first `before` bytes end the first 256 KiB chunk.
std::string straddling(std::string_view needle_bytes, size_t before, char filler = 'x') {
    std::string out(kChunk - before, filler);
    out += needle_bytes;
    out += std::string(100, filler);
    return out;
}

bool matches(const TempDrive& drive, const char* relative, const char* needle_utf8,
             ContentMode mode) {
    std::u16string needle = utf8_to_wide(needle_utf8);
    to_lower_in_place(needle);
    return content_matches(drive.engine_path(relative), FoldedNeedle(needle), mode, 0);
}

TEST(ContentMatches, DecodingsAndDetection) {
    TempDrive drive(u'R');
    std::string binary(4096, 'a');
    for (size_t i = 0; i < 410; ++i) binary[i * 10] = '\0';
    binary += "needle";  // past the 4096 bytes looked at
    std::string controls(4096, 'a');
    for (size_t i = 0; i < 820; ++i) controls[i * 4096 / 820] = '\x01';
    controls += "needle";
    std::string few_controls(4096, 'a');
    for (size_t i = 0; i < 819; ++i) few_controls[i * 4096 / 819] = '\x1F';
    few_controls += "needle";
    const std::string utf16le_text(
        utf16(u"The quick brown fox jumps over the lazy dog Gr\u00FC\u00DFe", false, false));
    const std::string utf16be_text(
        utf16(u"The quick brown fox jumps over the lazy dog Gr\u00FC\u00DFe", true, false));
    const struct File {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"utf8", "H\xC3\xA9llo W\xC3\xB6rld"},
        {"utf8bom",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 bar"},
        {"ansi", "caf\xE9 \x80uro"},
        {"le_bom", utf16(u"Hello \u00C9t\u00E9", false, true)},
        {"be_bom", utf16(u"Hello \u00C9t\u00E9", true, true)},
        {"le_plain", utf16le_text},
        {"be_plain", utf16be_text},
        {"le_odd", utf16(u"odd abc", false, true) + "Z"},
        {"binary", binary},
        {"controls", controls},
        {"few_controls", few_controls},
        {"utf8_cut_end", "abc\xE2\x82"},
        {"upper", "SOME NEEDLE TEXT"},
        {"kelvin",
         "\xE2\x84\xAA"
         "elvin caf\xC3\xA9"},
        {"between",
         "a\xC3\xA9"
         "b \xC3"
         "after"},
    };
    for (const File& f : files) drive.write(f.name, f.bytes);
    struct Case {
        const char* file;
        const char* needle;
        ContentMode mode;
        bool found;
    };
    const Case cases[] = {
        {"empty", "x", M::Detect, false},
        {"empty", "x", M::Utf8, false},
        {"empty", "x", M::Ansi, false},
        {"empty", "x", M::Utf16Le, false},
        {"empty", "x", M::Utf16Be, false},
        {"empty", "", M::Detect, true},  // empty needle
        {"utf8", "w\xC3\xB6rld", M::Detect, true},
        {"utf8", "W\xC3\x96RLD", M::Utf8, true},
        {"utf8", "w\xC3\xB6rld", M::Ansi, false},  // two ANSI characters there
        {"utf8", "w\xC3\xB6rld", M::Utf16Le, false},
        {"utf8bom", "caf\xC3\xA9", M::Detect, true},
        {"utf8bom",
         "\xEF\xBB\xBF"
         "caf",
         M::Utf8, false},  // the mark is not text
        {"utf8bom", "caf", M::Utf16Le, false},
        {"ansi", "caf\xC3\xA9 \xE2\x82\xAC", M::Detect, true},  // UTF-8 fails, then ANSI
        {"ansi", "caf\xC3\xA9", M::Utf8, false},
        {"ansi", "CAF\xC3\x89", M::Ansi, true},
        {"le_bom", "hello \xC3\xA9t\xC3\xA9", M::Detect, true},
        {"le_bom", "hello", M::Utf16Le, true},
        {"le_bom", "hello", M::Utf16Be, false},
        {"be_bom", "\xC3\xA9t\xC3\xA9", M::Detect, true},
        {"be_bom", "hello", M::Utf16Be, true},
        {"le_plain",
         "lazy dog gr\xC3\xBC\xC3\x9F"
         "e",
         M::Detect, true},
        {"be_plain", "lazy dog", M::Detect, true},
        {"le_odd", "odd abc", M::Utf16Le, true},
        {"binary", "needle", M::Detect, false},
        {"binary", "needle", M::Utf8, true},  // no detection under an explicit mode
        {"controls", "needle", M::Detect, false},
        {"few_controls", "needle", M::Detect, true},
        {"utf8_cut_end", "c\xEF\xBF\xBD", M::Utf8, true},  // the cut sequence decodes to U+FFFD
        {"upper", "Needle", M::Detect, true},
        // Needles that only ASCII letters fold to, and one that the KELVIN SIGN folds to, in
        // text that is not all ASCII.
        {"utf8", "llo w", M::Utf8, true},
        {"kelvin", "kelvin", M::Utf8, true},
        {"kelvin", "kelvin", M::Detect, true},
        {"kelvin", "Elvin", M::Ansi, true},
        {"between", "ab", M::Utf8, false},
        {"between", "ab", M::Detect, false},
        {"between", "after", M::Utf8, true},  // an ill-formed byte before it is its own
        // An ANSI search for such needles in the bytes as they are: a byte above 0x7F is a
        // character of its own, which neither matches nor joins its neighbours.
        {"ansi", "uro", M::Ansi, true},
        {"ansi", "caf ", M::Ansi, false},
        {"between", "ab", M::Ansi, false},
        {"missing", "x", M::Detect, false},
        {"utf8", "llo", M::None, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(drive, c.file, c.needle, c.mode), c.found)
            << c.file << " / " << c.needle << " / " << static_cast<int>(c.mode);
}

TEST(ContentMatches, NeedlesAcrossTheChunkBorder) {
    TempDrive drive(u'R');
    // The fillers are blanks in each encoding, so that detection sees the encoding.
    const std::string utf16le = utf16(std::u16string((kChunk - 4) / 2, u' '), false, true) +
                                utf16(u"needle tail", false, false);  // one unit before
    const std::string utf16be = utf16(std::u16string((kChunk - 6) / 2, u' '), true, false) +
                                utf16(u"needle tail", true, false);  // three units before
    const struct File {
        const char* name;
        std::string bytes;
    } files[] = {
        {"ascii", straddling("NEEDLE", 3)},
        {"utf8_char", straddling("\xC3\xA9t\xC3\xA9", 1)},  // the border cuts the first e-acute
        {"utf16le", utf16le},
        {"utf16be", utf16be},
        {"ascii_then_ansi", std::string(kChunk + 10, 'x') + "caf\xE9"},  // not ASCII throughout
    };
    for (const File& f : files) drive.write(f.name, f.bytes);
    struct Case {
        const char* file;
        const char* needle;
        ContentMode mode;
        bool found;
    };
    const Case cases[] = {
        {"ascii", "needle", M::Detect, true},
        {"ascii", "needle", M::Utf8, true},
        {"ascii", "needle", M::Ansi, true},
        {"utf8_char", "\xC3\xA9t\xC3\xA9", M::Utf8, true},
        {"utf8_char", "\xC3\xA9t\xC3\xA9", M::Detect, true},
        {"utf16le", "needle", M::Detect, true},
        {"utf16le", "needle", M::Utf16Le, true},
        {"utf16be", "needle", M::Detect, true},
        {"utf16be", "needle", M::Utf16Be, true},
        {"ascii_then_ansi", "caf\xC3\xA9", M::Detect, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(drive, c.file, c.needle, c.mode), c.found)
            << c.file << " / " << c.needle << " / " << static_cast<int>(c.mode);
}

// The detection reads a 16 KiB head, of which it looks at 4096 bytes, and the UTF-8 pass searches
// the head where it was read; an ANSI pass after it reads the file again.
TEST(ContentMatches, NeedlesAroundTheHead) {
    constexpr size_t kHead = 16384;
    TempDrive drive(u'R');
    const auto at = [](size_t offset, std::string_view bytes, size_t size) {
        std::string out(offset, 'x');
        out += bytes;
        if (out.size() < size) out.append(size - out.size(), 'x');
        return out;
    };
    const struct File {
        const char* name;
        std::string bytes;
    } files[] = {
        {"ends_the_head", at(kHead - 6, "needle", kHead)},
        {"across_the_head", at(kHead - 3, "needle", kHead + 100)},
        {"after_the_head", at(kHead + 50, "needle", kHead + 200)},
        {"ansi_after_the_head", at(kHead + 50, "caf\xE9", kHead + 200)},
        // Its last byte begins a sequence: the UTF-8 pass moves it to the front of its buffer.
        {"ansi_within_the_head", "caf\xE9" + std::string(5000, 'x') + "\xC3"},
        {"zeros_past_detection", at(4096, std::string(2000, '\0') + "needle", 9000)},
    };
    for (const File& f : files) drive.write(f.name, f.bytes);
    struct Case {
        const char* file;
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"ends_the_head", "needle", true},
        {"ends_the_head", "needlex", false},
        {"across_the_head", "needle", true},
        {"after_the_head", "needle", true},
        {"ansi_after_the_head", "caf\xC3\xA9", true},
        {"ansi_after_the_head", "needle", false},
        {"ansi_within_the_head", "caf\xC3\xA9", true},
        {"zeros_past_detection", "needle", true},  // read in the head, but not looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(drive, c.file, c.needle, M::Detect), c.found)
            << c.file << " / " << c.needle;
}

TEST(ContentMatches, OnlyRegularFilesAreRead) {
    TempDrive drive(u'R');
    drive.mkdir("folder");
#ifndef _WIN32  // on Windows the name stays missing, which must be refused the same way
    ASSERT_EQ(::mkfifo(drive.host_path("pipe").c_str(), 0600), 0);
#endif
    for (const char* name : {"folder", "pipe"})
        for (const ContentMode mode : {M::Detect, M::Utf8, M::Ansi, M::Utf16Le, M::Utf16Be})
            EXPECT_FALSE(matches(drive, name, "x", mode)) << name;
}

}  // namespace
}  // namespace kavo
