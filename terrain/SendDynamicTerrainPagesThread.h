// Threads that send queued page records one by one, each to the station that asked for it, with the DIS
// endpoint's soil-server page interval after each page.
#pragma once

#include "platform/dt/DynamicTerrainPagePduData.h"
#include "platform/pdu/DataTypes.h"

#include <OpenThreads/Thread>

#include <atomic>
#include <deque>
#include <utility>

namespace quorvis
{
namespace terrain
{

/// Queue every page with enqueue before start: the queue has no lock. The callers hand in records whose
/// corner and vectors are already geocentric; they are sent as they are. The thread owns the records and
/// frees those still queued when it is destroyed. Messages go to "terrain".
class SendDynamicTerrainPagesThread : public OpenThreads::Thread
{
public:
    using Request = std::pair<KDIS::DATA_TYPE::EntityIdentifier, dt::DynamicTerrainPagePduData*>;

    SendDynamicTerrainPagesThread() = default;
    ~SendDynamicTerrainPagesThread() override;

    void run() override;
    virtual bool getFinished() const { return finished; }
    /// Takes ownership of the record.
    virtual void enqueue(const Request& request);

    /// The pause after each page: the configured seconds, 0 (WARN) when negative or not finite.
    static double pagePause();

protected:
    /// Sends the queue, oldest first, pausing after every page.
    virtual void sendPages();
    /// Joins a running thread; each sender's destructor calls it while its sendPage still exists.
    void waitForEnd();
    virtual void sendPage(const Request& request) = 0;

private:
    std::deque<Request> pageQueue;
    std::atomic<bool> finished{false};
};

/// Height records (dt::HeightMapPduData).
class SendHeightMapPagesThread : public SendDynamicTerrainPagesThread
{
public:
    ~SendHeightMapPagesThread() override { waitForEnd(); }

protected:
    void sendPage(const Request& request) override;
};

/// Soil records (dt::SoilAttributeMapPduData).
class SendSoilAttributeMapPagesThread : public SendDynamicTerrainPagesThread
{
public:
    ~SendSoilAttributeMapPagesThread() override { waitForEnd(); }

protected:
    void sendPage(const Request& request) override;
};

} // namespace terrain
} // namespace quorvis
