/*
 * Reads the shop's sales documents out of the company database and plays the people who work on
 * them between two runs. A round starts from one list of documents, notes the orders stored as
 * delivered at once, draws among the orders still open and has the ERP library carry each drawn
 * order one state further. The states are kept in a map by order id that lasts from round to
 * round, since they are not read back from the database.
 */
#include "kill_erp.h"

#include <algorithm>
#include <iterator>

#include "foundation/shop_order_flags.h"
#include "kill_orders.h"
#include "platform/db/connection.h"
#include "platform/officeline/administration.h"
#include "platform/officeline/delivery_note.h"
#include "platform/officeline/invoice.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/open_items.h"
#include "platform/officeline/process_object.h"
#include "platform/values/error.h"

namespace zamo::killtest {
namespace {

// The column that holds the shop order id: the user field when the database has it.
QString holderColumn(db::Connection& company) {
  // The condition matches no row, so the recordset carries just the table's field list, which is
  // there even when no document is stored yet.
  db::Recordset shape = company.openRecordset(QStringLiteral("SELECT * FROM KHKVKBelege WHERE 1 = 0"));
  for (int i = 0; i < shape.fields().count(); ++i) {
    if (shape.field(i).name().compare(QStringLiteral("USER_ZAMOWebCommerceID"), Qt::CaseInsensitive) == 0) {
      return shape.field(i).name();
    }
  }
  return QStringLiteral("WebCommerceID");
}

// The process of a stored sales document.
std::int32_t processOf(ol::Mandant& mandant, std::int32_t document) {
  db::Recordset link = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT VorID FROM KHKVKBelegeVorgaenge WHERE Mandant = ? AND BelID = ?"),
      {Variant::fromInt16(mandant.number()), Variant(document)});
  if (link.isEOF()) throw Error(1, QStringLiteral("document %1 belongs to no process").arg(document));
  return link.value(0).toInt32();
}

}  // namespace

bool isOrderDocument(const SalesDocument& document) {
  return document.type == QLatin1String(kOrderType) || document.type == QLatin1String(kDeliveredAtOnceType);
}

// The enum's order cannot stand in for this with a simple comparison: Closed comes last, yet such
// an order had no delivery note. So reached(Closed, Invoiced) is true while reached(Closed,
// Delivered) is false.
bool reached(OrderState state, OrderState least) {
  switch (least) {
    case OrderState::Imported:
      return true;
    case OrderState::Delivered:
      return state == OrderState::Delivered || state == OrderState::Invoiced || state == OrderState::Paid ||
             state == OrderState::WrittenOff;
    case OrderState::Invoiced:
      return state == OrderState::Invoiced || state == OrderState::Paid || state == OrderState::WrittenOff ||
             state == OrderState::Closed;
    case OrderState::Paid:
    case OrderState::WrittenOff:
    case OrderState::Closed:
      break;
  }
  return state == least;
}

QList<SalesDocument> salesDocuments(const QString& companyDatabase) {
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + companyDatabase);
  const QString holder = holderColumn(company);
  // A column name cannot be bound as a parameter, so arg() puts it into the text, at all three
  // places of %1. Sorting by BelID makes the searches in workOn find the lowest id first.
  db::Recordset rows = company.openRecordset(
      QStringLiteral("SELECT BelID, Belegjahr, Belegnummer, Belegkennzeichen, %1 AS Holder FROM KHKVKBelege "
                     "WHERE Mandant = 1 AND %1 IS NOT NULL AND %1 <> '' ORDER BY BelID")
          .arg(holder));
  QList<SalesDocument> documents;
  for (; !rows.isEOF(); rows.moveNext()) {
    const QString stored = rows.value(QStringLiteral("Holder")).toText();
    documents.append({rows.value(QStringLiteral("BelID")).toInt32(), rows.value(QStringLiteral("Belegjahr")).toInt32(),
                      rows.value(QStringLiteral("Belegnummer")).toInt32(),
                      rows.value(QStringLiteral("Belegkennzeichen")).toText(), gsFlagText(stored), gnFlagBits(stored)});
  }
  return documents;
}

ErpUsers::ErpUsers(QString catalogue, QString database, std::uint64_t seed)
    : m_catalogue(std::move(catalogue)), m_database(std::move(database)), m_random(seed) {}

