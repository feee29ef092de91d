/*
 * Resolves the group codes of an order position against the tree in KHKArtikelgruppen and, if the
 * setting allows it, adds the missing rows. CheckArticleGroup first looks for an existing row and
 * turns to CreateArticleGroups only when there is none. Creation works from the top down, main
 * group, father group, then the group itself, so an error midway leaves upper rows without the
 * group rather than a group without its parents. Both functions hand their results back through
 * the reference arguments, which the caller must use in place of what it passed in.
 */
#include "articleimport/article_groups.h"

#include "articleimport/article_support.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

constexpr int kCodeWidth = 10;
constexpr int kDescriptionWidth = 50;
// Stored as a real code in Vaterartikelgruppe, not as a null. At 5 characters it passes the cut to
// kCodeWidth unchanged, so comparing with it after the cut still works.
const QString kNoFather = QStringLiteral("EMPTY");

// The value the tree's flags hold once a group has rows below it.
constexpr std::int16_t kMarkedHasSubgroups = 1;

// The row of the tree with exactly these three codes, updatable, so that a missing one can be
// added through it.
db::Recordset openGroupRow(const QString& main, const QString& group, const QString& father) {
  return mandantDatabase().openRecordset(
      QStringLiteral("SELECT * FROM KHKArtikelgruppen WHERE Mandant=? AND Hauptartikelgruppe=? AND Artikelgruppe=? "
                     "AND Vaterartikelgruppe=?"),
      {mandantNumberValue(), Variant(main), Variant(group), Variant(father)}, ol::kOpenDynamic, ol::kLockOptimistic);
}

bool groupRowExists(const QString& main, const QString& group, const QString& father) {
  return !openGroupRow(main, group, father).isEOF();
}

// Adds the row of the three codes unless it exists; true when it was added.
bool addMissingGroup(const QString& main, const QString& group, const QString& father, const QString& description,
                     std::int16_t level, bool hasSubgroups) {
  // One record set serves for both the test and the insert: if it is empty, the new row is added
  // through it.
  db::Recordset rs = openGroupRow(main, group, father);
  if (!rs.isEOF()) return false;
  rs.addNew();
  rs[QStringLiteral("Mandant")] = mandantNumberValue();
  rs[QStringLiteral("Artikelgruppe")] = Variant(group);
  rs[QStringLiteral("Vaterartikelgruppe")] = Variant(father);
  rs[QStringLiteral("Hauptartikelgruppe")] = Variant(main);
  rs[QStringLiteral("Bezeichnung")] = Variant(description.left(kDescriptionWidth));
  rs[QStringLiteral("Gruppenebene")] = Variant::fromInt16(level);
  // A new row stores -1 for true, while the marking functions write 1, so the column can hold two
  // different non-zero values.
  rs[QStringLiteral("HatUntergruppen")] = Variant::fromInt16(hasSubgroups ? -1 : 0);
  rs.update();
  return true;
}

void markMainGroup(const QString& main) {
  // A main group's row carries its code twice, as group and as main group, with "EMPTY" as father.
  // All three conditions are needed to hit that row alone.
  mandantDatabase().execute(
      QStringLiteral("UPDATE KHKArtikelgruppen SET HatUntergruppen=? WHERE Mandant=? AND Artikelgruppe=? AND "
                     "Hauptartikelgruppe=? AND Vaterartikelgruppe=?"),
      {Variant::fromInt16(kMarkedHasSubgroups), mandantNumberValue(), Variant(main), Variant(main), Variant(kNoFather)});
}

void markFatherGroup(const QString& father, const QString& main) {
  // Looks for the father as a level 2 row, one whose own father is the main group.
  mandantDatabase().execute(
      QStringLiteral("UPDATE KHKArtikelgruppen SET HatUntergruppen=? WHERE Mandant=? AND Artikelgruppe=? AND "
                     "Hauptartikelgruppe=? AND Vaterartikelgruppe=?"),
      {Variant::fromInt16(kMarkedHasSubgroups), mandantNumberValue(), Variant(father), Variant(main), Variant(main)});
}

// Whether some row of the Mandant names the group as its father.
bool namedAsFather(const QString& group) {
  // Searches the whole Mandant without regard to the main group, so a row under another main group
  // that names this code as father counts too.
  return !mandantLookup(QStringLiteral("Artikelgruppe"), QStringLiteral("KHKArtikelgruppen"),
                        QStringLiteral("Vaterartikelgruppe=") + oConvertHelper.sqlText(group))
              .isBlank();
}

}  // namespace

