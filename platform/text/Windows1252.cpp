#include "platform/text/Windows1252.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvelane::text {

namespace {

// Windows-1252 is Latin-1 but for the bytes 0x80-0x9F. The five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same code, as Windows itself
// does, so that no byte of a file is ever lost in a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What a character without a Windows-1252 code is written as: the SUB control.
constexpr char kSubstitute = 0x1A;

int byteOf(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == u)
            return int(0x80 + i);
    return -1;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes) {
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Files are read in large blocks: sixteen bytes at a time, widened as Latin-1 unless one
    // of them is in 0x80-0x9F.
    const __m128i zero = _mm_setzero_si128();
    const __m128i mask = _mm_set1_epi8(char(0xE0));
    const __m128i high = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(chunk, mask), high)) != 0) {
            for (qsizetype j = i; j < i + 16; ++j)
                out[j] = (in[j] & 0xE0) == 0x80 ? kHighControls[in[j] - 0x80] : char16_t(in[j]);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < n; ++i)
        out[i] = (in[i] & 0xE0) == 0x80 ? kHighControls[in[i] - 0x80] : char16_t(in[i]);
    return result;
}

QByteArray toWindows1252(QStringView text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = text[i].unicode();
        const int b = byteOf(u);
        if (b >= 0) {
            result += char(b);
            continue;
        }
        // A character outside the code page, a surrogate pair counting as one.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        result += kSubstitute;
    }
    return result;
}

bool isWindows1252(QStringView text) {
    for (const QChar c : text)
        if (byteOf(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace corvelane::text
