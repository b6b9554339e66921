#include "platform/base/msgbox.h"

#include <cstdio>
#include <mutex>

namespace NPlat
{
namespace
{
CSeam<int(const MsgBoxArgs&)> g_seam;
std::mutex g_mutex; // of the application's name
CString g_appName = "TVX4800";

// Without an installed handler there is nobody to ask: the box is written to stderr and
// answered with the safe choice (Cancel or No where the box offers it).
int NoScreenAnswer(const MsgBoxArgs& a)
{
    std::fprintf(stderr, "[%s] %s\n", a.caption.GetString(), a.text.GetString());
    switch (a.flags & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}
} // namespace

namespace
{
thread_local int t_nModalLoops = 0;
}

CModalLoop::CModalLoop()
{
    ++t_nModalLoops;
}

CModalLoop::~CModalLoop()
{
    --t_nModalLoops;
}

int MessageBox(HWND hOwner, const char* text, const char* caption, UINT flags)
{
    MsgBoxArgs args{hOwner, CString(text), CString(caption ? caption : GetAppName().GetString()), flags};
    const CModalLoop loop;
    return g_seam.Call(NoScreenAnswer, args);
}

int ModalLoopsOpen()
{
    return t_nModalLoops;
}

MsgBoxHandler SetMessageBoxHandler(MsgBoxHandler handler)
{
    return g_seam.Set(std::move(handler));
}

void SetAppName(const char* name)
{
    std::lock_guard lock(g_mutex);
    g_appName = name ? name : "";
}

CString GetAppName()
{
    std::lock_guard lock(g_mutex);
    return g_appName;
}

} // namespace NPlat

int AfxMessageBox(const char* text, UINT nType, UINT /*nIDHelp*/)
{
    return NPlat::MessageBox(nullptr, text, nullptr, nType);
}
