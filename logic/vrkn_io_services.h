// The links' answers to the module model (whether an identifier is used, renaming it), on the
// link editor's manager while the editor is open, else on a manager of their own for the call.
// The application installs one instance at start-up (NMldr::SetVrknServices).
#pragma once

#include "project/vrkn_services.h"

class CVrknIoServices : public NMldr::IVrknServices
{
  public:
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override;
    std::vector<CString> GetUsers(const CString& strIo) override;
    int RenameIo(const CString& strOld, const CString& strNew) override;
    int RenameIos(const std::vector<std::pair<CString, CString>>& renames) override;
};
