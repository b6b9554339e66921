// The standard controls of dialogs as windows: a member of the dialog class becomes a control's
// window through DDX_Control and offers the control's operations.
#pragma once

#include "platform/ui/wnd.h"

inline constexpr int CB_ERR = -1;
inline constexpr int LB_ERR = -1;

struct HICON__;
using HICON = HICON__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;

namespace NPlat
{
// The icon (scaled to cx x cy) or the bitmap registered under the resource id; null when there
// is none. The same arguments give the same handle.
HICON LoadIconRes(int nId, int cx = 16, int cy = 16);
HBITMAP LoadBitmapRes(int nId);
} // namespace NPlat

class CStatic : public CWnd
{
  public:
    // A text, or with SS_BITMAP or SS_ICON a picture (SS_CENTERIMAGE centres it), made as a
    // child of the window in code.
    BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    // The picture of a picture static; the previous one.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const
    {
        return m_hIcon;
    }
    HBITMAP SetBitmap(HBITMAP hBitmap);

  private:
    void ShowPicture(const void* handle);

    HICON m_hIcon = nullptr;
    HBITMAP m_hBitmap = nullptr;
};

class CButton : public CWnd
{
  public:
    // A push button, or with BS_AUTOCHECKBOX a check box, made as a child of the window in code.
    BOOL Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetCheck(int nCheck);
    int GetCheck() const;
};

class CEdit : public CWnd
{
  public:
    // At most n characters (0: no limit).
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    // Selects from nStart to nEnd (-1: to the end); (-1, 0) removes the selection.
    void SetSel(int nStart, int nEnd);
    void ReplaceSel(const char* text);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetLineCount() const;
    // Scrolls by whole lines (multi-line edits).
    void LineScroll(int nLines);
};

// Combo boxes and list boxes: entries with a text and a number each; indexes from 0.
class CComboBox : public CWnd
{
  public:
    // Adds at the end, or in order when the box sorts; the index of the new entry.
    int AddString(const char* text);
    int InsertString(int nIndex, const char* text);
    int DeleteString(int nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; CB_ERR for an index outside the box.
    int SetCurSel(int nSelect);
    void GetLBText(int nIndex, CString& text) const;
    // The first entry from after nStartAfter that begins with the text (case ignored), or CB_ERR.
    int FindString(int nStartAfter, const char* text) const;
    int FindStringExact(int nStartAfter, const char* text) const;
    // Selects the entry FindString finds; its index or CB_ERR.
    int SelectString(int nStartAfter, const char* text);
    int SetItemData(int nIndex, DWORD_PTR nData);
    DWORD_PTR GetItemData(int nIndex) const;
};

class CListBox : public CWnd
{
  public:
    int AddString(const char* text);
    int InsertString(int nIndex, const char* text);
    int DeleteString(int nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetText(int nIndex, CString& text) const;
    int FindString(int nStartAfter, const char* text) const;
    int FindStringExact(int nStartAfter, const char* text) const;
    int SelectString(int nStartAfter, const char* text);
    int SetItemData(int nIndex, DWORD_PTR nData);
    DWORD_PTR GetItemData(int nIndex) const;
};

class CProgressCtrl : public CWnd
{
  public:
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    int SetPos(int nPos);
    int GetPos() const;
    int SetStep(int nStep);
    // Moves on by the step (10 unless set); past the end it starts again at the lower end.
    int StepIt();
};

class CSpinButtonCtrl : public CWnd
{
  public:
    void SetRange32(int nLower, int nUpper);
    void SetRange(short nLower, short nUpper)
    {
        SetRange32(nLower, nUpper);
    }
    int SetPos(int nPos);
    int GetPos() const;
};
