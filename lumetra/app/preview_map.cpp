// The preview's pixel mapping.
//
// Speed: a 512 x 512 pattern at 32 bits is 1 MiB and is mapped on every mouse move of a
// drag. The portable loop costs two to ten times a memcpy of the same bytes (one to three
// table look-ups per pixel). On processors with AVX-512 VBMI a 64-byte vector is mapped
// with two 128-entry byte permutations and a masked store, which runs at about the speed
// of memcpy. AVX2 has only 16-entry byte shuffles: a 32-byte vector takes sixteen of them
// (one per sixteenth of the table, combined by XOR). For the RGB slot, where three bytes of each
// pixel are looked up, the fourth bytes of three vectors carry the bytes of a fourth, so that 32
// pixels take three lookups instead of four (about 1.35 times as fast as the portable loop); for
// the slots that look up one byte per pixel, the bytes of 32 pixels are gathered into one vector
// first (about 1.2 times, for Gray, which writes three bytes, 2 to 2.5 times). This is the path of
// the many x86-64 processors without AVX-512 VBMI. bench/lumetra_preview_bench.cpp measures
// every path this processor runs.
#include "lumetra/app/preview_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMETRA_HAVE_X86_PATHS 1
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

}  // namespace detail

#if defined(LUMETRA_HAVE_X86_PATHS)

namespace {

// ---------------------------------------------------------------------------------------
// AVX2

// The table as 16 shuffle tables of 16 entries, for LookUpAvx2. For the lower half of the
// table (indexes 0..127), low[j] is the XOR of its sixteenths j and j + 1 (low[7] is sixteenth
// 7 itself); high[] likewise for the upper half.
struct Avx2Table {
  __m256i low[8];
  __m256i high[8];
};

__attribute__((target("avx2"))) inline void MakeAvx2Table(const OutputLut& lut, Avx2Table& table) {
  for (int half = 0; half < 2; ++half) {
    const uint8_t* part = lut.data() + 128 * half;
    for (int j = 0; j < 8; ++j) {
      alignas(16) uint8_t entries[16];
      for (int k = 0; k < 16; ++k) {
        entries[k] = static_cast<uint8_t>(part[16 * j + k] ^ (j < 7 ? part[16 * (j + 1) + k] : 0));
      }
      const __m256i both = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
      (half == 0 ? table.low : table.high)[j] = both;
    }
  }
}

// The table entry of each byte of index. A byte shuffle looks up the low four bits of each
// index byte and gives 0 where the index byte has its top bit set. Adding 112 - 16j with
// saturation sets the top bit exactly for the indexes 16 (j + 1) and above, so shuffle j of
// the lower half contributes low[j] for indexes below 16 (j + 1), and the XOR of shuffles
// j = i / 16 .. 7 telescopes to sixteenth i / 16 of the table. The upper half does the same
// with the top bit of the index flipped; each half gives 0 for the indexes of the other.
__attribute__((target("avx2"))) inline __m256i LookUpAvx2(__m256i index, const Avx2Table& table) {
  const __m256i flipped = _mm256_xor_si256(index, _mm256_set1_epi8(static_cast<char>(0x80)));
  __m256i low = _mm256_shuffle_epi8(table.low[7], index);
  __m256i high = _mm256_shuffle_epi8(table.high[7], flipped);
  for (int j = 0; j < 7; ++j) {
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(112 - 16 * j));
    low = _mm256_xor_si256(low, _mm256_shuffle_epi8(table.low[j], _mm256_adds_epu8(index, bias)));
    high = _mm256_xor_si256(high, _mm256_shuffle_epi8(table.high[j], _mm256_adds_epu8(flipped, bias)));
  }
  return _mm256_xor_si256(low, high);
}

__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// 16 bytes at p in the lower lane and 16 bytes at p + 12 in the upper one.
__attribute__((target("avx2"))) inline __m256i Load12And12(const uint8_t* p) {
  const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lower), upper, 1);
}

