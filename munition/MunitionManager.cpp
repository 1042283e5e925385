/*
 * Answers which munition belongs to a tuple by joining two tables: tuple to name, then name to
 * munition. The first instance() call builds the manager, which loads both XML files through one
 * reader; look-ups after that only read the handlers' maps.
 */
#include "munition/MunitionManager.h"

#include "logging/Logger.h"
#include "utils/CoreConfiguration.h"

namespace quorvis
{
namespace munition
{
// Obtained while the library loads; nothing here writes to it.
QUORVIS_LOG_CATEGORY(munitionCategory, "munition");

MunitionManager* MunitionManager::_instance = nullptr;

MunitionManager* MunitionManager::instance()
{
    if (!_instance)
        _instance = new MunitionManager();
    return _instance;
}

void MunitionManager::kill()
{
    // The handlers go with the manager, so pointers kept from instance() or from the handler
    // getters are dead after this. Clearing _instance lets the next instance() call load the files
    // afresh.
    delete _instance;
    _instance = nullptr;
}

MunitionManager::MunitionManager()
    : reader(std::make_unique<xml_parser::XMLReader>()),
      tarnelHandler(std::make_unique<xml_parser::TarnelMunition_XMLHandler>("/tarnelMunitionTypeMappings")),
      munitionHandler(std::make_unique<xml_parser::Munition_XMLHandler>("/munitionTypeEnum"))
{
    (void)munitionCategory;
    // Both handlers are registered before the first parse(), and the manager keeps owning them.
    reader->registerHandler(tarnelHandler.get());
    reader->registerHandler(munitionHandler.get());
    const std::string folder = utility::CoreConfiguration::getRootPath() + "assets/visualizers/munitions/";
    reader->parse(folder + "tarnelMunitionTypeMappings.xml");
    reader->parse(folder + "munitionTypeEnum.xml");
}

MunitionManager::~MunitionManager() = default;

Munition MunitionManager::getMunition(const std::string& tuple) const
{
    const auto& tuples = tarnelHandler->getDisTupleToDisNameMap();
    const auto name = tuples.find(tuple);
    // An unknown tuple and a tuple whose name has no munition give the same default, so a caller
    // cannot tell the two apart.
    if (name == tuples.end())
        return Munition();
    const auto& munitions = munitionHandler->getDisNameToMunitionMap();
    const auto found = munitions.find(name->second);
    return found == munitions.end() ? Munition() : found->second;
}

} // namespace munition
} // namespace quorvis
