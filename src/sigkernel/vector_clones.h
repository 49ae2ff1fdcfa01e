#pragma once

// Marks a hot loop to be compiled twice, for AVX2 and for the baseline; the loader picks one for
// the processor. Where the platform cannot dispatch so, the baseline serves. ThreadSanitizer
// instruments the loader's chooser, which then runs before the sanitizer is set up and crashes
// the program at start, so its builds use the baseline alone.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define KELMIRO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KELMIRO_VECTOR_CLONES
#endif
