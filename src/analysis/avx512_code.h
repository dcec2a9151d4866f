// What the AVX-512 code of the cuts shares: the processor features it is compiled for (the
// avx512vbmi2 vector target checks each of them), and the GCC warnings it must switch off.
#pragma once

#define KELVO_AVX512_TARGET "avx512f,avx512bw,avx512vbmi2,popcnt,bmi2"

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
