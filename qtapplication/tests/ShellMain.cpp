// The test program's shell: created once before the tests, torn down before the core.
#include "qtapplication/tests/ShellFixture.h"

#include "qtapplication/tests/TestProgram.h"
#include "utils/CoreConfiguration.h"

namespace quorvis
{
namespace qtapplication
{
namespace test
{

namespace
{
QtApplication* theShell = nullptr;
}

QtApplication& shell()
{
    return *theShell;
}

int runTests(int& argc, char** argv, const std::string& root)
{
    auto shell = std::make_unique<QtApplication>(argc, argv);
    utility::CoreConfiguration::setRootPath(root);
    theShell = shell.get();
    if (!shell->initialize(argc, argv, viewWidth, viewHeight))
        return 1;
    const int result = RUN_ALL_TESTS();
    shell.reset();
    return result;
}

} // namespace test
} // namespace qtapplication
} // namespace quorvis
