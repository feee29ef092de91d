/*
 * Reports one state of the shop's orders per run and records it as flags in the documents.
 * statePassQuery joins the pass's fixed columns, the user's columns and the pass condition into
 * one SELECT; SweepPass runs it and hands the rows to StatePass::handle. That method settles the
 * state, then skips the row, marks it without a call, or reports the order by connector or URL. An
 * order's further rows depend on the outcome its first row left in m_pass.orderReported, so the
 * row order set by the query matters. Flags are written by mark alone, after a report has
 * succeeded or where none is due.
 */
#include "statusfeedback/state_pass.h"

#include "erp/accounting_lookups.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/shop_order_flags.h"
#include "foundation/text_utils.h"
#include "foundation/url_encode.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "statusfeedback/status_call.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

// flagsOf compares the text from gsOpenItemState with this one; a different state counts as paid,
// so the exact spelling decides between flag 64 and flag 32.
const QString kWrittenOff = QStringLiteral("ausgebucht");

void logPassLine(const QString& line) { WriteLog(gsLogFile, line, true); }

QString fieldText(SweepRow& row, const char* column) {
  return oConvertHelper.toText(row.fields.value(QString::fromLatin1(column)));
}

// What tells the passes apart.
struct PassTexts {
  // Points into cfg instead of copying, so the setting is read afresh for each row; cfg has to
  // outlive the pass.
  const QString* urlTemplate;      // the setting the pass reports through
  const QString* connectorStatus;  // the status value the connector gets
  QString queryLine;               // extended line in front of the query
  QString reported;                // "Status aktualisiert auf <reported>"
  QString failed;                  // "Status auf <failed> setzen fehlgeschlagen"
  QString connectorFailure;        // the whole failure line of the connector, up to the order id
};

// Prepayment leaves the switch and takes the texts behind it. Delivery shares that path here and
// in the helpers below, although this class serves the other three passes.
PassTexts textsOf(StatusPass pass, bool purchase) {
  switch (pass) {
    case StatusPass::InvoicedFulfilled:
      return {&cfg.XMLHTTPStatusChangeInvoiced, &cfg.PlentyOrderStatusInvoiced,
              purchase ? QStringLiteral("Vorgang erfüllt Rückmeldung(EK) - SQL-Select: ")
                       : QStringLiteral("Vorgang erfüllt Rückmeldung - SQL-Select: "),
              QStringLiteral("Berechnet/Erledigt"), QStringLiteral("Berechnet"),
              QStringLiteral("FEHLER: PLENTY-Connector: Status auf Berechnet setzen fehlgeschlagen, Bestell-Nr: ")};
    case StatusPass::OpenItem:
      return {&cfg.XMLHTTPStatusChangeOPBalanced, &cfg.PlentyOrderStatusPaid,
              QStringLiteral("Bezahlt Rückmeldung - SQL-Select: "), QStringLiteral("OP Ausgeglichen"),
              QStringLiteral("OP Ausgeglichen"),
              QStringLiteral("FEHLER: PLENTY-Connector: Status auf OP Ausgeglichen setzen fehlgeschlagen, Bestell-Nr: ")};
    case StatusPass::Prepayment:
    case StatusPass::Delivery:
      break;
  }
  // Prepayment has no settings of its own: it uses the open item template and the connector's paid
  // status. In a URL, "&vorkasse=1" from filledUrl tells the two apart.
  return {&cfg.XMLHTTPStatusChangeOPBalanced, &cfg.PlentyOrderStatusPaid,
          QStringLiteral("Vorkasse Bezahlt Rückmeldung - SQL-Select: "), QStringLiteral("Vorkasse bezahlt"),
          QStringLiteral("Vorkasse bezahlt"),
          QStringLiteral("FEHLER: PLENTY-Connector Status auf Vorkasse bezahlt setzen fehlgeschlagen, Bestell-Nr: ")};
}

// The columns each pass selects before the user's own; the pairs of XMLHTTPVKBelegUserFields
// begin behind them.
QString fixedColumns(StatusPass pass, const ShopOrderIdColumn& holder) {
  const QString& t = holder.table;
  const QString head = t + QStringLiteral(".BelID, ") + t + QStringLiteral(".Belegjahr, ") + t +
                       QStringLiteral(".Belegnummer, ") + holderSelection(holder);
  // mid(3, 2) takes the two letters behind "KHK": KHKVKBelege gives VK and so KHKVKVorgaenge,
  // KHKEKBelege gives KHKEKVorgaenge.
  const QString processes = QStringLiteral("KHK%1Vorgaenge").arg(holder.table.mid(3, 2));
  switch (pass) {
    case StatusPass::InvoicedFulfilled:
      return head + QStringLiteral(", %1.VorID, %1.GGErfuellt, %2.A0Empfaenger").arg(processes, t);
    case StatusPass::OpenItem:
      return head + QStringLiteral(", %1.A0Empfaenger, %1.FibuTAN").arg(t);
    case StatusPass::Prepayment:
    case StatusPass::Delivery:
      break;
  }
  return head + QStringLiteral(", %1.A0Empfaenger, %1.FibuTAN, %1.USER_VorkasseBezahlt, %1.USER_VorkasseZahlbetrag").arg(t);
}

