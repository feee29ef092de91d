#pragma once

#include <QString>

namespace zamo {

// Article groups of order positions: the three-level group tree of KHKArtikelgruppen, in which a
// row is identified within the Mandant by its main group (Hauptartikelgruppe), its own code
// (Artikelgruppe) and its father (Vaterartikelgruppe). A main group names itself as its main group
// and "EMPTY" as its father (level 1); a group below a main group has level 2, one below a father
// group level 3. Codes are at most 10 characters, descriptions at most 50.
//
// An article carries a group only when the group's row exists: whatever fails here leaves the
// article with the group columns it had.
//
// Codes and descriptions come from the order file; they reach the database as bound parameters.
// The database compares codes as its collation does (without regard to letter case); the choices
// made between the codes here compare them exactly. Both need a login (oMandant).

// Resolves the codes an order position gives for its article group (ArtGroup, ArtGroupFather,
// ArtGroupMain and their descriptions) and hands back, in the first three arguments, the codes the
// article is to carry:
// - Neither main nor father given: the first row (by main group, then father) whose own code is
//   the group code, cut to 10, gives the father and main codes; the group code comes back cut
//   to 10 characters. Without such a row, as below.
// - Otherwise an empty main code becomes the group code, an empty father code "EMPTY", and the
//   three codes are cut to 10 characters; the row of exactly these three must exist.
// - A missing row is created, with the groups above it, when ProductGroupImportXML is set
//   (CreateArticleGroups); then "Neue Artikelgruppe wurde angelegt: <group>/<father>/<main>
//   (<group description>/<father description>/<main description>)" is logged, with the
//   arguments as the creation left them.
// True when the article may carry the codes handed back. False when the group is missing and was
// not created, or when the database failed: that logs "FEHLER: Artikelimport (CheckArticleGroup)
// <number>/<description>" (or the creation's own line) and writes no "Neue Artikelgruppe" line.
bool CheckArticleGroup(QString& group, QString& father, QString& main, QString& groupDescription,
                       QString& mainDescription, QString& fatherDescription);

// Creates the rows of the group tree that the group needs: its main group (level 1) unless the
// group is a main group itself, its father group (level 2) unless the father is "EMPTY" or the
// main group, and the group itself (level 1, 2 or 3), each only when missing. Existing rows are
// changed only by marking: a main or father group gets HatUntergruppen 1 when a row was added
// below it. A new group is marked as having subgroups when some row names it as father.
// Empty descriptions become their codes, an empty main code the group code, an empty father code
// "EMPTY" (also when the main code equals the group code); the codes are cut to 10 characters,
// the descriptions to 50 in the rows. All six arguments come back as used.
// False, doing nothing, for an empty group code. False after a database failure, logged as
// "FEHLER: Artikelimport (CreateArticleGroups) <number>/<description>"; rows added before it
// stay. Otherwise true.
bool CreateArticleGroups(QString& group, QString& main, QString& father, QString& groupDescription,
                         QString& mainDescription, QString& fatherDescription);

}  // namespace zamo
