// The links' answers to the module model (whether an identifier is used, renaming it, the words
// of the link language), on the link editor's manager while the editor is open, else on a
// manager of their own for the call. The application installs one instance at start-up
// (NMldr::SetVrknServices).
#pragma once

#include "project/vrkn_services.h"

class CVrknIoServices : public NMldr::IVrknServices
{
  public:
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override;
    std::vector<CString> GetUsers(const CString& strIo) override;
    // In the logic links' outputs and operands (NVrknRename::RenameIos).
    CString RenameIos(const NMldr::TIoRenames& renames) override;
    CString GetLinkWord(const CString& strText) override;
};
