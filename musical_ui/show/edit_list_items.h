#pragma once

#include <brix_core/BrixEvent.h>

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <string>

namespace brix::qt {

// A row of the marker list.
struct MarkerInfoItem {
    std::string name;
    std::string location;
    std::uint32_t tick = 0;

    friend bool operator==(const MarkerInfoItem&, const MarkerInfoItem&) = default;
};

// A row of the event list; two rows are equal when all five fields are.
struct EventInfoItem {
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
    std::uint8_t code = 0;
    QString valueText;
    bool isPairedEvent = false;

    static EventInfoItem FromEvent(const cmn::BrixEvent& event);
    friend bool operator==(const EventInfoItem&, const EventInfoItem&) = default;
};

}  // namespace brix::qt

Q_DECLARE_METATYPE(brix::qt::MarkerInfoItem)
Q_DECLARE_METATYPE(brix::qt::EventInfoItem)
