/*
 * Builds menus out of Qt widgets and answers the Win32-style CMenu calls on them. A template or
 * AppendMenu becomes QActions on a QMenuBar or QMenu. Each command action carries its id in a
 * dynamic property, and the owner window's handle sits in a property on the top widget, so a
 * signal handler climbs the Qt parents to find the window for WM_COMMAND, WM_MENUSELECT and
 * WM_INITMENUPOPUP. GetSubMenu hands out CMenu wrappers cached per QMenu and owned by the parent
 * CMenu, and they stay valid until DestroyMenu clears that cache.
 */
#include "platform/ui/menu.h"

#include "platform/base/strres.h"
#include "platform/ui/input.h"
#include "platform/ui/wnd.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace
{
// Dynamic property holding a command action's id, read back by IdOf.
const char* const kIdProperty = "tvxMenuId";
// Dynamic property holding the owner HWND as an integer. SetOwner puts it on the top widget only,
// and OwnerOf finds it by walking up the parents.
const char* const kOwnerProperty = "tvxMenuOwner";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A missing property converts to 0, so a separator or popup action reads as id 0.
UINT IdOf(const QAction* action)
{
    return action->property(kIdProperty).toUInt();
}

// The window that receives the messages of a menu: the owner set on its menu bar or its
// outermost popup.
CWnd* OwnerOf(const QObject* menu)
{
    // The nearest object carrying the property wins. Popups and actions are children of the menu
    // they sit in, so the climb ends at the bar or outermost popup. If the handle yields no CWnd,
    // the cast gives null and the callers send nothing.
    for (const QObject* o = menu; o; o = o->parent())
        if (const QVariant v = o->property(kOwnerProperty); v.isValid())
        {
            CMsgTarget* target = CMsgTarget::FromHandle(reinterpret_cast<HWND>(v.value<quintptr>()));
            return dynamic_cast<CWnd*>(target);
        }
    return nullptr;
}

// These are the flags that GetMenuState returns and that WM_MENUSELECT carries. An enabled item
// adds nothing, since MF_ENABLED is 0, and a checkable item that is not checked reports no
// MF_CHECKED.
UINT StateOf(const QAction* action)
{
    UINT state = 0;
    if (action->isSeparator())
        state |= MF_SEPARATOR;
    if (action->menu())
        state |= MF_POPUP;
    if (!action->isEnabled())
        state |= MF_GRAYED;
    if (action->isCheckable() && action->isChecked())
        state |= MF_CHECKED;
    return state;
}
} // namespace

namespace NMenu
{

CMenuItem Item(UINT id, const char* text)
{
    CMenuItem item;
    item.id = id;
    item.text = text;
    return item;
}

CMenuItem Separator()
{
    CMenuItem item;
    item.separator = true;
    return item;
}

CMenuItem Popup(const char* text, Items items)
{
    CMenuItem item;
    item.popup = true;
    item.text = text;
    item.children = items;
    return item;
}

// Letters and digits pass through because their virtual key codes equal the Qt key codes. F1 to
// F24 map by offset, and a fixed set of edit and navigation keys is listed. Any other key returns
// 0 before modifiers are added. Example: FVIRTKEY|FCONTROL with 'N' gives 'N' |
// Qt::ControlModifier, that is Ctrl+N.
int QtKeyOf(const CAccel& accel)
{
    int key = 0;
    const int vk = accel.key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = vk;
    else if (vk >= VK_F1 && vk <= VK_F1 + 23)
        key = Qt::Key_F1 + (vk - VK_F1);
    else
    {
        switch (vk)
        {
        case VK_BACK:
            key = Qt::Key_Backspace;
            break;
        case VK_DELETE:
            key = Qt::Key_Delete;
            break;
        case VK_INSERT:
            key = Qt::Key_Insert;
            break;
        case VK_RETURN:
            key = Qt::Key_Return;
            break;
        case VK_ESCAPE:
            key = Qt::Key_Escape;
            break;
        case VK_TAB:
            key = Qt::Key_Tab;
            break;
        case VK_SPACE:
            key = Qt::Key_Space;
            break;
        case VK_PRIOR:
            key = Qt::Key_PageUp;
            break;
        case VK_NEXT:
            key = Qt::Key_PageDown;
            break;
        case VK_HOME:
            key = Qt::Key_Home;
            break;
        case VK_END:
            key = Qt::Key_End;
            break;
        case VK_LEFT:
            key = Qt::Key_Left;
            break;
        case VK_RIGHT:
            key = Qt::Key_Right;
            break;
        case VK_UP:
            key = Qt::Key_Up;
            break;
        case VK_DOWN:
            key = Qt::Key_Down;
            break;
        default:
            return 0;
        }
    }
    // Modifiers are OR-ed into the same int, the combined key form that Qt key sequences accept.
    if (accel.fVirt & FCONTROL)
        key |= Qt::ControlModifier;
    if (accel.fVirt & FSHIFT)
        key |= Qt::ShiftModifier;
    if (accel.fVirt & FALT)
        key |= Qt::AltModifier;
    return key;
}

} // namespace NMenu

