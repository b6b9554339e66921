// Dialog resources: each dialog declares its controls once, in code, as a tree of items that
// Qt layouts place (labels beside fields, group boxes, a row of buttons). No coordinates: the
// window takes the size its texts need at any font.
//
//   const NDlg::CDlgTemplate& LoginTemplate()
//   {
//       using namespace NDlg;
//       static const CDlgTemplate res{154, "Anmeldung zur TVX4800 Quarnel", {
//           Picture(IDC_STATIC, 174),
//           Group("Benutzerinformationen", {
//               Field("Benutzername", Edit(1180, ES_UPPERCASE | ES_AUTOHSCROLL).Chars(16)),
//               Field("Kennwort", Edit(1181, ES_PASSWORD).Chars(16)),
//           }),
//           Buttons({Push(IDOK, "&OK", BS_DEFPUSHBUTTON)}),
//       }};
//       return res;
//   }
#pragma once

#include "platform/base/wintypes.h"

#include <initializer_list>
#include <string>
#include <vector>

class CWnd;
class QPixmap;
class QWidget;

inline constexpr int IDC_STATIC = -1;

// Window and control styles (the ones the layer honours)
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_PUSHLIKE = 0x1000; // a check box drawn as a button that stays pressed
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD LBS_SORT = 0x0002;

// Control notifications (HIWORD of a WM_COMMAND's wParam; the control's handle in lParam).
// Edits, lists and spins tell what the user did, not what the program set.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT BN_DOUBLECLICKED = 5;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;

namespace NDlg
{

enum class EItem
{
    Column,       // items one below the other
    Row,          // items side by side
    Group,        // a group box around a column
    Field,        // a label beside its control; fields that follow each other share their columns
    Buttons,      // a row of buttons at the right
    ButtonColumn, // a column of buttons at the top
    Stretch,      // empty room that grows
    Edit,
    Static,
    Picture,
    Check,
    Radio,
    Push,
    Combo,
    List,
    Progress,
    Spin,
    IpAddress, // the IP address control (platform/ui/ipaddress.h)
    Custom,    // a place held for a window the dialog makes itself (the grid: DDX_Grid)
};

struct CDlgItem
{
    EItem kind = EItem::Column;
    int id = IDC_STATIC;
    std::string text;
    DWORD style = 0;
    int chars = 0; // width in average characters, 0: as the layout gives
    int lines = 0; // height in text lines (multi-line edits, lists, custom windows)
    int grow = 0;  // its share of the room its row or column has beyond what it asks, 0: as its kind
    bool hidden = false;
    bool groupStart = false; // a radio button that begins a new group
    int bitmap = 0;          // the bitmap of a picture
    std::vector<CDlgItem> children;

    // Modifiers, for writing items compactly.
    CDlgItem Chars(int n) const;
    CDlgItem Lines(int n) const;
    // The item's share of the room its row or column has to give (items without a share then
    // keep the size they ask for).
    CDlgItem Grow(int n) const;
    CDlgItem Hidden() const;
    CDlgItem Disabled() const;
    // Starts a new radio group (radio buttons that follow each other form one group).
    CDlgItem NewGroup() const;
};

using Items = std::initializer_list<CDlgItem>;

CDlgItem Column(Items items);
CDlgItem Row(Items items);
CDlgItem Group(const char* text, Items items);
CDlgItem Group(int id, const char* text, Items items);
CDlgItem Field(const char* label, const CDlgItem& control);
CDlgItem Field(int labelId, const char* label, const CDlgItem& control);
CDlgItem Buttons(Items buttons);
CDlgItem ButtonColumn(Items buttons);
CDlgItem Stretch();
CDlgItem Edit(int id, DWORD style = 0);
CDlgItem Static(const char* text);
CDlgItem Static(int id, const char* text);
// A picture of the bitmap registered under bitmapId (NPlat::SetBitmap).
CDlgItem Picture(int id, int bitmapId);
CDlgItem Check(int id, const char* text, DWORD style = 0);
CDlgItem Radio(int id, const char* text);
CDlgItem Push(int id, const char* text, DWORD style = 0);
CDlgItem Combo(int id, DWORD style = CBS_DROPDOWNLIST);
CDlgItem List(int id, DWORD style = 0);
CDlgItem Progress(int id);
CDlgItem Spin(int id);
CDlgItem IpAddress(int id);
CDlgItem Custom(int id, const char* className);

// One dialog resource: its id, caption and the items from top to bottom.
struct CDlgTemplate
{
    int id = 0;
    std::string caption;
    std::vector<CDlgItem> items;

    CDlgTemplate(int nId, const char* szCaption, Items body) : id(nId), caption(szCaption), items(body)
    {
    }
};

// Makes the controls of the template inside the widget and lays them out. Control
// notifications go to pOwner as WM_COMMAND.
void Build(QWidget* widget, const CDlgTemplate& res, CWnd* pOwner);
// Makes one control as a child of the window, which places it itself (no layout) and gets its
// notifications; null when the window has no widget.
QWidget* MakeChild(const CDlgItem& item, CWnd* pParent);

} // namespace NDlg

namespace NPlat
{
// Bitmaps of the program by resource id, for picture controls.
void SetBitmap(int nId, const QPixmap& bitmap);
QPixmap GetBitmap(int nId);
// Icons of the program by resource id (SS_ICON statics, the status bar).
void SetIcon(int nId, const QPixmap& icon);
QPixmap GetIcon(int nId);
// True while the program itself changes a control: edits, lists and spins stay silent then.
bool InQuietChange();
class CQuietChange
{
  public:
    CQuietChange();
    ~CQuietChange();
    CQuietChange(const CQuietChange&) = delete;
    CQuietChange& operator=(const CQuietChange&) = delete;
};
} // namespace NPlat
