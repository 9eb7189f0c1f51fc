// The enumeration behind FSCTL_ENUM_USN_DATA: a parallel walk of one volume's folders that
// turns every entry into a USN_RECORD_V2 record (file reference = the entry's reference in the
// volume's LinkNames, parent = the folder's inode). The walk starts at construction and runs
// ahead of the reader.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link_names.h"
#include "page_bytes.h"

namespace kavo::os::host {

class VolumeWalk {
public:
    // root: the volume's folder; only folders on `device` are entered.
    VolumeWalk(std::string root, dev_t device, LinkNames& names, unsigned threads = 8);
    ~VolumeWalk();  // stops the walk and waits for its threads
    VolumeWalk(const VolumeWalk&) = delete;
    VolumeWalk& operator=(const VolumeWalk&) = delete;

    // Copies whole records into out, waiting until it is full or the walk has ended. Answers the
    // bytes written: 0 once every record has been handed out. Single reader.
    size_t read(unsigned char* out, size_t size);

private:
    void work();
    void list_folder(const std::string& path, PageBytes& chunk, PageBytes& subfolders,
                     PageBytes& listing);
    void publish(PageBytes& chunk);

    const dev_t device_;
    LinkNames& names_;
    LinkNames::Walk walk_;

    std::mutex folders_mutex_;
    std::condition_variable folders_ready_;
    // Folders to list, last in first out: each path followed by its length (u32).
    PageBytes folders_;
    unsigned busy_ = 0;  // workers listing a folder
    bool stop_ = false;

    std::mutex chunks_mutex_;
    std::condition_variable chunks_ready_;
    std::condition_variable chunk_taken_;
    bool closing_ = false;  // the reader has gone: chunks are dropped
    std::deque<PageBytes> chunks_;
    std::vector<PageBytes> spare_;  // handed out, for reuse
    size_t front_offset_ = 0;       // bytes of chunks_.front() already handed out
    unsigned running_ = 0;          // workers not yet finished

    std::vector<std::thread> threads_;
};

}  // namespace kavo::os::host
