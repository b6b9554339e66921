// Menus, accelerators and toolbars, declared once in code like the dialogs:
//
//   const NMenu::CMenuTemplate& MainMenu()
//   {
//       using namespace NMenu;
//       static const CMenuTemplate res{128, {
//           Popup("&Datei", {
//               Item(32791, "&Neu\tStrg+N"),
//               Separator(),
//               Item(ID_APP_EXIT, "&Beenden"),
//           }),
//       }};
//       return res;
//   }
//
// The text after a tab is what the menu shows as the item's key; the keys themselves are the
// accelerator table's. A toolbar names its commands in order (ID_SEPARATOR for a gap); its
// pictures are the bitmap registered under the toolbar's id, one image per button side by side.
//
// CMenu is a made menu: a window's menu bar or one of its popups. A window with a menu
// (CWnd::SetMenu) gets WM_INITMENUPOPUP before a popup opens, WM_MENUSELECT while the mouse
// moves over its items (nItemID 0 and nFlags 0xFFFF when the menu closes), and WM_COMMAND with
// the item's id (posted) when one is chosen.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/stdids.h"
#include "platform/base/wintypes.h"

#include <QPointer>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Menu item flags
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Accelerator flags
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

namespace NMenu
{

struct CMenuItem
{
    UINT id = 0;
    std::string text;
    bool separator = false;
    bool popup = false;
    std::vector<CMenuItem> children;
};

using Items = std::initializer_list<CMenuItem>;

CMenuItem Item(UINT id, const char* text);
CMenuItem Separator();
CMenuItem Popup(const char* text, Items items);

// A menu resource: its id and the popups of the menu bar.
struct CMenuTemplate
{
    int id = 0;
    std::vector<CMenuItem> items;

    CMenuTemplate(int nId, Items body) : id(nId), items(body)
    {
    }
};

// One key of an accelerator table: FVIRTKEY with FCONTROL, FSHIFT, FALT and a virtual key.
struct CAccel
{
    BYTE fVirt = FVIRTKEY;
    WORD key = 0;
    UINT cmd = 0;
};

struct CAccelTemplate
{
    int id = 0;
    std::vector<CAccel> keys;

    CAccelTemplate(int nId, std::initializer_list<CAccel> body) : id(nId), keys(body)
    {
    }
};

// A toolbar resource: button size and the commands in order (ID_SEPARATOR for a gap).
struct CToolBarTemplate
{
    int id = 0;
    int cx = 16;
    int cy = 15;
    std::vector<UINT> buttons;

    CToolBarTemplate(int nId, int nWidth, int nHeight, std::initializer_list<UINT> body)
        : id(nId), cx(nWidth), cy(nHeight), buttons(body)
    {
    }
};

// The Qt key sequence of an accelerator key; empty for a key the layer does not map.
int QtKeyOf(const CAccel& accel);

} // namespace NMenu

class CMenu
{
  public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Makes the menu bar of the template; FALSE when this menu was made already.
    BOOL LoadMenu(const NMenu::CMenuTemplate& res);
    // An empty popup menu (items come with AppendMenu).
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);

    // The item's previous state (MF_GRAYED, MF_CHECKED), or (UINT)-1 when there is no such item.
    UINT EnableMenuItem(UINT nIDItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDItem, UINT nCheck);
    // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR of the item, or (UINT)-1.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // Sets the text of an item (by command or position).
    BOOL SetMenuItemText(UINT nIDItem, const char* text, UINT nFlags = MF_BYCOMMAND);

    int GetMenuItemCount() const;
    // The command of the item at the position; (UINT)-1 for a popup, 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    // The popup at the position, or null.
    CMenu* GetSubMenu(int nPos) const;

    // The Qt side: a menu bar or a popup menu.
    QWidget* GetWidget() const;
    QMenuBar* GetMenuBar() const;
    QMenu* GetQMenu() const;
    // The action of an item, searched in the popups as well; null when there is none.
    QAction* FindAction(UINT nIDItem, UINT nFlags = MF_BYCOMMAND) const;

    // The window that receives the menu's messages (CWnd::SetMenu sets it).
    void SetOwner(CWnd* pOwner);
    // The CMenu of a Qt popup made by this menu, or null.
    CMenu* FromQMenu(const QMenu* menu) const;

  private:
    void AddItems(QWidget* menu, const std::vector<NMenu::CMenuItem>& items);
    QAction* AddItem(QWidget* menu, const NMenu::CMenuItem& item);
    void Wire(QMenu* menu);
    std::vector<QAction*> Actions() const;

    QPointer<QWidget> m_pWidget;
    HWND m_hOwner = nullptr;
    bool m_bTop = true; // made by LoadMenu or CreatePopupMenu (not a wrapper of GetSubMenu)
    mutable std::map<const QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};
