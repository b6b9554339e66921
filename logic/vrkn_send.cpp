/*
 * Adapts the central-unit manager that GetZntrVrkn returns to IVrknZntrLink for the link editor's
 * send. Each query asks for the manager anew and answers false when there is none, and
 * GetVrknZntrLink hands out one function-local instance shared by every caller.
 */
#include "logic/vrkn_send.h"

#include "link/vrkn_hooks.h"

namespace
{

class CZntrLink : public IVrknZntrLink
{
  public:
    bool IsConnected() const override
    {
        return GetZntrVrkn() && GetZntrVrkn()->IsConnected();
    }
    void SetWchnResume(bool bResume) override
    {
        if (IZntrVrkn* pZntr = GetZntrVrkn())
            pZntr->SetRestoreWchn(bResume ? 1 : 0);
    }
    bool GetWchnResume() const override
    {
        return GetZntrVrkn() && GetZntrVrkn()->GetRestoreWchn();
    }
    bool IsVrknUploadRunning() const override
    {
        return GetZntrVrkn() && GetZntrVrkn()->IsVrknUploadRunning();
    }
};

} // namespace

IVrknZntrLink& GetVrknZntrLink()
{
    static CZntrLink s_link;
    return s_link;
}
