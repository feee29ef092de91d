/*
 * Checks how SetBelegAddresses() fills the main and the delivery address of a document from the
 * elements of the current order. The helpers load an order, build a document that already has the
 * addresses of its account or prospect, and then call the function, so an expected value is either
 * that starting address or what the order put over it. The order address comes first and fills
 * both; a DA reference or DA group then changes the delivery address, an Inv group the main one.
 * Row counts of the address tables show whether something was stored.
 */
#include "orderimport/document_addresses.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "erp/erp_state.h"
#include "platform/officeline/document.h"
#include "sales_import_fixture.h"

namespace zamo::test {
namespace {

// Customer 10000 as the demo company stores her: the main address that setAccount gives the
// document, and its delivery address.
const QString kBerger = QStringLiteral("Frau|Anna Berger|||Lindenweg 4|50667|Köln|DE");
// Delivery address 12 of customer 10001 (Verweis 10001.0001).
const QString kMuellerStore = QStringLiteral("Müller & Co. KG|Warenannahme|Tor 3|Am Lager 1|85748|Garching|DE");

// Eight fields in a fixed order, empty ones included, so "|Paul Berger|||Am Markt 2|53111|Bonn|DE"
// has no title, name2 or name3.
QString text(const ol::DocumentAddress& a) {
  return QStringList{a.title, a.name1, a.name2, a.name3, a.street, a.zipCode, a.city, a.country}.join(u'|');
}

// The four elements that make an address complete. The prefix selects the group: none for the
// order address, "DA" for the delivery and "Inv" for the invoice address.
Elements group(const QString& prefix, const QString& name1, const QString& street, const QString& zipCode,
               const QString& city) {
  return {{prefix + QStringLiteral("Name1"), name1},
          {prefix + QStringLiteral("Street"), street},
          {prefix + QStringLiteral("ZIPCode"), zipCode},
          {prefix + QStringLiteral("City"), city}};
}

// A new order address of customer 10000.
const Elements kNewAddress = group(QString(), QStringLiteral("Anna Berger-Hof"), QStringLiteral("Ulmenweg 1"),
                                   QStringLiteral("50670"), QStringLiteral("Köln"));
// A delivery address no customer has.
const Elements kNewDelivery = group(QStringLiteral("DA"), QStringLiteral("Paul Berger"), QStringLiteral("Am Markt 2"),
                                    QStringLiteral("53111"), QStringLiteral("Bonn"));

class DocumentAddressesTest : public SalesImportTest {
 protected:
  // gbEKBeleg is global state that outlives the test. The destructor runs also after a failed
  // assertion, so the next test starts in sales mode again.
  ~DocumentAddressesTest() override { gbEKBeleg = false; }

  // A new document with the account set, its addresses set from `order`.
  std::shared_ptr<ol::Document> addressed(const Elements& order, const QString& account = QStringLiteral("10000"),
                                          int documentClass = ol::kSalesDocument) {
    // SetBelegAddresses() gets only the document, so the order has to be the current one before
    // the call.
    loadSalesOrder(QStringLiteral("7001"), order);
    auto document = std::make_shared<ol::Document>();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns
    // the document.
    EXPECT_TRUE(document->initialize(oMandant, documentClass));
    // The account comes before SetBelegAddresses(), which compares the order address with the one
    // set here and leaves that in place when the order has none.
    EXPECT_TRUE(document->setAccount(account));
    SetBelegAddresses(*document);
    return document;
  }

  // Like addressed(), but for a prospect: there is no setAccount() call, the address is named by
  // its number 14 instead.
  std::shared_ptr<ol::Document> addressedProspect(const Elements& order) {
    loadSalesOrder(QStringLiteral("7001"), order);
    auto document = std::make_shared<ol::Document>();
    EXPECT_TRUE(document->initialize(oMandant, ol::kSalesDocument));
    document->setProspectMode(true);
    // takeOverAddress() gets no argument, so mode and address number have to be on the document
    // before it.
    document->head().addressNumber = 14;
    EXPECT_TRUE(document->takeOverAddress());
    document->head().recipientAccount = QStringLiteral("14");
    SetBelegAddresses(*document);
    return document;
  }

