#include <new>
#include <shared_mutex>

#include "host.h"

namespace kavo::os {
namespace {
std::shared_mutex& mutex_of(unsigned char* storage) {
    return *std::launder(reinterpret_cast<std::shared_mutex*>(storage));
}
}  // namespace

static_assert(sizeof(std::shared_mutex) <= 64);

SrwLock::SrwLock() { new (storage_) std::shared_mutex(); }
SrwLock::~SrwLock() { mutex_of(storage_).~shared_mutex(); }
void SrwLock::lock() { mutex_of(storage_).lock(); }
void SrwLock::unlock() { mutex_of(storage_).unlock(); }
void SrwLock::lock_shared() { mutex_of(storage_).lock_shared(); }
void SrwLock::unlock_shared() { mutex_of(storage_).unlock_shared(); }

}  // namespace kavo::os
