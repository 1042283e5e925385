// The test program's shell: created once before the tests, torn down before the core.
#include "qtapplication/tests/ShellFixture.h"

#include "dis/DISInterface.h"
#include "utils/CoreConfiguration.h"

#include <QTemporaryDir>

#include <dlfcn.h>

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

} // namespace test
} // namespace qtapplication
} // namespace quorvis

int main(int argc, char** argv)
{
    using namespace quorvis;
    ::testing::InitGoogleTest(&argc, argv);
    // Mesa's software driver leaks at exit; kept loaded, the leak report names it and is suppressed.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    int result = 1;
    {
        auto shell = std::make_unique<qtapplication::QtApplication>(argc, argv);
        QTemporaryDir root;
        utility::CoreConfiguration::setRootPath(root.path().toStdString() + "/");
        qtapplication::test::theShell = shell.get();
        if (!shell->initialize(argc, argv, qtapplication::test::viewWidth, qtapplication::test::viewHeight))
            return 1;
        result = RUN_ALL_TESTS();
        shell.reset();
    }
    application::Application::kill();
    dis::DISInterface::kill();
    return result;
}
