// Dialog data exchange with the controls: texts and numbers of edits, check boxes, radio
// groups, combo and list selections, control members; the checks with their German refusals.
// Each runs inside DoDataExchange (pDX->m_bSaveAndValidate: TRUE reads, FALSE loads).
#pragma once

#include "platform/base/ddx.h"

class CWnd;

// The control's window becomes rControl (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Edit texts and numbers. A text that is no number is refused ("Geben Sie eine ganze Zahl ein.").
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value); // also DWORD
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);

// Check box: 0, 1 (2 for the third state).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Radio group that begins with nIDC: the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo and list boxes: the selected index (-1 none) or text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);

// Checks, right after the exchange of their control. Loading, DDV_MaxChars limits the edit.
void DDV_MaxChars(CDataExchange* pDX, const char* value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