// The vector steps work on 128-bit lanes of whole pixels: 16 bytes (16, 8 or 4 pixels) or, for
// 3-byte pixels, the first 12 bytes of each lane (4 pixels; the lanes are loaded from 12 bytes
// apart and stored lower lane first, so that the upper one writes over the lower one's last 4
// bytes, which it wrote back unchanged). Per lane byte: spread says which byte of the lane it
// is mapped from, write whether the curve slot writes it. Bytes not written are blended back
// from the target, so everything stored there keeps its value. 32-bit pixels of slots that
// look up one byte per pixel take 32 pixels at a time: their bytes are gathered into one
// vector (pixel q of lane l of vector v at byte 4v + q of lane l), looked up once and spread
// back. The pixels left over go through the portable loop.
__attribute__((target("avx2"))) void MapAvx2(int curveIndex, const OutputLut& lut, const uint8_t* source,
                                             uint8_t* target, size_t imageSize, int bitsPerPixel) {
  const int b = BytesPerPixel(bitsPerPixel);
  SlotRule rule;
  if (b == 0 || !RuleFor(curveIndex, rule) || source == nullptr || target == nullptr) return;
  const size_t bytes = static_cast<size_t>(b);
  const size_t laneBytes = b == 3 ? 12 : 16;
  alignas(32) uint8_t spread[32];
  alignas(32) uint8_t write[32];
  bool identity = true, everything = true, nothing = true;
  for (size_t j = 0; j < 32; ++j) {
    const size_t l = j % 16;
    const size_t k = l % bytes;
    const bool written = l < laneBytes && k < 3 && rule.writes[k];
    spread[j] = static_cast<uint8_t>(written ? l - k + static_cast<size_t>(rule.from[k]) : l);
    write[j] = written ? 0xFF : 0;
    identity = identity && spread[j] == l;
    everything = everything && written;
    nothing = nothing && !written;
  }
  if (nothing) return;
  Avx2Table table;
  MakeAvx2Table(lut, table);
  const __m256i spreadVector = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread));
  const __m256i writeMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(write));
  const size_t used = imageSize / bytes * bytes;
  size_t i = 0;

  if (b == 4 && curveIndex != 1) {
    const int from = rule.from[curveIndex == 2 ? 2 : curveIndex == 3 ? 1 : 0];
    __m256i gather[4], scatter[4];
    for (int v = 0; v < 4; ++v) {
      alignas(32) uint8_t g[32];
      alignas(32) uint8_t sc[32];
      for (size_t j = 0; j < 32; ++j) {
        const size_t l = j % 16;
        g[j] = static_cast<uint8_t>(l / 4 == static_cast<size_t>(v) ? l % 4 * 4 + static_cast<size_t>(from) : 0x80);
        sc[j] = static_cast<uint8_t>(write[j] ? static_cast<size_t>(4 * v) + l / 4 : 0x80);
      }
      gather[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(g));
      scatter[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(sc));
    }
    for (; i + 128 <= used; i += 128) {
      __m256i packed = _mm256_shuffle_epi8(Load32(source + i), gather[0]);
      packed = _mm256_or_si256(packed, _mm256_shuffle_epi8(Load32(source + i + 32), gather[1]));
      packed = _mm256_or_si256(packed, _mm256_shuffle_epi8(Load32(source + i + 64), gather[2]));
      packed = _mm256_or_si256(packed, _mm256_shuffle_epi8(Load32(source + i + 96), gather[3]));
      const __m256i mapped = LookUpAvx2(packed, table);
      for (int v = 0; v < 4; ++v) {
        uint8_t* d = target + i + 32 * static_cast<size_t>(v);
        Store32(d, _mm256_blendv_epi8(Load32(d), _mm256_shuffle_epi8(mapped, scatter[v]), writeMask));
      }
    }
  }

  if (b == 4 && curveIndex == 1) {
    // 32 pixels in three lookups instead of four: the fourth byte of each pixel of three vectors
    // (never shown, never written) carries the blue, green or red byte of a pixel of the fourth
    // one, lane by lane, and is taken back out of the looked-up vectors.
    alignas(32) uint8_t fill[3][32], take[3][32], x[32];
    for (size_t j = 0; j < 32; ++j) {
      const size_t l = j % 16;
      x[j] = l % 4 == 3 ? 0xFF : 0;
      for (int c = 0; c < 3; ++c) {
        // Byte 3 of pixel q of the lane holds byte c of pixel q of the fourth vector's lane.
        fill[c][j] = static_cast<uint8_t>(l % 4 == 3 ? l - 3 + static_cast<size_t>(c) : 0x80);
        take[c][j] = static_cast<uint8_t>(l % 4 == static_cast<size_t>(c) ? l - l % 4 + 3 : 0x80);
      }
    }
    __m256i fillVector[3], takeVector[3];
    for (int c = 0; c < 3; ++c) {
      fillVector[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(fill[c]));
      takeVector[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(take[c]));
    }
    const __m256i xMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(x));
    for (; i + 128 <= used; i += 128) {
      const __m256i fourth = Load32(source + i + 96);
      __m256i mapped[3];
      for (int c = 0; c < 3; ++c) {
        const __m256i packed =
            _mm256_blendv_epi8(Load32(source + i + 32 * static_cast<size_t>(c)), _mm256_shuffle_epi8(fourth, fillVector[c]),
                               xMask);
        mapped[c] = LookUpAvx2(packed, table);
      }
      __m256i last = _mm256_shuffle_epi8(mapped[0], takeVector[0]);
      last = _mm256_or_si256(last, _mm256_shuffle_epi8(mapped[1], takeVector[1]));
      last = _mm256_or_si256(last, _mm256_shuffle_epi8(mapped[2], takeVector[2]));
      for (int c = 0; c < 3; ++c) {
        uint8_t* d = target + i + 32 * static_cast<size_t>(c);
        Store32(d, _mm256_blendv_epi8(mapped[c], Load32(d), xMask));
      }
      uint8_t* d = target + i + 96;
      Store32(d, _mm256_blendv_epi8(last, Load32(d), xMask));
    }
  }

  if (b != 3) {
    for (; i + 32 <= used; i += 32) {
      __m256i index = Load32(source + i);
      if (!identity) index = _mm256_shuffle_epi8(index, spreadVector);
      __m256i mapped = LookUpAvx2(index, table);
      if (!everything) mapped = _mm256_blendv_epi8(Load32(target + i), mapped, writeMask);
      Store32(target + i, mapped);
    }
  } else {
    for (; i + 28 <= used; i += 24) {
      __m256i index = Load12And12(source + i);
      if (!identity) index = _mm256_shuffle_epi8(index, spreadVector);
      const __m256i mapped = _mm256_blendv_epi8(Load12And12(target + i), LookUpAvx2(index, table), writeMask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm256_castsi256_si128(mapped));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 12), _mm256_extracti128_si256(mapped, 1));
    }
  }
  if (i < used) detail::MapPreviewPixelsScalar(curveIndex, lut, source + i, target + i, used - i, bitsPerPixel);
}

