// Test main of widget tests: a QApplication on the offscreen platform.
#include "tests/support/test_run.h"

#include <QApplication>

int main(int argc, char** argv)
{
    NTest::InitTestRun(argc, argv);
    QApplication app(argc, argv);
    return NTest::RunTests();
}
