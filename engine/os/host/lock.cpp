#include <pthread.h>

#include <cstdlib>
#include <new>

#include "host.h"

namespace kavo::os {
namespace {
// A writer waiting for the lock holds back new readers, as the Windows slim lock does; with the
// default reader preference, searches that overlap without a pause would keep an index install
// or a live batch waiting for ever. No holder takes the lock shared twice, which such a lock
// would not allow.
pthread_rwlock_t& lock_of(unsigned char* storage) {
    return *std::launder(reinterpret_cast<pthread_rwlock_t*>(storage));
}

void check(int result) {
    if (result != 0) std::abort();
}
}  // namespace

static_assert(sizeof(pthread_rwlock_t) <= 64);

SrwLock::SrwLock() {
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes));
    check(pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP));
    check(pthread_rwlock_init(new (storage_) pthread_rwlock_t, &attributes));
    pthread_rwlockattr_destroy(&attributes);
}
SrwLock::~SrwLock() { pthread_rwlock_destroy(&lock_of(storage_)); }
void SrwLock::lock() { check(pthread_rwlock_wrlock(&lock_of(storage_))); }
void SrwLock::unlock() { check(pthread_rwlock_unlock(&lock_of(storage_))); }
void SrwLock::lock_shared() { check(pthread_rwlock_rdlock(&lock_of(storage_))); }
void SrwLock::unlock_shared() { check(pthread_rwlock_unlock(&lock_of(storage_))); }

}  // namespace kavo::os
