// main() of the shell's test programs that run on a temporary root of their own: the program defines
// runTests. The root is removed before the core is destroyed.
#include "qtapplication/tests/TestProgram.h"

#include <QTemporaryDir>

int main(int argc, char** argv)
{
    using namespace quorvis::qtapplication::test;
    startTestProgram(argc, argv);
    int result = 1;
    {
        QTemporaryDir root;
        result = runTests(argc, argv, root.path().toStdString() + "/");
    }
    endTestProgram();
    return result;
}
