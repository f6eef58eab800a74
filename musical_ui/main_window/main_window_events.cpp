/*
 * Pure conversions of engine event texts and numbers for the main window.
 */
#include "main_window_events.h"

#include <array>
#include <utility>

namespace brix::qt {

FlowControlBanner MakeFlowControlBanner(const QString& text, int value)
{
    static const std::array<std::pair<const char*, const char*>, 4> kColors{{
        {"skip", "#6e3493"},
        {"repeat", "#DAA520"},
        {"vamp", "#00BFFF"},
        {"caesura", "#DC143C"},
    }};

    FlowControlBanner banner;
    banner.label = text == QLatin1String("ClearPickupBeat") ? QString() : text;
    // Example: text "Repeat", value 3 gives label "Repeat", value 3 and the repeat colour;
    // "ClearPickupBeat" gives an empty label, an empty value and "#333".
    banner.value = banner.label.isEmpty() || value == 0 ? QVariant(QString()) : QVariant(value);
    banner.color = QStringLiteral("#333");
    const QString lower = banner.label.toLower();
    for (const auto& [word, color] : kColors) {
        if (lower.contains(QLatin1String(word))) {
            banner.color = QString::fromLatin1(color);
            break;
        }
    }
    return banner;
}

BarBeatText SplitBarBeat(const QString& text)
{
    // Example: "00070003" gives "0007" and "03"; a two-character text gives that same text for
    // both.
    return {text.left(4), text.right(2)};
}

LearnedMidiCommand UnpackLearnedMidiCommand(int value)
{
    // Example: 0x05913C gives id 5, status 0x90 (kept in its high-nibble place, not shifted down),
    // channel 1, note 60; only the low 8 bits of the id are kept.
    return {(value >> 16) & 0xFF, (value >> 8) & 0xF0, (value >> 8) & 0x0F, value & 0xFF};
}

}  // namespace brix::qt
