/*
 * Answers the module model's questions about identifiers through the link manager. OnLinkManager
 * runs the call on g_pVrknMngr when it is set; otherwise it builds a CVrknMngr for that one call,
 * whose constructor creates any missing output or symbol table. Renaming and link words need no
 * manager.
 */
#include "logic/vrkn_io_services.h"

#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_rename.h"

namespace
{

template <class F> auto OnLinkManager(F fn)
{
    if (g_pVrknMngr)
        return fn(*g_pVrknMngr);
    CVrknMngr mngr;
    return fn(mngr);
}

} // namespace

BOOL CVrknIoServices::IsUsed(const CString& strIo, CString& strLinkName)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.IsUsed(strIo, strLinkName); });
}

std::vector<CString> CVrknIoServices::GetUsers(const CString& strIo)
{
    return OnLinkManager([&](CVrknMngr& mngr) { return mngr.GetUsers(strIo); });
}

CString CVrknIoServices::RenameIos(const NMldr::TIoRenames& renames)
{
    return NVrknRename::RenameIos({&NVrknRename::c_vrknTables}, renames);
}

CString CVrknIoServices::GetLinkWord(const CString& strText)
{
    return NVkPrg::GetLinkWord(strText);
}
