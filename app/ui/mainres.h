// The resources of the main window: command ids, the menu, the accelerators, the toolbar,
// the command strings (prompt and tool tip), the toolbar's pictures, the state icons and the logo.
#pragma once

#include "app/core/cmdids.h"
#include "platform/base/stdids.h"
#include "platform/ui/menu.h"

// The main window's resource id (menu, accelerators, toolbar, title string).
inline constexpr UINT IDR_MAINFRAME = 128;

// The commands of the menu and the toolbar are in app/core/cmdids.h.

// Status-bar indicators of the main window
inline constexpr UINT ID_INDICATOR_DATE = 59142;
inline constexpr UINT ID_INDICATOR_TIME = 59143;
inline constexpr UINT ID_INDICATOR_STATUS = 59144;
inline constexpr UINT ID_INDICATOR_STATE = 59145;

// Pictures
inline constexpr int IDB_VIEW_LOGO = 172;
inline constexpr int IDI_ZNTR_SILENT = 190;    // the central unit does not answer
inline constexpr int IDI_ZNTR_IDLE = 191;      // connected and idle
inline constexpr int IDI_PORT_CLOSED = 192;    // the serial port is not open
inline constexpr int IDI_LINK_UNDECIDED = 194; // not known yet whether the unit answers
inline constexpr int IDI_OTHER_PROTOCOL = 195; // MODBUS-RTU or 3964R on the line
inline constexpr int IDI_LINE_RECEIVED = 202;  // a line was received
inline constexpr int IDI_LINE_SENT = 203;      // a line or a block was sent

namespace NApp
{
const NMenu::CMenuTemplate& MainMenu();
const NMenu::CAccelTemplate& MainAccelerators();
const NMenu::CToolBarTemplate& MainToolBar();
// Registers the strings, the toolbar's pictures, the icons and the logo (once).
void RegisterMainResources();
} // namespace NApp
