#include "framework/text_encoding.h"

#include "platform/base/codec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace NLib
{

namespace
{

// Whether a character that code page 1252 lacks is one its bytes form by chance when read as
// UTF-8: a letter of code page 1252 before a symbol ("Ü€", "ß“", "ß–", "ß°") reads as a character
// of the scripts from Armenian to NKo (U+0530 to U+07FF), which no text of this program's users
// holds, and "Â" before a symbol as a control character (U+0080 to U+009F).
bool IsCp1252Chance(char32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x530 && cp <= 0x7FF);
}

// Whether a character that code page 1252 lacks is a symbol a writer of UTF-8 means: arrows,
// mathematical and technical signs, dingbats and the like (U+2000 to U+2BFF: "→", "≥", "⌀",
// "✓"). In code page 1252 its bytes are "â" before two symbols ("â†’"), which no text of this
// program's users holds.
bool IsUtf8Symbol(char32_t cp)
{
    return cp >= 0x2000 && cp <= 0x2BFF;
}

// The length of a UTF-8 sequence at nPos that no text in code page 1252 writes: a character
// that code page 1252 holds beyond ASCII written in UTF-8 ("ä" as C3 A4, "–" as E2 80 93; in
// code page 1252 they read "Ã¤", "â€“"), or a sequence with a byte code page 1252 leaves
// undefined ("Ł" as C5 81), or "�" (EF BF BD, "ï¿½"), which a program writes for a character
// it could not read; with bSymbols also a symbol that code page 1252 lacks (IsUtf8Symbol: "→"
// as E2 86 92, "â†’"). 0 when the bytes there are none. Any other letter of code page 1252
// before symbols ("Ü€", "ß“", "é“…") may form a UTF-8 sequence too, of a character that code
// page 1252 lacks: that is no such sign.
std::size_t Utf8SignAt(std::string_view bytes, std::size_t nPos, bool bSymbols)
{
    std::size_t nLen = 1;
    const char32_t cp = NPlat::Utf8Decode(bytes, nPos, nLen);
    if (nLen == 1)
        return 0;
    return NPlat::Cp1252FromCodePoint(cp) >= 0 || cp == 0xFFFD || !IsCp1252Text(bytes.substr(nPos, nLen)) ||
                   (bSymbols && IsUtf8Symbol(cp))
               ? nLen
               : 0;
}

// The first such sequence from nPos, npos when there is none; nLen its length.
std::size_t FindUtf8Sign(std::string_view bytes, std::size_t nPos, std::size_t& nLen, bool bSymbols)
{
    for (; nPos < bytes.size(); ++nPos)
        if (static_cast<unsigned char>(bytes[nPos]) >= 0xC2 && (nLen = Utf8SignAt(bytes, nPos, bSymbols)) != 0)
            return nPos;
    return std::string_view::npos;
}

// Whether the bytes, UTF-8 throughout and characters of code page 1252 all, are a file of code
// page 1252 whose letters before symbols read as UTF-8 by chance: it forms a character no text
// of the program's users holds (IsCp1252Chance), and no character read so is one that code page
// 1252 holds beyond ASCII or a symbol a writer of UTF-8 means.
bool IsCp1252ByChance(std::string_view bytes)
{
    bool bChance = false;
    for (std::size_t i = 0; i < bytes.size();)
    {
        std::size_t nLen = 1;
        const char32_t cp = NPlat::Utf8Decode(bytes, i, nLen);
        if (nLen > 1)
        {
            if (NPlat::Cp1252FromCodePoint(cp) >= 0 || cp == 0xFFFD || IsUtf8Symbol(cp))
                return false;
            bChance = bChance || IsCp1252Chance(cp);
        }
        i += nLen;
    }
    return bChance && IsCp1252Text(bytes);
}

// The bytes as an editor reading UTF-8 shows them: a byte that is no UTF-8 as "�".
std::string ShownAsUtf8(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size();)
    {
        std::size_t nLen = 1;
        NPlat::Utf8Decode(bytes, i, nLen);
        if (nLen == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
            text += "\uFFFD";
        else
            text.append(bytes.substr(i, nLen));
        i += nLen;
    }
    return text;
}

// A text of a box: at most 60 characters.
std::string Shortened(const std::string& text)
{
    constexpr std::size_t c_nShown = 60;
    return NPlat::Utf8Length(text) <= c_nShown ? text : text.substr(0, NPlat::Utf8Offset(text, c_nShown)) + "...";
}

// A piece of the file written in the other encoding than the rest: where it stands, what an
// editor shows there when it reads the file in the encoding of the rest, and what it means.
struct TForeignText
{
    TFilePlace place;
    std::string strShown;
    std::string strMeant;
};

// The pieces of the file that isForeign picks (it fills strShown and strMeant).
std::vector<TForeignText> ForeignTexts(std::string_view bytes, const TFileReading& reading,
                                       const std::function<bool(const std::string&, TForeignText&)>& isForeign)
{
    std::vector<TForeignText> texts;
    reading.pieces(bytes, [&texts, &isForeign](const std::string& piece, const TFilePlace& place) {
        TForeignText text;
        if (isForeign(piece, text))
        {
            text.place = place;
            texts.push_back(std::move(text));
        }
    });
    return texts;
}

// The list of such texts for a box, each with its place, the first ten.
CString ForeignList(const std::vector<TForeignText>& texts, const TFileReading& reading)
{
    constexpr std::size_t c_nListed = 10;
    CString strList;
    for (std::size_t i = 0; i < texts.size() && i < c_nListed; ++i)
    {
        strList.AppendFormat("\n%s: dort steht \"%s\", gemeint ist wohl \"%s\"",
                             reading.name(texts[i].place).GetString(), Shortened(texts[i].strShown).c_str(),
                             Shortened(texts[i].strMeant).c_str());
        // A character the project cannot hold is to be written otherwise ("�" stands for one
        // lost already).
        if (const std::size_t nPos = NPlat::FindNonCp1252(texts[i].strMeant); nPos != std::string::npos)
        {
            std::size_t nLen = 1;
            if (NPlat::Utf8Decode(texts[i].strMeant, nPos, nLen) != 0xFFFD)
                strList.AppendFormat(" (das Zeichen \"%s\" gibt es in Code-Page 1252 nicht)",
                                     texts[i].strMeant.substr(nPos, nLen).c_str());
        }
    }
    if (texts.size() > c_nListed)
        strList.AppendFormat("\n... und %zu weitere", texts.size() - c_nListed);
    return strList;
}

} // namespace