void ErpUsers::noteImported(const QList<SalesDocument>& documents) {
  for (const SalesDocument& document : documents) {
    // An order already in the map is left alone, so a later round neither sets an invoiced order
    // back to Delivered nor counts it twice.
    if (document.type != QLatin1String(kDeliveredAtOnceType) || m_states.contains(document.orderId)) continue;
    m_states.insert(document.orderId, OrderState::Delivered);
    ++m_deliveredAtOnce;
  }
}

void ErpUsers::workOn(const QString& companyDatabase, int count) {
  const QList<SalesDocument> documents = salesDocuments(companyDatabase);
  noteImported(documents);
  QStringList candidates;
  for (const SalesDocument& document : documents) {
    const OrderState state = m_states.value(document.orderId, OrderState::Imported);
    if (isOrderDocument(document) && state != OrderState::Paid && state != OrderState::WrittenOff &&
        state != OrderState::Closed && !candidates.contains(document.orderId)) {
      candidates.append(document.orderId);
    }
  }
  // Sorted first so that the shuffle's outcome depends on the set of ids and the generator's
  // state, not on the order in which the documents were stored.
  std::sort(candidates.begin(), candidates.end());
  std::shuffle(candidates.begin(), candidates.end(), m_random);
  std::uniform_int_distribution<int> writeOff(0, 3);
  std::uniform_int_distribution<int> close(0, 4);
  const std::shared_ptr<ol::Mandant> mandant = ol::openMandant(m_catalogue, m_database, 1);
  constexpr int kSales = 4000;
  for (const QString& orderId : candidates.mid(0, count)) {
    // Searches the list read before the round's first step, so a document made during this round
    // is not found by it.
    const auto of = [&](const char* type) {
      const auto found = std::find_if(documents.begin(), documents.end(), [&](const SalesDocument& document) {
        return document.orderId == orderId && document.type == QLatin1String(type);
      });
      if (found == documents.end()) throw Error(1, QStringLiteral("no document %1 of order %2").arg(type, orderId));
      return found->id;
    };
    // The document the import stored of the order, of either type.
    const auto order = [&] {
      const auto found = std::find_if(documents.begin(), documents.end(), [&](const SalesDocument& document) {
        return document.orderId == orderId && isOrderDocument(document);
      });
      if (found == documents.end()) throw Error(1, QStringLiteral("no document of order %1").arg(orderId));
      return found->id;
    };
    // The first access inserts the order as Imported, the enum's zero value. The cases below
    // assign the new state after the ERP call has returned, so a call that throws leaves the
    // former state in place.
    OrderState& state = m_states[orderId];
    switch (state) {
      case OrderState::Imported:
        if (close(m_random) == 0) {
          ol::ProcessObject().setFulfilled(*mandant, processOf(*mandant, order()), kSales);
          state = OrderState::Closed;
        } else {
          ol::saveDeliveryNote(mandant, order(), ol::DeliveryNote{});
          state = OrderState::Delivered;
        }
        break;
      case OrderState::Delivered:
        ol::saveInvoice(mandant, kSales, order());
        state = OrderState::Invoiced;
        break;
      // Only Invoiced comes here, as the candidates leave out the three end states. A draw of 0
      // out of 0 to 3 writes off about one invoice in four.
      default:
        if (writeOff(m_random) == 0) {
          ol::writeOffOpenItem(*mandant, kSales, of("VFR"), QDateTime());
          state = OrderState::WrittenOff;
        } else {
          ol::payOpenItem(*mandant, kSales, of("VFR"), QDateTime());
          state = OrderState::Paid;
        }
        break;
    }
    // The reference holds the new state by now: a step from Imported to Delivered counts under
    // Delivered.
    ++m_steps[state];
  }
  // Each round they correct a customer's e-mail address, by turns to one of another length and
  // back to one of the length before (kAddresses).
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + companyDatabase);
  // Done even when no order was drawn. Rounds 0 to 3 take the four addresses in turn and round 4
  // starts again with the first; the parts before the @ have 8, 7, 8 and 7 letters.
  company.execute(QStringLiteral("UPDATE KHKAdressen SET EMail = ? WHERE Mandant = 1 AND Adresse = (SELECT Adresse FROM "
                                 "KHKKontokorrent WHERE Mandant = 1 AND Kto = ?)"),
                  {Variant(QString::fromLatin1(kAddresses[m_rounds % std::size(kAddresses)])),
                   Variant(QString::fromLatin1(kCorrectedCustomer))});
  ++m_rounds;
}

}  // namespace zamo::killtest
