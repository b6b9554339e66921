// The IP address control: four fields of 0 to 255 in one edit-like box. Typing a dot or a blank,
// or a third digit, moves to the next field; the arrow keys and Backspace move between fields.
// The control tells its dialog EN_CHANGE (WM_COMMAND) while the user types, and IPN_FIELDCHANGED
// (WM_NOTIFY with an NMIPADDRESS) when the user leaves a field that he changed. A value above
// 255 becomes 255 when its field is left. Addresses hold the first field in the top byte.
#pragma once

#include "platform/ui/wnd.h"

inline constexpr UINT IPN_FIRST = 0U - 860U;
inline constexpr UINT IPN_FIELDCHANGED = IPN_FIRST - 0;

struct NMIPADDRESS
{
    NMHDR hdr;
    int iField = 0;  // 0 to 3
    int iValue = -1; // -1 for a blank field; the dialog may change it
};

constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4)
{
    return (static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) | (static_cast<DWORD>(b3) << 8) | b4;
}
constexpr BYTE FIRST_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>(x >> 24);
}
constexpr BYTE SECOND_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>(x >> 16);
}
constexpr BYTE THIRD_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>(x >> 8);
}
constexpr BYTE FOURTH_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>(x);
}

class CIPAddressCtrl : public CWnd
{
  public:
    void SetAddress(DWORD dwAddress);
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
    // The address (blank fields as 0); answers the number of fields that are not blank.
    int GetAddress(DWORD& dwAddress) const;
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    void ClearAddress();
    // True when every field is blank.
    BOOL IsBlank() const;
    // Puts the focus into the field (0 to 3) and selects it.
    void SetFieldFocus(WORD nField);
};

// Exchanges the address. Reading, a blank field reads as 0.
void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value);