CMenu::CMenu() = default;

// DestroyMenu also drops the submenu wrappers, so pointers from GetSubMenu are invalid afterwards.
CMenu::~CMenu()
{
    DestroyMenu();
}

// The bar has no Qt parent yet; DestroyMenu deletes it unless a window has taken it as a child by
// then. Nested popups are wired by AddItem.
BOOL CMenu::LoadMenu(const NMenu::CMenuTemplate& res)
{
    if (m_pWidget)
        return FALSE;
    auto* bar = new QMenuBar();
    m_pWidget = bar;
    m_bTop = true;
    AddItems(bar, res.items);
    return TRUE;
}

// AddItem wires only nested popups, so this empty top popup gets its show and hide handlers here.
BOOL CMenu::CreatePopupMenu()
{
    if (m_pWidget)
        return FALSE;
    auto* menu = new QMenu();
    m_pWidget = menu;
    m_bTop = true;
    Wire(menu);
    return TRUE;
}

// The wrapper cache is cleared even without a widget, so a repeated call returns FALSE with
// nothing left.
BOOL CMenu::DestroyMenu()
{
    m_subMenus.clear();
    if (!m_pWidget)
        return FALSE;
    // A menu that a window took is the window's; an unattached one goes now.
    if (m_bTop && !m_pWidget->parent())
        delete m_pWidget.data();
    // m_pWidget is a QPointer, which also goes null if Qt deletes the widget first, so later calls
    // see no widget rather than a deleted one.
    m_pWidget = nullptr;
    return TRUE;
}

void CMenu::AddItems(QWidget* menu, const std::vector<NMenu::CMenuItem>& items)
{
    for (const NMenu::CMenuItem& item : items)
        AddItem(menu, item);
}

// Every action and popup is parented to menu, so Qt deletes them together and OwnerOf can climb
// from an action. For a popup, the returned action is its menuAction, which FindAction and
// GetSubMenu recognize through a->menu().
QAction* CMenu::AddItem(QWidget* menu, const NMenu::CMenuItem& item)
{
    QAction* action = nullptr;
    if (item.separator)
    {
        action = new QAction(menu);
        action->setSeparator(true);
    }
    else if (item.popup)
    {
        auto* popup = new QMenu(Q(item.text), menu);
        Wire(popup);
        AddItems(popup, item.children);
        action = popup->menuAction();
    }
    else
    {
        action = new QAction(Q(item.text), menu);
        // Only command items get an id property; separators and popups read as 0.
        action->setProperty(kIdProperty, item.id);
        // The prompt the frame shows in its status bar while the item is under the mouse.
        action->setStatusTip(QString::fromUtf8(NPlat::StringResPart(item.id, 0).GetString()));
        // The action is the connection context, so the handler goes away with it. Posting rather
        // than sending lets the menu finish closing before the command runs.
        QObject::connect(action, &QAction::triggered, action, [action]() {
            // Chosen items arrive as commands once the menu has closed, as in Win32.
            if (CWnd* owner = OwnerOf(action->parent()))
                owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(action)), 0), 0);
        });
        // Sent at once with the item's id and current MF_ flags, so the owner can follow the item
        // under the mouse.
        QObject::connect(action, &QAction::hovered, action, [action]() {
            if (CWnd* owner = OwnerOf(action->parent()))
                owner->SendMessage(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(IdOf(action)), StateOf(action)), 0);
        });
    }
    menu->addAction(action);
    return action;
}

