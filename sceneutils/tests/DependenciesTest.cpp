// The scene utilities bring no viewer into a program; only their test support does.
#include "sceneutils/FindNodeVisitor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(SceneUtilsDependencies, OsgViewerIsNotLoadedWithTheSceneUtilities)
{
    quorvis::sceneutils::FindNodeVisitor finder("any"); // the program uses the library
    EXPECT_EQ(dlopen("libosgViewer.so.161", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}
