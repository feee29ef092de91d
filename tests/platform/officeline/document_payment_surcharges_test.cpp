// Payment entries and surcharge lines of the stand-in's documents: built from the payment
// condition, taken over with their due dates, counted in the totals, stored with the document.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

// Amounts are written as text with a decimal point and converted straight to Currency, so no
// double comes in between. The expected row strings further down use a decimal comma instead,
// because that is how the text form prints them.
Currency amountOf(const char* text) { return Variant(text).toCurrency(); }

// The base constructor has loaded the demo company by the time this one runs, so the surcharge
// table already exists when its rows are inserted. The helpers only build input; the document does
// the calculating and refusing that the tests check.
class DocumentPaymentSurchargesTest : public test::DocumentFixture {
 protected:
  // Surcharge types 2 and 3 are known; 99 is not.
  DocumentPaymentSurchargesTest() {
    company.execute(QStringLiteral(
        "INSERT INTO KHKZuschlagsarten (Mandant, ZuschlagID, Zuschlagsart, Obligatorisch, Artikelnummer) VALUES "
        "(1, 2, 'Versandkosten', -1, 'VERSAND'), (1, 3, 'Nachnahmegebühr', 0, 'VERSAND')"));
  }
  // Injected faults and the call journal are reached through free functions, so they outlive the
  // fixture object. Clearing them here also covers a test that an ASSERT ended early with a fault
  // still armed, which would otherwise hit the next test.
  ~DocumentPaymentSurchargesTest() override { resetTestHooks(); }

  // Appends a position of the article with the quantity.
  void addArticle(Document& doc, const QString& number, const char* quantity) {
    // The position is attached first, because the article's data and price depend on the document.
    // The quantity is set before the article so that a quantity break can decide the price. An
    // ASSERT that fails here leaves only this helper, and the calling test runs on.
    auto position = std::make_shared<DocumentPosition>();
    ASSERT_TRUE(position->attach(doc));
    position->fields().positionNumber = doc.positions().nextPositionNumber(kArticlePosition);
    position->fields().quantity = amountOf(quantity);
    ASSERT_TRUE(position->bSetArtikel(number, 0)) << entries(doc);
    ASSERT_TRUE(doc.positions().append(position)) << entries(doc);
  }

  // A surcharge line of the type with its amounts (net, tax, amount in the price mode).
  static Surcharge line(const Document& doc, std::int32_t type, std::int16_t taxCode, const char* net,
                        const char* tax, const char* amount) {
    // A surcharge belongs to the document it was initialised with, and add() refuses it on another
    // one. The three amounts are taken as given, so the caller must pass values that fit together:
    // net 4.90 at 19 % goes with tax 0.93.
    Surcharge surcharge;
    EXPECT_TRUE(surcharge.initialize(doc));
    SurchargeFields& f = surcharge.fields();
    f.typeId = type;
    f.typeName = QStringLiteral("Versandkosten");
    f.sequence = 1;
    f.taxCode = taxCode;
    f.netAmount = amountOf(net);
    f.taxAmount = amountOf(tax);
    f.amount = amountOf(amount);
    return surcharge;
  }

  // Puts the tax lines into one string, code:net/tax/gross each, so that a single comparison
  // covers their number, order and amounts.
  static QString taxLines(const Document& doc) {
    QStringList lines;
    for (const Document::TaxLine& l : doc.taxLines()) {
      lines << QStringLiteral("%1:%2/%3/%4").arg(l.code).arg(l.net.toText(), l.tax.toText(), l.gross.toText());
    }
    return lines.join(u' ');
  }
};

