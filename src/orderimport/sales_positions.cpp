/*
 * Walks the order's Pos elements with one cursor (XMLFirstPos, XMLNextPos) and turns each into a
 * position of the sales document. The helpers read the element the cursor stands on through
 * posElement, so none of them takes it as a parameter. An OrderPosition carries article number,
 * variant, position and the flags matched and appendedByConfigurator from step to step. Each pass
 * matches or creates the position, sets article data and stock, and ends in completePosition.
 * Steps report a failure by false and an error text, while a raised Error ends the loop in the
 * catch.
 */
#include "orderimport/sales_positions.h"

#include <memory>

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/automatic_accessories.h"
#include "orderimport/error_text_position.h"
#include "orderimport/position_article.h"
#include "orderimport/position_article_data.h"
#include "orderimport/position_stock_place.h"
#include "orderimport/position_support.h"
#include "orderimport/taken_over_positions.h"
#include "orderimport/user_fields_import.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/ol_errors.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::OrderPosition;
using positions::posElement;

void trace(const QString& text) { WriteLogExtended(gsLogFile, text); }

// The position of the document that the current order position stands for: by group text and
// LineNo for group positions, else by article, variant and (when given) LineNo. None when the
// document holds no such position.
std::shared_ptr<ol::DocumentPosition> matchingPosition(const ol::Document& document, const QString& articleNo,
                                                       std::int32_t variantId) {
  const ol::DocumentPositions& positions = document.positions();
  const QString lineNo = posElement(QStringLiteral("LineNo"));
  // An empty article number leaves only group positions to look for; a plain text position finds
  // none here and is added as a new one. With GroupTitle and GroupSum both given, a found sum
  // replaces a found title, the same precedence makeTextPosition has.
  if (articleNo.isEmpty()) {
    std::shared_ptr<ol::DocumentPosition> hit;
    if (isGiven(posElement(QStringLiteral("GroupTitle")))) hit = positionOfKind(positions, ol::kGroupTitlePosition, lineNo);
    if (isGiven(posElement(QStringLiteral("GroupSum")))) {
      if (auto sum = positionOfKind(positions, ol::kGroupSumPosition, lineNo)) hit = sum;
    }
    return hit;
  }
  // Without a LineNo, the empty text lets the first position with that article and variant match,
  // whatever its number.
  return positionOfArticle(positions, articleNo, variantId, isGiven(lineNo) ? lineNo : QString());
}

// A group title, group sum or text position from the order position's texts; false when it
// has none of them.
bool makeTextPosition(ol::Document& document, ol::DocumentPosition& position) {
  ol::PositionFields& fields = position.fields();
  const QString groupTitle = posElement(QStringLiteral("GroupTitle"));
  const QString groupSum = posElement(QStringLiteral("GroupSum"));
  if (isGiven(groupTitle)) {
    fields.kind = ol::kGroupTitlePosition;
    fields.texts.at(0) = groupTitle;
    fields.positionNumber = document.positions().nextPositionNumber(ol::kGroupTitlePosition);
    document.positions().numberGroups();
  }
  // A second if, not an else: with both texts given, the sum overwrites kind, text and number, so
  // the position ends as a group sum.
  if (isGiven(groupSum)) {
    fields.kind = ol::kGroupSumPosition;
    fields.texts.at(0) = groupSum;
    fields.positionNumber = document.positions().nextPositionNumber(ol::kGroupSumPosition);
    document.positions().numberGroups();
  }
  if (isGiven(groupTitle) || isGiven(groupSum)) return true;
  return positions::makeArticleTextPosition(position);
}

// Creates the document position for an order position the document does not hold yet. False
// when it cannot become a position: `errorText` then says why, after the log line of the failing
// step, and the article number is the one the error text position names (empty for a position
// without article number and texts).
bool addNewPosition(ol::Document& document, OrderPosition& current, QString& errorText) {
  // Created before any check, because after a false return the caller dereferences
  // current.position to write the error text into it when ParkOnError is set.
  current.position = positions::newOrderPosition(document);
  ol::DocumentPosition& position = *current.position;

  if (!isGiven(posElement(QStringLiteral("ArticleNo")))) {
    if (makeTextPosition(document, position)) return true;
    const QString text = QStringLiteral("Belegpositionen, Artikelnummer oder Menge oder Text nicht angegeben");
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + text, true);
    errorText = text;
    current.articleNo.clear();
    return false;
  }
  // In a document without taken-over positions this is the first lookup, as the loop looks the
  // article up earlier only when it has to match.
  FindPositionArticle(current.articleNo, current.variantId);
  return PreparePositionArticle(document, current.position, current.articleNo, current.variantId,
                                current.appendedByConfigurator, errorText);
}

