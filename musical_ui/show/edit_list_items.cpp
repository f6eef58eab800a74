/*
 * Builds an event-list row from an event, with its value text from EventValueText.
 */
#include "edit_list_items.h"

#include "edit_value_text.h"

namespace brix::qt {

EventInfoItem EventInfoItem::FromEvent(const cmn::BrixEvent& event)
{
    return {event.start(), event.end(), event.code(), EventValueText(event), event.IsPairedEvent()};
}

}  // namespace brix::qt
