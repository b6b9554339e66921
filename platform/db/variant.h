// The value of one database field: Boolean, Byte, Integer, Long, Double, Date, Text or Null.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/oledatetime.h"

#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

using VARTYPE = unsigned short;
using VARIANT_BOOL = short;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UI1 = 17;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class COleVariant
{
  public:
    COleVariant() = default;
    COleVariant(const char* text) : vt(VT_BSTR), bstrVal(text)
    {
    }
    COleVariant(const CString& text) : vt(VT_BSTR), bstrVal(text)
    {
    }
    COleVariant(CString&& text) : vt(VT_BSTR), bstrVal(std::move(text))
    {
    }
    // Any other text class that gives its characters as const char* (the framework string).
    template <class T>
    requires(std::is_class_v<T> && !std::is_same_v<T, CString> && !std::is_same_v<T, COleVariant> &&
             std::is_convertible_v<const T&, const char*>) COleVariant(const T& text)
        : COleVariant(static_cast<const char*>(text))
    {
    }
    COleVariant(BYTE n) : vt(VT_UI1)
    {
        bVal = n;
    }
    // vt VT_I2 or VT_BOOL (any non-zero value is stored as VARIANT_TRUE).
    COleVariant(short n, VARTYPE vtSrc = VT_I2) : vt(vtSrc == VT_BOOL ? VT_BOOL : VT_I2)
    {
        if (vt == VT_BOOL)
            boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        else
            iVal = n;
    }
    // vt VT_I4 or VT_BOOL.
    COleVariant(LONG n, VARTYPE vtSrc = VT_I4) : vt(vtSrc == VT_BOOL ? VT_BOOL : VT_I4)
    {
        if (vt == VT_BOOL)
            boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        else
            lVal = n;
    }
    // A 64-bit long is kept as a 32-bit Long, as the database stores it.
    COleVariant(long n, VARTYPE vtSrc = VT_I4) : COleVariant(static_cast<LONG>(n), vtSrc)
    {
    }
    COleVariant(double d) : vt(VT_R8)
    {
        dblVal = d;
    }
    COleVariant(const COleDateTime& t) : vt(VT_DATE)
    {
        date = t.m_dt;
    }
    // A span is stored as the date of that many days after 30.12.1899.
    COleVariant(const COleDateTimeSpan& s) : vt(VT_DATE)
    {
        date = s.m_span;
    }

    static COleVariant Null();

    void Clear()
    {
        *this = COleVariant();
    }
    bool IsNull() const
    {
        return vt == VT_NULL || vt == VT_EMPTY;
    }

    // Conversions; Null reads as 0 or the empty text, a text that is not a number as 0.
    LONG ToLong() const;
    double ToDouble() const;
    CString ToText() const;
    bool ToBool() const
    {
        return ToDouble() != 0.0;
    }

    // Converts in place (VT_BOOL, VT_UI1, VT_I2, VT_I4, VT_R8, VT_DATE, VT_BSTR).
    void ChangeType(VARTYPE vtNew);

    // Same type and value.
    bool operator==(const COleVariant& o) const;

    VARTYPE vt = VT_EMPTY;
    union {
        BYTE bVal;
        short iVal;
        LONG lVal;
        double dblVal = 0.0;
        DATE date;
        VARIANT_BOOL boolVal;
    };
    CString bstrVal;
};

// Values bound to the "?" markers of an SQL text, in order.
class CDaoParams
{
  public:
    CDaoParams() = default;
    CDaoParams(std::initializer_list<COleVariant> values) : m_values(values)
    {
    }
    void Add(const COleVariant& v)
    {
        m_values.push_back(v);
    }
    void Add(COleVariant&& v)
    {
        m_values.push_back(std::move(v));
    }
    const std::vector<COleVariant>& Values() const
    {
        return m_values;
    }

  private:
    std::vector<COleVariant> m_values;
};
