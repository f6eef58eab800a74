#pragma once

#include <string>

// The bytes of a MIDI commands settings file, for tests that write or read one by hand.

// The file's header: its name's length, then its name.
inline const std::string kHeaderBytes = "\x14MidiCommandsSettings";

// One learned command: its id, status byte, channel and data byte.
inline std::string Record(unsigned char id, unsigned char status, unsigned char channel, unsigned char data)
{
    return std::string{static_cast<char>(id), static_cast<char>(status), static_cast<char>(channel),
                       static_cast<char>(data)};
}
