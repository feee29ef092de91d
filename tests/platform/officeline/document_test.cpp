/*
 * Exercises Document objects against a company database and checks the result twice, through the
 * object and by SQL on the sales tables (KHKVK...) and purchase tables (KHKEK...). A test usually
 * gets a typed document from the fixture, edits its head in place and then calls check() or
 * save(). Refused input comes back as false with the causes in errors(), whereas misuse such as
 * changing a stored document raises Error. Numbers, ids, processes and links are all written by
 * save(), so several tests compare table contents before and after a failure. Injected faults
 * stand in for refusals and errors of the ERP, and the call journal shows which call reached it.
 */
#include "platform/officeline/document.h"

#include <gtest/gtest.h>

#include "document_fixture.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/process_object.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

// Adds nothing to the shared fixture; the separate class gives these tests their suite name and is
// the base of the parameterised suite further down.
class DocumentTest : public test::DocumentFixture {};

TEST_F(DocumentTest, ASalesDocumentForAnAccountStoresHeadProcessAndNumber) {
  auto doc = document(kSalesDocument, QStringLiteral("vpw"), QStringLiteral("10001"));
  // A reference, not a copy: the assignments below change the document itself, and the process id
  // that save() assigns is later read through the same h.
  DocumentHead& h = doc->head();
  // What the account and its address brought.
  EXPECT_EQ(h.recipientAccount, QStringLiteral("10001"));
  EXPECT_EQ(h.addressNumber, 8);
  EXPECT_EQ(h.mainAddress, (DocumentAddress{"Firma", "Müller & Co. KG", "Großhandel", "", "Bahnhofstr. 12", "80335",
                                            "München", "DE"}));
  EXPECT_EQ(h.deliveryAddress, h.mainAddress);
  EXPECT_EQ(h.deliveryAddressNumber, 8);
  EXPECT_EQ(h.taxation, 1);
  EXPECT_EQ(h.currencyCode, QStringLiteral("EUR"));
  EXPECT_EQ(h.paymentCondition, QStringLiteral("RE30S"));
  EXPECT_EQ(h.carrier, QStringLiteral("UPS"));
  EXPECT_EQ(h.representative, QStringLiteral("V00001"));
  EXPECT_EQ(h.priceList, 1);
  EXPECT_EQ(h.language, QStringLiteral("D"));
  EXPECT_EQ(h.costCentre, QStringLiteral("1000"));

  doc->applyAutoTexts();
  EXPECT_EQ(h.headText, QStringLiteral("Vielen Dank für Ihre Bestellung in unserem Webshop."));
  h.matchcode = QStringLiteral("Bestell-Nr: SHOP1A-1");
  h.processMatchcode = QStringLiteral("Webshop A-1");
  h.referenceText = QStringLiteral("Ihre Bestellung");
  h.contact = 1;
  h.deliveryDate = day(2026, 2, 10);
  h.deliveryDateKey = 20260210;
  // The array counts from zero but the columns count from one, so discounts[1] is stored in
  // Rabatt2 and RabattText2.
  h.discounts[1].percent = Currency::fromInt(3);
  h.discounts[1].text = QStringLiteral("Treuerabatt");
  // The name is given in lower case on purpose: it must still reach the column
  // USER_ZAMOWebCommerceID, as the stored row shows.
  doc->setUserField(QStringLiteral("user_zamowebcommerceid"), QStringLiteral("SHOP1A-1"));
  // ASSERT rather than EXPECT, because everything after a refused check or save would only fail in
  // turn; the streamed entries tell why the document was refused.
  ASSERT_TRUE(doc->check()) << entries(*doc);
  ASSERT_TRUE(doc->save()) << entries(*doc);

  EXPECT_GT(doc->documentId(), 0);
  EXPECT_EQ(doc->documentNumber(), 10001);
  EXPECT_EQ(doc->documentYear(), 2026);
  EXPECT_EQ(doc->typeCode(), QStringLiteral("VPW"));
  EXPECT_EQ(doc->recipientAccount(), QStringLiteral("10001"));
  EXPECT_EQ(doc->recipientName(), QStringLiteral("Müller & Co. KG"));

  db::Recordset row = company.openRecordset(QStringLiteral("SELECT * FROM KHKVKBelege WHERE BelID = ?"),
                                            {Variant(doc->documentId())});
  ASSERT_EQ(row.recordCount(), 1);
  // Values of every column type are compared as text, so a number appears as its shortest form,
  // for example Kurs as 1. The document date 2026-02-03 leads to Belegjahr 2026 and Periode
  // 2026002.
  const struct {
    const char* column;
    const char* value;
  } stored[] = {
      {"Mandant", "1"}, {"Belegjahr", "2026"}, {"Belegnummer", "10001"}, {"Belegkennzeichen", "VPW"},
      {"Periode", "2026002"}, {"Benutzer", "tester"}, {"Belegstatus", "0"}, {"A0Empfaenger", "10001"},
      {"A0AdressNr", "8"}, {"A0Ansprechpartner", "1"}, {"A0Name2", "Großhandel"}, {"A1Ort", "München"},
      {"Besteuerung", "1"}, {"WKz", "EUR"}, {"Kurs", "1"}, {"Preisliste", "1"}, {"Zahlungskond", "RE30S"},
      {"Versand", "UPS"}, {"Lieferbedingung", "FH"}, {"Matchcode", "Bestell-Nr: SHOP1A-1"},
      {"Referenztext", "Ihre Bestellung"}, {"Kopftext", "Vielen Dank für Ihre Bestellung in unserem Webshop."},
      {"Fusstext", "Es gelten unsere Allgemeinen Geschäftsbedingungen."}, {"LieferterminKz", "20260210"},
      {"Rabatt2", "3"}, {"RabattText2", "Treuerabatt"}, {"IstInteressent", "0"},
      {"USER_ZAMOWebCommerceID", "SHOP1A-1"},
  };
  // Column names are plain ASCII, but the values contain umlauts and must be read as UTF-8;
  // fromLatin1 would turn each umlaut into two wrong characters.
  for (const auto& s : stored) EXPECT_EQ(row.value(QString::fromLatin1(s.column)).toText(), QString::fromUtf8(s.value)) << s.column;
  // The similarly named column without the USER_ prefix must stay untouched by the user field set
  // above.
  EXPECT_TRUE(row.value(QStringLiteral("WebCommerceID")).isNull());
  // The stored text itself: "||" joins texts on SQLite only, where CAST would give SQL Server's text.
  EXPECT_EQ(scalar(QStringLiteral("SELECT Belegdatum || '' FROM KHKVKBelege")), Variant("2026-02-03 00:00:00"));

  // Its own process, named by the process matchcode and linked.
  db::Recordset process = company.openRecordset(QStringLiteral(
      "SELECT p.VorID, p.Empfaenger, p.Matchcode, p.GGErfuellt FROM KHKVKVorgaenge p INNER JOIN KHKVKBelegeVorgaenge l "
      "ON l.Mandant = p.Mandant AND l.VorID = p.VorID WHERE l.BelID = ?"), {Variant(doc->documentId())});
  // Exactly one row means that the document has one link and that the link leads to an existing
  // process of the same Mandant.
  ASSERT_EQ(process.recordCount(), 1);
  EXPECT_EQ(process.value(0).toInt32(), h.processId);
  EXPECT_EQ(process.value(1).toText(), QStringLiteral("10001"));
  EXPECT_EQ(process.value(2).toText(), QStringLiteral("Webshop A-1"));
  EXPECT_EQ(process.value(3).toInt32(), 0);
  EXPECT_EQ(processMatchcode(*m_mandant, kSalesDocument, h.processId), QStringLiteral("Webshop A-1"));

  // Stored is stored: a second save and any change are refused.
  EXPECT_FALSE(doc->save());
  // A second save is refused with false, but changing the account of a stored document throws, so
  // callers need to handle both ways.
  EXPECT_THROW(doc->setAccount(QStringLiteral("10000")), Error);
}

