// A fresh project database installed as the program's database owner, with helpers to add
// rows to "MelderEA" and to make markers.
#pragma once

#include "editors/mrkr_mngr.h"
#include "platform/db/dao.h"
#include "tests/framework/db_fixture.h"

#include <string>

namespace NTest
{

class CMrkrDb : public CProjectDbFixture
{
  protected:
    // A row of "MelderEA" as a module or an older program left it.
    void AddIo(int nId, const char* pszTyp, const char* pszBez, int nNr, const char* pszSnr = "")
    {
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (?,?,?,?,-1,?)",
             {COleVariant(LONG(nId)), pszSnr, pszTyp, pszBez, COleVariant(LONG(nNr))});
    }

    static CMrkrCard Marker(const char* pszName, BOOL bUsed = TRUE)
    {
        CMrkrCard card;
        card.m_strName = pszName;
        card.m_bUsed = bUsed;
        return card;
    }

    // Makes a marker and releases it; its id.
    int Make(CMrkrMngr& mngr, const char* pszName)
    {
        CMrkrCard card = Marker(pszName);
        int nId = 0;
        EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
        mngr.OnCloseCard();
        return nId;
    }

    // Identifier, used flag (true stored as -1) and number of every marker, ordered by number.
    std::string Markers()
    {
        return Rows("SELECT Bez,EABenutzt,Nr FROM MelderEA WHERE Typ = 'M' ORDER BY Nr, MelderEAID");
    }
};

} // namespace NTest