// ---------------------------------------------------------------------------------------
// AVX-512 VBMI

// Each step handles a chunk of whole pixels: 64 bytes (16, 32 or 64 pixels) or, for
// 3-byte pixels, 48 bytes (16 pixels). A byte permutation first puts into every byte
// position the source byte it is mapped from (byte 0 of its pixel for Gray, itself
// otherwise); two 128-entry permutations then look up the lower and upper halves of the
// table, the top bit of each index selects between them, and a masked store writes only
// the bytes the curve slot writes, so nothing else of the target is read or written.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapVbmi(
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

}  // namespace

#endif  // LUMETRA_HAVE_X86_PATHS

namespace detail {

const char* MapPathName(MapPath path) {
  switch (path) {
    case MapPath::Scalar: return "scalar";
    case MapPath::Avx2: return "avx2";
    case MapPath::Avx512Vbmi: return "avx512vbmi";
  }
  return "scalar";
}

bool CanRunMapPath(MapPath path) {
  switch (path) {
    case MapPath::Scalar:
      return true;
#if defined(LUMETRA_HAVE_X86_PATHS)
    case MapPath::Avx2: {
      static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return avx2;
    }
    case MapPath::Avx512Vbmi: {
      static const bool vbmi = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
      }();
      return vbmi;
    }
#else
    case MapPath::Avx2:
    case MapPath::Avx512Vbmi:
      return false;
#endif
  }
  return false;
}

MapPath ChooseMapPath(const char* requested, std::string& note, bool (*canRun)(MapPath)) {
  note.clear();
  MapPath fastest = MapPath::Scalar;
  for (MapPath path : kMapPaths) {
    if (canRun(path)) fastest = path;  // listed from the slowest to the fastest
  }
  if (requested == nullptr || *requested == '\0') return fastest;
  for (MapPath path : kMapPaths) {
    if (std::strcmp(requested, MapPathName(path)) != 0) continue;
    if (canRun(path)) return path;
    note = std::string("KV_MAP_PATH=") + requested + ": this processor cannot run it; the preview uses " +
           MapPathName(fastest);
    return fastest;
  }
  note = std::string("KV_MAP_PATH=") + requested + ": no such path (scalar, avx2 or avx512vbmi); the preview uses " +
         MapPathName(fastest);
  return fastest;
}

MapPath SelectedMapPath() {
  static const MapPath selected = [] {
    std::string note;
    const MapPath path = ChooseMapPath(std::getenv("KV_MAP_PATH"), note);
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    return path;
  }();
  return selected;
}

void MapPreviewPixelsWith(MapPath path, int curveIndex, const OutputLut& lut, const uint8_t* source,
                          uint8_t* target, size_t imageSize, int bitsPerPixel) {
  if (!CanRunMapPath(path)) path = MapPath::Scalar;  // never an instruction this processor lacks
  switch (path) {
#if defined(LUMETRA_HAVE_X86_PATHS)
    case MapPath::Avx2:
      MapAvx2(curveIndex, lut, source, target, imageSize, bitsPerPixel);
      return;
    case MapPath::Avx512Vbmi:
      MapVbmi(curveIndex, lut, source, target, imageSize, bitsPerPixel);
      return;
#endif
    default:
      MapPreviewPixelsScalar(curveIndex, lut, source, target, imageSize, bitsPerPixel);
      return;
  }
}

}  // namespace detail

void MapPreviewPixels(int curveIndex, const OutputLut& lut, const uint8_t* source, uint8_t* target,
                      size_t imageSize, int bitsPerPixel) {
  detail::MapPreviewPixelsWith(detail::SelectedMapPath(), curveIndex, lut, source, target, imageSize,
                               bitsPerPixel);
}

}  // namespace lumetra
