#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace zamo::db {

// The range of texts [lower, upper), compared under SQLite's NOCASE collation, that holds every
// text the LIKE pattern matches (the module's like(): letter case ignored, "%", "_", classes in
// brackets, an optional escape character). It reaches up to the first wildcard, class or
// character beyond ASCII of the pattern: NOCASE folds ASCII letters only, and like() lets no
// other character match an ASCII letter. nullopt when the pattern begins with such a character.
//
// Added beside the LIKE on a text column ("(col LIKE p AND col >= lower COLLATE NOCASE AND col <
// upper COLLATE NOCASE)"), it changes no result, and an index on the column serves it: the
// module's like() hides the pattern from SQLite's own LIKE optimisation.
std::optional<std::pair<QString, QString>> likePrefixRange(const QString& pattern, const QString& escape);

// The same for a LIKE on the folded text, "LOWER(col) LIKE p": the range [lower, upper) of texts,
// compared as they are (binary), that holds every LOWER(col) the pattern matches, with the prefix
// folded by the database's LOWER. It reaches up to the first wildcard, class or character beyond
// ASCII and the Latin letters up to U+017F (for those, every character LIKE takes as the same
// letter has the same LOWER; the micro sign, Greek and others do not). A pattern without any
// wildcard matches one folded text only: the range then holds that text, also the empty one.
// Added beside the LIKE, an index on LOWER(col) serves it.
std::optional<std::pair<QString, QString>> foldedLikePrefixRange(const QString& pattern, const QString& escape);

}  // namespace zamo::db
