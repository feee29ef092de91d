/*
 * Builds the query for sales documents whose delivery is still to be reported, walks its rows
 * through a SweepPass and turns each row into a status call, a flag change or nothing. handle()
 * settles each row: the first row of an order fixes m_delivered from the article lines of its
 * process, and the later rows reuse it, so the rows of one order must arrive together. report()
 * leaves its outcome in m_pass.orderReported, and accompany() reads it to decide whether a further
 * document may take the flag. Where a call goes out, the flag is saved only after it succeeded, so
 * a failed one leaves the document to be selected again.
 */
#include "statusfeedback/delivery_pass.h"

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
#include "statusfeedback/pass_conditions.h"
#include "statusfeedback/sales_status_sweep.h"
#include "statusfeedback/status_call.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

// The first column sent as a name=value pair: Versand, then the columns of
// XMLHTTPVKBelegUserFields.
constexpr int kFirstPairColumn = 8;
// The parcel number's mark of "reported", and the width of USER_ParcelID the mark assumes where
// the table declares none (the number keeps one character less).
constexpr QChar kReportedMark = u'#';
constexpr int kParcelWidth = 250;

void logDeliveryLine(const QString& line) { WriteLog(gsLogFile, line, true); }
void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }

QString text(SweepRow& row, const char* column) {
  return oConvertHelper.toText(row.fields.value(QString::fromLatin1(column)));
}

// The defaults matter for a process without article lines: it ends as something = false and
// everything = true, so `something` has to be tested before `everything` is believed.
struct Delivered {
  bool something = false;
  bool everything = true;
};

// The article lines of a process decide how far its order is delivered.
Delivered deliveredOf(std::int32_t processId) {
  db::Recordset lines = mandantDatabase().openRecordset(
      QStringLiteral("SELECT GGBestellt, GGGeliefert FROM KHKVKVorgaengePositionen WHERE Mandant=? AND VorID=? AND "
                     "PosType=1"),
      {Variant::fromInt16(loggedInMandant().number()), Variant(processId)}, ol::kOpenStatic, ol::kLockReadOnly);
  Delivered delivered;
  for (; !lines.isEOF(); lines.moveNext()) {
    const Currency ordered = oConvertHelper.toCurrency(lines.value(0));
    const Currency shipped = oConvertHelper.toCurrency(lines.value(1));
    // Lines are judged one by one and never summed: 5 of 5 and 0 of 3 give something = true and
    // everything = false, a partial delivery. A line with 6 shipped of 5 ordered counts as
    // complete but does not make up for another line's shortfall.
    if (shipped > Currency()) delivered.something = true;
    if (ordered > shipped) delivered.everything = false;
  }
  return delivered;
}

// The width of USER_ParcelID as the table declares it, for the mark; kParcelWidth when it declares
// none.
int parcelFieldWidth() {
  // The condition is never true, so no row is read; only the column's definition is wanted.
  db::Recordset shape = mandantDatabase().openRecordset(QStringLiteral("SELECT USER_ParcelID FROM KHKVKBelege WHERE 1 = 2"),
                                                        ol::kOpenStatic, ol::kLockReadOnly);
  const std::int64_t width = shape.field(0).definedSize();
  // The result lies between 2 and 250: a declared 50 stays 50, while 1 or less, or 250 and more,
  // gives 250. So the cut in reportByUrl() leaves room for at least one character before the mark.
  return width > 1 && width < kParcelWidth ? static_cast<int>(width) : kParcelWidth;
}

class DeliveryPass {
 public:
  DeliveryPass() : m_holder(shopOrderIdColumn(false)), m_pass(m_holder) {}

  SweepPass::End run() {
    const bool parcelField = HasParcelIDField(false);
    if (parcelField) {
      trace(QStringLiteral("Lieferrückmeldung erfolgt über Paketnummern-Feld USER_ParcelID"));
      // Has to be known before the first row is handled, because reportByUrl() cuts the number to
      // it. Without the field the query delivers '' as parcel number, no mark is built and the
      // default plays no part.
      m_parcelWidth = parcelFieldWidth();
    } else {
      trace(QStringLiteral("Lieferrückmeldung erfolgt ohne Paketnummer"));
    }
    const QString sql = deliveryPassQuery(m_holder, parcelField, loggedInMandant().number());
    trace(QStringLiteral("Lieferrückmeldung SQL-Select: ") + sql);
    return m_pass.run(sql, [this](SweepRow& row) { handle(row); });
  }

