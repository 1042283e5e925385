// What the physics-scene settings form reaches in the physics-scene plug-in.
#pragma once

#include <QtPlugin>

class QObject;

namespace quorvis::dynamics_utils
{

/// The seven handlers after setDebugDrawMode are also the implementer's Qt slots of the same names, so
/// that the form can connect its widgets to them by name through getQObject.
class DynamicsSceneInterface
{
public:
    /// Turns the physics engine's debug-draw bits on or off (on is 0 or 1).
    virtual void setDebugDrawMode(int bits, int on) = 0;
    virtual void on_objectCountX_valueChanged(int count) = 0;
    virtual void on_objectCountY_valueChanged(int count) = 0;
    virtual void on_objectCountZ_valueChanged(int count) = 0;
    virtual void on_clampModelCheckBox_stateChanged(int state) = 0;
    virtual void on_linearDamping_valueChanged(double damping) = 0;
    virtual void on_angularDamping_valueChanged(double damping) = 0;
    virtual void on_throwSpeedInput_valueChanged(int speed) = 0;
    /// The implementer as a QObject (not owned by the caller).
    virtual QObject* getQObject() = 0;
    virtual ~DynamicsSceneInterface() = default;
};

} // namespace quorvis::dynamics_utils

Q_DECLARE_INTERFACE(quorvis::dynamics_utils::DynamicsSceneInterface,
                    "quorvis::dynamics_utils::DynamicsSceneInterface")