// For aboutToShow, the QMenu must be reachable from the owner's GetMenu(); otherwise no CMenu is
// found and nothing is sent. The index is the popup's position among its parent's actions. An
// outermost popup, or one not found (-1), gives 0.
void CMenu::Wire(QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu]() {
        CWnd* owner = OwnerOf(menu);
        CMenu* top = owner ? owner->GetMenu() : nullptr;
        CMenu* popup = top ? top->FromQMenu(menu) : nullptr;
        if (!popup)
            return;
        int index = 0;
        if (const QWidget* parent = menu->parentWidget())
            index = static_cast<int>(parent->actions().indexOf(menu->menuAction()));
        owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(std::max(index, 0), FALSE));
    });
    // aboutToHide fires for nested popups too; only a popup whose parent widget is not a QMenu
    // ends the menu.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu]() {
        // The outermost popup closes: the menu ends.
        if (qobject_cast<QMenu*>(menu->parentWidget()))
            return;
        if (CWnd* owner = OwnerOf(menu))
            owner->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    });
}

// Only MF_SEPARATOR picks the item kind; anything else becomes a command item with the given id. A
// null text becomes empty, and the state flags are applied to the new action afterwards.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem)
{
    if (!m_pWidget)
        return FALSE;
    NMenu::CMenuItem item;
    item.separator = (nFlags & MF_SEPARATOR) != 0;
    item.id = static_cast<UINT>(nIDNewItem);
    item.text = lpszNewItem ? lpszNewItem : "";
    QAction* action = AddItem(m_pWidget, item);
    // MF_GRAYED and MF_DISABLED both clear the action's single enabled state.
    action->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
    if (nFlags & MF_CHECKED)
    {
        action->setCheckable(true);
        action->setChecked(true);
    }
    return TRUE;
}

// Only this menu's own actions; the list is empty when no widget exists.
std::vector<QAction*> CMenu::Actions() const
{
    std::vector<QAction*> list;
    if (m_pWidget)
        for (QAction* a : m_pWidget->actions())
            list.push_back(a);
    return list;
}

// By position, only this menu is indexed. By command, the search goes depth first, entering each
// popup through its cached wrapper before later items, so the first match in menu order wins.
// Example: bar [File{New 32791}] with id 32791 enters popup 0 and returns New.
QAction* CMenu::FindAction(UINT nIDItem, UINT nFlags) const
{
    const std::vector<QAction*> actions = Actions();
    if (nFlags & MF_BYPOSITION)
        return nIDItem < actions.size() ? actions[nIDItem] : nullptr;
    for (std::size_t i = 0; i < actions.size(); ++i)
    {
        QAction* a = actions[i];
        if (a->menu())
        {
            if (QAction* found = GetSubMenu(static_cast<int>(i))->FindAction(nIDItem, nFlags))
                return found;
        }
        else if (!a->isSeparator() && IdOf(a) == nIDItem)
            return a;
    }
    return nullptr;
}

