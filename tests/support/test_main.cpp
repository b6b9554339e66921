// Test main: offscreen Qt application, message boxes fail unless a test answers them.
#include "tests/support/msgbox_answerer.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TVX_TEST_DATA", TVX_TEST_DATA_DIR, 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    NTest::InstallFailingMessageBox();
    return RUN_ALL_TESTS();
}
