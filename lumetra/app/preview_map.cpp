// The preview's pixel mapping.
//
// Speed: a 512 x 512 pattern at 32 bits is 1 MiB and is mapped on every mouse move of a
// drag. The portable loop costs two to ten times a memcpy of the same bytes (one to three
// table look-ups per pixel). On processors with AVX-512 VBMI a 64-byte vector is mapped
// with two 128-entry byte permutations and a masked store, which runs at about the speed
// of memcpy; bench/lumetra_preview_bench.cpp measures both.
#include "lumetra/app/preview_map.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMETRA_HAVE_VBMI_PATH 1
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 warns about the deliberately undefined vector inside its own _mm512_permutexvar_epi8.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace lumetra {

namespace {

// Which bytes of a pixel (0..2) a curve slot writes, and from which source byte:
// writes[k] is true when byte k is written, from[k] the source byte it is mapped from.
struct SlotRule {
  bool writes[3];
  int from[3];
};

bool RuleFor(int curveIndex, SlotRule& rule) {
  switch (curveIndex) {
    case 0: rule = {{true, true, true}, {0, 0, 0}}; return true;     // Gray
    case 1: rule = {{true, true, true}, {0, 1, 2}}; return true;     // RGB
    case 2: rule = {{false, false, true}, {0, 1, 2}}; return true;   // Red
    case 3: rule = {{false, true, false}, {0, 1, 2}}; return true;   // Green
    case 4: rule = {{true, false, false}, {0, 1, 2}}; return true;   // Blue
    default: return false;
  }
}

int BytesPerPixel(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: case 16: case 24: case 32: return bitsPerPixel / 8;
    default: return 0;
  }
}

// One byte-wise loop per (slot, pixel size) so that the compiler sees constants.
template <int B, int Slot>
void MapLoop(const uint8_t* s, uint8_t* d, size_t n, const uint8_t* lut) {
  for (size_t i = 0; i < n; ++i, s += B, d += B) {
    if constexpr (Slot == 0) {
      const uint8_t g = lut[s[0]];
      d[0] = g;
      if constexpr (B > 1) d[1] = g;
      if constexpr (B > 2) d[2] = g;
    } else if constexpr (Slot == 1) {
      // Read all source bytes first: source and target may be the same buffer.
      const uint8_t s0 = s[0];
      if constexpr (B > 2) {
        const uint8_t s1 = s[1], s2 = s[2];
        d[0] = lut[s0];
        d[1] = lut[s1];
        d[2] = lut[s2];
      } else if constexpr (B > 1) {
        const uint8_t s1 = s[1];
        d[0] = lut[s0];
        d[1] = lut[s1];
      } else {
        d[0] = lut[s0];
      }
    } else if constexpr (Slot == 2) {
      if constexpr (B > 2) d[2] = lut[s[2]];
    } else if constexpr (Slot == 3) {
      if constexpr (B > 1) d[1] = lut[s[1]];
    } else {
      d[0] = lut[s[0]];
    }
  }
}

template <int B>
void MapForSize(int slot, const uint8_t* s, uint8_t* d, size_t n, const uint8_t* lut) {
  switch (slot) {
    case 0: MapLoop<B, 0>(s, d, n, lut); break;
    case 1: MapLoop<B, 1>(s, d, n, lut); break;
    case 2: MapLoop<B, 2>(s, d, n, lut); break;
    case 3: MapLoop<B, 3>(s, d, n, lut); break;
    case 4: MapLoop<B, 4>(s, d, n, lut); break;
    default: break;
  }
}

}  // namespace

namespace detail {

void MapPreviewPixelsScalar(int curveIndex, const OutputLut& lut, const uint8_t* source,
                            uint8_t* target, size_t imageSize, int bitsPerPixel) {
  const int b = BytesPerPixel(bitsPerPixel);
  SlotRule rule;
  if (b == 0 || !RuleFor(curveIndex, rule) || source == nullptr || target == nullptr) return;
  const size_t n = imageSize / static_cast<size_t>(b);
  switch (b) {
    case 1: MapForSize<1>(curveIndex, source, target, n, lut.data()); break;
    case 2: MapForSize<2>(curveIndex, source, target, n, lut.data()); break;
    case 3: MapForSize<3>(curveIndex, source, target, n, lut.data()); break;
    case 4: MapForSize<4>(curveIndex, source, target, n, lut.data()); break;
    default: break;
  }
}

#if defined(LUMETRA_HAVE_VBMI_PATH)

bool HaveVbmiMapping() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
  }();
  return have;
}

