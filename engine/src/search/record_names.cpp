#include "record_names.h"

#include "../../os/case_fold.h"
#include "query.h"

namespace kavo {

std::u16string_view record_name(std::u16string_view path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view record_extension_view(const FileRecord& record) {
    if (record.isDirectory) return {};
    const std::u16string_view name = record_name(record.path);
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

std::u16string record_extension(const FileRecord& record) {
    std::u16string out(record_extension_view(record));
    const char16_t* fold = os::lower_case_table();
    for (char16_t& unit : out) unit = fold[unit];
    return out;
}

bool equals_folded(std::u16string_view raw, std::u16string_view lowered) {
    if (raw.size() != lowered.size()) return false;
    const char16_t* fold = os::lower_case_table();
    for (size_t i = 0; i < raw.size(); ++i)
        if (fold[raw[i]] != lowered[i]) return false;
    return true;
}

bool matches_extension_tokens(const FileRecord& record,
                              const std::unordered_set<std::u16string>& extensions) {
    if (extensions.empty()) return true;
    if (record.isDirectory) {
        static const std::u16string words[] = {
            std::u16string(kFolderWords[0]), std::u16string(kFolderWords[1]),
            std::u16string(kFolderWords[2]), std::u16string(kFolderWords[3])};
        for (const std::u16string& word : words)
            if (extensions.contains(word)) return true;
        return false;
    }
    const std::u16string_view extension = record_extension_view(record);
    if (extension.empty()) return false;
    thread_local std::u16string folded;  // reused: no allocation per record
    folded.assign(extension);
    const char16_t* fold = os::lower_case_table();
    for (char16_t& unit : folded) unit = fold[unit];
    return extensions.contains(folded);
}

}  // namespace kavo
