/*
 * Builds COLLADA text from nested string pieces, puts files into a temporary folder, and collects
 * what a load logs and hands out. Shapes go into rigid bodies, and bodies and constraints go into
 * the document, with sids and node ids tying the pieces together. The recorder and the owner are
 * filled through callbacks while a load runs, and a test queries them afterwards. Their
 * destructors undo what was set up, so the world passed to an owner has to outlive it.
 */
#include "platform/collada/tests/ColladaTestSupport.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvis::dynamics_utils::test
{

std::string colladaDocument(const std::string& modelContent, const std::string& nodes,
                            const std::string& instances, const std::string& libraries)
{
    // The ids "model", "physics" and "visual" are referred to by the url attributes further down,
    // so each id and its url must change together.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n" +
           libraries + "<library_physics_models><physics_model id=\"model\">" + modelContent +
           "</physics_model></library_physics_models>\n"
           "<library_physics_scenes><physics_scene id=\"physics\"><instance_physics_model url=\"#model\">" +
           instances +
           "</instance_physics_model></physics_scene></library_physics_scenes>\n"
           "<library_visual_scenes><visual_scene id=\"visual\">" +
           nodes +
           "</visual_scene></library_visual_scenes>\n"
           "<scene><instance_physics_scene url=\"#physics\"/><instance_visual_scene "
           "url=\"#visual\"/></scene>\n"
           "</COLLADA>\n";
}

// The sid is the name by which instanceBody and constraint refer to this body. Text is inserted as
// it is, so it must already be valid XML.
std::string rigidBody(const std::string& sid, const std::string& content)
{
    return "<rigid_body sid=\"" + sid + "\"><technique_common>" + content +
           "</technique_common></rigid_body>";
}

std::string boxShape(double hx, double hy, double hz, const std::string& transform)
{
    std::ostringstream text;
    // The stream writes six significant digits by default, so 0.123456789 comes out as 0.123457.
    // These are half extents: a box 2 units wide needs hx = 1.
    text << "<shape><box><half_extents>" << hx << " " << hy << " " << hz << "</half_extents></box>"
         << transform << "</shape>";
    return text.str();
}

std::string node(const std::string& id, const std::string& transform, const std::string& children)
{
    return "<node id=\"" + id + "\" name=\"" + id + "\">" + transform + children + "</node>";
}

std::string instanceBody(const std::string& body, const std::string& nodeId)
{
    return "<instance_rigid_body body=\"" + body + "\" target=\"#" + nodeId + "\"/>";
}

std::string constraint(const std::string& name, const std::string& a, const std::string& b,
                       const std::string& content, const std::string& frameA, const std::string& frameB)
{
    return "<rigid_constraint sid=\"" + name + "\" name=\"" + name + "\"><ref_attachment rigid_body=\"" + a +
           "\">" + frameA + "</ref_attachment><attachment rigid_body=\"" + b + "\">" + frameB +
           "</attachment><technique_common>" + content + "</technique_common></rigid_constraint>";
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvis_collada_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    folder = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const
{
    const std::string file = path(name);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string ScratchFolder::path(const std::string& name) const
{
    // An empty name gives the folder itself with a trailing separator.
    return (std::filesystem::path(folder) / name).string();
}

LogRecorder::LogRecorder()
{
    logging::Logger* logger = logging::Logger::instance();
    for (const char* name : {"dynamics", "dynamics.collada"})
    {
        log4cpp::Category* category = logger->getCategory(name, true);
        categories.push_back(category);
        // The old level is saved before it is overwritten, at the same index as its category,
        // because the destructor pairs the two vectors by index.
        previous.push_back(logger->getLevel(category));
        logger->setLevel(category, logging::LEVEL_INFO);
    }
    logger->addLogListener(this);
}

LogRecorder::~LogRecorder()
{
    logging::Logger* logger = logging::Logger::instance();
    logger->removeLogListener(this);
    for (std::size_t i = 0; i < categories.size(); ++i)
        logger->setLevel(categories[i], previous[i]);
}

std::vector<LogRecorder::Entry> LogRecorder::at(logging::_Level level) const
{
    std::vector<Entry> found;
    for (const Entry& entry : entries)
        if (entry.level == level)
            found.push_back(entry);
    return found;
}

void LogRecorder::onLog(const std::string& category, logging::_Level level, const std::string&, int,
                        const std::string& message)
{
    // The match is exact, so messages of other categories, even children of these two, are
    // dropped.
    if (category == "dynamics" || category == "dynamics.collada")
        entries.push_back({category, level, message});
}

ModelOwner::~ModelOwner()
{
    // Joints go before the bodies they connect, and each object leaves the world before it is
    // deleted.
    for (dynamics::DynamicsJoint* j : joints)
    {
        world.removeJoint(j);
        world.deleteJoint(j);
    }
    for (dynamics::DynamicsBody* b : bodies)
    {
        world.removeBody(b);
        world.deleteBody(b);
    }
}

void ModelOwner::handleJoint(dynamics::DynamicsJoint* j)
{
    // Both handlers append to the same list, so it shows how bodies and joints were interleaved,
    // for example "body a", "body b", "joint j".
    order.push_back("joint " + j->name);
    joints.push_back(j);
}

void ModelOwner::handleBody(dynamics::DynamicsBody* b)
{
    order.push_back("body " + b->getTargetName());
    bodies.push_back(b);
}

// Gives the first match in the order of arrival, or null if there is none. The owner still deletes
// the body.
dynamics::DynamicsBody* ModelOwner::body(const std::string& targetName) const
{
    for (dynamics::DynamicsBody* b : bodies)
        if (b->getTargetName() == targetName)
            return b;
    return nullptr;
}

dynamics::DynamicsJoint* ModelOwner::joint(const std::string& name) const
{
    for (dynamics::DynamicsJoint* j : joints)
        if (j->name == name)
            return j;
    return nullptr;
}

} // namespace quorvis::dynamics_utils::test