TEST_F(DocumentTest, APurchaseDocumentForTheSupplierStoresItsOwnColumns) {
  auto doc = document(kPurchaseDocument, QStringLiteral("EBE"), QStringLiteral("70000"));
  doc->applyAutoTexts();
  // The assignee is stored in Zessionar and belongs to purchase documents; the check refuses the
  // same field on a sales document.
  doc->head().assignee = QStringLiteral("SHOP1E-7");
  // Long texts of 80 and 50 characters are read back by length below, so a value cut on the way to
  // the table would be noticed.
  doc->head().referenceText = QString(80, u'r');
  doc->head().referenceNumber = QString(50, u'n');
  doc->head().memo = QStringLiteral("E-Mail: einkauf@example.com");
  ASSERT_TRUE(doc->save()) << entries(*doc);
  EXPECT_EQ(doc->documentNumber(), 70001);
  EXPECT_EQ(doc->recipientName(), QStringLiteral("Papier Werke GmbH"));

  db::Recordset row = company.openRecordset(QStringLiteral(
      "SELECT Belegkennzeichen, A0Empfaenger, Zessionar, Referenztext, Referenznummer, Kopftext, Zahlungskond, Memo "
      "FROM KHKEKBelege WHERE BelID = ?"), {Variant(doc->documentId())});
  ASSERT_FALSE(row.isEOF());
  EXPECT_EQ(row.value(0).toText(), QStringLiteral("EBE"));
  EXPECT_EQ(row.value(1).toText(), QStringLiteral("70000"));
  EXPECT_EQ(row.value(2).toText(), QStringLiteral("SHOP1E-7"));
  EXPECT_EQ(row.value(3).toText().size(), 80);
  EXPECT_EQ(row.value(4).toText().size(), 50);
  EXPECT_EQ(row.value(5).toText(), QStringLiteral("Wir bestellen zu den vereinbarten Bedingungen:"));
  EXPECT_EQ(row.value(6).toText(), QStringLiteral("RE30S"));
  EXPECT_EQ(row.value(7).toText(), QStringLiteral("E-Mail: einkauf@example.com"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Empfaenger FROM KHKEKVorgaenge WHERE VorID = ?"), {Variant(doc->head().processId)}),
            Variant("70000"));
  // The class given to document() decides the table set: a purchase save must leave the sales
  // table empty.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).toInt32(), 0);
}

TEST_F(DocumentTest, AProspectDocumentTakesItsAddressOver) {
  // No account is passed, because a prospect is identified by an address; the account-related
  // fields are filled by hand further down.
  auto doc = document(kSalesDocument, QStringLiteral("VPA"), QString());
  doc->setProspectMode(true);
  // An address that does not exist is tried first. The same document is then used again, which
  // shows that a failed take-over does not spoil it for a later valid one.
  doc->head().addressNumber = 99;
  EXPECT_FALSE(doc->takeOverAddress());
  EXPECT_EQ(errorsOf(*doc), QStringList{QStringLiteral("Adresse 99 nicht gefunden")});

  doc->head().addressNumber = 14;
  ASSERT_TRUE(doc->takeOverAddress()) << entries(*doc);
  EXPECT_TRUE(doc->setProspectAccount(m_mandant->property(404).toText()));
  // The address number doubles as recipient, so address 14 is stored as 14 in A0AdressNr and as
  // the text "14" in A0Empfaenger.
  doc->head().recipientAccount = QString::number(doc->head().addressNumber);
  EXPECT_EQ(doc->head().currencyCode, QStringLiteral("EUR"));
  ASSERT_TRUE(doc->save()) << entries(*doc);

  db::Recordset row = company.openRecordset(QStringLiteral(
      "SELECT IstInteressent, InteressentKto, A0Empfaenger, A0AdressNr, A0Name1, A0Zusatz, A1Strasse, WKz "
      "FROM KHKVKBelege WHERE BelID = ?"), {Variant(doc->documentId())});
  ASSERT_FALSE(row.isEOF());
  // True is stored as -1, not 1; the ordinary sales document in the first test stores 0 here.
  EXPECT_EQ(row.value(0).toInt32(), -1);
  EXPECT_EQ(row.value(1).toText(), QStringLiteral("0"));
  EXPECT_EQ(row.value(2).toText(), QStringLiteral("14"));
  EXPECT_EQ(row.value(3).toInt32(), 14);
  EXPECT_EQ(row.value(4).toText(), QStringLiteral("Jonas Schmidt"));
  EXPECT_EQ(row.value(5).toText(), QStringLiteral("c/o Atelier Nord"));
  EXPECT_EQ(row.value(6).toText(), QStringLiteral("Kastanienallee 9"));
  EXPECT_EQ(row.value(7).toText(), QStringLiteral("EUR"));
}

TEST_F(DocumentTest, AnAccountOfTheWrongKindAnInactiveOrAnUnknownOneIsRefused) {
  // Account 10009 is inactive in Mandant 1, while 10010 is active but exists only in Mandant 2.
  // The second must be reported as not found, which proves that the lookup stays within the
  // Mandant of the document.
  company.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Aktiv) VALUES "
                                 "(1, '10009', 'D', 7, 0), (2, '10010', 'D', 7, -1)"));
  const struct {
    int documentClass;
    const char* type;
    const char* account;
    const char* entry;
  } cases[] = {
      {kSalesDocument, "VPW", "70000", "Konto '70000' ist kein Debitorenkonto"},
      {kPurchaseDocument, "EBE", "10001", "Konto '10001' ist kein Kreditorenkonto"},
      {kSalesDocument, "VPW", "10009", "Konto '10009' ist nicht aktiv"},
      {kSalesDocument, "VPW", "10010", "Konto '10010' nicht gefunden"},
      {kSalesDocument, "VPW", "", "Kein Konto angegeben"},
  };
  for (const auto& c : cases) {
    // Created without an account so that the setAccount() call below is the one under test and not
    // a call made while the document is built.
    auto doc = document(c.documentClass, QString::fromLatin1(c.type), QString());
    EXPECT_FALSE(doc->setAccount(QString::fromLatin1(c.account))) << c.account;
    EXPECT_EQ(errorsOf(*doc), QStringList{QString::fromUtf8(c.entry)}) << c.account;
    // A refused account must not linger in the head, otherwise a caller who ignores the result
    // would continue with it.
    EXPECT_TRUE(doc->head().recipientAccount.isEmpty()) << c.account;
    // Set behind the document's back, the account is refused by the check all the same.
    doc->head().recipientAccount = QString::fromLatin1(c.account);
    EXPECT_FALSE(doc->save()) << c.account;
    // The whole list is compared, so this also shows that save() starts with fresh entries: the
    // one left by setAccount() would otherwise appear a second time.
    EXPECT_EQ(errorsOf(*doc), QStringList{QString::fromUtf8(c.entry)}) << c.account;
  }
}

