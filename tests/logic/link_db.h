// A fresh project database installed as the program's database owner, and helpers to build
// and read links.
#pragma once

#include "logic/vrkn_card.h"
#include "logic/vrkn_mngr.h"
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

class CLinkDb : public CProjectDbFixture
{
  protected:
    // Everything stored about links, for comparing before and after.
    std::string AllLinkRows()
    {
        return Rows("SELECT * FROM vkF_Vrkn ORDER BY vk_Id") + "|" +
               Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn") + "|" +
               Rows("SELECT * FROM vksF_VrknStack ORDER BY vks_VkId, vks_Ix");
    }

    // A file in the test's folder.
    std::string Path(const char* pszName) const
    {
        return m_dir.filePath(pszName).toStdString();
    }
    // A file's bytes; empty when it cannot be read.
    static std::string FileBytes(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A module at a bus position (0: not on the bus).
    void AddModule(const char* pszSnr, int nBus)
    {
        Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus) VALUES (?,?,?,?)",
             {COleVariant(static_cast<LONG>(++m_nRowId)), CString(pszSnr), CString("Kabo"),
              COleVariant(static_cast<LONG>(nBus))});
    }
    // An input ("E") or output ("A") of a module, or a marker ("M", no module).
    void AddIo(const char* pszBez, const char* pszTyp, int nNr, const char* pszSnr = "", bool bUsed = true)
    {
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (?,?,?,?,?,?)",
             {COleVariant(static_cast<LONG>(++m_nRowId)), CString(pszSnr), CString(pszTyp), CString(pszBez),
              COleVariant(static_cast<short>(bUsed ? -1 : 0), VT_BOOL), COleVariant(static_cast<LONG>(nNr))});
    }

    // Stores the card as a new link and releases it.
    static void Store(CVrknMngr& mngr, const CVrknCard& card)
    {
        int nId = 0;
        ASSERT_TRUE(mngr.OnMakeCard(&card, &nId));
        mngr.OnCloseCard();
    }

    // A link with outputs {name, negated} and a condition in the notation of Syms.
    static CVrknCard Link(const char* pszName, std::initializer_list<std::pair<const char*, bool>> outs,
                          const char* pszCondition, int nOrder = 0, int nDelay = 0)
    {
        CVrknCard card;
        card.m_strName = pszName;
        for (const auto& [name, bNot] : outs)
            card.m_outs.emplace_back(name, bNot);
        card.m_condition = Syms(pszCondition);
        card.m_nOrder = nOrder;
        card.m_nDelay = nDelay;
        return card;
    }

  private:
    int m_nRowId = 0;
};

} // namespace NTest