  // The journal grows through the whole test; `first` is its size before the step in question. The
  // anchored pattern leaves out log lines such as "WARNUNG: Lieferanschrift ...".
  QStringList tracesSince(qsizetype first) const {
    return journal().mid(first).filter(QRegularExpression(QStringLiteral("^trace: Lieferanschrift")));
  }
};

TEST_F(DocumentAddressesTest, ACompleteDifferingOrderAddressReplacesBothAddresses) {
  // 70 characters with a space as the 50th. Cut to 50 the name ends in that space, and the trim
  // leaves 49; trimming before the cut would keep the space.
  const QString longName = QString(49, u'x') + QStringLiteral(" ") + QString(20, u'y');
  // "Deutschland" becomes "Deu", cut to three characters. A title missing from the order empties
  // the old "Frau", since the address is replaced as a whole.
  const struct {
    Elements order;
    QString main;  // the delivery address is the same
  } cases[] = {
      // Only postcode, street and names are compared.
      {group(QString(), QStringLiteral("Anna Berger"), QStringLiteral("Lindenweg 4"), QStringLiteral("50667"),
             QStringLiteral("Koeln")),
       kBerger},
      // An incomplete address changes nothing.
      {{{QStringLiteral("Name1"), QStringLiteral("Jonas Berger")}, {QStringLiteral("Street"), QStringLiteral("Ulmenweg 1")},
        {QStringLiteral("ZIPCode"), QStringLiteral("50670")}},
       kBerger},
      // Every field is written; without Country the Mandant's own country.
      {kNewAddress, QStringLiteral("|Anna Berger-Hof|||Ulmenweg 1|50670|Köln|DE")},
      {kNewAddress + Elements{{QStringLiteral("Title"), QStringLiteral("Frau Dr.")},
                              {QStringLiteral("Name3"), QStringLiteral("  c/o Hof  ")},
                              {QStringLiteral("Country"), QStringLiteral("Deutschland")}},
       QStringLiteral("Frau Dr.|Anna Berger-Hof||c/o Hof|Ulmenweg 1|50670|Köln|Deu")},
      // Cut to the column, then trimmed.
      {group(QString(), longName, QStringLiteral("Ulmenweg 1"), QString(30, u'5'), QStringLiteral("Köln")),
       QStringLiteral("|") + QString(49, u'x') + QStringLiteral("|||Ulmenweg 1|") + QString(24, u'5') +
           QStringLiteral("|Köln|DE")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.main.toStdString());
    const auto document = addressed(c.order);
    EXPECT_EQ(text(document->head().mainAddress), c.main);
    EXPECT_EQ(text(document->head().deliveryAddress), c.main);
    // Still the account's address 7, even where the order's text replaced the address.
    EXPECT_EQ(document->head().deliveryAddressNumber, 7);
  }
}

TEST_F(DocumentAddressesTest, DAReferenceIDTakesAStoredDeliveryAddress) {
  // Address 12 can now be found in two ways, by its Verweis 10001.0001 and by this Referenz.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET Referenz = 'LA-7' WHERE Adresse = 12"));
  const struct {
    QString reference;
    QString delivery;
    std::int32_t number;
    QString trace;
  } cases[] = {
      // Any customer's delivery address; the title stays; the DA group is not used.
      {"10001.0001", QStringLiteral("Frau|") + kMuellerStore, 12,
       "trace: Lieferanschrift über <DAReferenceID> ermittelt und eingetragen"},
      {"LA-7", QStringLiteral("Frau|") + kMuellerStore, 12,
       "trace: Lieferanschrift über <DAReferenceID> ermittelt und eingetragen"},
      // A reference names one address: wildcards match only themselves.
      {"10001.%", kBerger, 7, "trace: Lieferanschrift mit <DAReferenceID> = 10001.% konnte nicht gefunden werden"},
      {"10001._001", kBerger, 7, "trace: Lieferanschrift mit <DAReferenceID> = 10001._001 konnte nicht gefunden werden"},
      {"LA-8", kBerger, 7, "trace: Lieferanschrift mit <DAReferenceID> = LA-8 konnte nicht gefunden werden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference.toStdString());
    const qsizetype before = journal().size();
    // The order also holds a complete DA group. It isn't used as a fallback either: with the
    // unknown LA-8 the delivery address stays Anna Berger's and doesn't become the one in Bonn.
    const auto document = addressed(kNewDelivery + Elements{{QStringLiteral("DAReferenceID"), c.reference}});
    EXPECT_EQ(text(document->head().deliveryAddress), c.delivery);
    EXPECT_EQ(document->head().deliveryAddressNumber, c.number);
    EXPECT_EQ(text(document->head().mainAddress), kBerger);
    EXPECT_EQ(tracesSince(before), QStringList{c.trace});
  }
  // A reference that isn't found is reported by a trace, not as an error.
  EXPECT_EQ(errorLines(), QStringList());

  // A stored address in another country is taken with a warning.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET LieferLand = 'AT' WHERE Adresse = 12"));
  const auto document = addressed({{QStringLiteral("DAReferenceID"), QStringLiteral("LA-7")}});
  EXPECT_EQ(document->head().deliveryAddress.country, QStringLiteral("AT"));
  // Main address DE, delivery address AT: the stored address is taken over all the same, and the
  // warning is the last line written.
  EXPECT_EQ(logLines().last(),
            QStringLiteral("WARNUNG: Lieferanschrift über <DAReferenceID> ermittelt und eingetragen, abweichendes "
                           "Länderkürzel in Lieferanschrift, möglicherweise abweichende Besteuerung nicht unterstützt, "
                           "bitte prüfen"));
}

TEST_F(DocumentAddressesTest, ACompleteDAGroupBecomesTheDeliveryAddress) {
  // An empty City counts as missing, so in the last case the delivery address is the copy of the
  // new order address. The country " fr " is trimmed but keeps its lower case.
  const struct {
    Elements order;
    QString main;
    QString delivery;
  } cases[] = {
      {kNewDelivery, kBerger, QStringLiteral("|Paul Berger|||Am Markt 2|53111|Bonn|DE")},
      // Without DACountry the main address's country, after the order address replaced it.
      {kNewAddress + Elements{{QStringLiteral("Country"), QStringLiteral("AT")}} + kNewDelivery +
           Elements{{QStringLiteral("DATitle"), QStringLiteral("Herr")}},
       QStringLiteral("|Anna Berger-Hof|||Ulmenweg 1|50670|Köln|AT"),
       QStringLiteral("Herr|Paul Berger|||Am Markt 2|53111|Bonn|AT")},
      {kNewDelivery + Elements{{QStringLiteral("DACountry"), QStringLiteral(" fr ")}}, kBerger,
       QStringLiteral("|Paul Berger|||Am Markt 2|53111|Bonn|fr")},
      // An incomplete group leaves the delivery address as it was.
      {kNewAddress + group(QStringLiteral("DA"), QStringLiteral("Paul Berger"), QStringLiteral("Am Markt 2"),
                           QStringLiteral("53111"), QString()),
       QStringLiteral("|Anna Berger-Hof|||Ulmenweg 1|50670|Köln|DE"),
       QStringLiteral("|Anna Berger-Hof|||Ulmenweg 1|50670|Köln|DE")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delivery.toStdString());
    const auto document = addressed(c.order);
    EXPECT_EQ(text(document->head().mainAddress), c.main);
    EXPECT_EQ(text(document->head().deliveryAddress), c.delivery);
    // Nothing recognised: the account's address number stays.
    EXPECT_EQ(document->head().deliveryAddressNumber, 7);
  }
  // The company starts with 14 addresses; this test doesn't switch SaveDeliveryAddress on, and the
  // new delivery address isn't added.
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 14);
}

TEST_F(DocumentAddressesTest, TheDeliveryAddressIsKeptWithTheCustomerAndLinked) {
  cfg.SaveDeliveryAddress = true;
  const auto first = addressed(kNewDelivery);
  // The new link is the account, a point and a running number: 10000.0001, the first for this
  // customer. The join shows that it leads to the new address.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT v.Verweis, a.Name1, a.LieferOrt FROM KHKAdressenVerweise v JOIN "
                                     "KHKAdressen a ON a.Mandant = v.Mandant AND a.Adresse = v.Adresse "
                                     "WHERE v.Kategorie = 41 AND v.Verweis LIKE '10000.%'")),
            QStringList{QStringLiteral("10000.0001|Paul Berger|Bonn")});
  EXPECT_EQ(first->head().deliveryAddressNumber, 15);
  EXPECT_TRUE(logLines().contains(QStringLiteral("Neue Lieferadresse angelegt: 10000.0001")));

  // The next order to the same address links it without storing it again.
  const auto second = addressed(kNewDelivery);
  // Recognised as the address stored for the first order: the same number, and no sixteenth row.
  EXPECT_EQ(second->head().deliveryAddressNumber, 15);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 15);

  // A delivery address equal to the main one (the title aside) is not stored.
  const auto same = addressed(group(QStringLiteral("DA"), QStringLiteral("Anna Berger"), QStringLiteral("Lindenweg 4"),
                                    QStringLiteral("50667"), QStringLiteral("Köln")) +
                              Elements{{QStringLiteral("DATitle"), QStringLiteral("Frau Dr.")}});
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 15);
  EXPECT_EQ(same->head().deliveryAddressNumber, 7);
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(DocumentAddressesTest, AStoredDeliveryAddressIsLinkedWithoutSaveDeliveryAddress) {
  // The group gives neither name2 nor name3, yet address 12, which has "Warenannahme" and "Tor 3"
  // there, is recognised.
  const auto document =
      addressed(group(QStringLiteral("DA"), QStringLiteral("Müller & Co. KG"), QStringLiteral("Am Lager 1"),
                      QStringLiteral("85748"), QStringLiteral("Garching")),
                QStringLiteral("10001"));
  EXPECT_EQ(document->head().deliveryAddressNumber, 12);
  // Linking sets the number alone; the text remains what the order wrote, without the two extra
  // name lines of address 12.
  EXPECT_EQ(text(document->head().deliveryAddress), QStringLiteral("|Müller & Co. KG|||Am Lager 1|85748|Garching|DE"));
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 14);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressenVerweise")), 3);
}