TEST_F(DocumentTest, NumbersFollowTheRangeOfTheirTypeAndYear) {
  // A number stored outside the document objects lifts the VFR range.
  company.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen) "
                                 "VALUES (1, 500, 2026, 50100, 'VFR')"));
  // The order of the cases matters, as each save moves a range on. VPW gets 10001 and 10002 in
  // 2026, starts at 10001 in 2027 and goes on with 10003 for a date back in 2026, so every pair of
  // type and year keeps its own counter.
  const struct {
    const char* type;
    QDateTime date;
    std::int32_t number;
  } cases[] = {
      {"VPW", day(2026, 2, 3), 10001},  {"VPW", day(2026, 2, 4), 10002},  {"VVA", day(2026, 2, 4), 20001},
      {"VPW", day(2027, 1, 2), 10001},  // a new year starts the range again
      {"VPW", day(2026, 12, 31), 10003}, {"VPA", day(2026, 5, 1), 1},  // a type without a range counts from 1
      {"VPA", day(2026, 5, 2), 2},      {"VFR", day(2026, 5, 2), 50101},
  };
  // 500 is the id of the row inserted directly above. Ids, unlike numbers, must rise across all
  // types and years, so each new one is compared with the one before.
  std::int32_t lastId = 500;
  for (const auto& c : cases) {
    auto doc = document(kSalesDocument, QString::fromLatin1(c.type), QStringLiteral("10000"), c.date);
    ASSERT_TRUE(doc->save()) << c.type << ": " << entries(*doc);
    EXPECT_EQ(doc->documentNumber(), c.number) << c.type << " " << c.date.date().year();
    EXPECT_EQ(doc->documentYear(), c.date.date().year());
    EXPECT_GT(doc->documentId(), lastId) << "ids never fall below a stored one";
    lastId = doc->documentId();
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT FirstNumber FROM ZamoNumberRanges WHERE TypeCode = 'VPW' AND Year = 2027")),
            Variant(10001));
  // LastNumber holds the number given out last, not the next free one: after three VPW documents
  // in 2026 it is 10003.
  EXPECT_EQ(scalar(QStringLiteral("SELECT LastNumber FROM ZamoNumberRanges WHERE TypeCode = 'VPW' AND Year = 2026")),
            Variant(10003));
}

