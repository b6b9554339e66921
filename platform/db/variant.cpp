#include "platform/db/variant.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

COleVariant COleVariant::Null()
{
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}

namespace
{
// The value of a Boolean, Byte, Integer or Long; false for any other type.
bool WholeNumber(const COleVariant& v, LONG& n)
{
    switch (v.vt)
    {
    case VT_BOOL:
        // boolVal holds VARIANT_TRUE (-1) for true, so true reads as -1.
        n = v.boolVal;
        return true;
    case VT_UI1:
        n = v.bVal;
        return true;
    case VT_I2:
        n = v.iVal;
        return true;
    case VT_I4:
        n = v.lVal;
        return true;
    default:
        return false;
    }
}
} // namespace

double COleVariant::ToDouble() const
{
    if (LONG n = 0; WholeNumber(*this, n))
        return n;
    switch (vt)
    {
    case VT_R8:
        return dblVal;
    case VT_DATE:
        return date;
    case VT_BSTR: {
        const char* s = bstrVal.GetString();
        char* end = nullptr;
        const double d = std::strtod(s, &end);
        // A text with no leading number reads as 0; one with a leading number reads as that
        // number, so "12abc" gives 12.
        return end == s ? 0.0 : d;
    }
    default:
        return 0.0;
    }
}

namespace
{
// Decimal, or hexadecimal after "0x": a leading zero does not make a text octal.
int NumberBase(const char* s)
{
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    if (*s == '+' || *s == '-')
        ++s;
    // Example: "  -0x1F" gives 16; "012" gives 10 and so reads as twelve, not ten.
    return s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 16 : 10;
}
} // namespace

LONG COleVariant::ToLong() const
{
    if (LONG n = 0; WholeNumber(*this, n))
        return n;
    // Whole numbers beyond 32 bits keep their low 32 bits, as a Long field holds them.
    if (vt == VT_BSTR)
    {
        const char* s = bstrVal.GetString();
        char* end = nullptr;
        const long long n = std::strtoll(s, &end, NumberBase(s));
        if (end != s && *end == '\0')
            return static_cast<LONG>(static_cast<std::uint32_t>(n));
    }
    // llround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<LONG>(static_cast<std::uint32_t>(std::llround(ToDouble())));
}

CString COleVariant::ToText() const
{
    CString s;
    switch (vt)
    {
    case VT_BSTR:
        return bstrVal;
    case VT_BOOL:
        // The Boolean text is the stored value: "-1" for true.
        return boolVal ? "-1" : "0";
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        s.Format("%d", static_cast<int>(ToLong()));
        return s;
    case VT_R8:
        s.Format("%.15g", dblVal);
        return s;
    case VT_DATE:
        return COleDateTime(date).Format();
    default:
        return s;
    }
}

void COleVariant::ChangeType(VARTYPE vtNew)
{
    // A value of the asked kind is kept as it is, text and all.
    if (vtNew == vt)
        return;
    COleVariant v;
    switch (vtNew)
    {
    case VT_BOOL:
        v = COleVariant(static_cast<short>(ToBool() ? 1 : 0), VT_BOOL);
        break;
    case VT_UI1:
        v = COleVariant(static_cast<BYTE>(ToLong()));
        break;
    case VT_I2:
        v = COleVariant(static_cast<short>(ToLong()));
        break;
    case VT_I4:
        v = COleVariant(ToLong());
        break;
    case VT_R8:
        v = COleVariant(ToDouble());
        break;
    case VT_DATE:
        v = COleVariant(COleDateTime(ToDouble()));
        break;
    case VT_BSTR:
        v = COleVariant(ToText());
        break;
    case VT_NULL:
        v = Null();
        break;
    // For any other kind the value ends up VT_EMPTY, which IsNull reads as Null.
    default:
        break;
    }
    *this = v;
}

bool COleVariant::operator==(const COleVariant& o) const
{
    if (vt != o.vt)
        return false;
    switch (vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return bstrVal == o.bstrVal;
    case VT_R8:
    case VT_DATE:
        // Date values are read through dblVal, which shares the union with date.
        return dblVal == o.dblVal;
    default:
        // Kinds already match here, so this compares Boolean, Byte, Integer or Long by their
        // whole-number value.
        return ToLong() == o.ToLong();
    }
}
