// The current card of the link's managers (the central-unit manager, commissioning): an id, a
// text and a value. They keep no records of their own; the card is what the manager base asks
// for. Copying it between cards does nothing, and any two compare equal.
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"

class CZntrCard : public NMr::CCard
{
  public:
    void Clear() override;
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    int m_nId = 0;
    CString m_sText;
    int m_nValue = 0;
};

// Commissioning's current card is of the same kind.
using CInbtCard = CZntrCard;