// A refused save: the document keeps no id, its entries name the cause, and every table stays as it
// was.
struct RefusedSave {
  const char* cause;
  const char* arrangeSql;  // run before the snapshot; nullptr: none
  const char* refusal;     // the ERP refuses the save with this entry; nullptr: it does not
  const char* account;     // "": none set
  // The complete list expected in errors(), in order; an additional entry fails the test as well.
  QStringList entries;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the cause; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const RefusedSave& save, std::ostream* out) { *out << save.cause; }

// Uses WithParamInterface because DocumentTest already derives from the GoogleTest base class;
// TestWithParam would bring that base in a second time.
class RefusedSaveTest : public DocumentTest, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(RefusedSaveTest, StoresNothing) {
  const RefusedSave& c = GetParam();
  if (c.arrangeSql) company.execute(QString::fromUtf8(c.arrangeSql));
  // Taken after the arranging SQL, which is part of the starting point, but before the document is
  // created, so that building a document is held to the same rule of writing nothing.
  const QStringList before = snapshot();
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QString::fromUtf8(c.account));
  if (c.refusal) injectFault(FaultPoint::SaveDocument, Fault::refusing({QString::fromUtf8(c.refusal)}));
  EXPECT_FALSE(doc->save());
  EXPECT_EQ(errorsOf(*doc), c.entries);
  EXPECT_EQ(doc->documentId(), 0);
  EXPECT_EQ(snapshot(), before);
}