// Each step handles a chunk of whole pixels: 64 bytes (16, 32 or 64 pixels) or, for
// 3-byte pixels, 48 bytes (16 pixels). A byte permutation first puts into every byte
// position the source byte it is mapped from (byte 0 of its pixel for Gray, itself
// otherwise); two 128-entry permutations then look up the lower and upper halves of the
// table, the top bit of each index selects between them, and a masked store writes only
// the bytes the curve slot writes, so nothing else of the target is read or written.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapPreviewPixelsVbmi(
    int curveIndex, const OutputLut& lut, const uint8_t* source, uint8_t* target, size_t imageSize,
    int bitsPerPixel) {
  const int b = BytesPerPixel(bitsPerPixel);
  SlotRule rule;
  if (b == 0 || !RuleFor(curveIndex, rule) || source == nullptr || target == nullptr) return;
  const size_t chunk = b == 3 ? 48 : 64;
  alignas(64) uint8_t permutation[64];
  uint64_t writeMask = 0;
  for (size_t j = 0; j < 64; ++j) {
    const size_t pixelStart = j - j % static_cast<size_t>(b);
    const int k = static_cast<int>(j % static_cast<size_t>(b));
    if (j < chunk && k < 3 && rule.writes[k]) {
      writeMask |= uint64_t{1} << j;
      permutation[j] = static_cast<uint8_t>(pixelStart + static_cast<size_t>(rule.from[k]));
    } else {
      permutation[j] = static_cast<uint8_t>(j);
    }
  }
  const __m512i perm = _mm512_load_si512(permutation);
  const __m512i t0 = _mm512_loadu_si512(lut.data());
  const __m512i t1 = _mm512_loadu_si512(lut.data() + 64);
  const __m512i t2 = _mm512_loadu_si512(lut.data() + 128);
  const __m512i t3 = _mm512_loadu_si512(lut.data() + 192);
  const __mmask64 loadMask = chunk == 64 ? ~uint64_t{0} : (uint64_t{1} << chunk) - 1;

  const size_t used = imageSize / static_cast<size_t>(b) * static_cast<size_t>(b);
  size_t i = 0;
  for (; i + chunk <= used; i += chunk) {
    __m512i v = _mm512_maskz_loadu_epi8(loadMask, source + i);
    v = _mm512_permutexvar_epi8(perm, v);
    const __m512i lo = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i hi = _mm512_permutex2var_epi8(t2, v, t3);
    const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi);
    _mm512_mask_storeu_epi8(target + i, writeMask, mapped);
  }
  if (i < used) {  // the last whole pixels: masked load and store of what is left
    const size_t rest = used - i;
    const __mmask64 restMask = (uint64_t{1} << rest) - 1;  // rest < chunk <= 64
    __m512i v = _mm512_maskz_loadu_epi8(restMask, source + i);
    v = _mm512_permutexvar_epi8(perm, v);
    const __m512i lo = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i hi = _mm512_permutex2var_epi8(t2, v, t3);
    const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi);
    _mm512_mask_storeu_epi8(target + i, writeMask & restMask, mapped);
  }
}

#else

bool HaveVbmiMapping() { return false; }

void MapPreviewPixelsVbmi(int curveIndex, const OutputLut& lut, const uint8_t* source,
                          uint8_t* target, size_t imageSize, int bitsPerPixel) {
  MapPreviewPixelsScalar(curveIndex, lut, source, target, imageSize, bitsPerPixel);
}

#endif

}  // namespace detail

void MapPreviewPixels(int curveIndex, const OutputLut& lut, const uint8_t* source, uint8_t* target,
                      size_t imageSize, int bitsPerPixel) {
  if (detail::HaveVbmiMapping()) {
    detail::MapPreviewPixelsVbmi(curveIndex, lut, source, target, imageSize, bitsPerPixel);
  } else {
    detail::MapPreviewPixelsScalar(curveIndex, lut, source, target, imageSize, bitsPerPixel);
  }
}

}  // namespace lumetra
