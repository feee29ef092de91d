// The head fields a new sales document takes from the elements of its order.
#include <gtest/gtest.h>

#include <functional>

#include "document_fields_test.h"
#include "erp/erp_state.h"
#include "orderimport/document_head_fields.h"

namespace zamo::test {
namespace {

using Field = std::function<QString(const ol::DocumentHead&)>;

// apply() drives a case: it loads the order, creates the document with the values of its account
// and type, and runs the steps. An element that is refused therefore shows as the account's or
// type's value still standing.
class DocumentHeadFieldsTest : public DocumentFieldsTest {
 protected:
  // Every head-field step of the sales import, in its order.
  static void applyAll(ol::Document& document) {
    // The steps run together whatever the head elements are, so a line from a step the case isn't
    // about would fail the comparison too.
    SetVKBelegContacts(document);
    SetVKBelegProcessMatchcode(document);
    SetBelegCurrency(document, true);
    SetBelegPriceMode(document);
    SetVKBelegInvoiceRecipient(document);
    SetVKBelegTexts(document);
    SetBelegShipping(document);
    SetVKBelegFormVariant(document);
    SetVKBelegRepresentative(document);
    SetVKBelegBookingFields(document);
    SetBelegPayCond(document);
  }

  // The log lines the steps write for the head elements on a document of the account, and the
  // head they leave.
  QStringList apply(const Elements& head, ol::DocumentHead& result, const QString& account = QStringLiteral("10000")) {
    loadHead(head);
    auto document = newDocument(account);
    // Counted after newDocument(), so that lines from loading the order or setting the account are
    // left out.
    const qsizetype before = logLines().size();
    applyAll(*document);
    // Copied, because the document ends with this method. The copy overwrites the whole head, so
    // callers can use one variable for several calls.
    result = document->head();
    return logLinesFrom(before);
  }
};

// The warning of a failed lookup, with what was looked up and the refused value. The conversion
// from UTF-8 is needed for names such as "Beleg-Kostenträger".
QString skipped(const char* what, const char* value) {
  return QStringLiteral("WARNUNG: %1 '%2' nicht gefunden, Angabe wurde übersprungen")
      .arg(QString::fromUtf8(what), QString::fromUtf8(value));
}

TEST_F(DocumentHeadFieldsTest, KnownValuesAreSetAndUnknownOnesSkippedWithTheirWarning) {
  // A language of the Mandant alone is no document language: languages are shared groups.
  erp.execute(QStringLiteral("INSERT INTO KHKGruppen (Mandant, Typ, Gruppe, Bezeichnung) VALUES (1, 2, 'I', 'Italienisch')"));
  // `field` picks the value to compare from the finished head. With an unknown value the default
  // stays: DHX leaves carrier DHL, EXW leaves FH, BAR leaves RE14. Long texts are cut: 60 P become
  // 50, and the RefText keeps 19 characters, as the 20th is a space. MESSE2026-HERBST becomes the
  // ten characters MESSE2026-, and the flag is created under that code.
  const struct {
    Elements head;
    Field field;
    QString expected;
    QStringList lines;
  } cases[] = {
      {{{"CarrierCode", "UPS"}}, [](const auto& h) { return h.carrier; }, "UPS", {}},
      {{{"CarrierCode", "DHX"}}, [](const auto& h) { return h.carrier; }, "DHL", {skipped("Versandart", "DHX")}},
      {{{"DeliveryCode", "UNFREI"}}, [](const auto& h) { return h.deliveryCondition; }, "UNFREI", {}},
      {{{"DeliveryCode", "EXW"}}, [](const auto& h) { return h.deliveryCondition; }, "FH",
       {skipped("Lieferbedingung", "EXW")}},
      {{{"DeliveryDate", "20.02.2026"}},
       [](const auto& h) { return h.deliveryDate.toString(u"dd.MM.yyyy") + u'/' + QString::number(h.deliveryDateKey); },
       "20.02.2026/202608", {}},
      {{{"DeliveryDate", "bald"}}, [](const auto& h) { return QString::number(h.deliveryDate.isValid()); }, "0", {}},
      {{{"Language", "E"}}, [](const auto& h) { return h.language; }, "E", {}},
      {{{"Language", "I"}}, [](const auto& h) { return h.language; }, "D", {skipped("Belegsprache", "I")}},
      {{{"FormVariant", "Webshop"}}, [](const auto& h) { return h.formVariant; }, "Webshop", {}},
      {{{"ProcessMatchcode", QString(60, u'P')}}, [](const auto& h) { return h.processMatchcode; }, QString(50, u'P'), {}},
      {{{"RefText", "Bestellung Nr. 4711 vom 1. Februar"}, {"RefNo", "PO-4711"}},
       [](const auto& h) { return h.referenceText + u'|' + h.referenceNumber; }, "Bestellung Nr. 4711|PO-4711", {}},
      {{{"BelPriceIsGross", "1"}}, [](const auto& h) { return QString::number(h.pricesIncludeTax); }, "1", {}},
      {{{"BelPriceIsGross", "0"}}, [](const auto& h) { return QString::number(h.pricesIncludeTax); }, "0", {}},
      {{{"CostCentre", "2000"}, {"CostObjective", "1000"}},
       [](const auto& h) { return h.costCentre + u'|' + h.costObjective; }, "2000|1000", {}},
      // A cost objective is accepted exactly when a cost centre of that code exists.
      {{{"CostCentre", "3000"}, {"CostObjective", "4000"}},
       [](const auto& h) { return h.costCentre + u'|' + h.costObjective; }, "1000|",
       {skipped("Beleg-Kostenstelle", "3000"), skipped("Beleg-Kostenträger", "4000")}},
      {{{"Journal", "1"}}, [](const auto& h) { return QString::number(h.journal); }, "1", {}},
      {{{"Journal", "7"}}, [](const auto& h) { return QString::number(h.journal); }, "0",
       {skipped("Buchungskreis/Journal", "7")}},
      {{{"IntraBusinessType", "11"}, {"IntraTrafficType", "3"}},
       [](const auto& h) { return h.intraBusinessType + u'|' + h.intraTrafficType; }, "11|3", {}},
      {{{"BelOLPayCond", "KK"}}, [](const auto& h) { return h.paymentCondition; }, "KK", {}},
      {{{"BelOLPayCond", "BAR"}}, [](const auto& h) { return h.paymentCondition; }, "RE14",
       {skipped("Zahlungskondition", "BAR")}},
      {{{"AnalysisFlag", " WEBSHOP"}}, [](const auto& h) { return h.analysisFlag; }, "WEBSHOP", {}},
      // An unknown analysis flag is created only with a description, and silently skipped without.
      {{{"AnalysisFlag", "MESSE"}}, [](const auto& h) { return h.analysisFlag; }, "", {}},
      {{{"AnalysisFlag", "MESSE2026-HERBST"}, {"AnalysisFlagDescription", "Messe Herbst"}},
       [](const auto& h) { return h.analysisFlag; }, "MESSE2026-",
       {"Neues Auswertungskennzeichen Kontokorrent wurde angelegt: MESSE2026-"}},
      // Order content in a warning is masked like every log line.
      {{{"CarrierCode", "4111111111111111"}}, [](const auto& h) { return h.carrier; }, "DHL",
       {skipped("Versandart", "************1111")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.value(0).first.toStdString() + "=" + c.head.value(0).second.toStdString());
    ol::DocumentHead head;
    EXPECT_EQ(apply(c.head, head), c.lines);
    EXPECT_EQ(c.field(head), c.expected);
  }
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Bezeichnung FROM KHKGruppen WHERE Typ = 52 AND Gruppe = 'MESSE2026-'")),
            QStringLiteral("Messe Herbst"));
  // Traces of the whole test, so these three come from the cases above, which compare log lines
  // only.
  const QStringList traces = traceLines();
  EXPECT_TRUE(traces.contains(QStringLiteral("Kostenträger gesetzt: 1000")));
  EXPECT_TRUE(traces.contains(QStringLiteral("Buchungskreis/Journal gesetzt: 1")));
  EXPECT_TRUE(traces.contains(QStringLiteral("Auswertungskennzeichen gesetzt: WEBSHOP")));
}

// A contact of another address is dropped without a log line, leaving 0.
TEST_F(DocumentHeadFieldsTest, ContactsMustBelongToTheDocumentsAddress) {
  // Contact 1 belongs to the address of customer 10001, not to that of 10000.
  const Elements contacts{{"AspID", "1"}, {"DAAspID", "1"}, {"ReAspID", "2"}};
  ol::DocumentHead head;
  EXPECT_EQ(apply(contacts, head, QStringLiteral("10001")), QStringList());
  // Contact 2 in ReAspID isn't accepted here, so the invoice contact is 0 while the other two are
  // taken.
  EXPECT_EQ(QStringLiteral("%1/%2/%3").arg(head.contact).arg(head.deliveryContact).arg(head.invoiceContact),
            QStringLiteral("1/1/0"));
  EXPECT_EQ(apply(contacts, head, QStringLiteral("10000")), QStringList());
  EXPECT_EQ(QStringLiteral("%1/%2/%3").arg(head.contact).arg(head.deliveryContact).arg(head.invoiceContact),
            QStringLiteral("0/0/0"));
}

TEST_F(DocumentHeadFieldsTest, AForeignCurrencyGetsTheOrdersRateOrTheStoredOne) {
  // The message shows the reciprocal of the rate that ends up in the head: 1 / 0.94 =
  // 1.06382978723404. The document is dated 03.02.2026, so a January rate counts as old.
  const QString oldRate = QStringLiteral(
      "WARNUNG: Fremdwährungs-Umrechnungskurs nicht aktuell, alter Kurs '1,06382978723404' aus Periode '2026001' "
      "wurde herangezogen");
  // A rate of 0 or below counts as not given: 0 and -1 both end at the stored 1.05. "eur" is
  // recognised as the own currency and kept as written, so it gets 1.0 without a warning.
  const struct {
    QString account;
    Elements head;
    QString currency;
    double rate;
    QStringList lines;
  } cases[] = {
      {"10000", {{"Currency", "USD"}}, "USD", 1.05, {}},
      {"10000", {{"Currency", "USD"}, {"ExchangeRate", "1.1"}}, "USD", 1.1, {}},
      {"10000", {{"Currency", "USD"}, {"ExchangeRate", "1,2"}}, "USD", 1.2, {}},
      {"10000", {{"Currency", "USD"}, {"ExchangeRate", "0"}}, "USD", 1.05, {}},
      {"10000", {{"Currency", "USD"}, {"ExchangeRate", "-1"}}, "USD", 1.05, {}},
      // The Swiss customer's francs have no rate of February: the January one, with its warning.
      {"10003", {}, "CHF", 0.94, {oldRate}},
      // A document in the Mandant's own currency never takes a rate, also when the order gives one;
      // switching a franc customer's order to euros drops the franc rate.
      {"10000", {{"ExchangeRate", "2"}}, "EUR", 1.0, {}},
      {"10003", {{"Currency", "EUR"}}, "EUR", 1.0, {}},
      {"10000", {{"Currency", "eur"}}, "eur", 1.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.account + u'/' + c.head.value(0).second + u'/' + c.head.value(1).second).toStdString());
    ol::DocumentHead head;
    // For account 10003 without elements the expected warning comes from the steps, not from
    // setAccount(), since apply() counts from after the account was set.
    EXPECT_EQ(apply(c.head, head, c.account), c.lines);
    EXPECT_EQ(head.currencyCode, c.currency);
    EXPECT_DOUBLE_EQ(head.exchangeRate, c.rate);
  }
}

TEST_F(DocumentHeadFieldsTest, AnInvoiceRecipientTakesTheAddressOfItsAccount) {
  ol::DocumentHead head;
  EXPECT_EQ(apply({{"InvoiceDebNo", "10001"}}, head), QStringList());
  EXPECT_EQ(head.invoiceRecipient, QStringLiteral("10001"));
  // The address of customer 10001 arrives complete, title included, while the document itself
  // stays with account 10000.
  EXPECT_EQ(head.invoiceAddress, (ol::DocumentAddress{"Firma", "Müller & Co. KG", "Großhandel", "", "Bahnhofstr. 12",
                                                       "80335", "München", "DE"}));

  // A supplier or a missing account is no invoice recipient.
  for (const char* account : {"70000", "99999"}) {
    EXPECT_EQ(apply({{"InvoiceDebNo", account}}, head),
              QStringList{QStringLiteral("WARNUNG: Abw. Rechnungsempfänger '%1' nicht gefunden, Angabe wurde übersprungen")
                              .arg(QString::fromLatin1(account))});
    EXPECT_EQ(head.invoiceRecipient, QString());
  }
}

TEST_F(DocumentHeadFieldsTest, TextsTakeCrLfAndTheirDefaultsWhereContentIsAsked) {
  // Address 7 is the one of customer 10000, the account apply() uses by default.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET Memo = 'Nur vormittags liefern' WHERE Adresse = 7"));
  ol::DocumentHead head;
  // $CONTENT$ is replaced at its place by the default: the document type's text in the header, the
  // address memo in OrderMemo. A lone line feed becomes CR LF, and the CR LF of the footer isn't
  // doubled.
  apply({{"HeaderText", "Danke\n$CONTENT$"}, {"FooterText", "Gruß\r\nIhr Team"}, {"OrderMemo", "$CONTENT$"}}, head);
  EXPECT_EQ(head.headText, QStringLiteral("Danke\r\nVielen Dank für Ihre Bestellung in unserem Webshop."));
  EXPECT_EQ(head.footText, QStringLiteral("Gruß\r\nIhr Team"));
  EXPECT_EQ(head.memo, QStringLiteral("Nur vormittags liefern"));
  const QStringList traces = traceLines();
  EXPECT_TRUE(traces.contains(QStringLiteral("Default Beleg-Kopftext bleibt erhalten (Parameter $CONTENT$)")));
  // The footer came without $CONTENT$, so it replaced the type's text and no trace may claim that
  // the default was kept.
  EXPECT_FALSE(traces.contains(QStringLiteral("Default Beleg-Fusstext bleibt erhalten (Parameter $CONTENT$)")));
  EXPECT_TRUE(traces.contains(QStringLiteral("Belegmemo aus Kundenstamm eingesetzt (Parameter $CONTENT$)")));

  // Without the elements the type's texts stay; the memo stays empty.
  apply({}, head);
  EXPECT_EQ(head.footText, QStringLiteral("Es gelten unsere Allgemeinen Geschäftsbedingungen."));
  // Address 7 still has its memo here; without $CONTENT$ it isn't taken over.
  EXPECT_EQ(head.memo, QString());
}

// The demo company numbers its representatives V00001, V00002, ...; V00001 is "Wagner, München".
TEST_F(DocumentHeadFieldsTest, ARepresentativeIsFoundByNumberOrMatchcodeOrCreated) {
  const QString noMatchcode = QStringLiteral(
      "WARNUNG: Vertreter 'V00009' nicht gefunden, Anlage nicht möglich ohne Vertreter-Matchcode, Angabe wurde "
      "übersprungen");
  // The cases build on each other and have to stay in this order: V00009 is created in the fourth
  // and found by its match code in the fifth, and the sixth gets V00010 as the next number. A
  // known number wins over the match code: V00001 with "Neu" creates nothing. An unknown number
  // falls back to the match code, so V00009 with "Wagner, München" gives V00001. X9 doesn't have
  // the company's number format, which brings two warnings.
  const struct {
    Elements head;
    QString representative;
    QStringList lines;
  } cases[] = {
      {{{"Representative", "V00001"}, {"RepMatchcode", "Neu"}}, "V00001", {}},
      {{{"Representative", "V00009"}}, "", {noMatchcode}},
      {{{"Representative", "V00009"}, {"RepMatchcode", "Wagner, München"}}, "V00001", {}},
      {{{"Representative", "V00009"}, {"RepMatchcode", "Neu"}}, "V00009", {"Neuer Vertreter angelegt: V00009"}},
      // Found by the match code it was created with.
      {{{"RepMatchcode", "Neu"}}, "V00009", {}},
      {{{"RepMatchcode", "Schulz"}}, "V00010", {"Neuer Vertreter angelegt: V00010"}},
      {{{"Representative", "X9"}, {"RepMatchcode", "Krause"}},
       "",
       {"WARNUNG: Vertreter-Neuanlage nicht möglich, Vertreternummern-Format falsch",
        "WARNUNG: Vertreter-Neuanlage 'Krause' fehlgeschlagen, Angabe wurde übersprungen"}},
      {{}, "", {}},
  };
  for (const auto& c : cases) {
    // The last case has no elements; value(0) then gives an empty pair instead of reading past the
    // end.
    SCOPED_TRACE(c.head.value(0).second.toStdString());
    ol::DocumentHead head;
    EXPECT_EQ(apply(c.head, head), c.lines);
    EXPECT_EQ(head.representative, c.representative);
  }
  // Two rows were added by the eight cases; the failed creation of Krause left none.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Vertreternummer, Matchcode FROM KHKVertreter ORDER BY Vertreternummer")),
            (QStringList{QStringLiteral("V00001|Wagner, München"), QStringLiteral("V00009|Neu"),
                         QStringLiteral("V00010|Schulz")}));