// Position of the first user column, counted from 0. Four head columns plus three, two or four of
// the pass give 7, 6 or 8. Change it together with fixedColumns, or userFieldPairs sends a fixed
// column to the shop or drops a user column.
int firstPairColumn(StatusPass pass) {
  switch (pass) {
    case StatusPass::InvoicedFulfilled:
      return 7;
    case StatusPass::OpenItem:
      return 6;
    case StatusPass::Prepayment:
    case StatusPass::Delivery:
      break;
  }
  return 8;
}

// The flags a row takes; for the open item pass they follow the row's own state.
std::int16_t flagsOf(StatusPass pass, const QString& state) {
  switch (pass) {
    case StatusPass::InvoicedFulfilled:
      // Both flags are taken together, 4 | 8 = 12, so a document that holds just one of them is
      // still selected and gets the other.
      return static_cast<std::int16_t>(kFlagInvoiced | kFlagFulfilled);
    case StatusPass::OpenItem:
      return state == kWrittenOff ? kFlagOpenItemWrittenOff : kFlagOpenItemPaid;
    case StatusPass::Prepayment:
    case StatusPass::Delivery:
      break;
  }
  return kFlagPrepaid;
}

class StatePass {
 public:
  StatePass(StatusPass pass, bool purchase)
      : m_kind(pass), m_purchase(purchase), m_texts(textsOf(pass, purchase)), m_holder(shopOrderIdColumn(purchase)),
        m_pass(m_holder) {}

  SweepPass::End run() {
    const QString sql = statePassQuery(m_kind, m_holder, loggedInMandant().number());
    // Logged before the run, so the statement is handed to the extended log even if the database
    // then rejects it.
    WriteLogExtended(gsLogFile, m_texts.queryLine + sql);
    return m_pass.run(sql, [this](SweepRow& row) { handle(row); });
  }

 private:
  // Steers the wording in mark, and for Connector also the open item flag. Url stands for the
  // plain wording without prefix or suffix.
  enum class Channel { WithoutLink, Url, Connector };

  const QString& urlTemplate() const { return *m_texts.urlTemplate; }

  void handle(SweepRow& row) {
    QString state;
    if (m_kind == StatusPass::OpenItem) {
      state = gsOpenItemState(oConvertHelper.toLong(row.fields.value(QStringLiteral("FibuTAN"))));
      // Not settled after all (paid back in the meantime): as if the row were not there.
      if (oConvertHelper.isEmpty(Variant(state))) {
        row.keepPrevious = true;
        return;
      }
    }
    // Depending on the collation, LIKE in the query may ignore letter case. With ShopID "S1" an
    // order "s1-5" could then be selected; it is dropped here.
    if (!row.orderId.startsWith(cfg.ShopID, Qt::CaseSensitive)) return;
    // A document of two processes comes back in a second row; it has nothing left to report.
    const std::int16_t flags = flagsOf(m_kind, state);
    // All wanted flags must be present: a stored 4 alone gives 4 & 12 = 4, not 12, and the row
    // goes on.
    if (row.writtenThisPass && (gnFlagBits(row.storedText) & flags) == flags) return;

    // With no call to wait for, each row is marked by itself and orderReported plays no part.
    if (oConvertHelper.isEmpty(Variant(urlTemplate()))) {
      mark(row, state, Channel::WithoutLink);
    } else if (row.firstOfOrder) {
      // Cleared before the attempt, so a failed report cannot leave the previous order's true in
      // place and get this order's further rows marked.
      m_pass.orderReported = false;
      if (!m_purchase && isConnectorTemplate(urlTemplate())) {
        if (reportToConnector(row)) {
          mark(row, state, Channel::Connector);
          m_pass.orderReported = true;
        }
      } else if (reportByUrl(row, state)) {
        mark(row, state, Channel::Url);
        m_pass.orderReported = true;
      }
    } else if (m_pass.orderReported) {
      // Also reached when the connector took the order's first row. These rows are marked as Url,
      // so an open item row here takes the flag of its own state.
      mark(row, state, Channel::Url);
    }
  }

  bool reportToConnector(SweepRow& row) {
    SweepPass::pace();
    // The connector gets the id as gsStripShopID returns it, while the failure line shows
    // row.orderId itself.
    if (SetOrderStatus(gsStripShopID(row.orderId), *m_texts.connectorStatus, QString(), QString())) {
      return true;
    }
    logPassLine(m_texts.connectorFailure + row.orderId);
    return false;
  }

