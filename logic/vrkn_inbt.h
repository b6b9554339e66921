// What commissioning asks of the logic links and the markers (IInbtVrkn): the managers while it
// runs, the markers numbered anew, the ordering of the links and their upload to the central unit.
// The application installs the one object with SetInbtVrkn(&GetInbtVrkn...).
#pragma once

#include "link/inbt_hooks.h"

class CInbtVrkn : public IInbtVrkn
{
  public:
    void Open(NMr::CMngr* pListener) override;
    void Close(NMr::CMngr* pListener) override;
    void RenumberMarkers() override;
    BOOL OrderVrkn(std::vector<CUnplaced>& unplaced) override;
    bool SendToZntr(CString& sLeftOut) override;
    bool IsKeyword(const CString& sText) const override;

  private:
    bool m_bMadeMrkr = false;
    bool m_bMadeVrkn = false;
};

// The program's one commissioning side of the links.
CInbtVrkn& GetInbtVrknLinks();