// A prospect has no account to keep a delivery address with or to find one by.
TEST_F(DocumentAddressesTest, AProspectsDeliveryAddressIsNeitherKeptNorLinked) {
  // Switched on, so that the unchanged row counts below are due to the prospect and not to the
  // setting.
  cfg.SaveDeliveryAddress = true;
  const auto document = addressedProspect(kNewDelivery);
  EXPECT_EQ(text(document->head().deliveryAddress), QStringLiteral("|Paul Berger|||Am Markt 2|53111|Bonn|DE"));
  EXPECT_EQ(document->head().deliveryAddressNumber, 14);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 14);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressenVerweise")), 3);
}

TEST_F(DocumentAddressesTest, ACompleteInvoiceGroupBecomesTheMainAddress) {
  const Elements invoice = group(QStringLiteral("Inv"), QStringLiteral("Berger GmbH"), QStringLiteral("Postfach 12"),
                                 QStringLiteral("50601"), QStringLiteral("Köln"));
  // The invoice address replaces the main address last, so the first case keeps the order address
  // for delivery only. Its country falls back to the order's Country (AT), not to the main
  // address: the third case ends with an empty one, though the account's is DE.
  const struct {
    Elements order;
    QString main;
    QString delivery;
  } cases[] = {
      // After the order address was copied into the delivery address.
      {kNewAddress + Elements{{QStringLiteral("Country"), QStringLiteral("AT")}} + invoice,
       QStringLiteral("|Berger GmbH|||Postfach 12|50601|Köln|AT"), QStringLiteral("|Anna Berger-Hof|||Ulmenweg 1|50670|Köln|AT")},
      {invoice + Elements{{QStringLiteral("InvCountry"), QStringLiteral("NL")}, {QStringLiteral("InvTitle"), QStringLiteral("Firma")}},
       QStringLiteral("Firma|Berger GmbH|||Postfach 12|50601|Köln|NL"), kBerger},
      // Without InvCountry and Country the country is empty.
      {invoice, QStringLiteral("|Berger GmbH|||Postfach 12|50601|Köln|"), kBerger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.main.toStdString());
    const auto document = addressed(c.order);
    EXPECT_EQ(text(document->head().mainAddress), c.main);
    EXPECT_EQ(text(document->head().deliveryAddress), c.delivery);
  }
}