// Only MF_BYPOSITION of nEnable picks the lookup mode. The previous state is MF_ENABLED (0) or
// MF_GRAYED, never MF_DISABLED.
UINT CMenu::EnableMenuItem(UINT nIDItem, UINT nEnable)
{
    QAction* a = FindAction(nIDItem, nEnable & MF_BYPOSITION);
    if (!a)
        return static_cast<UINT>(-1);
    const UINT previous = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(nEnable & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDItem, UINT nCheck)
{
    QAction* a = FindAction(nIDItem, nCheck & MF_BYPOSITION);
    if (!a)
        return static_cast<UINT>(-1);
    const UINT previous = a->isCheckable() && a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // Only a checked item shows a mark, as in Win32.
    const bool checked = (nCheck & MF_CHECKED) != 0;
    // With checkable tied to checked, a later query of an unchecked item sees isCheckable false
    // and reports MF_UNCHECKED.
    a->setCheckable(checked);
    a->setChecked(checked);
    return previous;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const QAction* a = FindAction(nID, nFlags & MF_BYPOSITION);
    return a ? StateOf(a) : static_cast<UINT>(-1);
}

// When no item matches, rString is cleared, so the result is 0.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const QAction* a = FindAction(nIDItem, nFlags & MF_BYPOSITION);
    rString = a ? CString(a->text().toUtf8().constData()) : CString();
    return rString.GetLength();
}

BOOL CMenu::SetMenuItemText(UINT nIDItem, const char* text, UINT nFlags)
{
    QAction* a = FindAction(nIDItem, nFlags & MF_BYPOSITION);
    if (!a)
        return FALSE;
    a->setText(QString::fromUtf8(text ? text : ""));
    return TRUE;
}

// -1 without a widget, which tells it apart from an empty menu's 0.
int CMenu::GetMenuItemCount() const
{
    return m_pWidget ? static_cast<int>(m_pWidget->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    const std::vector<QAction*> actions = Actions();
    if (nPos < 0 || nPos >= static_cast<int>(actions.size()))
        return static_cast<UINT>(-1);
    const QAction* a = actions[static_cast<std::size_t>(nPos)];
    if (a->menu())
        return static_cast<UINT>(-1);
    return a->isSeparator() ? 0 : IdOf(a);
}

// One wrapper is made per QMenu and kept in the mutable cache, so repeated calls return the same
// pointer. m_bTop false stops DestroyMenu from deleting a QMenu that belongs to its parent widget.
CMenu* CMenu::GetSubMenu(int nPos) const
{
    const std::vector<QAction*> actions = Actions();
    if (nPos < 0 || nPos >= static_cast<int>(actions.size()))
        return nullptr;
    QMenu* sub = actions[static_cast<std::size_t>(nPos)]->menu();
    if (!sub)
        return nullptr;
    std::unique_ptr<CMenu>& wrapper = m_subMenus[sub];
    if (!wrapper)
    {
        wrapper = std::make_unique<CMenu>();
        wrapper->m_pWidget = sub;
        wrapper->m_bTop = false;
    }
    return wrapper.get();
}

// Searches this menu and then each popup depth first, creating cached wrappers for every popup it
// passes.
CMenu* CMenu::FromQMenu(const QMenu* menu) const
{
    if (!menu)
        return nullptr;
    if (m_pWidget == menu)
        return const_cast<CMenu*>(this);
    const int count = GetMenuItemCount();
    for (int i = 0; i < count; ++i)
        if (CMenu* sub = GetSubMenu(i))
            if (CMenu* found = sub->FromQMenu(menu))
                return found;
    return nullptr;
}

QWidget* CMenu::GetWidget() const
{
    return m_pWidget.data();
}

QMenuBar* CMenu::GetMenuBar() const
{
    return qobject_cast<QMenuBar*>(m_pWidget.data());
}

QMenu* CMenu::GetQMenu() const
{
    return qobject_cast<QMenu*>(m_pWidget.data());
}

// The handle is stored rather than the CWnd, so OwnerOf resolves it again on each message. Without
// a widget, only m_hOwner is kept and no property is set.
void CMenu::SetOwner(CWnd* pOwner)
{
    m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    if (m_pWidget)
        m_pWidget->setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(m_hOwner)));
}
