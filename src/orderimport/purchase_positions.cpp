/*
 * Walks through the Pos elements of the current order and either builds a purchase position for
 * each or updates one that the document already holds. The loop asks one of two finders for the
 * position, and their Next result tells it to fill, skip or stop. An OrderPosition carries
 * article, variant and position through a single pass, while allWell collects failures over all
 * passes. XMLFirstPos and XMLNextPos move the selection that posElement reads, so the helpers
 * depend on the loop's current element.
 */
#include "orderimport/purchase_positions.h"

#include <memory>

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/error_text_position.h"
#include "orderimport/position_article.h"
#include "orderimport/position_stock_place.h"
#include "orderimport/position_support.h"
#include "orderimport/purchase_position_data.h"
#include "orderimport/taken_over_positions.h"
#include "orderimport/user_fields_import.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/ol_errors.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

using positions::isGiven;
using positions::OrderPosition;
using positions::posElement;

// What becomes of the order position after its position was found or made.
enum class Next { Fill, Skip, Stop };

void logLine(const QString& text) { WriteLog(gsLogFile, text, true); }

QString lineNo() { return posElement(QStringLiteral("LineNo")); }

// Follow-up mode: the taken-over position that the order position stands for.
Next matchTakenOver(ol::Document& document, OrderPosition& current, bool& allWell) {
  // Fills in the article number that the search below uses; if it stays empty, the order position
  // is treated as text and matched by its number alone.
  FindEKPositionArticle(current.articleNo, current.variantId);
  const ol::DocumentPositions& positions = document.positions();
  const QString number = lineNo();
  current.position = current.articleNo.isEmpty()
                         ? positionOfKind(positions, ol::kTextPosition, number)
                         : positionOfArticle(positions, current.articleNo, current.variantId,
                                             isGiven(number) ? number : QString());
  if (current.position) {
    // Keeps complete() from appending a position that is already part of the document.
    current.matched = true;
    return Next::Fill;
  }
  const QString missing =
      QStringLiteral("EK-Belegpositionen Artikel-Übernahme, Artikelnummer nicht in Ausgangsbeleg vorhanden: ") +
      current.articleNo + QStringLiteral(" (Position:") + number;
  if (!cfg.ParkOnError) {
    logLine(QStringLiteral("FEHLER: ") + missing);
    return Next::Stop;
  }
  // The parked document tells whoever finishes it which quantity it did not take over.
  document.head().memo += QStringLiteral("\r\nZAMO Beleg-Übernahme: Fehler bei Positions-Übernahme - ArtikelNr '") +
                          current.articleNo + QStringLiteral("' / Menge:") + posElement(QStringLiteral("Quantity")) +
                          QStringLiteral(" nicht im Ausgangsbeleg, keine Übernahme der Menge");
  logLine(QStringLiteral("WARNUNG: ") + missing);
  allWell = false;
  return Next::Skip;
}

// New-document mode: a new article or text position for the order position.
Next addNew(ol::Document& document, OrderPosition& current, bool& allWell) {
  // The new position is held only by `current` until complete() appends it, so a Stop or a later
  // refusal leaves the document without it.
  current.position = positions::newOrderPosition(document);
  ol::DocumentPosition& position = *current.position;
  // Tests the order's own element, before any article search, so only a missing ArticleNo leads to
  // a text position.
  if (!isGiven(posElement(QStringLiteral("ArticleNo")))) {
    // Without a line of its own: the import's "Beleg wird geparkt" or the run's failed-order line
    // reports it.
    return positions::makeArticleTextPosition(position) ? Next::Fill : Next::Stop;
  }
  FindEKPositionArticle(current.articleNo, current.variantId);
  bool created = false;
  QString errorText;
  // Has to precede bSetArtikel, so that an article created here can be set on the position.
  if (!CreateMissingPositionArticle(current.articleNo, current.variantId, created, errorText)) return Next::Stop;
  if (position.bSetArtikel(current.articleNo, current.variantId)) {
    position.fields().kind = ol::kArticlePosition;
    return Next::Fill;
  }
  if (!cfg.ParkOnError) {
    logLine(QStringLiteral("FEHLER: EK-Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden: ") +
            current.articleNo);
    return Next::Stop;
  }
  SetPositionErrorText(current.articleNo, position);
  allWell = false;
  return Next::Fill;
}

void complete(ol::Document& document, const OrderPosition& current) {
  ol::DocumentPosition& position = *current.position;
  SetPositionUserFields(position);
  position.recalculate();
  // append() reports a refusal through its result and leaves the reason in the document's errors.
  // Raised as an Error, it reaches the catch in AddEKBelegPositions, which logs it and ends the
  // loop.
  if (!current.matched && !document.positions().append(current.position)) {
    throw Error(ol::errors::kInvalidArgument, document.errors().item(1));
  }
  document.recalculate(true);
}

}  // namespace

bool AddEKBelegPositions(ol::Document& document, bool& stockFlag) {
  try {
    if (!XMLFirstPos()) {
      logLine(QStringLiteral("WARNUNG: EK-Beleg hat keine Positionen oder Belegpositionen initialisieren fehlgeschlagen"));
      return true;
    }
    bool allWell = true;
    // Read once before the loop because appending raises the count: with two Pos elements and an
    // empty document, the count is 1 in the second pass, and a test made there would look for a
    // counterpart instead of adding the position.
    const bool followUp = document.positions().count() > 0;
    if (followUp) {
      resetStockAllocations(document);
      removeStockLocationEntries(document);
    }
    // XMLFirstPos has already selected the first element, so the body runs before the first
    // advance. A `continue` jumps to the XMLNextPos condition, so a skipped position still moves
    // the selection on.
    do {
      OrderPosition current;
      current.variantId = oConvertHelper.toLong(Variant(posElement(QStringLiteral("ArticleVariantID"))));
      const Next next = followUp ? matchTakenOver(document, current, allWell) : addNew(document, current, allWell);
      if (next == Next::Stop) return false;
      if (next == Next::Skip) continue;
      ol::DocumentPosition& position = *current.position;
      if (position.fields().kind == ol::kArticlePosition) {
        SetEKPositionArticleData(document, position, current.articleNo, followUp);
      }
      // Each step writes its own line when it refuses the position.
      if (!AssignEKSerialNumbers(position, stockFlag) || !AssignEKBatch(position, stockFlag)) {
        allWell = false;
        continue;
      }
      complete(document, current);
    } while (XMLNextPos());
    return allWell;
  } catch (const Error& error) {
    // The failing Pos is still the selected one, so its ArticleNo can be read here for the
    // message.
    logLine(QStringLiteral("FEHLER: EK-Artikelposition an Beleg anfügen ('") + posElement(QStringLiteral("ArticleNo")) +
            QStringLiteral("') , ") + QString::number(error.number()) + u'-' + error.description());
    return false;
  }
}

}  // namespace zamo