// With LastNumber at 19999 the VPW range has no number left, so the next save is refused instead
// of running on to 20000. The cause also becomes the last part of the test name, so it has to be
// unique and made of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Causes, RefusedSaveTest,
    ::testing::Values(
        RefusedSave{"RangeAtItsLimit", "UPDATE ZamoNumberRanges SET LastNumber = 19999 WHERE TypeCode = 'VPW'", nullptr,
                    "10000", {QStringLiteral("Nummernkreis der Belegart VPW für das Jahr 2026 ist erschöpft")}},
        RefusedSave{"ErpRefuses", nullptr, "Beleg gesperrt", "10000", {QStringLiteral("Beleg gesperrt")}},
        RefusedSave{"NoAccount", nullptr, nullptr, "", {QStringLiteral("Kein Konto angegeben")}}),
    [](const ::testing::TestParamInfo<RefusedSave>& info) { return std::string(info.param.cause); });

TEST_F(DocumentTest, ASaveFailingInsideTheDatabaseStoresNothing) {
  // The link row is written after the id, the number and the process: its failure must take them
  // all back.
  company.execute(QStringLiteral("CREATE TRIGGER fail_link BEFORE INSERT ON KHKVKBelegeVorgaenge "
                                 "BEGIN SELECT RAISE(ABORT, 'Speicherplatz voll'); END"));
  // Taken once the trigger exists, so that only the effects of the save can make a difference.
  const QStringList before = snapshot();
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  doc->head().matchcode = QStringLiteral("erster Versuch");
  EXPECT_FALSE(doc->save());
  // Entries count from one: item(1) below is the first and here the only one.
  ASSERT_EQ(doc->errors().errorCount(), 1);
  EXPECT_TRUE(doc->errors().item(1).contains(QStringLiteral("Speicherplatz voll"))) << entries(*doc);
  EXPECT_EQ(doc->documentId(), 0);
  // The object has to be rolled back like the tables. A process id left in the head would point to
  // a process that was never stored, and the next check would refuse it as not found.
  EXPECT_EQ(doc->head().processId, 0);
  EXPECT_EQ(snapshot(), before);

  // A value its column refuses fails the same way.
  doc->head().matchcode = QString(51, u'x');
  // With the trigger gone, the matchcode of 51 characters is the only thing left that can make the
  // next save fail.
  company.execute(QStringLiteral("DROP TRIGGER fail_link"));
  EXPECT_FALSE(doc->save());
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).toInt32(), 0);

  // The same document saves once the database takes it, with the number nobody got.
  doc->head().matchcode = QStringLiteral("zweiter Versuch");
  // Two saves have failed by now, yet the first number of the range is still free, because the
  // number is taken in the same transaction as the document.
  ASSERT_TRUE(doc->save()) << entries(*doc);
  EXPECT_EQ(doc->documentNumber(), 10001);
}

TEST_F(DocumentTest, TheCheckNamesWhatIsMissingOrUnknown) {
  const struct {
    const char* what;
    // Each change breaks one thing in a document that is otherwise complete, so exactly one entry
    // is expected; a new case should keep to that.
    std::function<void(Document&)> change;
    const char* entry;
  } cases[] = {
      {"no date", [](Document& d) { d.head().date = QDateTime(); }, "Kein Belegdatum gesetzt"},
      {"unknown currency", [](Document& d) { d.head().currencyCode = QStringLiteral("XYZ"); },
       "Währung 'XYZ' ist unbekannt"},
      {"missing process", [](Document& d) { d.head().processId = 4711; }, "Vorgang 4711 nicht gefunden"},
      {"prospect without address",
       [](Document& d) {
         d.setProspectMode(true);
         d.head().addressNumber = 0;
       },
       "Interessent: Adresse 0 nicht gefunden"},
      {"assignee on a sales document", [](Document& d) { d.head().assignee = QStringLiteral("x"); },
       "Verkaufsbelege haben keinen Zessionar"},
  };
  for (const auto& c : cases) {
    auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
    c.change(*doc);
    EXPECT_FALSE(doc->check()) << c.what;
    EXPECT_EQ(errorsOf(*doc), QStringList{QString::fromUtf8(c.entry)}) << c.what;
  }
  // Built by hand, since the fixture's document() would already have set a type, a date and so on.
  Document untyped;
  ASSERT_TRUE(untyped.initialize(m_mandant, kSalesDocument));
  // EBE exists, but as a purchase type; for a document of the sales class it counts as unknown.
  EXPECT_FALSE(untyped.setDocumentType(QStringLiteral("EBE"), day(2026, 1, 1), 2026));
  EXPECT_EQ(errorsOf(untyped), QStringList{QStringLiteral("Belegart 'EBE' ist unbekannt")});
  EXPECT_FALSE(untyped.check());
  // The check collects everything that is missing instead of stopping at the first finding. The
  // missing date shows that the refused setDocumentType() took over nothing, although it was given
  // 2026-01-01.
  EXPECT_EQ(errorsOf(untyped),
            QStringList({"Keine Belegart gesetzt", "Kein Belegdatum gesetzt", "Kein Konto angegeben"}));
  // A document that was never initialised raises an error instead of returning false with an
  // entry.
  EXPECT_THROW(Document().check(), Error);
}

