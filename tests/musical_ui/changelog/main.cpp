/*
 * Entry point that hands the command line to the shared Qt test runner.
 */
#include "QmlTest.h"

int main(int argc, char** argv)
{
    return musical_test::RunQtTests(argc, argv);
}
