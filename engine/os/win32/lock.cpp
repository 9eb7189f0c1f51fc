// The engine's shared/exclusive lock is a slim reader/writer lock (std::shared_mutex has been seen
// to hang under contention with this toolchain's thread library).
#include <new>

#include "win32.h"

namespace kavo::os {
namespace {
SRWLOCK* srw(unsigned char* storage) { return std::launder(reinterpret_cast<SRWLOCK*>(storage)); }
}  // namespace

static_assert(sizeof(SRWLOCK) <= 64 && alignof(SRWLOCK) <= alignof(void*));

SrwLock::SrwLock() { InitializeSRWLock(new (storage_) SRWLOCK); }
SrwLock::~SrwLock() = default;
void SrwLock::lock() { AcquireSRWLockExclusive(srw(storage_)); }
void SrwLock::unlock() { ReleaseSRWLockExclusive(srw(storage_)); }
void SrwLock::lock_shared() { AcquireSRWLockShared(srw(storage_)); }
void SrwLock::unlock_shared() { ReleaseSRWLockShared(srw(storage_)); }

}  // namespace kavo::os
