// A module manager on a fresh project database, with a recording stand-in for the logic links,
// and helpers to build modules and to read what is stored.
#pragma once

#include "platform/db/dao.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/vrkn_services.h"
#include "tests/framework/db_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace NTest
{

// The logic links as far as the module manager asks them: a map of used identifiers to link
// names, and a log of the renames.
class CFakeVrkn : public NMldr::IVrknServices
{
  public:
    BOOL IsUsed(const CString& strIo, CString& strLinkName) override
    {
        const auto it = m_used.find(strIo.Str());
        if (it == m_used.end())
            return FALSE;
        strLinkName = it->second.c_str();
        return TRUE;
    }
    // Each rename of an identifier the links could name; a new identifier renames nothing.
    CString RenameIos(const NMldr::TIoRenames& renames) override
    {
        for (const auto& [strOld, strNew] : renames)
        {
            if (strOld.IsEmpty())
                continue;
            m_renames.emplace_back(strOld.Str(), strNew.Str());
            if (m_onRename)
                m_onRename(strOld, strNew);
        }
        return CString();
    }

    std::map<std::string, std::string> m_used;
    std::vector<std::pair<std::string, std::string>> m_renames;
    std::function<void(const CString&, const CString&)> m_onRename;
};

// A module of a type with its rows as the type makes them.
inline NMldr::CCard TypedCard(const char* pszTyp, const char* pszSnr, WORD nBus = 0)
{
    NMldr::CCard card;
    card.m_strTyp = pszTyp;
    card.m_strSnr = pszSnr;
    card.m_strOrt = "Flur Nord";
    card.m_strGruppe = "EG";
    card.m_nBus = nBus;
    card.m_nNorm = 1;
    NMldr::CMngr::FitIoToType(card);
    return card;
}

inline NMldr::CCard::CIo IoRow(char cTyp, int nNr, const char* pszBez, int nBenutzt = 1)
{
    NMldr::CCard::CIo io;
    io.m_cTyp = cTyp;
    io.m_nNr = static_cast<BYTE>(nNr);
    io.m_strBez = pszBez;
    io.m_nBenutzt = nBenutzt;
    return io;
}

// The project database of CProjectDbFixture with a module manager on it.
class CMldrFixture : public CProjectDbFixture
{
  protected:
    void SetUp() override
    {
        CProjectDbFixture::SetUp();
        NMldr::SetVrknServices(&m_links);
        SetLivePropCard(&m_prop);
        m_pMngr = std::make_unique<NMldr::CMngr>();
    }
    void TearDown() override
    {
        m_pMngr.reset();
        SetLivePropCard(nullptr);
        NMldr::SetVrknServices(nullptr);
        CProjectDbFixture::TearDown();
    }

    NMldr::CMngr& Mngr()
    {
        return *m_pMngr;
    }

    // Stores a new module; the manager has no current card afterwards.
    LONG Make(NMldr::CCard card)
    {
        LONG nId = 0;
        EXPECT_TRUE(Mngr().OnMakeCard(&card, &nId));
        Mngr().OnCloseCard();
        return nId;
    }
    // The module as a fresh load gives it.
    NMldr::CCard Load(LONG nId)
    {
        Mngr().OnCloseCard();
        EXPECT_TRUE(Mngr().OnTakeCard(nId));
        NMldr::CCard* pCard = nullptr;
        Mngr().GetCard(&pCard);
        return *pCard;
    }

    // Everything the module manager writes.
    std::string Stored()
    {
        return Rows("SELECT * FROM MelderS ORDER BY MelderID") + "|" +
               Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + "|" +
               Rows("SELECT * FROM DISPQ_Zuordnung ORDER BY Id");
    }

    CFakeVrkn m_links;
    CPropCard m_prop;
    std::unique_ptr<NMldr::CMngr> m_pMngr;
};

} // namespace NTest
