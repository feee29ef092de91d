#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// Finds the configuration file and loads it at start-up. Sets gsErrorFile (ZAMO.ERR in the
// program's folder). Unless gsINIFile is already set, the arguments name the file: the path (its
// arguments joined by blanks, one double quote at the very beginning and one at the very end
// removed), optionally followed by "/Service" (exact letter case: gbServiceMode) or "/runonce" (any
// letter case: gbRunOnce) as the last argument; a switch inside a path is part of the path. Without
// a path, ZAMO.INI in the program's folder. A missing file gives an error-file line with code -1
// and false; otherwise the result of gbReadConfiguration. When that is false, each section of the
// file that the program does not read (unknownSections, settings_registry.h) gets an error-file
// line too, after the loader's, with code -2 and its warning text (unknownSectionWarning), without
// a further message to the person.
bool gbInitConfiguration(const QStringList& arguments);
// The same with the program's own command line.
bool gbInitConfiguration();

// How the command line (without the program's name) asks the program to run: its last argument
// "/Service" (exact letter case) or "/runonce" (any letter case), else interactively. The program
// needs this before the configuration is loaded, to choose its window platform.
enum class StartMode { Interactive, Service, RunOnce };
StartMode startModeOf(const QStringList& arguments);

// Reads every key of gsINIFile into cfg (settings_registry.h). False when a required setting is
// missing or ShopID holds "|" (the separator of the status flags behind a stored shop order id);
// each one gets an error-file line with code -2 (the ShopID's line begins "FEHLER:" and goes into
// the log too when gsLogFile is set), and all other keys are read all the same. A key that cannot
// be read or converted, and a refused ShopID, keep their values. Never raises.
bool gbReadConfiguration();

// The value of a key of an INI file, read anew from the file: at most 1023 characters, cut at its
// first NUL character, trailing blanks removed; the empty text when the file, the section or the
// key is missing.
QString gsReadINI(const QString& file, const QString& section, const QString& key);

// Writes one key into an INI file (ini_file.h: writeIniValue); with keepEmpty false a value that
// the conversion helper's empty test finds empty is written as "key=". True when written; false,
// with the file unchanged, when the value holds CR, LF or NUL or the write fails.
bool gbWriteINI(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keepEmpty);

// While one lives (the import of one order), gsReadINI takes each file as it found it the first
// time in that span instead of looking at the file again for every key: the order constants read
// their file, present or missing, for every field of the order. gbWriteINI forgets what it
// wrote to. Spans may nest; the outermost one's end forgets every reading it kept.
class IniReadingsHeld {
 public:
  IniReadingsHeld();
  ~IniReadingsHeld();
  IniReadingsHeld(const IniReadingsHeld&) = delete;
  IniReadingsHeld& operator=(const IniReadingsHeld&) = delete;
};

}  // namespace zamo
