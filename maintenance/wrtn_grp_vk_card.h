// A link of a maintenance group: outputs driven by a condition, as a logic link, but evaluated
// by the program itself while the group's dampers are tested, never sent to the central unit.
#pragma once

#include "framework/mr.h"
#include "logic/symbol.h"
#include "logic/vrkn_card.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

// The kind of a group link (wgv_MdType).
enum EWrtnGrpVkKind
{
    eWgvKindNone = 0,
    eWgvKindLink = 2, // evaluated on every step while a damper of the group is tested
    eWgvKindPrep = 3, // "Vorbereitung": once before a damper of the group is tested
    eWgvKindCond = 4, // "Bedingung": drives START, without which no damper of the group is tested
};

class CWrtnGrpVkCard : public NMr::CCard
{
  public:
    // An output, marker or keyword the link drives.
    class COut
    {
      public:
        COut() = default;
        COut(const CString& strName, BOOL bNot, int nIoId = 0) : m_nIoId(nIoId), m_strName(strName), m_bNot(bNot)
        {
        }
        friend bool operator==(const COut& a, const COut& b)
        {
            return a.m_nIoId == b.m_nIoId && a.m_strName == b.m_strName && (a.m_bNot != 0) == (b.m_bNot != 0);
        }

        int m_nIoId = 0; // MelderEAID of the row of that name when loaded; 0 for none, never stored
        CString m_strName;
        BOOL m_bNot = FALSE;
    };

    CWrtnGrpVkCard() = default;
    CWrtnGrpVkCard(const CWrtnGrpVkCard& other);
    CWrtnGrpVkCard& operator=(const CWrtnGrpVkCard& other);
    ~CWrtnGrpVkCard() override;

    // Copies are made with the assignment; these two serve no caller.
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;
    bool operator==(const CWrtnGrpVkCard& other) const;

    // Empties the card for a link of the kind: "Vorbereitung" with the condition TRUE,
    // "Bedingung" driving START with an empty condition, any other kind without a name.
    virtual void Reset(int nKind);

    // A condition link without condition sets START: the constant 1 stands in for the condition,
    // as the link is evaluated and written as text.
    void CompleteCondition();

    // [DELAY] then [NOT] output = for each output in order, then the condition, as a logic link.
    CInfixExpression GetInfix() const;
    // GetInfix converted to postfix. A calculator error passes on unchanged; any other failure
    // becomes NLib::CExcp "Syntax conversion failed.".
    CPostfixExpression GetPostfix() const;
    // The same link as a logic link (id, name, disabled, order, delay, outputs, condition), each
    // constant as 1 or 0 by whether its whole number is 0.
    CVrknCard AsLink() const;

    int m_nId = 0; // wgv_Id; 0 not stored yet, -1 the "Rest" record of the ordering
    CString m_strName;
    BOOL m_bDisabled = FALSE;
    int m_nOrder = 0; // 0 placed by dependency, above 0 a fixed position
    int m_nDelay = 0; // seconds
    int m_nKind = eWgvKindNone;
    int m_nGroupId = 0;
    std::vector<COut> m_outs;
    CInfixExpression m_condition;
};

// The text a constant of a condition is stored with: its own text when that is a decimal
// number (so a stored constant keeps its whole number, above 255 too), else its value byte.
CString ConstantText(const CSymbol& sym);
// Whether a constant counts as true: its whole number is not 0.
bool IsConstantTrue(const CSymbol& sym);
