#include <gtest/gtest.h>

#include <random>

#include "os/case_fold.h"
#include "src/search/folded_needle.h"

namespace kavo {
namespace {

bool reference_found(std::u16string_view text, std::u16string_view needle) {
    if (needle.size() > text.size()) return false;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && os::fold_unit(text[i + j]) == needle[j]) ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

TEST(FoldedNeedle, FoldsTextUnitsOnly) {
    struct Case {
        const char16_t* text;
        const char16_t* needle;  // lower-cased
        bool found;
    };
    const Case cases[] = {
        {u"C:\\Users\\ANA\\Notes.TXT", u"ana\\notes.txt", true},
        {u"", u"", true},
        {u"abc", u"", true},
        {u"ab", u"abc", false},
        {u"\u212Aelvin", u"kelvin", true},  // KELVIN SIGN folds to k
        {u"\u0130stanbul-0123456789", u"istanbul", true},
        {u"kelvin", u"\u212Aelvin", false},  // the needle is not folded again
        {u"xxxxxxxxxxxxxxxxAbCxxxxxxxxx", u"abc", true},
        {u"xxxxxxxxxxxxxxxxAbDxxxxxxxxx", u"abc", false},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaab", u"aab", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FoldedNeedle(c.needle).found_in(c.text), c.found);
}

// Every length of text and needle around the blocks of 8 to 32 units, against a plain search;
// text without the KELVIN SIGN also as ASCII bytes.
TEST(FoldedNeedle, AgreesWithAPlainSearchAtEveryPosition) {
    std::mt19937 random(7);
    const char16_t alphabet[] = u"aAbB\u212Ak.\\";
    for (size_t needle_length = 1; needle_length <= 12; ++needle_length) {
        for (size_t text_length = 0; text_length <= 80; ++text_length) {
            for (int round = 0; round < 20; ++round) {
                std::u16string text(text_length, u'a'), needle(needle_length, u'a');
                for (char16_t& unit : text) unit = alphabet[random() % 8];
                for (char16_t& unit : needle) unit = os::fold_unit(alphabet[random() % 8]);
                if (round % 2 == 0 && needle_length <= text_length) {
                    const size_t at = random() % (text_length - needle_length + 1);
                    for (size_t j = 0; j < needle_length; ++j) {
                        const char16_t unit = needle[j];
                        const bool other_case = random() % 2 == 0;
                        text[at + j] = !other_case    ? unit
                                       : unit == u'k' ? u'\u212A'
                                       : unit >= u'a' && unit <= u'z'
                                           ? static_cast<char16_t>(unit - 32)
                                           : unit;
                    }
                }
                const FoldedNeedle folded(needle);
                const bool found = reference_found(text, needle);
                EXPECT_EQ(folded.found_in(text), found);
                if (text.find(u'\u212A') != std::u16string::npos) continue;
                const std::string bytes(text.begin(), text.end());
                EXPECT_EQ(folded.found_in_ascii(
                              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                          found)
                    << bytes;
            }
        }
    }
}

}  // namespace
}  // namespace kavo
