// Which vector instructions the searches and compares may be built with:
// on x86, SSE2 always and SSSE3 or AVX2 where the processor has them, each
// function built for its own (NOTAVO_TARGET); in the page, WebAssembly's
// sixteen-byte SIMD, into which Emscripten turns the SSE intrinsics, where
// the core is built with -msimd128 -mssse3. NOTAVO_VECTORS16 is set where
// sixteen-byte vectors can be used at all.
#ifndef NOTAVO_STREAM_VECTORS_H_
#define NOTAVO_STREAM_VECTORS_H_

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOTAVO_X86 1
#define NOTAVO_VECTORS16 1
#define NOTAVO_TARGET(features) __attribute__((target(features)))
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
#include <tmmintrin.h>
#define NOTAVO_VECTORS16 1
#define NOTAVO_TARGET(features)
#else
#define NOTAVO_TARGET(features)
#endif

#endif  // NOTAVO_STREAM_VECTORS_H_
