// The command ids of the menus, the toolbar and the main view.
#pragma once

#include "platform/base/wintypes.h"

// Each id must differ from every other id in this list, since a command is told apart only by its
// number; the numbers are not consecutive, so a new command needs one not used here.
inline constexpr UINT ID_SETTINGS = 32771;
inline constexpr UINT ID_MLDR = 32772;
inline constexpr UINT ID_VRKN = 32773;
inline constexpr UINT ID_INBT = 32774;
inline constexpr UINT ID_WCHN = 32775;
inline constexpr UINT ID_WCHN_NOP = 32776;
inline constexpr UINT ID_WRTN = 32778;
inline constexpr UINT ID_SIMULATION = 32779;
inline constexpr UINT ID_MRKR = 32781;
inline constexpr UINT ID_PROJECT_NEW = 32791;
inline constexpr UINT ID_PROJECT_OPEN = 32792;
inline constexpr UINT ID_PROJECT_COPY = 32793;
inline constexpr UINT ID_PROJECT_DELETE = 32794;
inline constexpr UINT ID_TERMINAL = 32796;
inline constexpr UINT ID_TEST_3964 = 32803;
inline constexpr UINT ID_TEST_MODBUS = 32805;
inline constexpr UINT ID_LOGFILE = 32806;
inline constexpr UINT ID_TEST_PC = 32809;
inline constexpr UINT ID_SHOW_STATE = 32814;
inline constexpr UINT ID_SHOW_PROTOCOL = 32815;
// ID_LOGIN and ID_USER_ADMIN are the commands that CLogin::OnLogin and CLogin::OnUserAdmin carry
// out; the second is enabled only while CLogin::CanUserAdmin holds.
inline constexpr UINT ID_LOGIN = 32822;
inline constexpr UINT ID_USER_ADMIN = 32823;
inline constexpr UINT ID_FACTORY_RESET = 32833;
inline constexpr UINT ID_PROJECT_INFO = 32837;
inline constexpr UINT ID_BACNET_REBUILD = 32853;
inline constexpr UINT ID_DATA_SYNC = 32857;
inline constexpr UINT ID_READ_LAST_IO = 32858;
inline constexpr UINT ID_WRTN_GRP = 32861;
inline constexpr UINT ID_WRTN_TMPL = 32862;
inline constexpr UINT ID_BACNET_OBJECTS = 32863;
inline constexpr UINT ID_WRTN_LOGS = 32865;
inline constexpr UINT ID_OPERATING_LOGS = 32866;