 private:
  void handle(SweepRow& row) {
    if (row.firstOfOrder) {
      trace(QStringLiteral("Lieferrückmeldung: Alle Positionen geliefert prüfen, Bestellnummer: ") + row.orderId +
            QStringLiteral(" / Belegnummer: ") + row.documentNumber);
      // Asked once for each order, not for each row; the process of the first row speaks for all
      // rows that follow until the next order begins.
      m_delivered = deliveredOf(oConvertHelper.toLong(row.fields.value(QStringLiteral("VorID"))));
    }
    // Must stay ahead of the choice of flag: with no article lines `everything` is still true, and
    // the order would pass as completely delivered.
    if (!m_delivered.something) return;
    const std::int16_t flag = m_delivered.everything ? kFlagDelivered : kFlagPartlyDelivered;
    if (oConvertHelper.isEmpty(Variant(cfg.XMLHTTPStatusChangeDelivered))) {
      recordWithoutLink(row, flag);
      return;
    }
    // Without this reset, a successful report of the previous order would let accompany() flag
    // documents of this one, although nothing was sent for it.
    if (row.firstOfOrder) m_pass.orderReported = false;
    // A second row of a document recorded in this pass (a document of two processes) has nothing
    // left to report.
    if (row.writtenThisPass && (gnFlagBits(row.storedText) & flag) == flag) return;
    const Variant delivering = row.fields.value(QStringLiteral("GGGeliefertWirkung"));
    // The empty test comes first because the subselect yields NULL when no document type matches;
    // such a document is treated like one that does not deliver.
    if (!oConvertHelper.isEmpty(delivering) && oConvertHelper.toInt(delivering) == 1) {
      report(row, flag);
    } else {
      accompany(row, flag);
    }
  }

  QString stateText(std::int16_t flag) const {
    return flag == kFlagDelivered ? QStringLiteral("vollständig geliefert") : QStringLiteral("teil-geliefert");
  }

  void recordWithoutLink(SweepRow& row, std::int16_t flag) {
    // The query leaves out only documents with flag 2, so a partly delivered one comes back in
    // later sweeps. Stored bits 1 with flag 1 give 1 & 1 = 1 and end here, without another write
    // or line; with flag 2 they give 1 & 2 = 0, and the document is saved as completely delivered.
    if ((gnFlagBits(row.storedText) & flag) == flag) return;
    m_pass.save(row, gsSetFlagBit(row.storedText, flag, true));
    logDeliveryLine(QStringLiteral("Beleg '") + row.documentNumber + QStringLiteral("' aktualisiert auf ") +
                    stateText(flag) + QStringLiteral(" (ohne HTTP-Link), Bestell-Nr: ") + row.orderId);
  }

  // A document of another type follows the report of its order's delivering document.
  void accompany(SweepRow& row, std::int16_t flag) {
    // The first row of an order has no report before it to follow. A later delivering document
    // that does not report clears orderReported again, so the rows after that one stay unflagged
    // as well.
    if (row.firstOfOrder || !m_pass.orderReported || (gnFlagBits(row.storedText) & flag) == flag) return;
    m_pass.save(row, gsSetFlagBit(row.storedText, flag, true));
    logDeliveryLine(QStringLiteral("Beleg '") + row.documentNumber + QStringLiteral("' aktualisiert auf ") +
                    stateText(flag) + QStringLiteral(", Bestell-Nr: ") + row.orderId);
  }

