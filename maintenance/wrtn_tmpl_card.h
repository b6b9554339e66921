// A maintenance template ("Wartungsvorlage"): a named set of maintenance groups from which
// maintenance runs are made. The groups keep the assignment in their own rows.
#pragma once

#include "framework/mr.h"
#include "maintenance/wrtn_grp_card.h"
#include "platform/base/cstring.h"

#include <vector>

class CWrtnTmplCard : public NMr::CCard
{
  public:
    CWrtnTmplCard() = default;
    // Copies id, name and description; the groups stay as they are.
    CWrtnTmplCard(const CWrtnTmplCard& other);
    CWrtnTmplCard& operator=(const CWrtnTmplCard& other);

    // Id 0, empty name and description; the groups stay.
    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    // The group of that id in the list; -1 when it has none.
    int FindGroup(int nGrpId) const;

    int m_nId = 0; // wt_Id; 0 while not stored
    CString m_strName;
    CString m_strDescriptor;
    // The groups of the template; of each only its id and name are used.
    std::vector<CWrtnGrpCard> m_groups;
};
