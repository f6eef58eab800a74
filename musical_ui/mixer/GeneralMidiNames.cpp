/*
 * Builds instrument choice lists: the 128 General MIDI programs from sixteen fixed families, and
 * eleven drum sets with their program numbers. BuildProgramList numbers each family's names
 * consecutively from a running offset, so an entry's position equals its program number.
 * BuildDrumSetList copies the drum table as it stands. ProgramName finds a name by linear search,
 * and AddEntries fills a StringValueListModel in list order.
 */
#include "GeneralMidiNames.h"

#include "StringValueListModel.h"

#include <array>

namespace brix::gm {

namespace {

// Sixteen families of eight programs each, in program order.
using Family = std::array<const char*, 8>;

// Order matters: a family's index times eight is its first program, so reordering families or
// names renumbers every later program.
const std::array<Family, 16> kFamilies = {{
    // Piano
    {"Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky Tonk Piano",
     "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi"},
    // Chromatic percussion
    {"Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
     "Dulcimer"},
    // Organ
    {"Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
     "Harmonica", "Tango Accordion"},
    // Guitar
    {"Acoustic Guitar Nylon", "Acoustic Guitar Steel", "Electric Guitar Jazz", "Electric Guitar Clean",
     "Electric Guitar Muted", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics"},
    // Bass
    {"Acoustic Bass", "Electric Bass Finger", "Electric Bass Pick", "Fretless Bass", "Slap Bass 1",
     "Slap Bass 2", "Synth Bass 1", "Synth Bass 2"},
    // Strings
    {"Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp",
     "Timpani"},
    // Ensemble
    {"String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs",
     "Voice Oohs", "Synth Voice", "Orchestra Hit"},
    // Brass
    {"Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
     "Synth Brass 2"},
    // Reed
    {"Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet"},
    // Pipe
    {"Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina"},
    // Synth lead
    {"Lead 1 (Square)", "Lead 2 (Sawtooth)", "Lead 3 (Calliope)", "Lead 4 (Chiff)", "Lead 5 (Charang)",
     "Lead 6 (Voice)", "Lead 7 (Fifths)", "Lead 8 (Bass + Lead)"},
    // Synth pad
    {"Pad 1 (New Age)", "Pad 2 (Warm)", "Pad 3 (Polysynth)", "Pad 4 (Choir)", "Pad 5 (Bowed)",
     "Pad 6 (Metallic)", "Pad 7 (Halo)", "Pad 8 (Sweep)"},
    // Synth effects
    {"FX 1 (Rain)", "FX 2 (Soundtrack)", "FX 3 (Crystal)", "FX 4 (Atmosphere)", "FX 5 (Brightness)",
     "FX 6 (Goblins)", "FX 7 (Echoes)", "FX 8 (Sci-Fi)"},
    // Ethnic
    {"Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bag Pipe", "Fiddle", "Shanai"},
    // Percussive
    {"Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
     "Reverse Cymbal"},
    // Sound effects
    {"Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
     "Applause", "Gunshot"},
}};

// Pairs a name with a program number that need not follow the set's position in the table.
struct DrumSet {
    const char* name;
    int program;
};

// The program numbers are explicit and sparse (0, 1, 8, ... 56), so a set's index is not its
// program and lookups must go by value.
const std::array<DrumSet, 11> kDrumSets = {{
    {"Standard Drums", 0},
    {"Standard Drums 2", 1},
    {"Room Drums", 8},
    {"Power Drums", 16},
    {"Electronic Drums", 24},
    {"808/909 Drums", 25},
    {"Dance Drums", 26},
    {"Jazz Drums", 32},
    {"Brush Drums", 40},
    {"Orchestral Percussion", 48},
    {"SFX Kit", 56},
}};

// The entries of one family, numbered from its first program.
std::vector<InstrumentEntry> BuildFamily(const Family& family, int firstProgram)
{
    std::vector<InstrumentEntry> entries;
    entries.reserve(family.size());
    // Counts up from firstProgram, so the family at offset 24 yields programs 24 through 31.
    int program = firstProgram;
    for (const char* name : family)
        entries.push_back({QString::fromLatin1(name), program++});
    return entries;
}

}  // namespace

std::vector<InstrumentEntry> BuildProgramList()
{
    std::vector<InstrumentEntry> programs;
    // Sixteen families of eight fill exactly 128 entries, so this reserve avoids reallocating.
    programs.reserve(128);
    int firstProgram = 0;
    for (const Family& family : kFamilies) {
        const std::vector<InstrumentEntry> entries = BuildFamily(family, firstProgram);
        programs.insert(programs.end(), entries.begin(), entries.end());
        // Advances by eight each time, giving first programs 0, 8, 16, ... 120.
        firstProgram += static_cast<int>(family.size());
    }
    return programs;
}

std::vector<InstrumentEntry> BuildDrumSetList()
{
    std::vector<InstrumentEntry> drumSets;
    drumSets.reserve(kDrumSets.size());
    for (const DrumSet& set : kDrumSets)
        drumSets.push_back({QString::fromLatin1(set.name), set.program});
    return drumSets;
}

// Returns the first entry with a matching program; for the list from BuildProgramList this takes
// at most 128 comparisons. A number that no entry has, such as 9 in the drum set list, gives an
// empty QString.
QString ProgramName(const std::vector<InstrumentEntry>& entries, int program)
{
    for (const InstrumentEntry& entry : entries) {
        if (entry.program == program)
            return entry.name;
    }
    return {};
}

// Rows go in vector order, so the model's row order matches the list's; no existing rows are
// removed here.
void AddEntries(StringValueListModel& model, const std::vector<InstrumentEntry>& entries)
{
    for (const InstrumentEntry& entry : entries)
        model.AddItem(entry.name, entry.program);
}

}  // namespace brix::gm
