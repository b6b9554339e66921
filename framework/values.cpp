/*
 * Implements the byte and bit helpers on 16-bit words, lenient hexadecimal parsing, the German
 * choice texts with their reverse lookups, the message naming characters code page 1252 lacks, and
 * the information box. The choice classes map any text they do not match exactly to a fixed
 * fallback rather than failing. Cp1252Refusal scans the UTF-8 text once, collects each lacking
 * character once, orders them and builds one German sentence from them.
 */
#include "framework/values.h"

#include "platform/base/codec.h"
#include "platform/base/msgbox.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace NLib
{

int HiByte(WORD w)
{
    return (w >> 8) & 0xFF;
}

int LoByte(WORD w)
{
    return w & 0xFF;
}

int MakeWord(int nHigh, int nLow)
{
    return ((nHigh & 0xFF) << 8) | (nLow & 0xFF);
}

int SwapBytes(WORD w)
{
    return MakeWord(LoByte(w), HiByte(w));
}

int FirstDiffBit(WORD a, WORD b)
{
    // Bit 15 is masked out, so a difference there alone yields 0; e.g. a=0x0004, b=0 gives diff 4,
    // countr_zero 2, result 3.
    const unsigned diff = static_cast<unsigned>(a ^ b) & 0x7FFFu;
    return diff == 0 ? 0 : std::countr_zero(diff) + 1;
}

int CountDiffBits(WORD a, WORD b, WORD mask)
{
    return std::popcount(static_cast<unsigned>((a ^ b) & mask) & 0xFFFFu);
}

int HexDigit(char ch)
{
    if (ch >= '1' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return 0;
}

LONG HexToLong(const char* pszText)
{
    DWORD value = 0;
    // A null text counts as already ended, so the result is 0.
    bool ended = pszText == nullptr;
    // Always eight places: "1F" gives 0x1F000000, not 0x1F, because the ended places still shift
    // in zero digits.
    for (int i = 0; i < 8; ++i)
    {
        // The text may come from the serial line: never read past its end.
        if (!ended && pszText[i] == 0)
            ended = true;
        // Once ended stays true, the text is no longer indexed, so no byte past its terminator is
        // read.
        value = (value << 4) | static_cast<DWORD>(ended ? 0 : HexDigit(pszText[i]));
    }
    return static_cast<LONG>(value);
}

DWORD ParseHex32(const char* pszText)
{
    return static_cast<DWORD>(HexToLong(pszText));
}

// --- choice texts ---

namespace
{
const char* const kYes = "Ja";
const char* const kNo = "Nein";
const char* const kOn = "An";
const char* const kOff = "Aus";
const char* const kIn = "Eingang";
const char* const kOut = "Ausgang";

bool Is(const char* pszText, const char* word)
{
    return pszText && std::strcmp(pszText, word) == 0;
}

std::unique_ptr<CStringArray> Options(const char* first, const char* second)
{
    auto options = std::make_unique<CStringArray>();
    options->Add(first);
    options->Add(second);
    return options;
}
} // namespace

CYesNoStr::CYesNoStr(int bYes) : CString(bYes ? kYes : kNo)
{
}

// Any other text, null included, becomes "Nein".
CYesNoStr::CYesNoStr(const char* pszText) : CString(Is(pszText, kYes) ? kYes : kNo)
{
}

BOOL CYesNoStr::IsYes() const
{
    return IsYesText(GetString());
}

BOOL CYesNoStr::IsYesText(const char* pszText)
{
    return Is(pszText, kYes) ? TRUE : FALSE;
}

std::unique_ptr<CStringArray> CYesNoStr::GetOptions()
{
    return Options(kNo, kYes);
}

// Negative values give "?"; every positive value gives "An".
COnOffStr::COnOffStr(int nValue) : CString(nValue < 0 ? "?" : (nValue > 0 ? kOn : kOff))
{
}

int COnOffStr::GetValue(const char* pszText)
{
    if (Is(pszText, kOn))
        return 1;
    if (Is(pszText, kOff))
        return 0;
    return -1;
}

std::unique_ptr<CStringArray> COnOffStr::GetOptions()
{
    return Options(kOn, kOff);
}

// The short code "E" is accepted as well as the full word.
CInOutStr::CInOutStr(const char* pszText) : CString(Is(pszText, kIn) || Is(pszText, "E") ? kIn : kOut)
{
}

char CInOutStr::GetCode(const char* pszText)
{
    return Is(pszText, kIn) ? 'E' : 'A';
}

// --- information box ---

CString Cp1252Refusal(const CString& strText, const char* pszWhat, const char* pszHolder)
{
    const std::string& text = strText.Str();
    // Each character the text holds that code page 1252 lacks, once, in the order they come.
    std::vector<CString> lacking;
    for (std::size_t nFrom = 0; nFrom < text.size();)
    {
        // The position is relative to nFrom, so it is added back before decoding.
        const std::size_t nPos = NPlat::FindNonCp1252(std::string_view(text).substr(nFrom));
        if (nPos == std::string::npos)
            break;
        std::size_t nLen = 0;
        const char32_t cp = NPlat::Utf8Decode(text, nFrom + nPos, nLen);
        CString strChar;
        // A code point of 0x80 or more decoded from a single byte is reported as an invalid
        // character, not quoted.
        if (cp >= 0x80 && nLen == 1)
            strChar = "ein ungültiges Zeichen";
        else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            strChar = "ein Steuerzeichen";
        else
            strChar = CString("„") + text.substr(nFrom + nPos, nLen).c_str() + "“";
        // Entries are compared by their shown text, so all invalid bytes and all control
        // characters each collapse into one entry.
        if (std::find(lacking.begin(), lacking.end(), strChar) == lacking.end())
            lacking.push_back(strChar);
        // Skip past the whole decoded character so a multi-byte sequence is not examined again.
        nFrom += nPos + nLen;
    }
    if (lacking.empty())
        return CString();
    // The characters shown first, then what cannot be shown.
    std::stable_partition(lacking.begin(), lacking.end(), [](const CString& s) { return s.Find("„") == 0; });
    const bool bQuoted = lacking.front().Find("„") == 0;
    // The "das/die Zeichen" prefix appears only when a quoted character leads the list.
    CString strChars = lacking.size() == 1 ? (bQuoted ? "das Zeichen " : "") : (bQuoted ? "die Zeichen " : "");
    for (std::size_t i = 0; i < lacking.size(); ++i)
        strChars += (i == 0 ? "" : (i + 1 == lacking.size() ? " und " : ", ")) + lacking[i];
    CString strMsg;
    strMsg.Format("%s „%s“ enthält %s, %s %s.\r\n\nErlaubt sind nur die Zeichen des westeuropäischen Zeichensatzes "
                  "(Windows-1252), ohne Steuerzeichen.",
                  pszWhat, strText.GetString(), strChars.GetString(), lacking.size() == 1 ? "das" : "die", pszHolder);
    return strMsg;
}

void InfoBox(const CStr& text, HWND hOwner)
{
    NPlat::MessageBox(hOwner, text, "Info", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

void InfoBoxWnd(const CStr& text, CMsgTarget* pOwner)
{
    // Without an owner the box gets a null owner window.
    InfoBox(text, pOwner ? pOwner->GetSafeHwnd() : nullptr);
}

} // namespace NLib
