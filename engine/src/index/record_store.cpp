/*
 * Implements the out-of-line RecordStore methods: appending path text, editing and dropping rows,
 * and rewriting the text. Every row edit that leaves a path behind adds its length to unused_, and
 * compact() or shrink_to_fit() later copies only the live text. allocate() prepares the store for
 * parallel builders that fill rows and text directly.
 */
#include "record_store.h"

#include <new>

namespace kavo {

RecordStore& RecordStore::operator=(std::initializer_list<FileRecord> records) {
    clear();
    for (const FileRecord& record : records) push_back(record);
    return *this;
}

void RecordStore::reserve(size_t records, size_t textUnits) {
    rows_.reserve(records);
    text_.reserve(textUnits);
}

void RecordStore::keep_room(size_t records, size_t textUnits) {
    // Passing the current size as the filling commits only what already exists, so the extra room
    // stays untouched until later changes write into it.
    rows_.reserve(rows_.size() + records, rows_.size());
    text_.reserve(text_.size() + textUnits, text_.size());
}

void RecordStore::clear() {
    rows_.clear();
    text_.clear();
    unused_ = 0;
}

uint32_t RecordStore::append_text(std::u16string_view path) {
    const size_t start = text_.size();
    // Offsets and lengths are 32-bit and 31-bit: beyond that the store cannot name its text.
    if (start + path.size() > UINT32_MAX || path.size() >= (size_t{1} << 31))
        throw std::bad_alloc();
    text_.append(path.data(), path.size());
    return static_cast<uint32_t>(start);
}

void RecordStore::push_back(const FileRecord& record) {
    const uint32_t start = append_text(record.path);
    rows_.push_back(Row{record.frn, record.parentFrn, start,
                        static_cast<uint32_t>(record.path.size()), record.isDirectory ? 1u : 0u});
}

void RecordStore::append(const RecordStore& other) {
    rows_.reserve(rows_.size() + other.size());
    // Only the other store's used text is reserved, because its unused units are not copied.
    text_.reserve(text_.size() + other.text_.size() - other.unused_);
    for (const FileRecord& record : other) push_back(record);
}

void RecordStore::assign(size_t i, const FileRecord& record) {
    // The path is written first because record.path may view this store's text, which append reads
    // before freeing its old storage.
    set_path(i, record.path);
    rows_[i].frn = record.frn;
    rows_[i].parentFrn = record.parentFrn;
    rows_[i].isDirectory = record.isDirectory ? 1u : 0u;
}

void RecordStore::set_path(size_t i, std::u16string_view path) {
    const uint32_t start = append_text(path);
    unused_ += rows_[i].pathSize;
    rows_[i].pathStart = start;
    rows_[i].pathSize = static_cast<uint32_t>(path.size());
}

void RecordStore::move_last_to(size_t i) {
    const size_t last = rows_.size() - 1;
    if (i != last) {
        unused_ += rows_[i].pathSize;
        rows_[i] = rows_[last];
        // Zeroing the last row's length stops pop_back from counting the moved path as unused. For
        // example, with 5 rows and i=1, only row 1's length is added.
        rows_[last].pathSize = 0;
    }
    pop_back();
}

void RecordStore::pop_back() {
    unused_ += rows_[rows_.size() - 1].pathSize;
    rows_.shrink(rows_.size() - 1);
}

void RecordStore::compact() {
    RawArray<char16_t> text;
    text.reserve(text_.size() - unused_);
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const size_t start = text.size();
        text.append(text_.data() + row.pathStart, row.pathSize);
        row.pathStart = static_cast<uint32_t>(start);
    }
    text_.swap(text);
    unused_ = 0;
}

void RecordStore::shrink_to_fit() {
    if (rows_.capacity() != rows_.size()) {
        RawArray<Row> rows;
        rows.reserve(rows_.size());
        rows.append(rows_.data(), rows_.size());
        rows_.swap(rows);
    }
    // Compaction also trims spare text capacity, because the new text is reserved at exactly the
    // used size.
    if (unused_ != 0 || text_.capacity() != text_.size()) compact();
}

void RecordStore::allocate(size_t records, size_t textUnits) {
    if (textUnits > UINT32_MAX) throw std::bad_alloc();
    // Releasing first means resize allocates fresh memory rather than copying the old contents.
    rows_.release();
    text_.release();
    rows_.resize(records);
    text_.resize(textUnits);
    unused_ = 0;
}

}  // namespace kavo
