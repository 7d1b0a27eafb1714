#include "platform/memory.h"

#include <malloc.h>

namespace platform {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif
#else
constexpr bool kSanitizerHeap = false;
#endif

}  // namespace

void give_back_free_memory() {
    // Where a sanitizer owns the heap, the C library's own was never set up,
    // and its first trim would set it up without a lock: two loader threads
    // trimming at once then crashed a few starts in a hundred. Otherwise the
    // heap is set up long before, and the trim locks each arena itself.
    if constexpr (kSanitizerHeap) return;
    malloc_trim(0);
}

}  // namespace platform
