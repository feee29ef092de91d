#pragma once

#include <QString>

namespace zamo {

// The stored form of passwords in the configuration file: "#%#" and the password with each
// character of a fixed 72-character alphabet shifted by the alphabet position of a key character.
// This is a compatibility format that keeps passwords from being read at a glance; it is NOT
// protection: anyone with this program or this source can turn a stored value back into the
// password. Protect the configuration file by its access rights.
//
// With unscramble true: the password of a stored value; a value without the marker is a password
// stored in clear and comes back unchanged. With unscramble false: the stored form of a password;
// the empty password stays empty, without marker. Characters outside the alphabet stay as they
// are. Scrambling and unscrambling are exact inverses.
QString gsScramblePassword(const QString& text, bool unscramble);

// The scrambler's key: ZAMO_SCRAMBLE_KEY from the environment when it holds exactly 10 characters
// of the alphabet, else the built-in key, with which stored files were written.
QString passwordScrambleKey();

inline constexpr char kScrambledPasswordMarker[] = "#%#";

}  // namespace zamo
