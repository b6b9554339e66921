// Test main of tests without widgets: a QCoreApplication only.
#include "tests/support/test_run.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    NTest::InitTestRun(argc, argv);
    QCoreApplication app(argc, argv);
    return NTest::RunTests();
}
