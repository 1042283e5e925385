// Entity State (type 1, family 1): 144 bytes plus 16 per articulation parameter.
#pragma once

#include "platform/pdu/Header.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

// Keeps one entity's state between the application and the wire. Encode and Decode come from
// Header, which calls the two protected overrides here for what follows the header; decoding
// overwrites the fields of the existing object.
class Entity_State_PDU : public Header
{
public:
    Entity_State_PDU();

    const DATA_TYPE::EntityIdentifier& GetEntityIdentifier() const { return entityID; }
    void SetEntityIdentifier(const DATA_TYPE::EntityIdentifier& id) { entityID = id; }
    KUINT8 GetForceID() const { return forceID; }
    void SetForceID(KUINT8 id) { forceID = id; }
    const DATA_TYPE::EntityType& GetEntityType() const { return entityType; }
    void SetEntityType(const DATA_TYPE::EntityType& t) { entityType = t; }
    // Stored and sent separately from the entity type; it does not follow SetEntityType, so a
    // caller who wants both alike sets both.
    const DATA_TYPE::EntityType& GetAltEntityType() const { return altEntityType; }
    void SetAltEntityType(const DATA_TYPE::EntityType& t) { altEntityType = t; }
    const DATA_TYPE::Vector& GetEntityLinearVelocity() const { return linearVelocity; }
    void SetEntityLinearVelocity(const DATA_TYPE::Vector& v) { linearVelocity = v; }
    const DATA_TYPE::WorldCoordinates& GetEntityLocation() const { return location; }
    void SetEntityLocation(const DATA_TYPE::WorldCoordinates& l) { location = l; }
    const DATA_TYPE::EulerAngles& GetEntityOrientation() const { return orientation; }
    void SetEntityOrientation(const DATA_TYPE::EulerAngles& o) { orientation = o; }
    // Carried as one 32-bit word; this class neither interprets nor checks its bits.
    KUINT32 GetEntityAppearance() const { return appearance; }
    void SetEntityAppearance(KUINT32 a) { appearance = a; }
    // Kept apart from the linear velocity and orientation, so changing those leaves the dead
    // reckoning data as it was.
    const DATA_TYPE::DeadReckoningParameter& GetDeadReckoningParameter() const { return deadReckoning; }
    void SetDeadReckoningParameter(const DATA_TYPE::DeadReckoningParameter& d) { deadReckoning = d; }
    const DATA_TYPE::EntityMarking& GetEntityMarking() const { return marking; }
    void SetEntityMarking(const DATA_TYPE::EntityMarking& m) { marking = m; }
    KUINT32 GetEntityCapabilities() const { return capabilities; }
    void SetEntityCapabilities(KUINT32 c) { capabilities = c; }

    // At most 255 parameters go on the wire; Encode refuses more.
    const std::vector<DATA_TYPE::ArticulationParameters>& GetArticulationParameters() const
    {
        return parameters;
    }
    // Replaces the whole list, where AddArticulationParameter appends. The size is not checked
    // until encoding.
    void SetArticulationParameters(const std::vector<DATA_TYPE::ArticulationParameters>& p)
    {
        parameters = p;
    }
    void AddArticulationParameter(const DATA_TYPE::ArticulationParameters& p) { parameters.push_back(p); }

    // Counts the header too. A full list of 255 parameters makes 144 + 255 * 16 = 4224 bytes, well
    // within the 16-bit length field.
    static constexpr KUINT16 FIXED_SIZE = 144;

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DATA_TYPE::EntityIdentifier entityID;
    KUINT8 forceID = 0;
    DATA_TYPE::EntityType entityType;
    DATA_TYPE::EntityType altEntityType;
    DATA_TYPE::Vector linearVelocity;
    DATA_TYPE::WorldCoordinates location;
    DATA_TYPE::EulerAngles orientation;
    KUINT32 appearance = 0;
    DATA_TYPE::DeadReckoningParameter deadReckoning;
    DATA_TYPE::EntityMarking marking;
    KUINT32 capabilities = 0;
    std::vector<DATA_TYPE::ArticulationParameters> parameters;
};

} // namespace PDU
} // namespace KDIS
