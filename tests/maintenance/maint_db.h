// A fresh project database installed as the program's database owner, with helpers to build
// modules, dampers and group links and to read what is stored.
#pragma once

#include "maintenance/wrtn_grp_vk_card.h"
#include "platform/db/dao.h"
#include "tests/framework/db_fixture.h"
#include "tests/logic/symbol_text.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace NTest
{

class CMaintDb : public CProjectDbFixture
{
  protected:
    // A module of a type at a bus position (0: not on the bus).
    void AddModule(const char* pszSnr, int nBus, const char* pszTyp = "Kabo", const char* pszOrt = "",
                   const char* pszDevType = "")
    {
        Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt,MelderDevType) VALUES "
             "(?,?,?,?,?,?)",
             {COleVariant(static_cast<LONG>(++m_nRowId)), CString(pszSnr), CString(pszTyp),
              COleVariant(static_cast<LONG>(nBus)), CString(pszOrt), CString(pszDevType)});
    }
    // An input ("E") or output ("A") of a module, or a marker ("M", no module); its row id.
    LONG AddIo(const char* pszBez, const char* pszTyp, int nNr, const char* pszSnr = "", bool bUsed = true,
               int nGroupId = 0, const char* pszGroup = "")
    {
        const LONG nId = ++m_nRowId;
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr,io_MgId,io_MgCode,EANutz) VALUES "
             "(?,?,?,?,?,?,?,?,?)",
             {COleVariant(nId), CString(pszSnr), CString(pszTyp), CString(pszBez),
              COleVariant(static_cast<short>(bUsed ? -1 : 0), VT_BOOL), COleVariant(static_cast<LONG>(nNr)),
              COleVariant(static_cast<LONG>(nGroupId)), CString(pszGroup), CString(std::string(pszBez) + " Nutz")});
        return nId;
    }

    // A maintenance group row of a template (0: none); its id.
    int AddGroup(const char* pszName, int nTmplId = 0, const char* pszTmpl = "")
    {
        const int nId = ++m_nGroupId;
        Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (?,?,?,?,0)",
             {COleVariant(static_cast<LONG>(nId)), CString(pszName), COleVariant(static_cast<LONG>(nTmplId)),
              CString(pszTmpl)});
        return nId;
    }

    // Everything stored about group links, for comparing before and after.
    std::string AllGroupLinkRows()
    {
        return Rows("SELECT * FROM wgvF_Vrkn ORDER BY wgv_Id") + "|" +
               Rows("SELECT * FROM wgvoF_VrknAusg ORDER BY wgvo_VkId, wgvo_OutKn") + "|" +
               Rows("SELECT * FROM wgvsF_VrknStack ORDER BY wgvs_VkId, wgvs_Ix");
    }

    // The project file as it lies on the disk.
    std::string FileBytes()
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A group link of a kind with outputs {name, negated} and a condition in the notation of Syms.
    static CWrtnGrpVkCard GroupLink(const char* pszName, int nKind, int nGroupId,
                                    std::initializer_list<std::pair<const char*, bool>> outs, const char* pszCondition,
                                    int nOrder = 0, int nDelay = 0)
    {
        CWrtnGrpVkCard card;
        card.m_strName = pszName;
        card.m_nKind = nKind;
        card.m_nGroupId = nGroupId;
        for (const auto& [name, bNot] : outs)
            card.m_outs.emplace_back(name, bNot);
        card.m_condition = Syms(pszCondition);
        card.m_nOrder = nOrder;
        card.m_nDelay = nDelay;
        return card;
    }

    static CString Str(const char* psz)
    {
        return CString(psz);
    }

  private:
    LONG m_nRowId = 0;
    int m_nGroupId = 0;
};

} // namespace NTest
