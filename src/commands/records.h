// The records of the engine's answers, as the command layer reads them and writes them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/record_reader.h"

namespace kavo::commands {

struct SearchResult {
    std::string name;
    std::string path;
    std::string extension;
    uint64_t size = 0;
    int64_t createdUnix = 0;
    int64_t modifiedUnix = 0;
    bool isDirectory = false;
};

struct DriveInfo {
    std::string letter;
    std::string path;
    std::string filesystem;
    std::string driveType;
    bool isNtfs = false;
    bool canOpenVolume = false;
};

struct DuplicateFile {
    std::string name;
    std::string path;
    uint64_t size = 0;
    int64_t createdUnix = 0;
    int64_t modifiedUnix = 0;
};

struct DuplicateGroup {
    std::string groupId;
    uint64_t size = 0;
    uint64_t totalBytes = 0;
    uint32_t fileCount = 0;
    std::vector<DuplicateFile> files;
};

struct DuplicateScanStatus {
    bool running = false;
    bool cancelRequested = false;
    uint64_t scannedFiles = 0;
    uint64_t totalFiles = 0;
    uint64_t groupsFound = 0;
    double progressPercent = 0;
};

// Built from the engine's status reads; only ever written.
struct IndexStatus {
    bool indexing = false;
    bool ready = false;
    uint64_t indexedCount = 0;
    std::optional<std::string> lastError;
};

}  // namespace kavo::commands

namespace kavo {

template <>
struct RecordTraits<commands::SearchResult> {
    static constexpr std::string_view name = "SearchResult";
    static constexpr auto fields() {
        using R = commands::SearchResult;
        return std::make_tuple(
            Field<R, std::string>{"name", &R::name}, Field<R, std::string>{"path", &R::path},
            Field<R, std::string>{"extension", &R::extension}, Field<R, uint64_t>{"size", &R::size},
            Field<R, int64_t>{"createdUnix", &R::createdUnix},
            Field<R, int64_t>{"modifiedUnix", &R::modifiedUnix},
            Field<R, bool>{"isDirectory", &R::isDirectory});
    }
};

template <>
struct RecordTraits<commands::DriveInfo> {
    static constexpr std::string_view name = "DriveInfo";
    static constexpr auto fields() {
        using R = commands::DriveInfo;
        return std::make_tuple(
            Field<R, std::string>{"letter", &R::letter}, Field<R, std::string>{"path", &R::path},
            Field<R, std::string>{"filesystem", &R::filesystem},
            Field<R, std::string>{"driveType", &R::driveType}, Field<R, bool>{"isNtfs", &R::isNtfs},
            Field<R, bool>{"canOpenVolume", &R::canOpenVolume});
    }
};

template <>
struct RecordTraits<commands::DuplicateFile> {
    static constexpr std::string_view name = "DuplicateFile";
    static constexpr auto fields() {
        using R = commands::DuplicateFile;
        return std::make_tuple(
            Field<R, std::string>{"name", &R::name}, Field<R, std::string>{"path", &R::path},
            Field<R, uint64_t>{"size", &R::size}, Field<R, int64_t>{"createdUnix", &R::createdUnix},
            Field<R, int64_t>{"modifiedUnix", &R::modifiedUnix});
    }
};

template <>
struct RecordTraits<commands::DuplicateGroup> {
    static constexpr std::string_view name = "DuplicateGroup";
    static constexpr auto fields() {
        using R = commands::DuplicateGroup;
        return std::make_tuple(Field<R, std::string>{"groupId", &R::groupId},
                               Field<R, uint64_t>{"size", &R::size},
                               Field<R, uint64_t>{"totalBytes", &R::totalBytes},
                               Field<R, uint32_t>{"fileCount", &R::fileCount},
                               Field<R, std::vector<commands::DuplicateFile>>{"files", &R::files});
    }
};

template <>
struct RecordTraits<commands::DuplicateScanStatus> {
    static constexpr std::string_view name = "DuplicateScanStatus";
    static constexpr auto fields() {
        using R = commands::DuplicateScanStatus;
        return std::make_tuple(Field<R, bool>{"running", &R::running},
                               Field<R, bool>{"cancelRequested", &R::cancelRequested},
                               Field<R, uint64_t>{"scannedFiles", &R::scannedFiles},
                               Field<R, uint64_t>{"totalFiles", &R::totalFiles},
                               Field<R, uint64_t>{"groupsFound", &R::groupsFound},
                               Field<R, double>{"progressPercent", &R::progressPercent});
    }
};

template <>
struct RecordTraits<commands::IndexStatus> {
    static constexpr std::string_view name = "IndexStatus";
    static constexpr auto fields() {
        using R = commands::IndexStatus;
        return std::make_tuple(Field<R, bool>{"indexing", &R::indexing},
                               Field<R, bool>{"ready", &R::ready},
                               Field<R, uint64_t>{"indexedCount", &R::indexedCount},
                               Field<R, std::optional<std::string>>{"lastError", &R::lastError});
    }
};

}  // namespace kavo
