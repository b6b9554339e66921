// Win32 value types, constants and geometry used by the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

using BOOL = int;
// Any nonzero BOOL counts as true in a test, so comparing with TRUE misses values such as 2.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef _T
// Strings stay narrow: _T leaves its argument unchanged, in line with TCHAR being char.
#define _T(x) x
#endif

// A window handle: an opaque number, never dereferenced. Handles are not reused.
struct HWND__;
using HWND = HWND__*;

constexpr WORD LOWORD(DWORD_PTR v)
{
    // Keeps bits 0 to 15; LOWORD(0x12345678) is 0x5678.
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR v)
{
    // Bits 16 to 31 only, even where DWORD_PTR is 64 bits wide; HIWORD(0x12345678) is 0x1234.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(DWORD_PTR v)
{
    return static_cast<BYTE>(v & 0xFF);
}
constexpr BYTE HIBYTE(DWORD_PTR v)
{
    // Bits 8 to 15; HIBYTE(0x1234) is 0x12.
    return static_cast<BYTE>((v >> 8) & 0xFF);
}
constexpr LONG MAKELONG(WORD lo, WORD hi)
{
    // Joined in a DWORD first, then cast: MAKELONG(0x1234, 0xABCD) has the bit pattern 0xABCD1234,
    // a negative LONG because hi has its top bit set.
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr WORD MAKEWORD(BYTE lo, BYTE hi)
{
    // MAKEWORD(0x34, 0x12) is 0x1234; hi is shifted after promotion to int, so its bits survive
    // until the cast.
    return static_cast<WORD>(lo | (hi << 8));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi)
{
    // The cast back to DWORD before widening keeps a negative LONG from sign-extending:
    // MAKEWPARAM(0x1234, 0xABCD) is 0xABCD1234, not 0xFFFFFFFFABCD1234, on a 64-bit build.
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

// Colours: 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b)
{
    // Each channel is masked to 8 bits, so RGB(255, 128, 0) is 0x000080FF and RGB(256, 0, 0) wraps
    // to 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// GetRValue, GetGValue and GetBValue undo RGB channel by channel; GetGValue(0x000080FF) is 0x80.
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Dialog results and message box answers
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box flags
inline constexpr UINT MB_OK = 0x0;
// Button sets are the values 0 to 5 in the low nibble, not separate bits, so combining two with |
// gives a third: MB_OKCANCEL | MB_YESNO is MB_RETRYCANCEL.
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// MB_YESNO | MB_ICONQUESTION is 0x24, and masking it with MB_TYPEMASK gives back 0x4.
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
// Aliases share one value, so no test on the flags can tell MB_ICONERROR from MB_ICONSTOP.
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Icons are likewise values in bits 4 to 7, read with MB_ICONMASK; 0x30 is its own icon, not
// question plus hand.
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
// The default button sits in bits 8 to 11; MB_DEFBUTTON1 is 0, so it is the choice when no default
// flag is given.
inline constexpr UINT MB_DEFMASK = 0xF00;
// MB_APPLMODAL is 0, the modality when neither of the next two bits is set.
inline constexpr UINT MB_APPLMODAL = 0x0;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Window messages
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028; // wParam: the control's handle when lParam is TRUE
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// ShowWindow commands
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// SW_NORMAL and SW_MAXIMIZE share the values of the names just before them.
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Notification header of WM_NOTIFY
struct NMHDR
{
    // Every field starts at null or zero, so a default NMHDR names no sender and no code.
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

struct POINT
{
    LONG x = 0;
    LONG y = 0;
};

struct SIZE
{
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

class CPoint : public POINT
{
  public:
    constexpr CPoint() = default;
    constexpr CPoint(int ix, int iy)
    {
        x = ix;
        y = iy;
    }
    constexpr CPoint(const POINT& p)
    {
        x = p.x;
        y = p.y;
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    constexpr bool operator==(const CPoint& o) const
    {
        return x == o.x && y == o.y;
    }
    constexpr CPoint operator+(const CPoint& o) const
    {
        return {x + o.x, y + o.y};
    }
    constexpr CPoint operator-(const CPoint& o) const
    {
        return {x - o.x, y - o.y};
    }
};

class CSize : public SIZE
{
  public:
    constexpr CSize() = default;
    constexpr CSize(int w, int h)
    {
        cx = w;
        cy = h;
    }
    constexpr CSize(const SIZE& s)
    {
        cx = s.cx;
        cy = s.cy;
    }
    constexpr bool operator==(const CSize& o) const
    {
        return cx == o.cx && cy == o.cy;
    }
};

// A rectangle with Win32 rules: right and bottom lie outside it.
class CRect : public RECT
{
  public:
    constexpr CRect() = default;
    // Values are stored as given, not normalised; CRect(10, 10, 5, 5) keeps right less than left.
    constexpr CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr CRect(const RECT& r)
    {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
    constexpr CRect(const POINT& tl, const SIZE& s)
    {
        left = tl.x;
        top = tl.y;
        // Right and bottom are the corner plus the size: (10, 20) with 30 by 40 gives 10, 20, 40,
        // 60, and Width() is 30 again.
        right = tl.x + s.cx;
        bottom = tl.y + s.cy;
    }

    constexpr int Width() const
    {
        // Negative for an unnormalised rectangle; call NormalizeRect first when a size is needed.
        return right - left;
    }
    constexpr int Height() const
    {
        return bottom - top;
    }
    constexpr CSize Size() const
    {
        return {Width(), Height()};
    }
    constexpr CPoint TopLeft() const
    {
        return {left, top};
    }
    constexpr CPoint BottomRight() const
    {
        return {right, bottom};
    }
    constexpr CPoint CenterPoint() const
    {
        // Integer halves round toward zero: 0,0,5,5 centres on 2,2.
        return {(left + right) / 2, (top + bottom) / 2};
    }
    constexpr bool IsRectEmpty() const
    {
        // Also true for inverted rectangles, so 10,10,5,5 counts as empty though its Width() is
        // nonzero.
        return right <= left || bottom <= top;
    }
    constexpr bool PtInRect(const POINT& p) const
    {
        // Half-open: in 0,0,10,10 the point 9,9 is inside and 10,10 is outside.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty()
    {
        SetRect(0, 0, 0, 0);
    }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const POINT& p)
    {
        OffsetRect(p.x, p.y);
    }
    void InflateRect(int dx, int dy)
    {
        // Grows by dx on both left and right, so Width() rises by 2*dx; a negative value shrinks
        // it.
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy)
    {
        // Shrinking is growing by the negated amounts; deflating 0,0,10,10 by 6,6 gives 6,6,4,4,
        // which IsRectEmpty reports as empty.
        InflateRect(-dx, -dy);
    }
    void DeflateRect(int l, int t, int r, int b)
    {
        InflateRect(-l, -t, -r, -b);
    }
    void NormalizeRect()
    {
        // Swaps each inverted pair: 10,10,5,5 becomes 5,5,10,10.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Both rectangles normalised; an empty result is set to 0,0,0,0 and gives FALSE.
    BOOL IntersectRect(const RECT& a, const RECT& b)
    {
        // r is computed before *this changes, so a or b may be *this itself; 0,0,10,10 with
        // 5,5,20,20 gives 5,5,10,10, while 0,0,5,5 and 5,5,10,10 only touch at a corner and give
        // FALSE.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty())
        {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