  // Works on a copy of the template, so each order starts again from the unfilled placeholders.
  QString filledUrl(SweepRow& row, const QString& state) const {
    QString url = urlTemplate();
    url = gsReplaceAll(url, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
    url = gsReplaceAll(url, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
    url = gsReplaceAll(url, QStringLiteral("$ORDERNR$"), gsURLEncode(gsStripShopID(row.orderId)));
    url = gsReplaceAll(url, QStringLiteral("$LastOrderID$"), cfg.LastOrderID);
    if (m_kind == StatusPass::OpenItem) url = gsReplaceAll(url, QStringLiteral("$OPBALANCED$"), gsURLEncode(state));
    // The purchase sweep fills no balance; the sales passes ask for it only where it goes out.
    if (!m_purchase && url.contains(QLatin1String("$SALDO$"))) {
      // The balance needs the account, which is why A0Empfaenger is among the fixed columns of
      // each pass.
      url = gsReplaceAll(url, QStringLiteral("$SALDO$"), encodedBalance(fieldText(row, "A0Empfaenger")));
    }
    if (m_kind == StatusPass::Prepayment) {
      url = gsReplaceAll(url, QStringLiteral("$USER_VORKASSEBEZAHLT$"),
                         gsURLEncode(fieldText(row, "USER_VorkasseBezahlt")));
      url = gsReplaceAll(url, QStringLiteral("$USER_VORKASSEZAHLBETRAG$"),
                         gsURLEncode(fieldText(row, "USER_VorkasseZahlbetrag")));
      url += QStringLiteral("&vorkasse=1");
    }
    // These pairs are joined on with "&", so a template used with them must already contain its
    // "?".
    return url + userFieldPairs(row.fields, firstPairColumn(m_kind));
  }

  // Gives true only for a success that is more than a warning; handle marks rows on nothing else.
  bool reportByUrl(SweepRow& row, const QString& state) {
    const QString url = filledUrl(row, state);
    SweepPass::pace();
    const StatusCallResult sent = sendStatusCall(url);
    const QString kind = sent.post ? QStringLiteral("HTTP-XML-POST") : QStringLiteral("HTTP-XML");
    if (!sent.success) {
      logPassLine(QStringLiteral("FEHLER: ") + kind + QStringLiteral(" Status auf ") + m_texts.failed +
                  QStringLiteral(" setzen fehlgeschlagen, Bestell-Nr: ") + row.orderId);
      return false;
    }
    // success is true here as well, so this test must come before the success line. Returning true
    // would record a state the shop never received.
    if (sent.warningOnly) {
      // The transport's warning stands for the call; the order is reported again next sweep.
      WriteLogExtended(gsLogFile, QStringLiteral(" - Shop nicht erreicht, Rückmeldung ") + m_texts.reported +
                                      QStringLiteral(" folgt beim nächsten Lauf, Bestell-Nr: ") + row.orderId);
      return false;
    }
    // A POST leaves shownReply empty, hence the fixed "OK" in its place.
    logPassLine(kind + QStringLiteral(" Status aktualisiert auf ") + m_texts.reported +
                QStringLiteral(", Bestell-Nr: ") + row.orderId + QStringLiteral(" , Rückmeldung: ") +
                (sent.post ? QStringLiteral("OK") : sent.shownReply));
    return true;
  }

  // Records the row's flags, then writes its lines.
  void mark(SweepRow& row, const QString& state, Channel channel) {
    // Example: the state "ausgebucht" gives 32 over the connector, but 64 over a URL or without a
    // link.
    const std::int16_t flags = channel == Channel::Connector && m_kind == StatusPass::OpenItem
                                   ? kFlagOpenItemPaid
                                   : flagsOf(m_kind, state);
    QString stored = row.storedText;
    // Each call works on the text the last one returned, so flags 12 sets 4 and then 8. Starting
    // from storedText keeps what earlier passes recorded. Flags 1 and 2 are not in the list
    // because flagsOf never returns them.
    for (const std::int16_t flag : {kFlagInvoiced, kFlagFulfilled, kFlagPrepaid, kFlagOpenItemPaid, kFlagOpenItemWrittenOff}) {
      if (flags & flag) stored = gsSetFlagBit(stored, flag, true);
    }
    // Saved before logging: if the save raises an error, no line claims that the document was
    // updated.
    m_pass.save(row, stored);

    const QString document = QStringLiteral("Beleg '") + row.documentNumber + QStringLiteral("' aktualisiert auf ");
    const QString withoutLink = channel == Channel::WithoutLink ? QStringLiteral(" (ohne HTTP-Link)") : QString();
    const QString order = QStringLiteral(", Bestell-Nr: ") + row.orderId;
    const QString connector = QStringLiteral("PLENTY-Connector: ");
    switch (m_kind) {
      // One save gives two lines, one per flag; the connector prefix and "(ohne HTTP-Link)" appear
      // on the first only.
      case StatusPass::InvoicedFulfilled:
        logPassLine((channel == Channel::Connector ? connector : QString()) + document + QStringLiteral("Berechnet") +
                    withoutLink + order);
        logPassLine(document + QStringLiteral("Vorgang erfüllt") + order);
        break;
      case StatusPass::OpenItem:
        // The line names both outcomes, since flags is 32 on this channel whatever the state was.
        if (channel == Channel::Connector) {
          logPassLine(connector + document + QStringLiteral("OP bezahlt/ausgebucht") + order);
        } else {
          logPassLine(
              document +
              (flags == kFlagOpenItemWrittenOff ? QStringLiteral("OP ausgebucht") : QStringLiteral("OP bezahlt")) +
              withoutLink + order);
        }
        break;
      case StatusPass::Prepayment:
      case StatusPass::Delivery:
        logPassLine((channel == Channel::Connector ? connector : QString()) + document +
                    QStringLiteral("Vorkasse bezahlt") + withoutLink + order);
        break;
    }
  }

  StatusPass m_kind;
  // Selects the holder and the query line, closes the connector route and leaves "$SALDO$"
  // unfilled.
  bool m_purchase;
  PassTexts m_texts;
  // Must stay declared before m_pass: members are initialized in declaration order, and m_pass is
  // built from m_holder.
  ShopOrderIdColumn m_holder;
  SweepPass m_pass;
};

}  // namespace

// Each case has to end inside an open WHERE, because the pass condition is joined on with AND
// behind the switch.
QString statePassQuery(StatusPass pass, const ShopOrderIdColumn& holder, int mandant) {
  const QString& t = holder.table;
  QString sql = QStringLiteral("SELECT ") + fixedColumns(pass, holder);
  // The user's own select list, appended as written.
  if (!oConvertHelper.isEmpty(Variant(cfg.XMLHTTPVKBelegUserFields))) sql += QStringLiteral(", ") + cfg.XMLHTTPVKBelegUserFields;
  const QString processes = QStringLiteral("KHK%1Vorgaenge").arg(holder.table.mid(3, 2));
  switch (pass) {
    case StatusPass::InvoicedFulfilled:
      // Each arg() fills the lowest marker number left: t goes to %1, mandant to %2, processes to
      // %3. The chain must keep this order.
      sql += processJoin(holder) + QStringLiteral("WHERE %1.Mandant=%2 AND %3.GGErfuellt=-1").arg(t).arg(mandant).arg(processes);
      break;
    case StatusPass::OpenItem:
      // Only documents whose open item is booked out can be reported; the others wait in the
      // accounting, not in this pass.
      sql += QStringLiteral(" FROM %1 WHERE %1.Mandant=%2 AND %1.FibuTAN>0 AND EXISTS (SELECT 1 FROM KHKOPNebensatz "
                            "INNER JOIN KHKOPHauptsatz ON KHKOPHauptsatz.Mandant=KHKOPNebensatz.Mandant AND "
                            "KHKOPHauptsatz.KtoKo=KHKOPNebensatz.KtoKo AND KHKOPHauptsatz.OPNr=KHKOPNebensatz.OPNr "
                            "WHERE KHKOPNebensatz.Mandant=%1.Mandant AND KHKOPNebensatz.Tan=%1.FibuTAN AND "
                            "KHKOPHauptsatz.IstAusgebucht<>0)")
                 .arg(t)
                 .arg(mandant);
      break;
    case StatusPass::Prepayment:
    case StatusPass::Delivery:
      sql += processJoin(holder) +
             QStringLiteral("WHERE %1.Mandant=%2 AND %1.USER_VorkasseBezahlt IS NOT NULL AND %1.USER_VorkasseBezahlt<>'' "
                            "AND %3.GGErfuellt=0")
                 .arg(t)
                 .arg(mandant)
                 .arg(processes);
      break;
  }
  // Joined with + rather than through arg(), which would take a "%1" within ShopID for a marker.
  // The sort brings equal holder texts together, such as the rows of one document with several
  // processes.
  return sql + QStringLiteral(" AND ") + passCondition(holder, cfg.ShopID, pass) + QStringLiteral(" ORDER BY ") +
         holder.column;
}

// Builds a new StatePass for each call, so orderReported is not carried from one pass into the
// next.
SweepPass::End runStatePass(StatusPass pass, bool purchase) { return StatePass(pass, purchase).run(); }

}  // namespace zamo
