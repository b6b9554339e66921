/*
 * Sets up a test program in two halves around its Qt application object. InitTestRun, called
 * before the object exists, takes gtest's flags out of argc and argv and sets the platform and
 * test data variables the object and the tests read. RunTests, called after, puts in the dialog
 * hooks that fail unless answered, refuses a suite whose parameters print as raw bytes, and then
 * runs every test.
 */
#include "tests/support/test_run.h"

#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/printdlg_answerer.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace NTest
{

void InitTestRun(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A platform already set in the environment is kept; only an unset one becomes offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The last argument 0 keeps a data folder the environment already names.
    setenv("TVX_TEST_DATA", TVX_TEST_DATA_DIR, 0);
}

namespace
{
// Parameters that print as raw bytes (addresses inside) would give the tests names that differ
// from build to build; such a parameter type needs a PrintTo.
bool ParametersPrintReadably()
{
    bool bReadable = true;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
        {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            // Without a PrintTo or operator<<, gtest prints a parameter as "N-byte object <hex
            // bytes>", so this substring marks such a parameter.
            if (test.value_param() && std::strstr(test.value_param(), "-byte object <"))
            {
                std::fprintf(stderr, "%s.%s: its parameter prints as raw bytes; give the parameter type a PrintTo\n",
                             suite.name(), test.name());
                bReadable = false;
            }
        }
    }
    return bReadable;
}
} // namespace

int RunTests()
{
    std::setlocale(LC_NUMERIC, "C");
    InstallFailingMessageBox();
    InstallFailingPrintDialog();
    InstallFailingFileDialog();
    if (!ParametersPrintReadably())
        return 1;
    return RUN_ALL_TESTS();
}

} // namespace NTest
