// The module model's answers about identifiers with the maintenance groups: an identifier that a
// group link drives or reads is used, named by its link and group, after the logic links; the
// identifiers compare without case and without the blanks around them.
#include "maintenance/wrtn_io_services.h"

#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class WrtnIoServices : public NTest::CMaintDb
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
    static std::vector<std::string> Users(CWrtnIoServices& services, const CString& strIo)
    {
        std::vector<std::string> users;
        for (const CString& strUser : services.GetUsers(strIo))
            users.push_back(strUser.Str());
        return users;
    }
};

TEST_F(WrtnIoServices, GroupLinksCountAfterTheLogicLinks)
{
    const int nNord = AddGroup("WG Nord");
    const int nSued = AddGroup("WG Süd");
    StoreLink("Lüftung", "Lüfter", "Klappe.E1 AND Rauch");
    StoreGroupLink(GroupLink("Vorbereitung", eWgvKindPrep, nSued, {{"Freigabe", false}}, "klappe.e1"));
    StoreGroupLink(GroupLink("Ablauf", eWgvKindLink, nNord, {{"Klappe.A1", true}}, "Rauch"));
    // A link of a group that no longer exists.
    StoreGroupLink(GroupLink("Rest", eWgvKindLink, 99, {{"Klappe.E1", false}}, "Rauch"));

    CWrtnIoServices services;
    EXPECT_EQ(Users(services, "Klappe.E1"),
              (std::vector<std::string>{"Lüftung", "Vorbereitung (Wartungsgruppe WG Süd)"}));
    EXPECT_EQ(Users(services, "Klappe.A1"), (std::vector<std::string>{"Ablauf (Wartungsgruppe WG Nord)"}))
        << "driven by a group link";
    EXPECT_EQ(Users(services, "Rauch"), (std::vector<std::string>{"Lüftung", "Ablauf (Wartungsgruppe WG Nord)"}));
    EXPECT_TRUE(Users(services, "Klappe.E2").empty());

    CString strLink;
    EXPECT_TRUE(services.IsUsed("Klappe.E1", strLink));
    EXPECT_STREQ(strLink.GetString(), "Lüftung") << "the logic link first";
    EXPECT_TRUE(services.IsUsed("KLAPPE.A1", strLink));
    EXPECT_STREQ(strLink.GetString(), "Ablauf (Wartungsgruppe WG Nord)");
    EXPECT_FALSE(services.IsUsed("Klappe.E2", strLink));
}

// A row stored with a no-break space (as an older file left it), named by a logic link and by a
// group link without it: both count as its users, as the links' program and the renames count
// them.
TEST_F(WrtnIoServices, GroupLinksNamingARowWithoutItsBlanksAreItsUsers)
{
    const int nGroup = AddGroup("WG Nord");
    AddIo("Klappe.A1\u00A0", "A", 1, "0000001");
    AddIo("Rauch\u00A0", "E", 1, "0000001");
    StoreLink("Lüftung", "Lüfter", "RAUCH");
    StoreGroupLink(GroupLink("Ablauf", eWgvKindLink, nGroup, {{"Klappe.A1", false}}, "Rauch"));

    CWrtnIoServices services;
    EXPECT_EQ(Users(services, "Rauch\u00A0"), (std::vector<std::string>{"Lüftung", "Ablauf (Wartungsgruppe WG Nord)"}));
    EXPECT_EQ(Users(services, "Klappe.A1\u00A0"), (std::vector<std::string>{"Ablauf (Wartungsgruppe WG Nord)"}));
    CString strLink;
    EXPECT_TRUE(services.IsUsed("Klappe.A1\u00A0", strLink)) << "the row's text as the module editor asks";
    EXPECT_TRUE(Users(services, " \u00A0").empty()) << "a text of blanks names no row";
}

// The group link editor's list of free outputs leaves out an output the group's links drive,
// in whatever case and blanks either text holds it.
TEST_F(WrtnIoServices, FreeOutputsLeaveOutADrivenOutputWhateverItsBlanks)
{
    const int nGroup = AddGroup("WG Nord");
    AddIo("E1", "E", 1, "0000001");
    AddIo("Q1\u00A0", "A", 1, "0000001");
    AddIo("Q2", "A", 2, "0000001");
    AddIo("Q3", "A", 3, "0000001");
    StoreGroupLink(GroupLink("L", eWgvKindLink, nGroup, {{"q1", false}, {" Q3", false}}, "E1"));
    std::string out;
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, CWrtnGrpVkMngr::GetFreeOutputsSql(nGroup));
    for (; !rs.IsEOF(); rs.MoveNext())
        out += rs.GetFieldValue(1).ToText().Str() + ";";
    EXPECT_EQ(out, "Q2;");
}

} // namespace
