// The built-in table of the eight module types.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <vector>

namespace NMldr
{

enum ETyp
{
    eTypNone = 0,
    eTypKabo = 1,
    eTypTirl = 2,
    eTypDuvo = 3,
    eTypPelwen = 4,
    eTypPelzan = 5,
    eTypRusk = 6,
    eTypTirlo = 7,
    eTypDispq = 8,
};

// One entry of the type table.
class CTyp
{
  public:
    // Default normal state, I/O number and default used flag of one input or output.
    class CIn
    {
      public:
        CIn(BYTE nNr, int nNorm, int nUsed) : m_nNorm(nNorm), m_nNr(nNr), m_nUsed(nUsed)
        {
        }
        int m_nNorm;
        BYTE m_nNr;
        int m_nUsed;
    };
    class COut
    {
      public:
        COut(BYTE nNr, int nNorm, int nUsed) : m_nNorm(nNorm), m_nNr(nNr), m_nUsed(nUsed)
        {
        }
        int m_nNorm;
        BYTE m_nNr;
        int m_nUsed;
    };

    // Kind flag of a type that lists every input and output explicitly.
    static constexpr int eKindListed = 99;

    CTyp() = default;
    explicit CTyp(const CString& strName);

    // 1 to 8 for a type name, 0 for any other text.
    static int CodeFromName(const CString& strName);
    // The type name of codes 1 to 8, empty for any other code.
    static CString NameFromCode(int nCode);

    void Build(int nCode);

    ETyp m_nCode = eTypNone;
    int m_nInOffs = 0;
    int m_nInCount = 0;
    int m_nOutOffs = 0;
    int m_nOutCount = 0;
    CString m_strName;
    int m_nKind = 0;
    std::vector<CIn> m_arrIn;
    std::vector<COut> m_arrOut;
};

} // namespace NMldr
