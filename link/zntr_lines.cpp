/*
 * Recognises and takes apart the text lines exchanged with the central unit. Small parsers turn
 * decimal and hexadecimal text into numbers and bytes. Command-line helpers split off an optional
 * "[n]" slot prefix, then the command word and its arguments. Predicates sort the upper-cased
 * incoming lines by fixed substrings, positions and lengths: refusals, CRC answers, versions,
 * modules, read-back, status, changes, supply, bus builds, banner and project lines. No function
 * keeps state, and the private helpers at the top serve the public ones.
 */
#include "link/zntr_lines.h"

namespace NZntrLine
{

namespace
{
// Value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character, which the
// parsers below treat as a rejection.
int HexDigit(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

bool IsAlnum(char32_t c)
{
    // Any code point from 0x80 upward counts as part of a word, so letters beyond ASCII also
    // prevent a word boundary.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool HasAny(const CString& up, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (up.Find(w) >= 0)
            return true;
    return false;
}
} // namespace

bool IsDamaged(const CString& s)
{
    for (const char ch : s.Str())
    {
        const auto b = static_cast<unsigned char>(ch);
        // Tab is the only control byte allowed; any other byte below 0x20, or DEL, marks the line
        // as damaged.
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return true;
    }
    // U+FFFD is the replacement character left where input bytes could not be decoded.
    return s.Find(U'\uFFFD') >= 0;
}

bool IsPrintableAscii(const CString& s)
{
    for (const char ch : s.Str())
    {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F)
            return false;
    }
    return true;
}

bool ReadDecimal(const CString& s, int pos, int nMaxDigits, int& n)
{
    if (pos < 0)
        return false;
    int nDigits = 0;
    long long v = 0;
    // Stops at the first non-digit or after nMaxDigits digits, so "12345" with nMaxDigits 3 yields
    // 123.
    for (char32_t c = s.GetAt(pos); c >= '0' && c <= '9' && nDigits < nMaxDigits; c = s.GetAt(++pos))
    {
        v = v * 10 + (c - '0');
        ++nDigits;
    }
    // Gives false with n untouched when no digit starts at pos, or when the value exceeds the int
    // range.
    if (nDigits == 0 || v > 0x7FFFFFFF)
        return false;
    n = static_cast<int>(v);
    return true;
}

bool ParseDecimal(const CString& s, int& n)
{
    CString t(s);
    t.Trim(" ");
    const std::string& b = t.Str();
    // Nine digits at most keep the value below 10^9, so the int cannot overflow.
    if (b.empty() || b.size() > 9)
        return false;
    int v = 0;
    for (const char ch : b)
    {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    n = v;
    return true;
}

bool ParseHexWord(const CString& s, DWORD& w)
{
    const std::string& b = s.Str();
    // Eight hex digits fill exactly 32 bits, so the shift below never loses a digit.
    if (b.empty() || b.size() > 8)
        return false;
    DWORD v = 0;
    for (const char ch : b)
    {
        const int d = HexDigit(static_cast<unsigned char>(ch));
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    w = v;
    return true;
}

bool ParseHexBytes(const CString& s, std::vector<BYTE>& bytes)
{
    const std::string& b = s.Str();
    // An empty string passes and leaves an empty vector; after a bad pair, bytes keeps the pairs
    // already read.
    if (b.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < b.size(); i += 2)
    {
        const int hi = HexDigit(static_cast<unsigned char>(b[i]));
        const int lo = HexDigit(static_cast<unsigned char>(b[i + 1]));
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return true;
}

int CmdNumber(const CString& sCmdLine)
{
    const int e = sCmdLine.Find(']');
    int n = -1;
    // e < 2 needs at least one character between the brackets; ParseDecimal trims blanks, so "[ 3]
    // io" also gives 3.
    if (sCmdLine.GetAt(0) != '[' || e < 2 || !ParseDecimal(sCmdLine.Mid(1, e - 1), n))
        return -1;
    return n;
}

CString CmdWord(const CString& sCmdLine, int& nArgs)
{
    CString s = sCmdLine;
    if (CmdNumber(s) >= 0)
        s = s.Mid(s.Find(']') + 1);
    s.Trim();
    nArgs = 0;
    CString sWord;
    bool bInWord = false;
    for (const char ch : s.Str())
    {
        const bool bBlank = ch == ' ' || ch == '\t';
        // A non-blank character after a blank, once the command word exists, starts another
        // argument. "[3] io 5 7" gives "IO" with nArgs 2.
        if (!bBlank && !bInWord && !sWord.IsEmpty())
            ++nArgs;
        if (!bBlank && nArgs == 0)
            sWord += ch;
        bInWord = !bBlank;
    }
    return CString(ToUpperText(sWord.Str()));
}

std::vector<CString> CmdArgs(const CString& sCmdLine)
{
    CString s = sCmdLine;
    if (CmdNumber(s) >= 0)
        s = s.Mid(s.Find(']') + 1);
    std::vector<CString> words;
    CString sWord;
    // The appended blank flushes the last word; tabs, CR and LF also separate words here.
    for (const char ch : ToUpperText(s.Str()) + " ")
    {
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            sWord += ch;
        else if (!sWord.IsEmpty())
        {
            words.push_back(sWord);
            sWord.Empty();
        }
    }
    if (!words.empty())
        words.erase(words.begin());
    return words;
}

bool NamesWord(const CString& up, const CString& word)
{
    if (word.IsEmpty())
        return false;
    // Only the start of the match is checked, so "SYNCH" is also found in "SYNCHRONISATION".
    for (int pos = up.Find(word.GetString()); pos >= 0; pos = up.Find(word.GetString(), pos + 1))
        if (pos == 0 || !IsAlnum(up.GetAt(pos - 1)))
            return true;
    return false;
}

bool EndsWithDateOrTime(const CString& up)
{
    CString s(up);
    s.TrimRight();
    // Groups of digits from the end, parted by one kind of separator.
    int nGroups = 0;
    char32_t sep = 0;
    int i = s.GetLength();
    while (i > 0)
    {
        int nDigits = 0;
        while (i > 0 && IsDigit(s.GetAt(i - 1)))
        {
            --i;
            ++nDigits;
        }
        if (nDigits == 0 || nDigits > 4)
            return false;
        ++nGroups;
        const char32_t c = i > 0 ? s.GetAt(i - 1) : 0;
        // A group ends the scan unless a separator, the same kind as before, stands directly after
        // another digit. "AT 12:30" gives two groups with ':'.
        if ((c != '.' && c != ':') || (sep != 0 && c != sep) || i < 2 || !IsDigit(s.GetAt(i - 2)))
            break;
        sep = c;
        --i;
    }
    // Not inside a longer word or number ("V5.0.27", "1.2.3.4").
    if (i > 0 && (IsAlnum(s.GetAt(i - 1)) || s.GetAt(i - 1) == '.' || s.GetAt(i - 1) == ':'))
        return false;
    // Dots need exactly three groups, as in d.m.y; colons need two or three, as in h:m or h:m:s.
    return sep == '.' ? nGroups == 3 : sep == ':' && (nGroups == 2 || nGroups == 3);
}

bool HasOkWord(const CString& up)
{
    for (int pos = up.Find("OK"); pos >= 0; pos = up.Find("OK", pos + 1))
    {
        const bool bStart = pos == 0 || !IsAlnum(up.GetAt(pos - 1));
        // Unlike NamesWord, both ends are checked, so "TOKEN" and "OKAY" do not count.
        const bool bEnd = pos + 2 >= up.GetLength() || !IsAlnum(up.GetAt(pos + 2));
        if (bStart && bEnd)
            return true;
    }
    return false;
}

bool IsRefusal(const CString& up)
{
    if (up.Find("WRONG COMMAND") >= 0)
        return true;
    CString rest = up;
    // A leading "[n]" slot number is skipped, so "[4] ERROR 12" is a refusal just as "ERROR 12"
    // is.
    if (rest.GetAt(0) == '[' && rest.Find(']') > 0)
        rest = rest.Mid(rest.Find(']') + 1);
    rest.TrimLeft(" ");
    return rest.Find("ERROR") == 0 || rest.Find("EXTERNAL ACCESS DISABLED") == 0;
}

int CrcAnswer(const CString& up)
{
    if (up.Find("CRC") < 0)
        return 0;
    // "OK" is tested before "ERR", so a line that holds both reads as accepted.
    if (up.Find("OK") >= 0)
        return 1;
    return up.Find("ERR") >= 0 ? -1 : 0;
}

bool ReadVersion(const CString& s, int& nVersion)
{
    const int p1 = s.Find('.');
    // The major number must have one or two digits and the minor at most three. "5.12.3" gives
    // 5*10000 + 12*100 + 3 = 51203.
    if (p1 != 1 && p1 != 2)
        return false;
    const int p2 = s.Find('.', p1 + 1);
    if (p2 < 0 || p2 >= 6)
        return false;
    // Each part: its decimal digits up to the first other character (kept below 10^9).
    const auto part = [&s](int pos) {
        long long n = 0;
        // Stopping once n reaches 10^8 bounds each part, and the clamp below keeps the sum within
        // int.
        for (int i = pos; i < s.GetLength() && n < 100000000; ++i)
        {
            const char32_t c = s.GetAt(i);
            if (c < '0' || c > '9')
                break;
            n = n * 10 + static_cast<long long>(c - '0');
        }
        return n;
    };
    const long long v = part(0) * 10000 + part(p1 + 1) * 100 + part(p2 + 1);
    nVersion = v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
    return true;
}

bool IsModuleLine(const CString& up, CModuleLine& m)
{
    const int p = up.Find(": ");
    // The bus number before ": " has one to four characters. "12: 34567.KABO" gives bus 12, serial
    // 34567 and type "KABO".
    if (p < 1 || p > 4)
        return false;
    const int d = up.Find('.', p + 2);
    int nBus = 0;
    int nSerial = 0;
    if (d < 0 || !ParseDecimal(up.Left(p), nBus) || !ParseDecimal(up.Mid(p + 2, d - p - 2), nSerial))
        return false;
    m.nBus = nBus;
    m.nSerial = nSerial;
    m.sType = up.Mid(d + 1);
    return true;
}

bool IsReadBack(const CString& up)
{
    const int e = up.Find(']');
    // The closing bracket must lie at positions 1 to 4. No ':' or '.' may appear, which keeps out
    // module and version lines, and the line must be longer than 34 characters.
    return up.GetAt(0) == '[' && e >= 1 && e <= 4 && up.Find(':') < 0 && up.Find('.') < 0 && up.GetLength() > 34;
}

bool IsStatusRecord(const CString& up)
{
    const int e = up.Find(']');
    // The exact length of 43 characters is what the status record with its 18 bytes occupies.
    return up.GetAt(0) == '[' && e > 0 && HasAny(up, {"[STAT1]", "[STAT2]"}) && up.GetLength() == 43;
}

bool IsCrcLine(const CString& up)
{
    // Eleven characters: the seven of "[ CRC] " followed by four hex digits.
    return up.GetLength() == 11 && up.Find("[ CRC] ") >= 0;
}

bool IsChangeLine(const CString& up)
{
    const int s = up.Find("SN");
    // "SN", ':', '.' and '=' must follow one another in that order; each search starts after the
    // previous find.
    const int c = s < 0 ? -1 : up.Find(':', s + 2);
    const int d = c < 0 ? -1 : up.Find('.', c + 1);
    return d >= 0 && up.Find('=', d + 1) >= 0;
}

bool IsSupplyLine(const CString& up)
{
    return HasAny(up, {"VERSORGUNGSSPANNUNG", "POWER SUPPLY"});
}

bool IsBuildStart(const CString& up)
{
    return HasAny(up, {"BUILDING UP RING BUS", "LOADING BUS MODULE TABLE:", "STARTE BUS-AUFBAU AUS RICHTUNG"});
}

bool IsBuildEnd(const CString& up)
{
    return HasAny(up, {"BUS ERFOLGREICH", "BUS SUCCESSFULLY", "RING BUS NOT CORRECT", "TVX BUS BUILD",
                       "RINGBUS NICHT KORREKT", "BUS SCAN WAS SUCCESSFUL"});
}

bool IsBusText(const CString& up)
{
    return IsBuildStart(up) || IsBuildEnd(up) ||
           HasAny(up, {"BUS PORT A ACTIVATED", "BUS PORT B ACTIVATED", "SEGMENT A:", "SEGMENT B:", "QUIT KEY PRESSED"});
}

bool IsRestartBanner(const CString& up)
{
    int pos = up.Find(" CONTROLLER VERSION");
    if (pos < 0)
        pos = up.Find(" ZENTRALE VERSION ");
    // The banner word must begin within the first 8 characters, leaving room only for a short
    // prefix.
    return pos >= 0 && pos < 8;
}

bool IsProjectLine(const CString& up)
{
    const int pos = up.Find("PROJECT : ");
    return pos >= 0 && pos < 3;
}

} // namespace NZntrLine
