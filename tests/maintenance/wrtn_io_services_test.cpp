// The module model's answers about identifiers with the maintenance groups: an identifier that a
// group link drives or reads is used, named by its link and group, after the logic links.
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
    static std::vector<std::string> Users(CWrtnIoServices& services, const char* pszIo)
    {
        std::vector<std::string> users;
        for (const CString& strUser : services.GetUsers(pszIo))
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

} // namespace
