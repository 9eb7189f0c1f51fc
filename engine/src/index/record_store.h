// The record array of an index or a scan: fixed-size rows and one UTF-16 text store that holds
// every path back to back. A row names its path by offset and length, so a record costs no heap
// allocation of its own. Changed and removed paths leave their text unused until the owner has
// the text rewritten in record order (compact(), or kept() beside its readers).
//
// Records are handed out as FileRecord values whose path views the store: a view lasts until
// the store next changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "page_memory.h"

namespace kavo {

struct FileRecord {
    uint64_t frn = 0;
    uint64_t parentFrn = 0;
    std::u16string_view path;
    bool isDirectory = false;
};

// A growable array of trivially copyable values whose new elements are left uninitialised, so
// that memory is touched only where it is written.
template <typename T>
class RawArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    RawArray() = default;
    ~RawArray() { free_block(data_, capacity_ * sizeof(T)); }
    RawArray(const RawArray& other) { *this = other; }
    RawArray(RawArray&& other) noexcept { swap(other); }
    RawArray& operator=(const RawArray& other) {
        if (this != &other) {
            RawArray copy;
            copy.reallocate(other.size_);
            copy.append(other.data_, other.size_);
            swap(copy);
        }
        return *this;
    }
    RawArray& operator=(RawArray&& other) noexcept {
        RawArray gone;
        gone.swap(other);
        swap(gone);
        return *this;
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    // Room for `count` elements, of which only the first `filling` are written soon: the room
    // beyond them is left to small pages, which stay untouched until used.
    void reserve(size_t count, size_t filling = SIZE_MAX) {
        if (count > capacity_) reallocate(count, filling);
    }
    // The new elements are uninitialised.
    void resize(size_t count) {
        if (count > capacity_) reallocate(grown_capacity(count));
        size_ = count;
    }
    void shrink(size_t count) { size_ = count < size_ ? count : size_; }
    void clear() { size_ = 0; }
    void release() { *this = RawArray(); }
    // `from` may lie in this array: it is read before the old storage is freed.
    void append(const T* from, size_t count) {
        if (size_ + count > capacity_) {
            RawArray grown;
            grown.reallocate(grown_capacity(size_ + count));
            grown.append(data_, size_);
            grown.append(from, count);
            swap(grown);
            return;
        }
        if (count != 0) std::memmove(data_ + size_, from, count * sizeof(T));
        size_ += count;
    }
    void push_back(const T& value) { append(&value, 1); }
    void swap(RawArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    size_t grown_capacity(size_t needed) const {
        return std::max(needed, capacity_ + capacity_ / 2 + 16);
    }
    void reallocate(size_t count, size_t filling = SIZE_MAX) {
        T* grown = static_cast<T*>(
            allocate_block(count * sizeof(T), kPagesFrom, std::min(filling, count) * sizeof(T)));
        if (size_ != 0) std::memcpy(grown, data_, size_ * sizeof(T));
        free_block(data_, capacity_ * sizeof(T));
        data_ = grown;
        capacity_ = count;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class RecordStore {
public:
    // One stored row: the path is text[pathStart, pathStart + pathSize).
    struct Row {
        uint64_t frn;
        uint64_t parentFrn;
        uint32_t pathStart;
        uint32_t pathSize : 31;
        uint32_t isDirectory : 1;
    };

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = FileRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FileRecord;

        const_iterator() = default;
        const_iterator(const RecordStore* store, size_t at) : store_(store), at_(at) {}
        FileRecord operator*() const { return (*store_)[at_]; }
        FileRecord operator[](difference_type n) const { return (*store_)[at_ + n]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return {store_, at_++}; }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return {store_, at_--}; }
        const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        const_iterator operator+(difference_type n) const { return {store_, at_ + n}; }
        friend const_iterator operator+(difference_type n, const const_iterator& i) {
            return i + n;
        }
        const_iterator operator-(difference_type n) const { return {store_, at_ - n}; }
        difference_type operator-(const const_iterator& other) const {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        auto operator<=>(const const_iterator& other) const { return at_ <=> other.at_; }

    private:
        const RecordStore* store_ = nullptr;
        size_t at_ = 0;
    };

    RecordStore() = default;
    RecordStore(std::initializer_list<FileRecord> records) { *this = records; }
    RecordStore& operator=(std::initializer_list<FileRecord> records);

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.size() == 0; }
    FileRecord operator[](size_t i) const {
        const Row& row = rows_[i];
        return {row.frn, row.parentFrn, path(i), row.isDirectory != 0};
    }
    std::u16string_view path(size_t i) const {
        return {text_.data() + rows_[i].pathStart, rows_[i].pathSize};
    }
    const Row& row(size_t i) const { return rows_[i]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void reserve(size_t records, size_t textUnits);
    // Room for `records` more rows and `textUnits` more units, kept for later changes: it costs
    // memory only where they write.
    void keep_room(size_t records, size_t textUnits);
    void clear();
    // `record.path` may view this store.
    void push_back(const FileRecord& record);
    void append(const RecordStore& other);
    // Overwrites record i; its old path text becomes unused.
    void assign(size_t i, const FileRecord& record);
    void set_path(size_t i, std::u16string_view path);
    void set_parent(size_t i, uint64_t parentFrn) { rows_[i].parentFrn = parentFrn; }
    // Moves the last record into position i (i < size) and drops the last position.
    void move_last_to(size_t i);
    void pop_back();
    // The records for which keep(i) is true, in order, built beside the store's readers and taken
    // in with adopt, with room for `roomRecords` more rows; the text stays the store's own unless
    // rewrite_text is called on the result.
    struct Kept {
        RawArray<Row> rows;
        RawArray<char16_t> text;
        size_t unused = 0;
        bool rewritten = false;
    };
    template <typename Keep>
    Kept kept(Keep keep, size_t roomRecords = 0) const {
        Kept out;
        out.rows.reserve(rows_.size() + roomRecords, rows_.size());
        out.unused = unused_;
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (keep(i)) {
                out.rows.push_back(rows_[i]);
            } else {
                out.unused += rows_[i].pathSize;
            }
        }
        return out;
    }
    // The text of the kept records alone, in their order, with room for `roomUnits` more units.
    void rewrite_text(Kept& kept, size_t roomUnits) const {
        kept.text.reserve(text_.size() - kept.unused + roomUnits, text_.size() - kept.unused);
        for (size_t i = 0; i < kept.rows.size(); ++i) {
            Row& row = kept.rows[i];
            const size_t start = kept.text.size();
            kept.text.append(text_.data() + row.pathStart, row.pathSize);
            row.pathStart = static_cast<uint32_t>(start);
        }
        kept.unused = 0;
        kept.rewritten = true;
    }
    // Takes in what kept() built from this store, unchanged since; leaves the old rows (and the
    // old text, when it was rewritten) in `kept`, to be freed outside the caller's lock.
    void adopt(Kept& kept) {
        rows_.swap(kept.rows);
        if (kept.rewritten) text_.swap(kept.text);
        unused_ = kept.unused;
    }
    // A copy of the text with room for `roomUnits` more units, built beside the store's readers and
    // taken in with adopt_text, which leaves the old text in `text`.
    RawArray<char16_t> grown_text(size_t roomUnits) const {
        RawArray<char16_t> text;
        text.reserve(text_.size() + roomUnits, text_.size());
        text.append(text_.data(), text_.size());
        return text;
    }
    void adopt_text(RawArray<char16_t>& text) { text_.swap(text); }
    // The rows and text units the store holds room for without growing.
    size_t spare_records() const { return rows_.capacity() - rows_.size(); }
    size_t spare_units() const { return text_.capacity() - text_.size(); }
    void swap(RecordStore& other) noexcept {
        rows_.swap(other.rows_);
        text_.swap(other.text_);
        std::swap(unused_, other.unused_);
    }

    // The text units the store holds, and those no record uses any more.
    size_t text_units() const { return text_.size(); }
    size_t unused_units() const { return unused_; }
    // Rewrites the text in record order, without unused units.
    void compact();
    // Frees spare capacity of the rows and the text.
    void shrink_to_fit();

    // For a builder that writes in parallel: room for exactly `records` rows and `textUnits`
    // units, uninitialised, then set_row for every position with text written at text_data().
    void allocate(size_t records, size_t textUnits);
    char16_t* text_data() { return text_.data(); }
    void set_row(size_t i, const Row& row) { rows_[i] = row; }

private:
    uint32_t append_text(std::u16string_view path);

    RawArray<Row> rows_;
    RawArray<char16_t> text_;
    size_t unused_ = 0;
};

}  // namespace kavo