TEST_F(DocumentPaymentSurchargesTest, PaymentEntriesFollowTheConditionAndAreStoredWithTheirDueDates) {
  // RE30S: 30 days net, 10 days 2 % discount.
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10001"));
  // This reference is the document's own collection, not a copy, so the changes made through it
  // below alter the document.
  PaymentEntries& built = doc->paymentEntries();
  ASSERT_EQ(built.count(), 1);
  EXPECT_TRUE(built.item(1).flag);
  EXPECT_EQ(built.item(1).paymentCondition, QStringLiteral("RE30S"));
  // The second number is the count of days: "1;30" from 5 February 2026 falls due on 7 March.
  // Entries are numbered from 1, and asking for one past the end throws.
  EXPECT_EQ(built.item(1).netDays, QStringLiteral("1;30"));
  EXPECT_EQ(built.item(1).discountDays, QStringLiteral("1;10"));
  EXPECT_EQ(built.item(1).discountPercent, Currency::fromInt(2));
  EXPECT_THROW(built.item(2), Error);

  // A new condition drops what was changed or added before.
  built.item(1).netDays = QStringLiteral("1;99");
  built.add();
  // The lower-case spelling still finds the condition, and the entry carries the stored spelling
  // RE14. The list is fetched through the document again after each change of the condition, so
  // the checks see the rebuilt entries.
  doc->head().paymentCondition = QStringLiteral("re14");
  ASSERT_EQ(doc->paymentEntries().count(), 1);
  EXPECT_EQ(doc->paymentEntries().item(1).paymentCondition, QStringLiteral("RE14"));
  EXPECT_EQ(doc->paymentEntries().item(1).netDays, QStringLiteral("1;14"));
  EXPECT_EQ(doc->paymentEntries().item(1).discountDays, QStringLiteral("1;0"));
  // An unknown condition leaves the list empty and raises nothing.
  doc->head().paymentCondition = QStringLiteral("GIBTESNICHT");
  EXPECT_EQ(doc->paymentEntries().count(), 0);

  // Due dates count from the value date, else from the document date; an entry without the flag
  // gets none.
  doc->head().paymentCondition = QStringLiteral("RE30S");
  // Entry 1 counts from its value date, 5 February. Entry 2 has none and counts from the document
  // date, so 3 February plus 7 days gives 10 February.
  doc->paymentEntries().item(1).valueDate = day(2026, 2, 5);
  // Each added entry is filled completely before the next add(), so no reference is used after the
  // collection has grown.
  PaymentEntry& card = doc->paymentEntries().add();
  card.paymentCondition = QStringLiteral("KK");
  card.netDays = QStringLiteral("1;7");
  card.cardCompany = QStringLiteral("VISA");
  card.cardNumber = QStringLiteral("4111111111111111");
  card.cardValidity = 1227;
  card.cardHolder = QStringLiteral("Petra Müller");
  card.approvalCode = QStringLiteral("A-17");
  PaymentEntry& unflagged = doc->paymentEntries().add();
  unflagged.flag = false;
  unflagged.netDays = QStringLiteral("1;3");
  doc->takeOverPaymentEntries(true, true);
  EXPECT_EQ(doc->paymentEntries().item(1).netDueDate, day(2026, 3, 7));
  EXPECT_EQ(doc->paymentEntries().item(1).discountDueDate, day(2026, 2, 15));
  EXPECT_EQ(doc->paymentEntries().item(2).netDueDate, day(2026, 2, 10));
  // An empty day text is accepted and simply yields no due date, unlike the malformed texts of the
  // next test.
  EXPECT_FALSE(doc->paymentEntries().item(2).discountDueDate.isValid());
  EXPECT_FALSE(doc->paymentEntries().item(3).netDueDate.isValid());

  ASSERT_TRUE(doc->save()) << entries(*doc);
  // Lines are numbered from 1 in the order of the collection. The flag is stored as -1 or 0, and
  // dates and texts that were not set come back as empty columns.
  EXPECT_EQ(rows(QStringLiteral("SELECT BelID, Zeile, Aktiv, Zahlungskond, Nettotage, Skontotage, Skonto, Valuta, "
                                "FaelligNetto, FaelligSkonto, KKGesellschaft, KKNummer, KKGueltigkeit, KKInhaber, "
                                "KKGenehmigung FROM KHKVKBelegeZKD ORDER BY Zeile")),
            (QStringList{
                QStringLiteral("%1|1|-1|RE30S|1;30|1;10|2|05.02.2026|07.03.2026|15.02.2026|||0||").arg(doc->documentId()),
                QStringLiteral("%1|2|-1|KK|1;7||0||10.02.2026||VISA|4111111111111111|1227|Petra Müller|A-17")
                    .arg(doc->documentId()),
                QStringLiteral("%1|3|0||1;3||0||||||0||").arg(doc->documentId()),
            }));
}

TEST_F(DocumentPaymentSurchargesTest, ADayTextThatIsNoDayCountIsRefusedAndNothingIsStored) {
  // In turn: no separator, a word for the days, a negative count, a third part, and a first part
  // that is no number.
  const QString texts[] = {QStringLiteral("14"), QStringLiteral("1;vierzehn"), QStringLiteral("1;-3"),
                           QStringLiteral("1;14;2"), QStringLiteral("x;14")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
    doc->paymentEntries().item(1).discountDays = text;
    try {
      doc->takeOverPaymentEntries(true, true);
      ADD_FAILURE() << "taken over";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument);
      EXPECT_EQ(e.description(),
                QStringLiteral("Zahlungskonditionen-Eintrag 1: Skontotage '%1' ist keine gültige Tagesangabe").arg(text));
    }
    // Taken after the refused takeover, so the comparison below concerns the save alone. save()
    // checks the day texts again and reports the same message as an error entry instead of
    // throwing.
    const QStringList before = snapshot();
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(errorsOf(*doc).value(0),
              QStringLiteral("Zahlungskonditionen-Eintrag 1: Skontotage '%1' ist keine gültige Tagesangabe").arg(text));
    EXPECT_EQ(snapshot(), before);
  }
  // Blanks around the numbers are no harm.
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // 3 February plus 21 days is 24 February.
  doc->paymentEntries().item(1).netDays = QStringLiteral("1; 21 ");
  doc->takeOverPaymentEntries(true, true);
  EXPECT_EQ(doc->paymentEntries().item(1).netDueDate, day(2026, 2, 24));
}

