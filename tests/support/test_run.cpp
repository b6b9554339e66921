#include "tests/support/test_run.h"

#include "tests/support/msgbox_answerer.h"
#include "tests/support/printdlg_answerer.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace NTest
{

void InitTestRun(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TVX_TEST_DATA", TVX_TEST_DATA_DIR, 0);
}

int RunTests()
{
    std::setlocale(LC_NUMERIC, "C");
    InstallFailingMessageBox();
    InstallFailingPrintDialog();
    return RUN_ALL_TESTS();
}

} // namespace NTest