TEST_F(DocumentTest, AFollowUpDocumentJoinsTheProcessOfItsSource) {
  auto source = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  source->head().matchcode = QStringLiteral("Auftrag");
  ASSERT_TRUE(source->save()) << entries(*source);

  auto followUp = document(kSalesDocument, QStringLiteral("VVA"), QStringLiteral("10000"));
  // Document 999 does not exist, so there is no process to join; linking and connecting are both
  // refused.
  EXPECT_FALSE(followUp->linkToProcess(999, QStringLiteral("VVA"), day(2026, 2, 3), 2026, 0, true));
  EXPECT_EQ(errorsOf(*followUp), QStringList{QStringLiteral("Beleg 999 gehört zu keinem Vorgang")});
  EXPECT_FALSE(followUp->connectToDocument(999, 0));
  // A refusal of the ERP leaves the document outside the process.
  injectFault(FaultPoint::LinkToProcess, Fault::refusing({QStringLiteral("Vorgang gesperrt")}));
  EXPECT_FALSE(followUp->linkToProcess(source->documentId(), QStringLiteral("VVA"), day(2026, 2, 3), 2026, 0, true));
  EXPECT_EQ(errorsOf(*followUp), QStringList{QStringLiteral("Vorgang gesperrt")});
  EXPECT_EQ(followUp->head().processId, 0);
  // The journal notes the call even though it was refused, with the source id and the year only.
  // last() picks the newest entry, as the test has called linkToProcess() before.
  EXPECT_EQ(callJournal().filter(QStringLiteral("LinkToProcess")).last(),
            QStringLiteral("LinkToProcess(%1, 2026)").arg(source->documentId()));
  // The earlier refusals have left the document usable, so the same call now succeeds. It must
  // come before the save, which would otherwise create a process of its own.
  ASSERT_TRUE(followUp->linkToProcess(source->documentId(), QStringLiteral("VVA"), day(2026, 2, 3), 2026, 0, true));
  ASSERT_TRUE(followUp->connectToDocument(source->documentId(), 0));
  DocumentHead& h = followUp->head();
  EXPECT_EQ(h.processId, source->head().processId);
  // The source was saved without a process matchcode, so its process bears the document's
  // matchcode, "Auftrag".
  EXPECT_EQ(processMatchcode(*m_mandant, kSalesDocument, h.processId), QStringLiteral("Auftrag"));
  // Saving the follow-up renames the process it shares with the source, rather than creating a
  // second one under the new name.
  h.processMatchcode = QStringLiteral("Auftrag mit Bestätigung");
  h.referencedDocument = source->documentId();
  ASSERT_TRUE(followUp->save()) << entries(*followUp);

  // One process and two links: joining adds a link row but no process row.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKVorgaenge")).toInt32(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelegeVorgaenge WHERE VorID = ?"), {Variant(h.processId)})
                .toInt32(),
            2);
  EXPECT_EQ(processMatchcode(*m_mandant, kSalesDocument, h.processId), QStringLiteral("Auftrag mit Bestätigung"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT VorgaengerBelID FROM KHKVKBelege WHERE BelID = ?"),
                   {Variant(followUp->documentId())}),
            Variant(source->documentId()));
  EXPECT_EQ(scalar(QStringLiteral("SELECT RefBelID FROM KHKVKBelege WHERE BelID = ?"), {Variant(followUp->documentId())}),
            Variant(source->documentId()));

  // The process object marks the shared process fulfilled.
  EXPECT_TRUE(ProcessObject().setFulfilled(*m_mandant, h.processId, kSalesDocument));
  // The class selects the tables to search, so the id of a sales process is not found among the
  // purchase processes and the call returns false.
  EXPECT_FALSE(ProcessObject().setFulfilled(*m_mandant, h.processId, kPurchaseDocument));
  EXPECT_EQ(scalar(QStringLiteral("SELECT GGErfuellt FROM KHKVKVorgaenge")).toInt32(), -1);
}

