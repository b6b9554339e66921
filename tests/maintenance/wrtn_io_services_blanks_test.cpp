// Identifiers that differ from a row's stored text only in case or in the blanks around it, as
// the logic links and the group links are asked whether they use them.
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_io_services.h"
#include "project/mldr_mngr.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class WrtnIoServicesBlanks : public NTest::CMaintDb
{
  protected:
    void StoreGroupLink(const CWrtnGrpVkCard& card)
    {
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr links(&current);
        int nId = 0;
        ASSERT_TRUE(links.OnMakeCard(&card, &nId));
    }
    void StoreLink(const char* pszName, const char* pszOut, const char* pszCondition)
    {
        CVrknCard link;
        link.m_strName = pszName;
        link.m_outs.emplace_back(pszOut);
        link.m_condition = NTest::Syms(pszCondition);
        CVrknMngr links;
        ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
    }
    static std::string Users(CWrtnIoServices& services, const CString& strIo)
    {
        std::string users;
        for (const CString& strUser : services.GetUsers(strIo))
            users += strUser.Str() + ";";
        return users;
    }
};

// A row stored "Klappe.A1" with a no-break space (as an older file left it), named by a logic
// link and by a group link without it: both count as its users, as the links' program and the
// renames count them.
TEST_F(WrtnIoServicesBlanks, GroupLinksNamingARowWithoutItsBlanksAreItsUsers)
{
    const int nGroup = AddGroup("WG Nord");
    AddIo("Klappe.A1\u00A0", "A", 1, "0000001");
    AddIo("Rauch\u00A0", "E", 1, "0000001");
    StoreLink("Lüftung", "Lüfter", "RAUCH");
    StoreGroupLink(GroupLink("Ablauf", eWgvKindLink, nGroup, {{"Klappe.A1", false}}, "Rauch"));

    CWrtnIoServices services;
    EXPECT_EQ(Users(services, "Rauch\u00A0"), "Lüftung;Ablauf (Wartungsgruppe WG Nord);");
    EXPECT_EQ(Users(services, "Klappe.A1\u00A0"), "Ablauf (Wartungsgruppe WG Nord);");
    CString strLink;
    EXPECT_TRUE(services.IsUsed("Klappe.A1\u00A0", strLink)) << "the row's text as the module editor asks";
}

// The group link editor's list of free outputs leaves out an output the group's links drive,
// in whatever case and blanks either text holds it.
TEST_F(WrtnIoServicesBlanks, FreeOutputsLeaveOutADrivenOutputWhateverItsBlanks)
{
    const int nGroup = AddGroup("WG Nord");
    AddIo("E1", "E", 1, "0000001");
    AddIo("Q1\u00A0", "A", 1, "0000001");
    AddIo("Q2", "A", 2, "0000001");
    StoreGroupLink(GroupLink("L", eWgvKindLink, nGroup, {{"q1", false}}, "E1"));
    std::string out;
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, CWrtnGrpVkMngr::GetFreeOutputsSql(nGroup));
    for (; !rs.IsEOF(); rs.MoveNext())
        out += rs.GetFieldValue(1).ToText().Str() + ";";
    EXPECT_EQ(out, "Q2;");
}

} // namespace