  void report(SweepRow& row, std::int16_t flag) {
    trace(QStringLiteral("Lieferrückmeldung für Bestellnummer: ") + row.orderId + QStringLiteral(" / Belegnummer: ") +
          row.documentNumber);
    // A number written during this pass goes before the fetched one, so that a mark set since the
    // query ran is seen here.
    const QString parcel = row.writtenParcel.value_or(text(row, "USER_ParcelID"));
    if (HasParcelIDField(false)) {
      if (parcel.isEmpty()) {
        trace(QStringLiteral(" - Paketnummer ist leer"));
        m_pass.orderReported = false;
        return;
      }
      // After a partial delivery flag 2 is still missing and the document is selected again; the
      // mark is what keeps the same parcel number from being sent by URL a second time.
      if (parcel.endsWith(kReportedMark)) {
        trace(QStringLiteral(" - Paketnummer bereits rückgemeldet"));
        m_pass.orderReported = false;
        return;
      }
      trace(QStringLiteral(" - Paketnummer:") + parcel);
    }
    if (isConnectorTemplate(cfg.XMLHTTPStatusChangeDelivered)) {
      reportToConnector(row, flag, parcel);
    } else {
      reportByUrl(row, flag, parcel);
    }
  }

  void reportToConnector(SweepRow& row, std::int16_t flag, const QString& parcel) {
    SweepPass::pace();
    // The same status goes out for complete and partial deliveries; the parcel number is not
    // marked, so a partial delivery goes to the connector again until it is complete.
    if (!SetOrderStatus(gsStripShopID(row.orderId), cfg.PlentyOrderStatusDelivered,
                                         text(row, "Versand"), parcel)) {
      logDeliveryLine(
          QStringLiteral("FEHLER: PLENTY-Connector: Status auf Geliefert setzen fehlgeschlagen, Bestell-Nr: ") +
          row.orderId);
      // Nothing has been saved at this point, so the stored text still matches the query's
      // condition in a later sweep.
      m_pass.orderReported = false;
      return;
    }
    // Saved after the call and not before: if the run ends between the two, the status is sent
    // once more instead of being lost.
    m_pass.save(row, gsSetFlagBit(row.storedText, flag, true));
    logDeliveryLine(QStringLiteral("PLENTY-Connector: Beleg '") + row.documentNumber +
                    QStringLiteral("' aktualisiert auf ") +
                    (flag == kFlagDelivered ? QStringLiteral("vollständig geliefert") : QStringLiteral("geliefert")) +
                    QStringLiteral(", Bestell-Nr: ") + row.orderId);
    m_pass.orderReported = true;
  }

