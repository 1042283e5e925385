// A scenario saved on the demo terrain after a dig, opened in a fresh process through the Open list: the
// height pages come back as the terrain state file holds them and the placed models under one
// "PlacedModels". The program runs itself once more to save ("--save-into ROOT") before it opens.
// The agent headers go before Qt's, whose keyword macros clash with sigc++.
#include "agent/AgentNode.h"

#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapUpdate.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/tests/RunRoot.h"
#include "qtapplication/tests/TestProgram.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/PageRecords.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;
using namespace quorvis;

namespace
{

const std::string scenarioName = "dug";
// Flat demo ground where the vans stand; the box digs 1 m into it.
const gmtl::Vec3d digCentre(-33.0, -30.0, 0.0);

class Shell : public qtapplication::QtApplication
{
public:
    using QtApplication::createAndSaveScenario;
    using QtApplication::on_menubar_triggered;
    using QtApplication::QtApplication;
};

// Names the scenario "dug" and answers every box with its button of that text (the exit question: Yes).
class Answers : public qtapplication::ShellDialogs
{
public:
    QAbstractButton* ask(QMessageBox& box) override
    {
        asked.push_back(box.windowTitle().toStdString());
        return box.button(QMessageBox::Yes);
    }
    bool askText(QInputDialog& dialog) override
    {
        dialog.setTextValue(QString::fromStdString(scenarioName));
        return true;
    }
    std::vector<std::string> asked;
};

Shell* theShell = nullptr;
Answers* theAnswers = nullptr;

terrain::OsgHeightMapManager* heights()
{
    return terrain::TerrainManager::instance()->getHeightMapManager();
}

std::string stateFile()
{
    return utility::CoreConfiguration::getScenarioPath() + scenarioName + "/terrain.log";
}

// The height records of the state file, decoded.
std::vector<std::unique_ptr<KDIS::PDU::Scaled_Height_Map_PDU>> heightRecords()
{
    std::vector<std::unique_ptr<KDIS::PDU::Scaled_Height_Map_PDU>> records;
    KDIS::UTILS::DIS_Logger_Playback player(stateFile(), 0);
    while (!player.EndOfLogReached())
    {
        KDIS::KUINT64 time = 0;
        KDIS::KDataStream stream(KDIS::Big_Endian);
        player.GetNextPDU(time, stream);
        std::unique_ptr<KDIS::PDU::Header> pdu = KDIS::UTILS::PDU_Factory().Decode(stream);
        if (auto* page = dynamic_cast<KDIS::PDU::Scaled_Height_Map_PDU*>(pdu.get()))
        {
            pdu.release();
            records.emplace_back(page);
        }
    }
    EXPECT_EQ(player.GetDamage(), "");
    return records;
}

// The page whose record has the same south-west corner, or null.
const dt::HeightMap* pageOf(const KDIS::PDU::Scaled_Height_Map_PDU& record)
{
    for (const auto& entry : heights()->getHeightMaps())
    {
        KDIS::PDU::Scaled_Height_Map_PDU own;
        if (terrain::makeHeightPagePdu(*entry.second, own) &&
            own.GetSouthWestCorner().GetX() == record.GetSouthWestCorner().GetX() &&
            own.GetSouthWestCorner().GetY() == record.GetSouthWestCorner().GetY() &&
            own.GetSouthWestCorner().GetZ() == record.GetSouthWestCorner().GetZ())
            return entry.second;
    }
    return nullptr;
}

// Every post of each record's page within the tolerance (a share of the record's scale, at least float
// rounding) of the record's decoded height. Answers how many records matched a page.
int compareWithRecords(double shareOfScale)
{
    int matched = 0;
    for (const auto& record : heightRecords())
    {
        const dt::HeightMap* page = pageOf(*record);
        if (page == nullptr)
            continue;
        ++matched;
        const float scale = record->GetScale();
        const uint32_t columns = record->GetNumberOfCols();
        for (uint32_t r = 0; r < record->GetNumberOfRows(); ++r)
            for (uint32_t c = 0; c < columns; ++c)
            {
                const float saved =
                    dt::HeightMapUpdate::decodeHeight(record->GetHeights()[r * columns + c], scale);
                const double tolerance = std::max(shareOfScale * scale, 1e-5 * (1.0 + std::abs(saved)));
                if (std::abs(page->getHeight(c, r) - saved) > tolerance)
                {
                    ADD_FAILURE() << "post " << c << ", " << r << ": " << page->getHeight(c, r)
                                  << " against the "
                                  << "saved " << saved;
                    return matched;
                }
            }
    }
    return matched;
}

float lowestHeightAtTheDig()
{
    const dt::HeightMap* page = heights()->getHeightMap(heights()->toDynamicTerrainPageIndex(digCentre));
    if (page == nullptr)
        return 0.0f;
    float lowest = page->getHeight(0, 0);
    for (uint32_t r = 0; r < page->getNumRows(); ++r)
        for (uint32_t c = 0; c < page->getNumColumns(); ++c)
            lowest = std::min(lowest, page->getHeight(c, r));
    return lowest;
}

TEST(SavePhase, DigPlaceAndSaveWriteRecordsWithinHalfTheScaleOfTheDugPages)
{
    heights()->getOrCreateHeightMap(heights()->toDynamicTerrainPageIndex(digCentre));
    heights()->pushDownTerrain(dt::TerrainModifier::makeBox(digCentre, 0.6, 0.6, 1.0));
    heights()->commit();
    ASSERT_LT(lowestHeightAtTheDig(), -0.5f) << "the box dug the page";

    agent::AgentNode* placed =
        application::Application::instance()->getAgentNode()->getOrAddChild("PlacedModels");
    placed->addChild("Crate")->addComponent("SceneGraphModifierComponent");
    placed->addChild("Barrel");
    ASSERT_TRUE(theShell->createAndSaveScenario());

    EXPECT_EQ(compareWithRecords(0.5), int(heights()->getHeightMaps().size()));
    for (const char* file : {"scenario.xml", "agents.xml"})
        EXPECT_EQ(std::system(("xmllint --noout '" + utility::CoreConfiguration::getScenarioPath() +
                               scenarioName + "/" + file + "'")
                                  .c_str()),
                  0)
            << file;
}

TEST(OpenPhase, TheOpenListBringsBackTheDugPagesAndThePlacedModels)
{
    ASSERT_GT(lowestHeightAtTheDig(), -0.5f) << "a fresh process starts undug";
    Shell& shell = *theShell;
    QAction open;
    open.setObjectName("menuActionOpen");
    shell.on_menubar_triggered(&open);
    QList<QListWidgetItem*> items =
        shell.getOpenList()->findItems(QString::fromStdString(scenarioName), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    shell.getOpenList()->setCurrentItem(items.front());
    shell.getOpenButton()->click();
    EXPECT_EQ(theAnswers->asked, std::vector<std::string>({"Exit"}));
    EXPECT_EQ(application::Application::instance()->getScenarioName(), scenarioName);

    EXPECT_GT(compareWithRecords(0.0), 0);
    EXPECT_LT(lowestHeightAtTheDig(), -0.5f) << "the dug page came back";

    int placedModels = 0;
    for (agent::AgentNode* child : application::Application::instance()->getAgentNode()->getChildren())
        placedModels += child->getName() == "PlacedModels";
    EXPECT_EQ(placedModels, 1);
    agent::AgentNode* placed =
        application::Application::instance()->getAgentNode()->getOrAddChild("PlacedModels");
    ASSERT_NE(placed->getChild("Barrel"), nullptr);
    ASSERT_NE(placed->getChild("Crate"), nullptr);
    EXPECT_NE(placed->getChild("Crate")->getComponent("SceneGraphModifierComponent"), nullptr);
}

// A root of its own: the run root's entries linked, with an empty scenario folder.
void makeRoot(const std::string& root)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(QUORVIS_RUN_ROOT))
        if (entry.path().filename() != "scenario")
            fs::create_symlink(entry.path(), fs::path(root) / entry.path().filename());
    fs::create_directories(fs::path(root) / "scenario");
}