TEST_F(DocumentTest, UserFieldsAreTypedByTheirRegistration) {
  // A user field needs both the column and a registration in USysClassFields, whose Type decides
  // how a text is converted. USER_NurEinkauf is registered for EKBeleg only and must therefore be
  // unknown to a sales document.
  company.execute(QStringLiteral(
      "ALTER TABLE KHKVKBelege ADD USER_Geprueft smallint; ALTER TABLE KHKVKBelege ADD USER_Pakete int; "
      "ALTER TABLE KHKVKBelege ADD USER_Betrag money; ALTER TABLE KHKVKBelege ADD USER_Termin datetime; "
      "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('VKBeleg', 'USER_Geprueft', 1, 0), "
      "('VKBeleg', 'USER_Pakete', 4, 0), ('VKBeleg', 'USER_Betrag', 5, 0), ('VKBeleg', 'USER_Termin', 8, 0), "
      "('EKBeleg', 'USER_NurEinkauf', 10, 20)"));
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  doc->setUserField(QStringLiteral("USER_Geprueft"), QStringLiteral("Wahr"));
  doc->setUserField(QStringLiteral("USER_Pakete"), QStringLiteral("3"));
  doc->setUserField(QStringLiteral("USER_Betrag"), QStringLiteral("12.5"));
  // The date text is read day first and arrives in the table as 2026-02-28.
  doc->setUserField(QStringLiteral("USER_Termin"), QStringLiteral("28.02.2026"));
  EXPECT_EQ(doc->userField(QStringLiteral("user_geprueft")), Variant::fromInt16(-1));
  // Currency keeps ten-thousandths as a whole number, so 12.5 has the raw value 125000.
  EXPECT_EQ(doc->userField(QStringLiteral("USER_Betrag")), Variant(Currency::fromRaw(125000)));
  // Reading an unknown field gives an empty Variant, whereas writing one throws, as the loop below
  // shows.
  EXPECT_TRUE(doc->userField(QStringLiteral("USER_Sonstiges")).isEmpty());
  for (const char* field : {"USER_NurEinkauf", "USER_Unbekannt"}) {
    // A plain try block instead of EXPECT_THROW, because the error number matters too; ADD_FAILURE
    // is reached only if nothing was thrown.
    try {
      doc->setUserField(QString::fromLatin1(field), QStringLiteral("x"));
      ADD_FAILURE() << field;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kUnknownUserField) << field;
    }
  }
  // Text that is no number is refused for an int field, and the 3 set before survives, as the
  // saved row confirms.
  EXPECT_THROW(doc->setUserField(QStringLiteral("USER_Pakete"), QStringLiteral("drei")), Error);
  ASSERT_TRUE(doc->save()) << entries(*doc);
  db::Recordset row = company.openRecordset(
      QStringLiteral("SELECT USER_Geprueft, USER_Pakete, USER_Betrag, USER_Termin || '' FROM KHKVKBelege"));
  EXPECT_EQ(row.value(0).toInt32(), -1);
  EXPECT_EQ(row.value(1).toInt32(), 3);
  EXPECT_EQ(row.value(2).toCurrency(), Currency::fromRaw(125000));
  EXPECT_EQ(row.value(3).toText(), QStringLiteral("2026-02-28 00:00:00"));
}

