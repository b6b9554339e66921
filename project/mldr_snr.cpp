/*
 * Converts serial texts: SnrNumber accepts digit-only texts, drops leading zeros and keeps numbers
 * from 1 to c_nSnrMax. The validity, display and storage forms build on it, and SnrKey gives the
 * comparison key.
 */
#include "project/mldr_snr.h"

#include "platform/db/sqlite_util.h"

#include <algorithm>

namespace NMldr
{

namespace
{

// A key that no text of digits has: it marks the keys of the other texts.
constexpr char c_chTextKey = '\x01';

std::string Digits(const std::string& text)
{
    // An all-zero text gives npos, which min clamps to the size. So "000" yields "" and "0105"
    // yields "105".
    return text.substr(std::min(text.find_first_not_of('0'), text.size()));
}

} // namespace

bool IsSnrDigits(const CString& strSnr)
{
    const std::string& text = strSnr.Str();
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

long SnrNumber(const CString& strSnr)
{
    if (!IsSnrDigits(strSnr))
        return 0;
    const std::string digits = Digits(strSnr.Str());
    // Rejecting more than seven significant digits before the loop keeps the long from
    // overflowing. "00000000105" strips to "105" and passes.
    if (digits.size() > static_cast<std::size_t>(c_nSnrDigits))
        return 0;
    long nSnr = 0;
    for (const char ch : digits)
        nSnr = nSnr * 10 + (ch - '0');
    return nSnr <= c_nSnrMax ? nSnr : 0;
}

long SnrFromUnit(const CString& strField)
{
    return strField.GetLength() == c_nSnrDigits ? SnrNumber(strField) : 0;
}

bool IsValidSnr(const CString& strSnr)
{
    return SnrNumber(strSnr) != 0;
}

CString SnrRangeText()
{
    CString text;
    text.Format("1 - %ld", c_nSnrMax);
    return text;
}

CString SnrRuleText()
{
    return "Die Seriennummer muß eine ganze Zahl im Bereich " + SnrRangeText() + " sein (nur Ziffern).";
}

std::string SnrKey(const CString& strSnr)
{
    if (IsSnrDigits(strSnr))
        return Digits(strSnr.Str());
    // The prefix keeps any non-digit key from equalling a digit key.
    return c_chTextKey + NSqlite::FoldNoCase(strSnr.Str());
}

bool SameSnr(const CString& strA, const CString& strB)
{
    return SnrKey(strA) == SnrKey(strB);
}

CString SnrText(long nSnr)
{
    CString text;
    text.Format("%07ld", nSnr);
    return text;
}

CString SnrShown(const CString& strSnr)
{
    const long nSnr = SnrNumber(strSnr);
    return nSnr != 0 ? SnrText(nSnr) : strSnr;
}

CString SnrToStore(const CString& strSnr)
{
    const long nSnr = SnrNumber(strSnr);
    // "105" (3 places) is kept as given, while "00000000105" (11 places) becomes "0000105".
    if (nSnr == 0 || strSnr.GetLength() <= c_nSnrDigits)
        return strSnr;
    return SnrText(nSnr);
}

} // namespace NMldr
