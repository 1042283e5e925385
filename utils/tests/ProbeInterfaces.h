// Two plug-in interfaces for the plug-in loading tests.
#pragma once

#include <QtPlugin>

namespace quorvis
{
namespace utility
{
namespace test
{

class ProbePlugin
{
public:
    virtual ~ProbePlugin() = default;
    virtual int probe() const = 0;
};

class OtherPlugin
{
public:
    virtual ~OtherPlugin() = default;
    virtual int other() const = 0;
};

} // namespace test
} // namespace utility
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::utility::test::ProbePlugin, "quorvis::utility::test::ProbePlugin")
Q_DECLARE_INTERFACE(quorvis::utility::test::OtherPlugin, "quorvis::utility::test::OtherPlugin")