bool IsCp1252Text(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(),
                        [](char ch) { return NPlat::Cp1252ToCodePoint(static_cast<unsigned char>(ch)) == 0xFFFD; });
}

bool HoldsUtf8Sign(std::string_view bytes)
{
    std::size_t nLen = 0;
    return FindUtf8Sign(bytes, 0, nLen, true) != std::string_view::npos;
}

// What a text of both encodings means: such sequences read as UTF-8, every other byte as code
// page 1252.
std::string ReadBothEncodings(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size();)
    {
        const std::size_t nLen = static_cast<unsigned char>(bytes[i]) >= 0xC2 ? Utf8SignAt(bytes, i, true) : 0;
        if (nLen != 0)
            text.append(bytes.substr(i, nLen));
        else
            text += NPlat::Cp1252ToUtf8(bytes.substr(i, 1));
        i += std::max<std::size_t>(nLen, 1);
    }
    return text;
}

bool DecodeWholeFile(std::string bytes, const TFileReading& reading, EFileEncoding& encoding, std::string& text,
                     CString& strWhy)
{
    // No editor can convert a file of two encodings: either reading would garble the texts of
    // the other, so the file is refused naming them.
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool bMark = bytes.compare(0, bom.size(), bom) == 0;
    if (bMark)
        bytes.erase(0, bom.size());
    const std::size_t nStray = NPlat::FindNonUtf8(bytes);
    std::size_t nLen = 0;
    std::vector<TForeignText> foreign;
    bool bRestCp1252 = false; // the texts to type anew are in UTF-8, the rest in code page 1252
    const char* pszForeign = "in Code-Page 1252";
    if (nStray == std::string::npos)
    {
        if (FindUtf8Sign(NPlat::Utf8ToCp1252(bytes), 0, nLen, false) != std::string::npos)
        {
            const std::unordered_set<std::string> own = reading.ownTexts();
            foreign = ForeignTexts(bytes, reading, [&own, &nLen](const std::string& piece, TForeignText& found) {
                std::string cp1252 = NPlat::Utf8ToCp1252(piece);
                if (FindUtf8Sign(cp1252, 0, nLen, false) == std::string::npos || own.count(cp1252) != 0)
                    return false;
                found.strShown = piece;
                found.strMeant = ReadBothEncodings(cp1252);
                return true;
            });
            pszForeign = "zweimal in UTF-8 umgewandelt (ein Programm hat sie als Code-Page 1252 gelesen und wieder "
                         "als UTF-8 gespeichert)";
        }
        // A file of code page 1252 whose few letters before symbols read as UTF-8 by chance
        // would give characters the project cannot hold: it is read as code page 1252.
        if (foreign.empty() && !bMark && IsCp1252ByChance(bytes))
        {
            encoding = EFileEncoding::eCp1252;
            text = NPlat::Cp1252ToUtf8(bytes);
            return true;
        }
        if (foreign.empty())
        {
            encoding = bMark ? EFileEncoding::eUtf8Marked : EFileEncoding::eUtf8;
            text = std::move(bytes);
            return true;
        }
    }
    else
    {
        // The pieces with a byte of code page 1252, and in a file without the mark those with
        // UTF-8: the fewer are the ones to type anew.
        const auto inCp1252 = [](const std::string& piece, TForeignText& found) {
            if (NPlat::IsUtf8(piece))
                return false;
            found.strShown = ShownAsUtf8(piece);
            found.strMeant = ReadBothEncodings(piece);
            return true;
        };
        if (bMark)
            foreign = ForeignTexts(bytes, reading, inCp1252);
        else if (FindUtf8Sign(bytes, 0, nLen, true) != std::string::npos)
        {
            const std::unordered_set<std::string> own = reading.ownTexts();
            std::vector<TForeignText> inUtf8 =
                ForeignTexts(bytes, reading, [&own, &nLen](const std::string& piece, TForeignText& found) {
                    if (FindUtf8Sign(piece, 0, nLen, true) == std::string::npos || own.count(piece) != 0)
                        return false;
                    found.strShown = NPlat::Cp1252ToUtf8(piece);
                    found.strMeant = ReadBothEncodings(piece);
                    return true;
                });
            if (!inUtf8.empty())
                foreign = ForeignTexts(bytes, reading, inCp1252);
            if (!inUtf8.empty() && inUtf8.size() <= foreign.size())
            {
                foreign = std::move(inUtf8);
                bRestCp1252 = true;
                pszForeign = "in UTF-8";
            }
        }
        if (foreign.empty())
        {
            encoding = EFileEncoding::eCp1252;
            text = NPlat::Cp1252ToUtf8(bytes);
            return true;
        }
    }
    // The places are named as the last walk over the pieces found them.
    if (bMark && nStray != std::string::npos)
        strWhy = "ist als UTF-8 gekennzeichnet, diese Texte sind aber in Code-Page 1252 geschrieben:";
    else
        strWhy.Format("mischt zwei Kodierungen: sie ist in %s geschrieben, diese Texte aber %s:",
                      bRestCp1252 ? "Code-Page 1252" : "UTF-8", pszForeign);
    strWhy += ForeignList(foreign, reading);
    strWhy.AppendFormat("\n\nÖffnen Sie die Datei im Zeichensatz %s, geben Sie diese Texte dort neu ein und "
                        "speichern Sie sie wieder %s. Die ganze Datei umzuwandeln hilft nicht: das verdirbt die "
                        "Texte der einen oder der anderen Kodierung.",
                        bRestCp1252 ? "Westeuropäisch (Windows-1252)" : "UTF-8",
                        bRestCp1252 ? "in diesem Zeichensatz" : "als UTF-8");
    return false;
}

} // namespace NLib
