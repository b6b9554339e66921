#include "project/vrkn_services.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

// Links as a list of operand names; a rename replaces every equal name, one rename at a time.
class CNamesOnly : public NMldr::IVrknServices
{
  public:
    BOOL IsUsed(const CString&, CString&) override
    {
        return FALSE;
    }
    int RenameIo(const CString& strOld, const CString& strNew) override
    {
        for (auto& [nPos, strName] : m_names)
            if (strName == strOld.Str())
                strName = strNew.Str();
        return m_bFail && strOld == "B" ? 0 : 1;
    }
    std::map<int, std::string> m_names{{1, "A"}, {2, "B"}, {3, "C"}, {4, "A"}};
    bool m_bFail = false;
};

// Renamed one after the other, A to B and B to A would leave only A; the several renames at
// once swap them.
TEST(VrknServices, SeveralRenamesSwapTwoIdentifiers)
{
    CNamesOnly links;
    EXPECT_EQ(links.RenameIos({{"A", "B"}, {"B", "A"}, {"C", "D"}}), 1);
    EXPECT_EQ(links.m_names, (std::map<int, std::string>{{1, "B"}, {2, "A"}, {3, "D"}, {4, "B"}}));

    CNamesOnly failing;
    failing.m_bFail = true;
    EXPECT_EQ(failing.RenameIos({{"A", "X"}, {"B", "Y"}}), 0) << "a failed rename is reported";
}

} // namespace