TEST_F(DocumentAddressesTest, APurchaseDocumentTakesNoInvoiceAddressAndKeepsNothing) {
  cfg.SaveDeliveryAddress = true;
  // Both this flag and the document class passed below say purchase; the destructor of the fixture
  // takes the flag back.
  gbEKBeleg = true;
  const auto document =
      addressed(kNewDelivery + group(QStringLiteral("Inv"), QStringLiteral("Berger GmbH"), QStringLiteral("Postfach 12"),
                                     QStringLiteral("50601"), QStringLiteral("Köln")),
                QStringLiteral("70000"), ol::kPurchaseDocument);
  EXPECT_EQ(text(document->head().mainAddress), QStringLiteral("Firma|Papier Werke GmbH|||Industriestraße 7|33602|Bielefeld|DE"));
  EXPECT_EQ(text(document->head().deliveryAddress), QStringLiteral("|Paul Berger|||Am Markt 2|53111|Bonn|DE"));
  // The supplier's own address number. The DA group is still written to the document, but nothing
  // is linked or stored despite SaveDeliveryAddress.
  EXPECT_EQ(document->head().deliveryAddressNumber, 11);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressen")), 14);
  EXPECT_EQ(rows(QStringLiteral("KHKAdressenVerweise")), 3);
}

}  // namespace
}  // namespace zamo::test