  // A creation that fails leaves the account's representative with a warning.
  erp.execute(QStringLiteral("DELETE FROM KHKMandanten WHERE Eigenschaft = 400"));
  // Without the deleted row the number format can't be determined, so no number can be made for
  // Weber, who is neither stored nor given with one.
  ol::DocumentHead head;
  EXPECT_EQ(apply({{"RepMatchcode", "Weber"}}, head, QStringLiteral("10001")),
            (QStringList{QStringLiteral("WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung für Verterternummer "
                                        "nicht ermittelbar"),
                         QStringLiteral("WARNUNG: Vertreter-Neuanlage 'Weber' fehlgeschlagen, Angabe wurde übersprungen")}));
  // Account 10001 is used because it has a representative of its own, so a field emptied by the
  // failure would show.
  EXPECT_EQ(head.representative, QStringLiteral("V00001"));
}

// A bad number isn't skipped like an unknown code: the step throws Error and applyAll() lets it
// through.
TEST_F(DocumentHeadFieldsTest, ANumberThatIsNoNumberReachesTheCaller) {
  // USD is there because a document in the Mandant's own currency takes no rate from the order.
  // Journal 1 is a valid value, so the throw in the second case comes from BelPriceIsGross.
  for (const Elements& head : {Elements{{"AspID", "eins"}}, Elements{{"Journal", "1"}, {"BelPriceIsGross", "ja"}},
                               Elements{{"Currency", "USD"}, {"ExchangeRate", "hoch"}}}) {
    SCOPED_TRACE(head.value(0).first.toStdString());
    // Loading and creating stand outside EXPECT_THROW, so an Error from them fails the test
    // instead of passing as the expected one.
    loadHead(head);
    auto document = newDocument();
    EXPECT_THROW(applyAll(*document), Error);
  }
}

}  // namespace
}  // namespace zamo::test
