// Text codecs at the file boundary: UTF-8 inside the program, code page 1252 in files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace NPlat
{

// cp1252 bytes to UTF-8. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as U+FFFD.
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to cp1252. A character cp1252 cannot hold, or a malformed UTF-8 sequence, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

// One code point of cp1252 (0..255 byte value), or -1 when cp1252 has none for it.
int Cp1252FromCodePoint(char32_t cp);
// The code point of a cp1252 byte (U+FFFD for the undefined ones).
char32_t Cp1252ToCodePoint(unsigned char b);
// The byte offset of the first character of the UTF-8 text that cp1252 cannot hold (a malformed
// sequence included), npos when it holds every one: the check of every text that goes into a
// file of the program or to the central unit.
std::size_t FindNonCp1252(std::string_view utf8);
// The byte offset of the first byte that is not part of a well-formed UTF-8 sequence, npos
// when the bytes are UTF-8 throughout.
std::size_t FindNonUtf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

// Whether the character ends a line: line feed, carriage return, vertical tab, form feed, next
// line and the line and paragraph separators. A text of one line holds none of them.
bool IsLineBreak(char32_t cp);

// Decodes one UTF-8 sequence at s[pos]; sets len to the bytes used (at least 1). A malformed
// byte decodes as itself with len 1 so that every byte of a text belongs to one character.
char32_t Utf8Decode(std::string_view s, std::size_t pos, std::size_t& len);
void Utf8Append(std::string& out, char32_t cp);

// Number of characters of a UTF-8 text.
std::size_t Utf8Length(std::string_view s);
// Byte offset of character index n (the text's size when n is past the end).
std::size_t Utf8Offset(std::string_view s, std::size_t n);
// Character index of a byte offset.
std::size_t Utf8Index(std::string_view s, std::size_t byteOffset);

// Case mapping by the rules of code page 1252 (German letters included, ß has no capital).
char32_t ToUpperCp1252(char32_t cp);
char32_t ToLowerCp1252(char32_t cp);

} // namespace NPlat
