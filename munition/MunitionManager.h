// The process-wide munition tables, looked up by DIS entity-type tuple text.
#pragma once

#include "munition/Munition.h"
#include "munition/Munition_XMLHandler.h"
#include "munition/TarnelMunition_XMLHandler.h"
#include "xml_parser/XMLReader.h"

#include <memory>
#include <string>

namespace quorvis
{
namespace munition
{

class MunitionManager
{
public:
    // Created on first use, reading root + "assets/visualizers/munitions/tarnelMunitionTypeMappings.xml"
    // and then "munitionTypeEnum.xml" there (the root path ends with a separator). Missing or malformed
    // files leave the tables empty or partly filled. No lock: the first call comes before other threads.
    static MunitionManager* instance();
    static void kill();

    virtual ~MunitionManager();
    MunitionManager(const MunitionManager&) = delete;
    MunitionManager& operator=(const MunitionManager&) = delete;

    // The munition of the tuple (compared exactly, case and spaces included), or a default munition.
    Munition getMunition(const std::string& tuple) const;

    const xml_parser::Munition_XMLHandler* getMunitionXMLHandler() const { return munitionHandler.get(); }
    const xml_parser::TarnelMunition_XMLHandler* getTarnelMunitionXMLHandler() const
    {
        return tarnelHandler.get();
    }

    static MunitionManager* _instance;

private:
    MunitionManager();

    // Declared so that destruction runs munition handler, mapping handler, then the reader.
    std::unique_ptr<xml_parser::XMLReader> reader;
    std::unique_ptr<xml_parser::TarnelMunition_XMLHandler> tarnelHandler;
    std::unique_ptr<xml_parser::Munition_XMLHandler> munitionHandler;
};

} // namespace munition
} // namespace quorvis
