/*
 * Converts between UTF-8 and code page 1252, and walks UTF-8 text one character at a time.
 * Utf8Decode is the decoder shared by the UTF-8 routines. It never fails: it hands back a
 * malformed byte as itself with length 1, so every loop advances and each byte belongs to exactly
 * one character. The cp1252 conversions use the kHigh table for bytes 0x80..0x9F and map every
 * other byte to the code point of the same value. The case functions follow the same cp1252
 * repertoire. No function keeps state.
 */
#include "platform/base/codec.h"

#include <array>

namespace NPlat
{
namespace
{
// 0x80..0x9F of cp1252; 0 marks the undefined bytes.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;
} // namespace

char32_t Cp1252ToCodePoint(unsigned char b)
{
    // Bytes below 0x80 and from 0xA0 up have the code point of their own value, e.g. 0xE4 gives
    // U+00E4; only the 32 bytes between come from the table.
    if (b < 0x80 || b >= 0xA0)
        return b;
    const char32_t cp = kHigh[b - 0x80];
    // A table slot of 0 marks a byte without a character, and such a byte reads as kReplacement.
    return cp ? cp : kReplacement;
}

int Cp1252FromCodePoint(char32_t cp)
{
    // These are the reverse of the identity ranges: any code point below 0x80 or in 0xA0..0xFF is
    // its own byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Otherwise the table is searched linearly, and a hit at slot i gives byte 0x80 + i.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

char32_t Utf8Decode(std::string_view s, std::size_t pos, std::size_t& len)
{
    // pos must be below s.size(), because s[pos] is read without a check.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    len = 1;
    if (b0 < 0x80)
        return b0;
    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte's high bits give the number of continuation bytes and its low bits the top
    // bits of the code point; min is the least value that needs that many bytes.
    if ((b0 & 0xE0) == 0xC0)
    {
        need = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        need = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        need = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    }
    else
        return b0;
    // A sequence that would run past the end of s counts as malformed: pos + need is the index of
    // its last byte, so it must be below s.size().
    if (pos + need >= s.size())
        return b0;
    for (std::size_t i = 1; i <= need; ++i)
    {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return b0;
        // Each continuation byte adds six bits. For C3 A4, cp = (0x03 << 6) | 0x24 = 0xE4.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms (below min), values past 0x10FFFF and the surrogate range are all rejected;
    // each returns the lead byte with len still 1.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return b0;
    len = need + 1;
    return cp;
}

std::size_t FindNonCp1252(std::string_view utf8)
{
    for (std::size_t pos = 0, len = 1; pos < utf8.size(); pos += len)
    {
        len = 1;
        if (static_cast<unsigned char>(utf8[pos]) < 0x80)
            continue;
        const char32_t cp = Utf8Decode(utf8, pos, len);
        // ASCII was skipped above, so len stays 1 here only for a malformed lead byte.
        if (len == 1 || Cp1252FromCodePoint(cp) < 0)
            return pos;
    }
    return std::string_view::npos;
}

bool IsLineBreak(char32_t cp)
{
    return (cp >= U'\n' && cp <= U'\r') || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

std::size_t FindNonUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0, len = 1; pos < bytes.size(); pos += len)
    {
        len = 1;
        if (static_cast<unsigned char>(bytes[pos]) >= 0x80)
        {
            Utf8Decode(bytes, pos, len);
            if (len == 1)
                return pos;
        }
    }
    return std::string_view::npos;
}

bool IsUtf8(std::string_view bytes)
{
    return FindNonUtf8(bytes) == std::string_view::npos;
}

void Utf8Append(std::string& out, char32_t cp)
{
    // The encoding uses 1 to 4 bytes by range. 0xE4 is below 0x800, so it gives 0xC0|0x03 and
    // 0x80|0x24, which is C3 A4.
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    // An eighth extra is reserved for the bytes that grow from one byte to two or three when
    // encoded.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (std::size_t pos = 0; pos < cp1252.size();)
    {
        // A run of ASCII stays as it is.
        std::size_t end = pos;
        while (end < cp1252.size() && static_cast<unsigned char>(cp1252[end]) < 0x80)
            ++end;
        out.append(cp1252.data() + pos, end - pos);
        // A byte of 0x80 or above ends the run and is converted on its own before the next run
        // starts.
        if (end < cp1252.size())
            Utf8Append(out, Cp1252ToCodePoint(static_cast<unsigned char>(cp1252[end++])));
        pos = end;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
    {
        std::size_t len = 1;
        const auto b0 = static_cast<unsigned char>(utf8[pos]);
        if (b0 < 0x80)
        {
            // A run of ASCII goes over as it is.
            std::size_t end = pos + 1;
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80)
                ++end;
            out.append(utf8.data() + pos, end - pos);
            pos = end;
            continue;
        }
        const char32_t cp = Utf8Decode(utf8, pos, len);
        // A malformed sequence decodes as its lead byte with len 1: not a character of cp1252.
        const bool malformed = b0 >= 0x80 && len == 1;
        const int b = malformed ? -1 : Cp1252FromCodePoint(cp);
        // A malformed sequence and a character outside cp1252 each become one '?', so a three-byte
        // character shrinks to one byte.
        out += b < 0 ? '?' : static_cast<char>(b);
        pos += len;
    }
    return out;
}

std::size_t Utf8Length(std::string_view s)
{
    std::size_t n = 0;
    // One character is counted per decoded sequence, and a malformed byte counts as one.
    for (std::size_t pos = 0; pos < s.size(); ++n)
    {
        std::size_t len = 1;
        if (static_cast<unsigned char>(s[pos]) >= 0x80)
            Utf8Decode(s, pos, len);
        pos += len;
    }
    return n;
}

std::size_t Utf8Offset(std::string_view s, std::size_t n)
{
    std::size_t pos = 0;
    // The walk stops at the end of s, so an index past the end gives s.size(): for "aä" and n 5
    // the result is 3.
    for (std::size_t i = 0; i < n && pos < s.size(); ++i)
    {
        std::size_t len = 1;
        if (static_cast<unsigned char>(s[pos]) >= 0x80)
            Utf8Decode(s, pos, len);
        pos += len;
    }
    return pos;
}

std::size_t Utf8Index(std::string_view s, std::size_t byteOffset)
{
    std::size_t n = 0;
    // A byteOffset inside a multi-byte sequence counts that character. In "äb", offset 1 gives 1,
    // the same as offset 2.
    for (std::size_t pos = 0; pos < s.size() && pos < byteOffset; ++n)
    {
        std::size_t len = 1;
        if (static_cast<unsigned char>(s[pos]) >= 0x80)
            Utf8Decode(s, pos, len);
        pos += len;
    }
    return n;
}

char32_t ToUpperCp1252(char32_t cp)
{
    // ASCII letters and 0xE0..0xFE, except 0xF7, lie 0x20 above their capitals; 0xDF has no
    // capital and is outside the range.
    if (cp >= 'a' && cp <= 'z')
        return cp - 0x20;
    if ((cp >= 0xE0 && cp <= 0xFE) && cp != 0xF7)
        return cp - 0x20;
    // The remaining pairs are not 0x20 apart, so they are listed one by one.
    switch (cp)
    {
    case 0xFF:
        return 0x178; // ÿ -> Ÿ
    case 0x161:
        return 0x160; // š
    case 0x153:
        return 0x152; // œ
    case 0x17E:
        return 0x17D; // ž
    default:
        return cp;
    }
}

char32_t ToLowerCp1252(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    // Mirror of ToUpperCp1252: it covers 0xC0..0xDE except 0xD7.
    if ((cp >= 0xC0 && cp <= 0xDE) && cp != 0xD7)
        return cp + 0x20;
    switch (cp)
    {
    case 0x178:
        return 0xFF;
    case 0x160:
        return 0x161;
    case 0x152:
        return 0x153;
    case 0x17D:
        return 0x17E;
    default:
        return cp;
    }
}

} // namespace NPlat