bool CheckArticleGroup(QString& group, QString& father, QString& main, QString& groupDescription,
                       QString& mainDescription, QString& fatherDescription) {
  try {
    if (!isGiven(main) && !isGiven(father)) {
      // The code alone names the group wherever it stands in the tree.
      db::Recordset rs = mandantDatabase().openRecordset(
          QStringLiteral("SELECT Hauptartikelgruppe, Vaterartikelgruppe FROM KHKArtikelgruppen WHERE Mandant=? AND "
                         "Artikelgruppe=? ORDER BY Hauptartikelgruppe, Vaterartikelgruppe"),
          {mandantNumberValue(), Variant(group.left(kCodeWidth))}, ol::kOpenStatic, ol::kLockReadOnly);
      if (!rs.isEOF()) {
        // Handed back as it was looked up: the article's group column holds 10 characters.
        group = group.left(kCodeWidth);
        father = rs.value(QStringLiteral("Vaterartikelgruppe")).toText();
        main = rs.value(QStringLiteral("Hauptartikelgruppe")).toText();
        return true;
      }
    }

    // Reached when a main or father code was given, or when the lookup above found nothing. Group
    // "ELEKTROWERKZEUG" alone becomes group and main "ELEKTROWER" with father "EMPTY", which is
    // the key of a main group.
    if (!isGiven(main)) main = group;
    if (!isGiven(father)) father = kNoFather;
    group = group.left(kCodeWidth);
    father = father.left(kCodeWidth);
    main = main.left(kCodeWidth);
    if (groupRowExists(main, group, father)) return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("CheckArticleGroup"), error);
    return false;
  }

  if (!cfg.ProductGroupImportXML) return false;
  // Stands outside the try block because the creation catches and logs its own database errors.
  // Note the argument order: main comes before father here, the reverse of this function's own.
  if (!CreateArticleGroups(group, main, father, groupDescription, mainDescription, fatherDescription)) return false;
  WriteLog(gsLogFile,
           QStringLiteral("Neue Artikelgruppe wurde angelegt: ") + group + u'/' + father + u'/' + main + QStringLiteral(" (") +
               groupDescription + u'/' + fatherDescription + u'/' + mainDescription + u')',
           true);
  return true;
}

bool CreateArticleGroups(QString& group, QString& main, QString& father, QString& groupDescription,
                         QString& mainDescription, QString& fatherDescription) {
  if (group.isEmpty()) return false;
  // Filled in before the codes are cut, so a direct caller's long group code serves as description
  // at full length, up to the 50 characters the row takes.
  if (groupDescription.isEmpty()) groupDescription = group;
  if (mainDescription.isEmpty()) mainDescription = main;
  if (fatherDescription.isEmpty()) fatherDescription = father;
  if (main.isEmpty()) main = group;
  if (father.isEmpty()) father = kNoFather;
  group = group.left(kCodeWidth);
  father = father.left(kCodeWidth);
  main = main.left(kCodeWidth);

  try {
    if (main != group) {
      addMissingGroup(main, main, kNoFather, mainDescription, 1, false);
    } else {
      // The group is a main group itself.
      father = kNoFather;
    }

    if (father != main && father != kNoFather) {
      // The main group is marked only if the father row is new; an existing father row leaves the
      // mark as it is.
      if (addMissingGroup(main, father, main, fatherDescription, 2, false)) markMainGroup(main);
    }

    // Main "A", father "B", group "C" gives level 3, below A (1) and B (2). With father "A" the
    // group gets level 2. Father "EMPTY" is tested first and gives level 1, even if the main code
    // differs from the group.
    const std::int16_t level = father == kNoFather ? 1 : (father == main ? 2 : 3);
    if (addMissingGroup(main, group, father, groupDescription, level, namedAsFather(group)) && father != kNoFather) {
      markMainGroup(main);
      // If father and main are the same code, markMainGroup has already marked the row. This
      // update then looks for a row that names the main group as its own father, which the main
      // group's row with "EMPTY" does not match.
      markFatherGroup(father, main);
    }
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("CreateArticleGroups"), error);
    return false;
  }
}

}  // namespace zamo