// User fields, adding to the document, recalculation and accessories of a position.
void completePosition(ol::Document& document, const OrderPosition& current) {
  ol::DocumentPosition& position = *current.position;
  trace(QStringLiteral("User-Felder"));
  SetPositionUserFields(position);
  // A matched position is in the document already and the configurator has appended its own, so
  // appending either here would enter it twice. A refused append raises the document's error text,
  // which AddVKBelegPositions turns into its false result.
  if (!current.matched && !current.appendedByConfigurator) {
    trace(QStringLiteral("Pos-Add"));
    if (!document.positions().append(current.position)) {
      throw Error(ol::errors::kInvalidArgument, document.errors().item(1));
    }
  }
  trace(QStringLiteral("Pos-Recalc"));
  position.recalculate();

  const std::int16_t withAccessory = oConvertHelper.toInt(Variant(posElement(QStringLiteral("WithAccessory"))));
  if (withAccessory != 1 && withAccessory != -1) return;
  bool suppress = false;
  // A position with an accessory block still reaches AddAutomaticAccessories, only with suppress
  // set.
  if (position.fields().accessoryBlock > 0) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Zubehör-Artikel anfügen nicht möglich, da Variantenartikel mit Option Matrix "
                            "zusammenhalten kein Zubehör erlaubt, Artikel:") +
                 position.article().articleNumber + QStringLiteral("(Pos:") + position.fields().positionNumber + u')',
             true);
    suppress = true;
  }
  AddAutomaticAccessories(document, position, suppress);
}

}  // namespace

bool AddVKBelegPositions(ol::Document& document, QString& errorText, bool& stockFlag) {
  try {
    if (!XMLFirstPos()) {
      WriteLog(gsLogFile, QStringLiteral("WARNUNG: Beleg hat keine Positionen oder Belegpositionen initialisieren fehlgeschlagen"),
               true);
      return true;
    }
    // Read once before the loop, since the count grows with each append. In an empty document two
    // order lines for one article thus stay two positions; testing the count in each pass would
    // let the second line match the first.
    const bool hadTakenOver = document.positions().count() > 0;
    if (hadTakenOver) resetStockAllocations(document);

    bool errorSeen = false;
    QString lastArticleNo;
    do {
      OrderPosition current;
      current.variantId = oConvertHelper.toLong(Variant(posElement(QStringLiteral("ArticleVariantID"))));
      if (hadTakenOver) {
        FindPositionArticle(current.articleNo, current.variantId);
        current.position = matchingPosition(document, current.articleNo, current.variantId);
        current.matched = current.position != nullptr;
      }

      bool failed = false;
      if (!current.position) {
        QString failure;
        if (!addNewPosition(document, current, failure)) {
          errorText = failure;
          if (!cfg.ParkOnError) return false;
          // The faulty position goes on as a text: failed skips article data and stock, yet
          // completePosition below still runs, so it gets its user fields and is added to the
          // document.
          SetPositionErrorText(current.articleNo, *current.position);
          errorSeen = true;
          failed = true;
        }
      }

      if (!failed) {
        ol::DocumentPosition& position = *current.position;
        trace(QStringLiteral("Artikeldaten setzen: ") + current.articleNo);
        if (position.fields().kind == ol::kArticlePosition) {
          SetPositionArticleData(document, position, current.articleNo, hadTakenOver, current.matched, lastArticleNo);
        }
        QString stockError;
        // The || stops at the first failure: when serial numbers cannot be assigned, no batch is
        // tried. The position is completed all the same, and only the final result turns false.
        if (!AssignSerialNumbers(position, stockFlag, stockError) || !AssignBatch(position, stockFlag, stockError)) {
          errorSeen = true;
          errorText = stockError;
        }
      }
      completePosition(document, current);
    } while (XMLNextPos());
    return !errorSeen;
  } catch (const Error& error) {
    const QString text = QStringLiteral("Artikelposition an Beleg anfügen ('") + posElement(QStringLiteral("ArticleNo")) +
                         QStringLiteral("') , ") + QString::number(error.number()) + u'-' + error.description();
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + text, true);
    errorText = QStringLiteral("Unbekannter Fehler: ") + text;
    return false;
  }
}

}  // namespace zamo
