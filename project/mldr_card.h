// A bus module (one row of "MelderS") with its input, output and marker rows ("MelderEA").
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "project/mldr_snr.h"

#include <memory>
#include <vector>

namespace NMldr
{

// Normal states of a module or row.
enum ENorm
{
    eNormOff = 0,
    eNormOn = 1,
    eNormAny = 2,
};

// 0 "Aus", 1 "An", 2 "*", any other "?".
CString StateToText(int nState);
// "An" 1, "Aus" 0, "*" 2 (exact), any other text 99.
int StateFromText(const CString& strText);
// The choices of a normal-state cell: "An", "Aus", "*".
std::unique_ptr<CStringArray> NewStateTextList();

class CCard : public NMr::CCard
{
  public:
    // One row of "MelderEA".
    class CIo
    {
      public:
        // Equal in every stored field; the actual value is not compared.
        bool operator==(const CIo& other) const;
        bool operator!=(const CIo& other) const
        {
            return !(*this == other);
        }

        LONG m_nId = 0;      // MelderEAID
        CString m_strSnr;    // MelderSnr
        char m_cTyp = 0;     // Typ: 'E' input, 'A' output, 'M' marker
        CString m_strBez;    // Bez: the identifier
        CString m_strNutz;   // EANutz: the maintenance name
        int m_nBenutzt = 0;  // EABenutzt
        int m_nNorm = 0;     // Norm
        BYTE m_nNr = 0;      // Nr: 1-based number on the module
        BYTE m_nValue = 0;   // Value: last known state
        LONG m_nMgId = 0;    // io_MgId
        CString m_strMgCode; // io_MgCode
    };

    CCard();
    CCard(const CCard& other);
    CCard& operator=(const CCard& other);
    ~CCard() override;

    void Clear() override;
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    bool operator==(const CCard& other) const;
    bool operator!=(const CCard& other) const
    {
        return !(*this == other);
    }

    // Copies the first row with this kind letter and number into io.
    BOOL FindIo(char cTyp, BYTE nNr, CIo& io) const;
    // Sets the actual value of every input (output) row from bit (number - 1) of the mask;
    // returns the number of all rows.
    int SetInputValues(DWORD nMask);
    int SetOutputValues(DWORD nMask);

    LONG m_nId = 0;       // MelderID
    CString m_strSnr;     // MelderSNr: the serial (mldr_snr.h), as stored
    CString m_strTyp;     // MelderTyp
    CString m_strDevType; // MelderDevType
    CString m_strOrt;     // MelderOrt
    CString m_strGruppe;  // MelderGruppe
    WORD m_nBus = 0;      // MelderBus: 1-based position on the bus, 0 = not on the bus
    WORD m_nVdw = 0;      // MelderVdw: 3964R data word
    WORD m_nRegNr = 0;    // MelderRegNr: MODBUS register
    int m_nNorm = 0;      // MelderNorm
    int m_nBenutzt = 1;   // MelderBenutzt
    std::vector<CIo> m_arrIo;

  private:
    int SetValues(char cTyp, DWORD nMask);
};

} // namespace NMldr
