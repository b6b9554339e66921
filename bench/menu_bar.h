// The program's main menu as a plain Qt menu bar (texts only), for the bare peer windows.
#pragma once

#include "app/ui/mainres.h"

#include <QMenuBar>

#include <vector>

namespace NBench
{

inline void AddMenuItems(QMenu* menu, const std::vector<NMenu::CMenuItem>& items)
{
    for (const NMenu::CMenuItem& item : items)
    {
        if (item.separator)
            menu->addSeparator();
        else if (item.popup)
            AddMenuItems(menu->addMenu(QString::fromUtf8(item.text.c_str())), item.children);
        else
            menu->addAction(QString::fromUtf8(item.text.c_str()));
    }
}

inline void AddMainMenu(QMenuBar* bar)
{
    for (const NMenu::CMenuItem& popup : NApp::MainMenu().items)
        AddMenuItems(bar->addMenu(QString::fromUtf8(popup.text.c_str())), popup.children);
}

} // namespace NBench
