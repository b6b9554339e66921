// What the MODBUS-RTU and 3964R test windows tell about the protocol the central unit speaks: a
// switch back to the PC protocol that the unit has not confirmed, a restart of the unit, and the
// question before a window closes while the unit still answers in the window's protocol.
#pragma once

#include "platform/base/cstring.h"

class CWnd;

namespace NTestWnd
{

// The box when the unit has not confirmed the switch to the PC protocol: why (empty: no reason
// known), and whether the unit has answered in the window's protocol (pszProtocol,
// "MODBUS-Protokoll") in this window.
CString NotConfirmed(const char* pszProtocol, const CString& strWhy, bool bUnitAnswered);

// The unit has printed its banner: it speaks the PC protocol again.
CString Restarted(const char* pszProtocol);

// Asked before the window closes while the unit answers in its protocol and has not confirmed
// the switch back: IDYES switch it first (the window closes once the unit confirms), IDNO close
// and leave it so (the user log keeps that), IDCANCEL stay. While the program is asked to end,
// nothing is asked: IDNO.
int AskSwitchBack(CWnd* pWnd, const char* pszProtocol);

} // namespace NTestWnd
