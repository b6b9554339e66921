// The one decision of the encoding of a whole text file that an import reads (the list of
// identifiers, the link text): UTF-8 when it says so by its mark or is UTF-8 throughout, code
// page 1252 otherwise; a file UTF-8 throughout whose letters before symbols read as characters
// no user of the program writes ("ß“" as "ߓ", "Ü€" as "܀") is code page 1252. A file of texts
// of two encodings is refused naming the texts to type anew in the encoding of the rest: a
// character of code page 1252, or a symbol it lacks ("→", "≥"), written in UTF-8 in a file of
// code page 1252, or written in UTF-8 twice in a UTF-8 file (read as code page 1252 and saved as
// UTF-8 again: "Ã¼" for "ü"), or a byte that is no UTF-8 in a file marked as UTF-8. A text the
// project holds is no such sign (its own export writes it so).
#pragma once

#include "platform/base/cstring.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace NLib
{

enum class EFileEncoding
{
    eCp1252,
    eUtf8,       // UTF-8 throughout, without its mark
    eUtf8Marked, // with the mark
};

// Where a piece of a file stands, as its reader splits it: a field of a list, a text of a line.
struct TFilePlace
{
    std::size_t nRow = 0;  // the row a spreadsheet shows it in (its line in a text of lines)
    std::size_t nLine = 0; // its line in the text
    std::size_t nField = 0;
    bool bHeading = false; // in a list's header line
};

// How a file is split and named for the decision.
struct TFileReading
{
    // Calls visit for every piece of the bytes (the mark taken off), with its place.
    std::function<void(std::string_view bytes,
                       const std::function<void(const std::string& piece, const TFilePlace& place)>& visit)>
        pieces;
    // The place in a box ("Zeile 4, Spalte \"Einbauort\""), after pieces walked the file.
    std::function<CString(const TFilePlace& place)> name;
    // The project's texts, in code page 1252, that hold such a sign (texts taken from a garbled
    // file once); asked only when a sign is found.
    std::function<std::unordered_set<std::string>()> ownTexts;
};

// The text of the file's bytes in UTF-8, read in the encoding decided. False for a file of
// two encodings, with strWhy to follow "Die Datei <name> ": what it mixes, the texts to type
// anew (the first ten, each with its place, what an editor shows there and what is meant) and
// how.
bool DecodeWholeFile(std::string bytes, const TFileReading& reading, EFileEncoding& encoding, std::string& text,
                     CString& strWhy);

// Whether the bytes in code page 1252 hold a sign of UTF-8: a character that code page 1252
// holds beyond ASCII written in UTF-8, a sequence with a byte code page 1252 leaves undefined,
// "�" written in UTF-8, or a symbol that code page 1252 lacks written in UTF-8 ("→" as "â†’").
bool HoldsUtf8Sign(std::string_view bytes);
// What a text of both encodings means: such signs read as UTF-8, every other byte as code
// page 1252.
std::string ReadBothEncodings(std::string_view bytes);
// Whether the bytes are all characters of code page 1252 (it leaves five undefined).
bool IsCp1252Text(std::string_view bytes);

} // namespace NLib
