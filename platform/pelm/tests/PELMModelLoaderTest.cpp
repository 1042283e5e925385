// Loading a model file, its named parts and their sequences.
#include "platform/pelm/PELMModelLoader.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Sequence>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <cstdio>
#include <unistd.h>

using namespace quorvis::pelm;

namespace
{

// Writes a small model to a real file for each test, so that loading goes through OSG's own
// reader. The process id in the file name keeps test programs running at the same time apart.
class PELMModelLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A body with a flash part whose sequence is stopped.
        osg::ref_ptr<osg::Group> model = new osg::Group;
        model->setName("Body");
        osg::ref_ptr<osg::Group> flash = new osg::Group;
        flash->setName("Flash_Ref[0]");
        osg::ref_ptr<osg::Sequence> sequence = new osg::Sequence;
        sequence->setName("fire");
        // Three frames of 0.1 seconds each, holding boxes of size 1, 2 and 3.
        for (int i = 0; i < 3; ++i)
        {
            osg::ref_ptr<osg::Geode> frame = new osg::Geode;
            frame->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f + i)));
            sequence->addChild(frame.get(), 0.1);
        }
        // Saved as stopped, so a START mode seen after loading must come from playSequence.
        sequence->setMode(osg::Sequence::STOP);
        flash->addChild(sequence.get());
        model->addChild(flash.get());
        // A fatal failure here also keeps the test body from running without its file.
        ASSERT_TRUE(osgDB::writeNodeFile(*model, path));
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string path = "/tmp/pelm_test_" + std::to_string(::getpid()) + ".osgt";
};

TEST_F(PELMModelLoaderTest, LoadsWithInfoOnlyWhenAskedAndPlaysNamedSequences)
{
    PELMModelLoader loader;
    osg::ref_ptr<osg::Node> plain = loader.loadModel(path, false, false, nullptr, false, false);
    ASSERT_TRUE(plain.valid());
    EXPECT_EQ(plain->getUserData(), nullptr);

    // The plain load above bypassed the cache, so this one attaches its info to a separate copy of
    // the model.
    osg::ref_ptr<osg::Node> model = loader.loadModel(path, true, true, nullptr, false, false);
    ASSERT_TRUE(model.valid());
    PELMInfo* info = dynamic_cast<PELMInfo*>(model->getUserData());
    ASSERT_NE(info, nullptr);
    osg::Node* flash = info->getExternalModel("Flash_Ref[0]");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(info->getExternalModel("Flash_Ref[1]"), nullptr);

    // The refused calls come first: a sequence name that matches nothing and an unknown part both
    // give false. The empty name then matches the sequence "fire".
    EXPECT_FALSE(info->playSequence("Flash_Ref[0]", "other"));
    EXPECT_FALSE(info->playSequence("missing", ""));
    EXPECT_TRUE(info->playSequence("Flash_Ref[0]", ""));
    // The optimizer was off, so the graph keeps the shape SetUp gave it and the sequence is the
    // first child of the flash group.
    osg::Sequence* sequence = dynamic_cast<osg::Sequence*>(flash->asGroup()->getChild(0));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getMode(), osg::Sequence::START);
}

TEST_F(PELMModelLoaderTest, UnreadableFileGivesNullWarnsAndSkipsTheCallback)
{
    struct Recorder : PELMLoadCallback
    {
        void modelLoaded(const std::string& loaded, osg::Node*) override { paths.push_back(loaded); }
        std::vector<std::string> paths;
    } recorder;
    quorvis::logging::testing::LogCapture log({"pelm"});
    PELMModelLoader loader;
    // The optimizer and the info are asked for too, so this also shows that a failed read returns
    // before either of them touches the null model.
    EXPECT_FALSE(loader.loadModel("/nonexistent/model.osgt", true, true, &recorder, true, false).valid());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_WARN, "Cannot read model /nonexistent/model.osgt"));
    EXPECT_TRUE(loader.loadModel(path, true, true, &recorder, true, true).valid());
    // One entry after two loads: the failed one did not reach the callback, and the good one
    // reached it once.
    EXPECT_EQ(recorder.paths, std::vector<std::string>{path});
}

} // namespace