  QString filledUrl(SweepRow& row, std::int16_t flag, const QString& parcel) const {
    QString url = cfg.XMLHTTPStatusChangeDelivered;
    url = gsReplaceAll(url, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
    url = gsReplaceAll(url, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
    url = gsReplaceAll(url, QStringLiteral("$ORDERNR$"), gsURLEncode(gsStripShopID(row.orderId)));
    url = gsReplaceAll(url, QStringLiteral("$LastOrderID$"), cfg.LastOrderID);
    url = gsReplaceAll(url, QStringLiteral("$PARCELID$"), gsURLEncode(parcel));
    url = gsReplaceAll(url, QStringLiteral("$A0EMPFAENGER$"), gsURLEncode(text(row, "A0Empfaenger")));
    url = gsReplaceAll(url, QStringLiteral("$VERSAND$"), gsURLEncode(text(row, "Versand")));
    // The balance costs a query: only asked for where the template names it.
    if (url.contains(QLatin1String("$SALDO$"))) {
      url = gsReplaceAll(url, QStringLiteral("$SALDO$"), encodedBalance(text(row, "A0Empfaenger")));
    }
    const bool complete = flag == kFlagDelivered;
    url = gsReplaceAll(url, QStringLiteral("$STATUSID$"), complete ? QStringLiteral("9") : QStringLiteral("2"));
    // The additions begin with "&", so the template has to contain its "?" already:
    // "...?nr=$ORDERNR$" with order 123 becomes "...?nr=123&deliverycomplete=1", and the pairs
    // follow.
    if (complete) url += QStringLiteral("&deliverycomplete=1");
    return url + userFieldPairs(row.fields, kFirstPairColumn);
  }

  void reportByUrl(SweepRow& row, std::int16_t flag, const QString& parcel) {
    const QString url = filledUrl(row, flag, parcel);
    // The filled URL can contain XMLHTTPPassword, so the trace gets shownUrl(url) instead of the
    // URL itself.
    trace(QStringLiteral(" - Paketnummernrückmeldung: ") + shownUrl(url));
    SweepPass::pace();
    const StatusCallResult sent = sendStatusCall(url);
    const QString kind = sent.post ? QStringLiteral("HTTP-XML-POST") : QStringLiteral("HTTP-XML");
    if (!sent.success) {
      logDeliveryLine(QStringLiteral("FEHLER: ") + kind +
                      QStringLiteral(" Status auf Geliefert setzen fehlgeschlagen, Bestell-Nr: ") + row.orderId);
      m_pass.orderReported = false;
      return;
    }
    // This case arrives with success set, so it has to be caught before the save below, which
    // would otherwise record a report the shop never received.
    if (sent.warningOnly) {
      // The transport's warning stands for the call; the order is reported again next sweep.
      trace(QStringLiteral(" - Shop nicht erreicht, Lieferrückmeldung folgt beim nächsten Lauf, Bestell-Nr: ") + row.orderId);
      m_pass.orderReported = false;
      return;
    }
    logDeliveryLine(kind + QStringLiteral(" Status aktualisiert auf ") + stateText(flag) +
                    QStringLiteral(", Bestell-Nr: ") + row.orderId + QStringLiteral(" , Rückmeldung: ") +
                    (sent.post ? QStringLiteral("OK") : sent.shownReply));
    std::optional<QString> mark;
    // One character is kept free for the mark: at width 50 the first 49 characters and "#" fill
    // the field exactly, while a number of 12 characters stays whole and becomes 13 long. An empty
    // number leaves `mark` unset.
    if (!parcel.isEmpty()) mark = parcel.left(m_parcelWidth - 1) + kReportedMark;
    m_pass.save(row, gsSetFlagBit(row.storedText, flag, true), mark);
    logDeliveryLine(QStringLiteral("Beleg '") + row.documentNumber + QStringLiteral("' aktualisiert auf ") +
                    stateText(flag) + QStringLiteral(", Bestell-Nr: ") + row.orderId);
    m_pass.orderReported = true;
  }

  // Must be declared before m_pass: members are initialised in the order of declaration, and
  // m_pass is constructed from this one.
  ShopOrderIdColumn m_holder;
  SweepPass m_pass;
  Delivered m_delivered;
  int m_parcelWidth = kParcelWidth;
};

}  // namespace

QString deliveryPassQuery(const ShopOrderIdColumn& holder, bool parcelField, int mandant) {
  // The order of the columns is fixed by kFirstPairColumn: BelID is column 0, the holder 3,
  // USER_ParcelID 7 and Versand 8. A column added before Versand shifts the pairs in the URL
  // unless the constant moves with it.
  QString sql = QStringLiteral("SELECT KHKVKBelege.BelID, KHKVKBelege.Belegjahr, KHKVKBelege.Belegnummer, ") +
                holderSelection(holder) +
                QStringLiteral(", KHKVKVorgaenge.VorID, KHKVKBelege.A0Empfaenger, "
                               "(SELECT GGGeliefertWirkung FROM KHKVKBelegarten WHERE "
                               "Kennzeichen=KHKVKBelege.Belegkennzeichen) AS GGGeliefertWirkung ");
  // Both forms deliver one column named USER_ParcelID, so the column positions, the lookup by name
  // and the ORDER BY hold with or without the field.
  sql += parcelField ? QStringLiteral(", KHKVKBelege.USER_ParcelID, KHKVKBelege.Versand ")
                     : QStringLiteral(", '' AS USER_ParcelID, KHKVKBelege.Versand ");
  // The user's own select list, appended as written.
  if (!oConvertHelper.isEmpty(Variant(cfg.XMLHTTPVKBelegUserFields))) sql += QStringLiteral(", ") + cfg.XMLHTTPVKBelegUserFields;
  // arg() applies to this literal alone, not to the whole statement, so a "%1" in the user's
  // select list or in the shop condition is left as it is.
  sql += processJoin(holder) + QStringLiteral("WHERE KHKVKBelege.Mandant=%1 AND ").arg(mandant) +
         passCondition(holder, cfg.ShopID, StatusPass::Delivery) + QStringLiteral(" ORDER BY ") + holder.column +
         QStringLiteral(", USER_ParcelID DESC, GGGeliefertWirkung DESC");
  return sql;
}

// The temporary lives until run() has returned, so the `this` held by the row handler stays valid
// for the whole pass.
SweepPass::End runDeliveryPass() { return DeliveryPass().run(); }

}  // namespace zamo
