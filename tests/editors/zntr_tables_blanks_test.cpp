// The description table for the unit finds each row's BACnet object by the identifier in any
// case and without the blanks around either text.
#include "editors/zntr_tables.h"
#include "tests/editors/zntr_db.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ZntrTablesBlanks : public NTest::CZntrDb
{
};

TEST_F(ZntrTablesBlanks, DescriptionOfARowWithBlanksAroundItsIdentifier)
{
    const struct
    {
        const char* pszName;
        const char* pszObject; // bac_Name
        const char* pszRow;    // Bez
    } cases[] = {
        {"case", "TÜR", "tür"},
        {"row_with_nbsp", "Tür", "Tür\u00A0"},
        {"object_with_nbsp", "Tür\u00A0", "tür"},
        {"row_with_blank", "Tür", " Tür"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec("DELETE FROM BACnet_Objekte");
        Exec("DELETE FROM MelderEA");
        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description) VALUES "
             "(12,3,1,?,'Tür Nord')",
             {CString(c.pszObject)});
        AddRow(1, "0000007", "E", c.pszRow, 1);
        m_zntr.SetPendDescr(0);
        OnMldrUplDescription(nullptr);
        // "Tür Nord" in code page 1252, its end and the row's tail.
        EXPECT_EQ(Buffer(12), "08 54 FC 72 20 4E 6F 72 64 00 0A 05");
    }
}

} // namespace
