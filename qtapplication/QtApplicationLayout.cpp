// The GUI layout: widget plug-in actions in the tool bars and menus, and the docks that show their panels.
#include "qtapplication/QtApplication.h"

#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/widget/WidgetPlugin.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <fstream>
#include <iostream>

namespace quorvis
{
namespace qtapplication
{

QUORVIS_LOG_CATEGORY(layoutLog, "qtapplication");

namespace
{
// Gives null both for a file that cannot be opened and for one that fails to parse.
std::unique_ptr<xml_parser::XMLNode> readLayout(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return nullptr;
    xml_parser::XMLNodeCreator creator;
    const bool parsed = creator.parse(in) != 0;
    // Taken over before the result is tested, so that a tree left by a failed parse is freed too.
    std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    return parsed ? std::move(root) : nullptr;
}
} // namespace

// The main window's tool bars and menu bars must exist already, as they are looked up by object
// name. Tool bars are filled before menus, so a plug-in listed in both gets its action in the tool
// bar and the menu shares it.
void QtApplication::populateGUIPlugins(const std::string& layoutFile)
{
    const std::string path = utility::CoreConfiguration::getRootPath() + "/plugins/" + layoutFile;
    const std::unique_ptr<xml_parser::XMLNode> layout = readLayout(path);

    widgetPluginLoader.loadPlugins(application->getWidgetPluginPath());
    const std::vector<widget::plugin::WidgetPlugin*>& plugins = widgetPluginLoader.getPlugins();
    // A mismatch is only logged; filling goes on, and addGroupActions() skips files for which the
    // loader returns no plug-in.
    if (plugins.size() != widgetPluginLoader.getPluginNames().size())
        QUORVIS_LOG(
            layoutLog, LEVEL_ERROR,
            "The number of loaded GUI plugins does not math the number of plugins specified in the GUI "
            "layout file. "
                << "The GUI might display incorrectly.");

    const xml_parser::XMLNode* toolbars = layout ? layout->getChild("toolbars") : nullptr;
    const xml_parser::XMLNode* menubars = layout ? layout->getChild("menubars") : nullptr;
    if (!toolbars || !menubars)
    {
        QUORVIS_LOG(layoutLog, LEVEL_ERROR,
                    "The GUI layout file " << path << " cannot be read or lacks toolbars or menubars: the "
                                           << "tool bars and menus stay empty");
        return;
    }
    const std::map<std::string, std::vector<std::string>>& groups = widgetPluginLoader.getGroups();
    for (int i = 0; i < toolbars->getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* element = toolbars->getChild(i);
        const std::string name = element->getAttributeValue("name");
        auto* toolbar = mainWindow->findChild<QToolBar*>(QString::fromStdString(name));
        if (toolbar == nullptr)
        {
            std::cout << "Toolbar " << name << " was not found" << std::endl;
            continue;
        }
        for (int g = 0; g < element->getNumChildren(); ++g)
        {
            auto group = groups.find(element->getChild(g)->getValue());
            if (group != groups.end())
                addGroupActions(toolbar, group->second);
        }
    }
    for (int i = 0; i < menubars->getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* element = menubars->getChild(i);
        const std::string name = element->getAttributeValue("name");
        auto* menubar = mainWindow->findChild<QMenuBar*>(QString::fromStdString(name));
        if (menubar == nullptr)
        {
            std::cout << "Menubar " << name << " was not found." << std::endl;
            continue;
        }
        for (int m = 0; m < element->getNumChildren(); ++m)
        {
            QMenu* menu = createMenu(*element->getChild(m), groups);
            // addMenu() takes no ownership, so the bar is made the parent and deletes the menu.
            // The flags must be passed on: setParent() without them clears the window type, and
            // the menu would no longer be a popup.
            menu->setParent(menubar, menu->windowFlags());
            menubar->addMenu(menu);
        }
    }
}

// Builds one menu and calls itself for nested guiLocation elements. The result has no parent yet,
// so the caller must give it one.
QMenu* QtApplication::createMenu(const xml_parser::XMLNode& element,
                                 const std::map<std::string, std::vector<std::string>>& groups)
{
    auto* menu = new QMenu(QString::fromStdString(element.getAttributeValue("name")));
    if (menu->title() == QLatin1String("Help"))
        menu->addAction(QStringLiteral("About"))->setObjectName(QStringLiteral("menuActionAbout"));
    for (int i = 0; i < element.getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* child = element.getChild(i);
        if (child->is("guiLocation"))
        {
            QMenu* subMenu = createMenu(*child, groups);
            subMenu->setParent(menu, subMenu->windowFlags());
            menu->addMenu(subMenu);
        }
        else if (child->is("groupName"))
        {
            auto group = groups.find(child->getValue());
            if (group != groups.end())
                addGroupActions(menu, group->second);
        }
        else
            std::cout << child->getName() << " is an invalid tag name." << std::endl;
    }
    return menu;
}

void QtApplication::addGroupActions(QWidget* bar, const std::vector<std::string>& files)
{
    // Separators go only between groups: files C and D added after A and B give A, B, separator,
    // C, D. An empty bar or an empty file list gets none. In the Help menu, About counts as an
    // earlier entry.
    if (!bar->actions().isEmpty() && !files.empty())
    {
        if (auto* toolbar = qobject_cast<QToolBar*>(bar))
            toolbar->addSeparator();
        else if (auto* menu = qobject_cast<QMenu*>(bar))
            menu->addSeparator();
    }
    for (const std::string& file : files)
    {
        if (file.empty())
            continue;
        if (widget::plugin::WidgetPlugin* plugin = widgetPluginLoader.getPluginByFileName(file))
            bar->addAction(pluginAction(plugin, bar));
    }
}

// Looks in the whole main window for an action that bears the plug-in's text as its object name,
// so that a tool button and a menu entry can share one action and its check mark.
QAction* QtApplication::pluginAction(widget::plugin::WidgetPlugin* plugin, QWidget* owner)
{
    // An unnamed plug-in would match any unnamed action: it always gets its own.
    QAction* action =
        plugin->getText().isEmpty() ? nullptr : mainWindow->findChild<QAction*>(plugin->getText());
    if (action == nullptr)
    {
        // Runs before the new action asks for icon and text, and is not repeated when an existing
        // action is reused.
        plugin->initialize();
        action = new QAction(plugin->getIcon(), plugin->getText(), owner);
        actionPlugins[action] = plugin;
    }
    action->setObjectName(plugin->getText());
    action->setCheckable(true);
    return action;
}

void QtApplication::on_toolbar_action_triggered(QAction* action)
{
    // The shell's own plug-in actions know their plug-in; any other action names one by a non-empty text
    // (an unnamed action, such as a separator, names none).
    auto own = actionPlugins.find(action);
    widget::plugin::WidgetPlugin* plugin = own != actionPlugins.end() ? own->second : nullptr;
    // The null test lets the map's answer stand, and otherwise keeps the first plug-in whose text
    // matches.
    for (widget::plugin::WidgetPlugin* candidate : widgetPluginLoader.getPlugins())
        if (plugin == nullptr && !action->text().isEmpty() && candidate->getText() == action->text())
            plugin = candidate;
    if (plugin == nullptr)
        return;
    QWidget* panel = plugin->getWidget();
    // setWidget() below makes the dock the panel's parent, so a panel shown before leads back to
    // its dock; null means that one must still be made.
    auto* dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    // A checkable action flips its state before it reports the trigger, so unchecked here means
    // that the panel is to be hidden.
    if (!action->isChecked())
    {
        if (dock)
            dock->hide();
        return;
    }
    if (dock)
    {
        mainWindow->restoreDockWidget(dock);
        dock->setVisible(true);
        dock->show();
        dock->raise();
        return;
    }
    // Searched before the new dock exists, so it cannot find itself; of several docks on the
    // right, the last one listed is kept.
    QDockWidget* neighbour = nullptr;
    for (QDockWidget* existing : mainWindow->findChildren<QDockWidget*>())
        if (mainWindow->dockWidgetArea(existing) == Qt::RightDockWidgetArea)
            neighbour = existing;
    dock = new QDockWidget(plugin->getText(), mainWindow.get());
    dock->setObjectName(plugin->getText() + "dock");
    // DockWidgetClosable is left out: a close button would hide the panel while the action stayed
    // checked.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(panel);
    mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    if (neighbour)
    {
        // Tabbed docks share one place, and raise() brings the new one to the front of its
        // neighbour.
        mainWindow->tabifyDockWidget(neighbour, dock);
        dock->show();
        dock->raise();
    }
}

} // namespace qtapplication
} // namespace quorvis
