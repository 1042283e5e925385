// Detonation (type 3, family 2): 104 bytes plus 16 per articulation parameter.
#pragma once

#include "platform/pdu/Header.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

// Holds one detonation's fields in memory; Encode and Decode, inherited from Header, handle the
// common head and call EncodeBody and DecodeBody for the rest. Setters store values as given, so
// the limits on count and length come into play only when encoding.
class Detonation_PDU : public Header
{
public:
    Detonation_PDU();

    // The getters that return references point into this PDU, so a later setter or Decode changes
    // what the caller sees; copy the value to keep it.
    const DATA_TYPE::EntityIdentifier& GetFiringEntityID() const { return firingID; }
    void SetFiringEntityID(const DATA_TYPE::EntityIdentifier& id) { firingID = id; }
    const DATA_TYPE::EntityIdentifier& GetTargetEntityID() const { return targetID; }
    void SetTargetEntityID(const DATA_TYPE::EntityIdentifier& id) { targetID = id; }
    const DATA_TYPE::EntityIdentifier& GetMunitionID() const { return munitionID; }
    void SetMunitionID(const DATA_TYPE::EntityIdentifier& id) { munitionID = id; }
    // Site, application and event number.
    const DATA_TYPE::EntityIdentifier& GetEventID() const { return eventID; }
    void SetEventID(const DATA_TYPE::EntityIdentifier& id) { eventID = id; }
    const DATA_TYPE::Vector& GetVelocity() const { return velocity; }
    void SetVelocity(const DATA_TYPE::Vector& v) { velocity = v; }
    const DATA_TYPE::WorldCoordinates& GetLocationInWorldCoords() const { return location; }
    void SetLocationInWorldCoords(const DATA_TYPE::WorldCoordinates& l) { location = l; }
    const DATA_TYPE::BurstDescriptor& GetBurstDescriptor() const { return burst; }
    void SetBurstDescriptor(const DATA_TYPE::BurstDescriptor& b) { burst = b; }
    // Independent of the world location: setting one does not recompute the other, and both are
    // sent.
    const DATA_TYPE::Vector& GetLocationInEntityCoords() const { return entityLocation; }
    void SetLocationInEntityCoords(const DATA_TYPE::Vector& l) { entityLocation = l; }
    KUINT8 GetDetonationResult() const { return result; }
    void SetDetonationResult(KUINT8 r) { result = r; }
    const std::vector<DATA_TYPE::ArticulationParameters>& GetArticulationParameters() const
    {
        return parameters;
    }
    // May reallocate the list, so iterators and element references obtained through
    // GetArticulationParameters can become invalid.
    void AddArticulationParameter(const DATA_TYPE::ArticulationParameters& p) { parameters.push_back(p); }

    // Includes the header; with two parameters the PDU is 104 + 2 * 16 = 136 bytes.
    static constexpr KUINT16 FIXED_SIZE = 104;

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DATA_TYPE::EntityIdentifier firingID, targetID, munitionID, eventID;
    DATA_TYPE::Vector velocity;
    DATA_TYPE::WorldCoordinates location;
    DATA_TYPE::BurstDescriptor burst;
    DATA_TYPE::Vector entityLocation;
    KUINT8 result = 0;
    std::vector<DATA_TYPE::ArticulationParameters> parameters;
};

} // namespace PDU
} // namespace KDIS
