// What a run may leave to the end of the process: the entry point ends with _exit, so the
// run's large tables (an ELF link's context, the inputs' bytes) need not be freed one by one.
// Under AddressSanitizer they are freed as usual, so that its leak check sees a clean end.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BKW_FREE_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BKW_FREE_AT_END 1
#endif
#endif

#ifdef BKW_FREE_AT_END
inline constexpr bool kFreeAtEnd = true;
#else
inline constexpr bool kFreeAtEnd = false;
#endif

// Owns a record that is freed only where kFreeAtEnd asks for it (a unique_ptr's deleter).
struct FreeAtEnd {
    template <typename T>
    void operator()(T* record) const {
        if (kFreeAtEnd) delete record;
    }
};