// The core, the demo terrain and the shell in the root, as the host starts them.
bool startIn(const std::string& root, int& argc, char** argv)
{
    if (!qtapplication::test::enterHostRoot(root) || !qtapplication::test::loadDemo(root))
        return false;
    theShell = new Shell(argc, argv);
    auto answers = std::make_unique<Answers>();
    theAnswers = answers.get();
    theShell->setDialogs(std::move(answers));
    return theShell->initialize(argc, argv, 400, 300);
}

} // namespace

int main(int argc, char** argv)
{
    qtapplication::test::startTestProgram(argc, argv);
    const bool saving = argc == 3 && std::string(argv[1]) == "--save-into";
    std::unique_ptr<QTemporaryDir> own;
    std::string root;
    if (saving)
        root = argv[2];
    else
    {
        own = std::make_unique<QTemporaryDir>();
        root = own->path().toStdString() + "/";
        makeRoot(root);
        if (std::system(("'" + fs::read_symlink("/proc/self/exe").string() + "' --save-into '" + root + "'")
                            .c_str()) != 0)
        {
            std::cerr << "the save phase failed" << std::endl;
            return 1;
        }
    }
    ::testing::GTEST_FLAG(filter) = saving ? "SavePhase.*" : "OpenPhase.*";
    int result = 1;
    if (startIn(root, argc, argv))
        result = RUN_ALL_TESTS();
    delete theShell;
    qtapplication::test::endTestProgram();
    dt::DynamicTerrainManager::instance()->clear();
    return result;
}
