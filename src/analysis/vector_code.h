// What the vector code compiled for particular processors shares: the processor features each
// kind of it is compiled for (vector_target checks each of them before it picks that kind), and
// the GCC warnings its intrinsics need switched off.
#pragma once

#if defined(__x86_64__)
// AVX2 processors all have these too; the carry-less multiply finds quoted stretches.
#define KELVO_AVX2_TARGET "avx2,bmi,bmi2,popcnt,lzcnt,pclmul"
#define KELVO_AVX512_TARGET "avx512f,avx512bw,avx512vl," KELVO_AVX2_TARGET
// VBMI2 compresses bytes (vpcompressb).
#define KELVO_AVX512_VBMI2_TARGET "avx512vbmi2," KELVO_AVX512_TARGET
#endif

// GCC 12 takes the undefined vectors some of its AVX-512 intrinsics start from for uninitialized
// variables (GCC bug 105593). Around the functions that use them:
#if defined(__GNUC__) && !defined(__clang__)
#define KELVO_AVX512_WARNINGS_OFF                                                      \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") \
      _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define KELVO_AVX512_WARNINGS_ON _Pragma("GCC diagnostic pop")
#else
#define KELVO_AVX512_WARNINGS_OFF
#define KELVO_AVX512_WARNINGS_ON
#endif
