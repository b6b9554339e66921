// Small value types: a normalised flag, a status code, byte and bit functions, hexadecimal
// text, the German choice texts of grid cells and dialogs, the refusal of a text code page 1252
// cannot hold, and the information box.
#pragma once

#include "framework/str.h"
#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"
#include "platform/base/wintypes.h"

#include <memory>

namespace NLib
{

// A flag that is always 0 or 1.
class CBool
{
  public:
    CBool(int n) : m_n(n != 0 ? 1 : 0)
    {
    }
    CBool(const void* p) : m_n(p != nullptr ? 1 : 0)
    {
    }
    int Set(int n)
    {
        m_n = n != 0 ? 1 : 0;
        return m_n;
    }
    int Get() const
    {
        return m_n;
    }

  private:
    int m_n;
};

// A status: 1 success, negative values are errors defined by the operation that returns them.
class CResult
{
  public:
    CResult(int n) : m_n(n)
    {
    }
    int Get() const
    {
        return m_n;
    }
    bool operator!=(const CResult& other) const
    {
        return m_n != other.m_n;
    }
    bool operator<(int n) const
    {
        return m_n < n;
    }
    bool operator<=(int n) const
    {
        return m_n <= n;
    }

  private:
    int m_n;
};

// 16-bit words; results in the low bits of an int.
int HiByte(WORD w);
int LoByte(WORD w);
int MakeWord(int nHigh, int nLow);
int SwapBytes(WORD w);
// The 1-based number of the lowest bit among bits 0 to 14 in which a and b differ; 0 when none.
int FirstDiffBit(WORD a, WORD b);
// The number of bits among the low 16 bits of the mask in which a and b differ.
int CountDiffBits(WORD a, WORD b, WORD mask);

// '1'..'9', 'A'..'F', 'a'..'f' give 1..15; every other character, '0' included, gives 0.
int HexDigit(char ch);
// The value of the first eight characters, the first the most significant digit. Characters
// that are not hexadecimal digits count as 0, and so do the places of a shorter text.
LONG HexToLong(const char* pszText);
DWORD ParseHex32(const char* pszText);

// "Ja" / "Nein".
class CYesNoStr : public CString
{
  public:
    explicit CYesNoStr(int bYes);
    // "Ja" only for exactly "Ja".
    explicit CYesNoStr(const char* pszText);
    BOOL IsYes() const;
    static BOOL IsYesText(const char* pszText);
    // "Nein", "Ja": the choice list of a drop-down cell.
    static std::unique_ptr<CStringArray> GetOptions();
};

// "An" / "Aus", and "?" for an unknown (negative) state.
class COnOffStr : public CString
{
  public:
    explicit COnOffStr(int nValue);
    // "An" 1, "Aus" 0, anything else -1.
    static int GetValue(const char* pszText);
    // "An", "Aus".
    static std::unique_ptr<CStringArray> GetOptions();
};

// "Eingang" / "Ausgang".
class CInOutStr : public CString
{
  public:
    // "Eingang" for "Eingang" or "E", else "Ausgang".
    explicit CInOutStr(const char* pszText);
    // 'E' for "Eingang", else 'A'.
    static char GetCode(const char* pszText);
};

// Why a text cannot be stored or sent to the central unit as it is: it names the text and the
// characters that code page 1252 lacks ("Ω"; NPlat::FindNonCp1252), each once. Empty for a text
// cp1252 holds. What the text is and what cannot hold it may be named otherwise ("Der Pfad", "die
// Einstellungsdatei settings.ini nicht speichern kann").
CString Cp1252Refusal(const CString& strText, const char* pszWhat = "Der Text",
                      const char* pszHolder = "die Zentrale nicht darstellen kann");

// The box with caption "Info", the information icon, OK and the topmost style.
void InfoBox(const CStr& text, HWND hOwner = nullptr);
void InfoBoxWnd(const CStr& text, CMsgTarget* pOwner);

} // namespace NLib
