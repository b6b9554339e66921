#include "logic/vrkn_send.h"

#include "link/zntr_mngr.h"
#include "link/zntr_states.h"

namespace
{

class CZntrMngrLink : public IVrknZntrLink
{
  public:
    bool IsConnected() const override
    {
        return g_pZntrMngr && g_pZntrMngr->m_bConnected;
    }
    void SetWchnResume(bool bResume) override
    {
        if (g_pZntrMngr)
            g_pZntrMngr->m_bRestoreWchn = bResume ? 1 : 0;
    }
    bool GetWchnResume() const override
    {
        return g_pZntrMngr && g_pZntrMngr->m_bRestoreWchn;
    }
    bool IsVrknUploadRunning() const override
    {
        return g_pZntrMngr && g_pZntrMngr->m_nCmd == CZntrMngr::eCmdVrknUpload &&
               g_pZntrMngr->m_nTrfState >= ZNTR_MNGR_STATE_VK_START &&
               g_pZntrMngr->m_nTrfState <= ZNTR_MNGR_STATE_VK_STOP;
    }
};

} // namespace

IVrknZntrLink& GetVrknZntrLink()
{
    static CZntrMngrLink s_link;
    return s_link;
}
