// A logic link: outputs driven by the value of a condition.
#pragma once

#include "framework/mr.h"
#include "logic/symbol.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

class CVrknCard : public NMr::CCard
{
  public:
    // An output, marker or keyword output the link drives, negated or not.
    class COut
    {
      public:
        COut() = default;
        explicit COut(const CString& strName, BOOL bNot = FALSE) : m_strName(strName), m_bNot(bNot)
        {
        }
        const CString& GetName() const
        {
            return m_strName;
        }
        friend bool operator==(const COut& a, const COut& b)
        {
            return a.m_strName == b.m_strName && (a.m_bNot != 0) == (b.m_bNot != 0);
        }

        CString m_strName;
        BOOL m_bNot = FALSE;
    };

    void Clear() override;
    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    bool operator==(const CVrknCard& other) const;
    bool operator!=(const CVrknCard& other) const
    {
        return !(*this == other);
    }

    // Whether a name can be stored and written to link text: no control characters, only
    // characters of code page 1252. Blanks at either end are not part of a name.
    static bool IsValidName(const CString& strName);

    // [DELAY] then [NOT] output = for each output in order, then the condition. The delay
    // symbol carries the low byte of the delay; added symbols have line 0.
    CInfixExpression GetInfix() const;
    // GetInfix converted to postfix. A calculator error passes on unchanged; any other failure
    // becomes NLib::CExcp "Syntax conversion failed.".
    CPostfixExpression GetPostfix() const;

    int m_nId = 0;            // vk_Id; 0 not stored yet, -1 the "Rest" pseudo-link of the ordering
    CString m_strName;        // vk_Kn
    BOOL m_bDisabled = FALSE; // vk_Disabled: left out of the ordering and the program
    int m_nOrder = 0;         // vk_Order: 0 placed by the ordering, above 0 a fixed position
    int m_nDelay = 0;         // vk_Delay: switch-on delay in seconds
    std::vector<COut> m_outs;
    CInfixExpression m_condition; // each symbol's line is its row in the editor
};