TEST_F(DocumentTest, TestHooksRefuseWithEntriesOfEitherSeverityOrRaise) {
  const struct {
    FaultPoint point;
    const char* call;
    // A std::function rather than a function pointer, since the initialize case captures the
    // fixture to reach m_mandant.
    std::function<bool(Document&)> operation;
  } cases[] = {
      {FaultPoint::InitializeDocument, "InitializeDocument(4000)",
       [this](Document& d) { return d.initialize(m_mandant, kSalesDocument); }},
      {FaultPoint::SetDocumentAccount, "SetAccount(10000)", [](Document& d) { return d.setAccount(QStringLiteral("10000")); }},
      {FaultPoint::CheckDocument, "CheckDocument", [](Document& d) { return d.check(); }},
      {FaultPoint::SaveDocument, "SaveDocument", [](Document& d) { return d.save(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
    // Building the document has already made journal entries; clearing them makes the tested
    // operation the first entry, at index 0.
    resetTestHooks();
    // A fault serves a single call: it is injected anew before every refusal here, and the last
    // call of the loop runs normally without any reset.
    injectFault(c.point, Fault::refusing({QStringLiteral("Fehler 1"), QStringLiteral("Fehler 2")},
                                         {QStringLiteral("Hinweis")}));
    EXPECT_FALSE(c.operation(*doc));
    EXPECT_EQ(callJournal().value(0), QString::fromLatin1(c.call));
    EXPECT_EQ(doc->errors().errorCount(), 2);
    // errorCount() leaves warnings out, count() includes them. The errors come first, so with two
    // errors and one warning the warning is item 3.
    EXPECT_EQ(doc->errors().count(), 3);
    EXPECT_EQ(doc->errors().item(2), QStringLiteral("Fehler 2"));
    EXPECT_EQ(doc->errors().severity(3), OLErrorCollection::Severity::Warning);

    // Warnings alone refuse as well: the hook stands for an ERP that said no.
    injectFault(c.point, Fault::refusing({}, {QStringLiteral("nur ein Hinweis")}));
    EXPECT_FALSE(c.operation(*doc));
    // The operation returned false although there are no errors, so callers must go by the return
    // value and not by errorCount().
    EXPECT_EQ(doc->errors().errorCount(), 0);
    EXPECT_EQ(doc->errors().item(1), QStringLiteral("nur ein Hinweis"));

    injectFault(c.point, Fault::raising(-2147217900, QStringLiteral("Objektfehler")));
    // A raised fault must arrive as an Error with its number and description unchanged, not be
    // turned into an entry and a false result.
    try {
      c.operation(*doc);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), -2147217900);
      EXPECT_EQ(e.description(), QStringLiteral("Objektfehler"));
    }
    // Without a fault the operation works.
    EXPECT_TRUE(c.operation(*doc)) << entries(*doc);
  }
  // Four documents were built, but only the SaveDocument case ever stored one, and its three
  // faulted saves left nothing behind.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).toInt32(), 1);
}

TEST_F(DocumentTest, TheCatalogueGivesTypesOfTheClassWithTheirDetails) {
  DocumentTypeCatalogue catalogue;
  // The code is looked up regardless of case, and the result carries the catalogue's own spelling,
  // VPW.
  const std::optional<DocumentType> web = catalogue.find(*m_mandant, kSalesDocument, QStringLiteral("vpw"));
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->code(), QStringLiteral("VPW"));
  EXPECT_EQ(web->name(), QStringLiteral("Web-Shop Bestellung"));
  EXPECT_EQ(web->baseCode(), QStringLiteral("VPA"));
  EXPECT_EQ(web->kind(), 1);
  // The two flags are independent: VPW has only the allocation flag set and VLL, below, only the
  // stock flag, so mixing them up would fail one of the two.
  EXPECT_FALSE(web->stockFlag());
  EXPECT_TRUE(web->stockAllocationFlag());
  EXPECT_EQ(web->footText(), QStringLiteral("Es gelten unsere Allgemeinen Geschäftsbedingungen."));

  const std::optional<DocumentType> delivery = catalogue.find(*m_mandant, kSalesDocument, QStringLiteral("VLL"));
  ASSERT_TRUE(delivery.has_value());
  EXPECT_TRUE(delivery->stockFlag());
  EXPECT_FALSE(delivery->stockAllocationFlag());
  EXPECT_TRUE(delivery->headText().isEmpty());

  const std::optional<DocumentType> order = catalogue.find(*m_mandant, kPurchaseDocument, QStringLiteral("EBE"));
  ASSERT_TRUE(order.has_value());
  EXPECT_EQ(order->headText(), QStringLiteral("Wir bestellen zu den vereinbarten Bedingungen:"));

  // Types are found only within their own class. A code of the other class, an empty code and an
  // unknown class all give an empty optional and no exception, so the result has to be tested
  // before it is used.
  EXPECT_FALSE(catalogue.find(*m_mandant, kSalesDocument, QStringLiteral("EBE")).has_value());
  EXPECT_FALSE(catalogue.find(*m_mandant, kSalesDocument, QString()).has_value());
  EXPECT_FALSE(catalogue.find(*m_mandant, 4200, QStringLiteral("VPW")).has_value());
}

}  // namespace
}  // namespace zamo::ol