TEST_F(DocumentPaymentSurchargesTest, SurchargesCountInTaxesAndTotalsButTakeNoDiscount) {
  // Three mugs at 8.40 (19 %), 10 % discount; shipping 4.90 at 19 % and a 2.00 charge at 7 %.
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // 3 * 8.40 = 25.20 is the whole discount base. If the 6.90 of surcharges counted too, the base
  // would be 32.10 and the discount 3.21.
  addArticle(*doc, QStringLiteral("100001"), "3");
  doc->head().discounts[0].percent = Currency::fromInt(10);
  doc->surcharges().add(line(*doc, 2, 1, "4.9", "0.93", "4.9"));
  doc->surcharges().add(line(*doc, 3, 2, "2", "0.14", "2"));
  ASSERT_TRUE(doc->recalculate()) << entries(*doc);
  EXPECT_EQ(doc->discountBase(1), amountOf("25.2"));
  EXPECT_EQ(doc->head().discounts[0].amount, amountOf("2.52"));
  // 22.68 + 4.90 = 27.58 at 19 % gives 5.24.
  EXPECT_EQ(taxLines(*doc), QStringLiteral("1:27,58/5,24/32,82 2:2/0,14/2,14"));
  // Net 27.58 + 2.00 = 29.58 and tax 5.24 + 0.14 = 5.38 make 34.96 gross.
  EXPECT_EQ(doc->netTotal(), amountOf("29.58"));
  EXPECT_EQ(doc->grossTotal(), amountOf("34.96"));

  ASSERT_TRUE(doc->save()) << entries(*doc);
  EXPECT_EQ(rows(QStringLiteral("SELECT Nettobetrag, Steuerbetrag, Bruttobetrag FROM KHKVKBelege")),
            QStringList{QStringLiteral("29,58|5,38|34,96")});
  // Zeile is counted by the save, while Lfdnr and the type name come from the surcharge as filled
  // in. That is why both rows show 1 and the same name.
  EXPECT_EQ(rows(QStringLiteral("SELECT BelID, Zeile, Lfdnr, ZuschlagID, Zuschlagsart, Nettobetrag, Steuercode, "
                                "Steuerbetrag, Betrag FROM KHKVKBelegeZuschlaege ORDER BY Zeile")),
            (QStringList{QStringLiteral("%1|1|1|2|Versandkosten|4,9|1|0,93|4,9").arg(doc->documentId()),
                         QStringLiteral("%1|2|1|3|Versandkosten|2|2|0,14|2").arg(doc->documentId())}));
  // The document is stored by now, and a stored document gives out no new surcharges.
  EXPECT_FALSE(Surcharge().initialize(*doc));
  EXPECT_THROW(doc->surcharges().add(Surcharge()), Error);

  // On a gross document the amount is gross: the tax comes out of it. A surcharge alone makes
  // the totals.
  auto gross = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // In this mode the amount 11.90 already holds the tax: 11.90 * 19 / 119 = 1.90, which leaves
  // 10.00 net.
  gross->head().pricesIncludeTax = true;
  gross->surcharges().add(line(*gross, 2, 1, "10", "1.9", "11.9"));
  ASSERT_TRUE(gross->recalculate()) << entries(*gross);
  EXPECT_EQ(taxLines(*gross), QStringLiteral("1:10/1,9/11,9"));
}

TEST_F(DocumentPaymentSurchargesTest, ASurchargeTheDocumentCannotTakeIsRefusedWithoutChange) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto other = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10001"));
  // Each case breaks one rule and keeps the others, so the error number shows which check refused
  // it. The unknown type 99 still passes initialize() and is caught by add().
  const struct {
    const char* what;
    Surcharge surcharge;
    int number;
  } cases[] = {
      {"unknown type", line(*doc, 99, 1, "1", "0.19", "1"), errors::kInvalidArgument},
      {"tax code without rate", line(*doc, 2, 77, "1", "0", "1"), errors::kTaxCodeNotFound},
      {"made for another document", line(*other, 2, 1, "1", "0.19", "1"), errors::kInvalidArgument},
      {"never initialised", Surcharge(), errors::kInvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      doc->surcharges().add(c.surcharge);
      ADD_FAILURE() << "added";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
  EXPECT_EQ(doc->surcharges().count(), 0);

  // The test hooks make both new operations raise.
  resetTestHooks();
  // A fault fires once. The journal notes the call before the fault raises, hence the one entry
  // AddSurcharge(2) although nothing was added, and the same surcharge goes through at the end.
  injectFault(FaultPoint::AddSurcharge, Fault::raising(4711, QStringLiteral("Zuschlag abgelehnt")));
  EXPECT_THROW(doc->surcharges().add(line(*doc, 2, 1, "1", "0.19", "1")), Error);
  injectFault(FaultPoint::TakeOverPaymentEntries, Fault::raising(4712, QStringLiteral("ZKD abgelehnt")));
  EXPECT_THROW(doc->takeOverPaymentEntries(true, true), Error);
  EXPECT_EQ(callJournal().filter(QStringLiteral("Surcharge")), QStringList{QStringLiteral("AddSurcharge(2)")});
  EXPECT_EQ(doc->surcharges().count(), 0);
  doc->surcharges().add(line(*doc, 2, 1, "1", "0.19", "1"));
  EXPECT_EQ(doc->surcharges().count(), 1);
}

}  // namespace
}  // namespace zamo::ol
