// A maintenance group: a named set of motorised dampers tested together, with the start delay
// waited before its first damper and the template it belongs to.
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <map>

class CWrtnGrpCard : public NMr::CCard
{
  public:
    // One member damper: its output row and its module.
    class CKlappe
    {
      public:
        LONG m_nIoId = 0; // MelderEAID of the output row
        CString m_strBez; // the output's identifier
        CString m_strOrt; // MelderOrt
        CString m_strSnr; // MelderSNr
    };
    // The dampers by identifier, in the order of the identifiers' characters.
    using TKlappen = std::map<CString, CKlappe>;

    CWrtnGrpCard() = default;
    CWrtnGrpCard(const CWrtnGrpCard& other);
    CWrtnGrpCard& operator=(const CWrtnGrpCard& other);

    // Id 0, empty names, start delay and template 0, no dampers.
    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    // Enters the damper under its identifier; one already there is replaced.
    void AddKlappe(const CKlappe& klappe)
    {
        m_klappen[klappe.m_strBez] = klappe;
    }

    int m_nId = 0; // wg_Id; 0 while not stored
    CString m_strName;
    int m_nStartDelay = 0; // seconds
    int m_nTmplId = 0;     // wg_WtId, 0 = no template; written by the template manager only
    CString m_strTmplName; // wg_WtKn
    TKlappen m_klappen;
};
