// The link of an imported sales document to the process of an earlier order or to the customer's
// last open process, the surcharges a linked document does without, and the reset of a fulfilled
// referenced process after the save.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "orderimport/process_link.h"
#include "orderimport/sales_document_import.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"
#include "sales_import_fixture.h"

namespace zamo::test {
namespace {

const Elements kMug{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("1")}};

class ProcessLinkTest : public SalesImportTest {
 protected:
  void SetUp() override {
    SalesImportTest::SetUp();
    addShopOrderIdField();
  }
  ~ProcessLinkTest() override { ol::resetTestHooks(); }

  // Imports an order of customer 10000 with one mug and shipping costs; `reference` and
  // `refDocType` go into the transaction header. True when the document was stored.
  bool importOrder(const QString& transactionId, Elements head, const QString& reference = QString(),
                   const QString& refDocType = QString(), const QString& account = QStringLiteral("10000")) {
    head << std::pair{QStringLiteral("DeliveryPrice"), QStringLiteral("4.90")};
    QString xml = orderXml(transactionId, head, {kMug});
    QString extra;
    if (!reference.isEmpty()) extra += QStringLiteral("<RefTransactionID>%1</RefTransactionID>").arg(reference);
    if (!refDocType.isEmpty()) extra += QStringLiteral("<RefDocType>%1</RefDocType>").arg(refDocType);
    xml.replace(QStringLiteral("</TransactionID>"), QStringLiteral("</TransactionID>") + extra);
    const QString file = path(QStringLiteral("order.xml"));
    writeBytes(file, text::toWin1252(xml));
    if (!XMLInit(file, QStringLiteral("order.xml"))) return false;
    QString argument = account;
    return CreateVKBelegFromOrder(argument, false, false, true);
  }

  // An earlier order stored as an order confirmation (VVA), which has a process.
  std::int32_t earlierOrder(const QString& transactionId, const QString& docType = QStringLiteral("VVA"),
                            const QString& account = QStringLiteral("10000")) {
    EXPECT_TRUE(importOrder(transactionId, {{QStringLiteral("DocType"), docType}}, QString(), QString(), account));
    return processOf(transactionId);
  }

  QString column(const QString& transactionId, const QString& expression) {
    return valueOf(QStringLiteral("SELECT %1 FROM KHKVKBelege b WHERE USER_ZAMOWebCommerceID = '%2'")
                       .arg(expression, cfg.ShopID + transactionId));
  }
  std::int32_t processOf(const QString& transactionId) {
    return valueOf(QStringLiteral("SELECT v.VorID FROM KHKVKBelege b JOIN KHKVKBelegeVorgaenge v ON v.BelID = b.BelID "
                                  "WHERE b.USER_ZAMOWebCommerceID = '%1'")
                       .arg(cfg.ShopID + transactionId))
        .toInt();
  }
  int surchargesOf(const QString& transactionId) {
    return valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelegeZuschlaege z JOIN KHKVKBelege b ON b.BelID = z.BelID "
                                  "WHERE b.USER_ZAMOWebCommerceID = '%1'")
                       .arg(cfg.ShopID + transactionId))
        .toInt();
  }
  QString fulfilled(std::int32_t process) {
    return valueOf(QStringLiteral("SELECT GGErfuellt FROM KHKVKVorgaenge WHERE VorID = %1").arg(process));
  }
};

TEST_F(ProcessLinkTest, AReferenceJoinsTheProcessOfTheEarlierOrder) {
  const std::int32_t process = earlierOrder(QStringLiteral("9001"));
  ASSERT_GT(process, 0);
  const QString earlierId = column(QStringLiteral("9001"), QStringLiteral("BelID"));
  erp.execute(QStringLiteral("UPDATE KHKVKVorgaenge SET Matchcode = 'Auftrag Anna', GGErfuellt = -1"));

  const qsizetype before = logLines().size();
  ASSERT_TRUE(importOrder(QStringLiteral("9002"), {{QStringLiteral("DocType"), QStringLiteral("VVA")}},
                          QStringLiteral("9001")));
  EXPECT_EQ(errorLines(), QStringList());
  const QStringList lines = logLines().mid(before);
  EXPECT_TRUE(lines.contains(QStringLiteral("Vorgang gefunden zu angegebener Referenz-Bestellnummer: (SHOP1)9001, "
                                            "Vorgang: %1")
                                 .arg(process)))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Beleg-Referenz verarbeiten")));

  EXPECT_EQ(processOf(QStringLiteral("9002")), process);
  EXPECT_EQ(rows(QStringLiteral("KHKVKVorgaenge")), 1);
  EXPECT_EQ(column(QStringLiteral("9002"), QStringLiteral("RefBelID || '/' || VorgaengerBelID || '/' || Verknuepfung")),
            earlierId + u'/' + earlierId + QStringLiteral("/0"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Matchcode FROM KHKVKVorgaenge")), QStringLiteral("Auftrag Anna"));
  // The earlier order's mug is taken over and matched by the order's own mug.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelegePositionen p JOIN KHKVKBelege b ON b.BelID = "
                                   "p.BelID WHERE b.USER_ZAMOWebCommerceID = 'SHOP19002'")),
            QStringLiteral("1"));
  // Open-process mode 0: the linked document keeps its surcharges.
  EXPECT_EQ(surchargesOf(QStringLiteral("9002")), 1);
  // The fulfilled process is open again, and says so after the document line.
  EXPECT_EQ(fulfilled(process), QStringLiteral("0"));
  const QString reset = QStringLiteral("Beleg mit Referenz, Vorgang auf nicht Erfüllt zurückgesetzt, Vorgang: %1").arg(process);
  ASSERT_TRUE(lines.contains(reset));
  EXPECT_GT(lines.indexOf(reset), lines.indexOf(QRegularExpression(QStringLiteral("^Beleg wurde angelegt"))));

  // A process that is not fulfilled is left as it is, without a line.
  const qsizetype second = logLines().size();
  ASSERT_TRUE(importOrder(QStringLiteral("9003"), {{QStringLiteral("DocType"), QStringLiteral("VVA")}},
                          QStringLiteral("9001")));
  EXPECT_EQ(processOf(QStringLiteral("9003")), process);
  EXPECT_EQ(logLines().mid(second).filter(QStringLiteral("zurückgesetzt")), QStringList());
}

// Each case imports a VVA order of customer 10000 after an earlier one (9001, VVA, open process):
// whether it joined that process, and whether it got its shipping surcharge.
TEST_F(ProcessLinkTest, ReferenceAndOpenProcessModeDecideTheLinkAndTheSurcharges) {
  const QString notFound = QStringLiteral("WARNUNG: kein Vorgang zu angegebener Referenz-Bestellnummer gefunden: ");
  const struct {
    const char* what;
    std::int16_t setting;  // UseLastOpenVorID of [SellOrderImport]
    Elements head;
    QString reference;
    QString refDocType;
    bool joins;
    bool surcharges;
    QString warning;
  } cases[] = {
      {"no reference, mode 0", 0, {}, "", "", false, true, ""},
      {"reference never imported", 0, {}, "4711", "", false, true, notFound + "4711"},
      {"reference of another type", 0, {}, "9001", "VPA,VRE", false, true, notFound + "9001"},
      {"reference of a listed type", 2, {}, "9001", "VPA,VVA", true, false, ""},
      {"reference by BelID", 0, {}, "BelID:=$BELID", "", true, true, ""},
      {"mode 1 joins the open process", 1, {}, "", "", true, true, ""},
      {"mode 2 joins without surcharges", 2, {}, "", "", true, false, ""},
      {"mode 3 does not look for an open process", 3, {}, "", "", false, true, ""},
      {"mode 3 with a reference", 3, {}, "9001", "", true, false, ""},
      {"element 0 switches the setting off", 1, {{"UseLastOpenVorID", "0"}}, "", "", false, true, ""},
      {"element 2 switches it on", 0, {{"UseLastOpenVorID", "2"}}, "", "", true, false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege; DELETE FROM KHKVKBelegeVorgaenge; DELETE FROM KHKVKVorgaenge"));
    const std::int32_t process = earlierOrder(QStringLiteral("9001"));
    ASSERT_GT(process, 0);
    cfg.UseLastOpenVorID = c.setting;
    Elements head = c.head;
    head << std::pair{QStringLiteral("DocType"), QStringLiteral("VVA")};
    QString reference = c.reference;
    reference.replace(QStringLiteral("$BELID"), column(QStringLiteral("9001"), QStringLiteral("BelID")));
    const QString id = QString::number(9100 + ++n);
    const qsizetype before = logLines().size();
    ASSERT_TRUE(importOrder(id, head, reference, c.refDocType));
    EXPECT_EQ(processOf(id) == process, c.joins);
    EXPECT_EQ(surchargesOf(id), c.surcharges ? 1 : 0);
    EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("WARNUNG")),
              c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    const QStringList openLine = logLines().mid(before).filter(QStringLiteral("letzten offenen Vorgang"));
    const bool byOpenProcess = c.joins && c.reference.isEmpty();
    EXPECT_EQ(openLine, byOpenProcess ? QStringList{QStringLiteral("Beleg wird dem letzten offenen Vorgang zugeordnet, "
                                                                   "Vorgang: %1")
                                                        .arg(process)}
                                      : QStringList());
  }
}

// The open-process search needs both a document in an open process and an open process of the
// account; a document that joins nothing keeps its surcharges.
TEST_F(ProcessLinkTest, OnlyAnOpenProcessWithADocumentOfTheAccountIsJoined) {
  cfg.UseLastOpenVorID = 2;
  const struct {
    const char* what;
    QString setup;
  } cases[] = {
      // The account's only open process holds no document of it.
      {"open process without document",
       "UPDATE KHKVKVorgaenge SET GGErfuellt = -1; INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, Matchcode, "
       "GGErfuellt) VALUES (1, 900, '10000', 'leer', 0)"},
      // The account's document sits in an open process that names another recipient.
      {"document without open process of the account", "UPDATE KHKVKVorgaenge SET Empfaenger = '10001'"},
      {"everything fulfilled", "UPDATE KHKVKVorgaenge SET GGErfuellt = -1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege; DELETE FROM KHKVKBelegeVorgaenge; DELETE FROM KHKVKVorgaenge"));
    earlierOrder(QStringLiteral("9001"));
    erp.execute(c.setup);
    const QString id = QString::number(9200 + ++n);
    const qsizetype before = logLines().size();
    ASSERT_TRUE(importOrder(id, {{QStringLiteral("DocType"), QStringLiteral("VVA")}}));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelegeVorgaenge WHERE VorID = %1").arg(processOf(id))),
              QStringLiteral("1"));
    EXPECT_EQ(surchargesOf(id), 1);
    EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("Vorgang")), QStringList());
  }
}

// A pre-sales type has no process to join; a fulfilled process its reference names is still set
// back to not fulfilled.
TEST_F(ProcessLinkTest, APreSalesTypeJoinsNoProcess) {
  const std::int32_t process = earlierOrder(QStringLiteral("9001"));
  erp.execute(QStringLiteral("UPDATE KHKVKVorgaenge SET GGErfuellt = -1"));
  cfg.UseLastOpenVorID = 2;

  const qsizetype before = logLines().size();
  ASSERT_TRUE(importOrder(QStringLiteral("9002"), {{QStringLiteral("DocType"), QStringLiteral("VPW")}},
                          QStringLiteral("9001")));
  EXPECT_NE(processOf(QStringLiteral("9002")), process);
  EXPECT_EQ(column(QStringLiteral("9002"), QStringLiteral("RefBelID || '/' || VorgaengerBelID")), QStringLiteral("0/0"));
  // It joined nothing, so its surcharges stay.
  EXPECT_EQ(surchargesOf(QStringLiteral("9002")), 1);
  EXPECT_EQ(fulfilled(process), QStringLiteral("0"));
  EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("Vorgang")),
            (QStringList{QStringLiteral("WARNUNG: Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang, "
                                        "RefTransactionID: 9001"),
                         QStringLiteral("Beleg mit Referenz, Vorgang auf nicht Erfüllt zurückgesetzt, Vorgang: %1")
                             .arg(process)}));

  // Without a reference the open-process mode meets the same type.
  const qsizetype second = logLines().size();
  ASSERT_TRUE(importOrder(QStringLiteral("9003"), {{QStringLiteral("DocType"), QStringLiteral("VPW")}}));
  EXPECT_NE(processOf(QStringLiteral("9003")), process);
  EXPECT_EQ(logLines().mid(second).filter(QStringLiteral("Vorgang")),
            QStringList{QStringLiteral("WARNUNG: Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang")});
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Offenen Vorgang prüfen")));
}

// An ERP that refuses the link stops the import: nothing is stored, and the process of the
// earlier order is not touched.
TEST_F(ProcessLinkTest, ARefusedLinkStopsTheImport) {
  const std::int32_t process = earlierOrder(QStringLiteral("9001"));
  erp.execute(QStringLiteral("UPDATE KHKVKVorgaenge SET GGErfuellt = -1"));
  ol::injectFault(ol::FaultPoint::LinkToProcess, ol::Fault::refusing({QStringLiteral("Vorgang ist gesperrt")}));
  const qsizetype before = errorLines().size();
  EXPECT_FALSE(importOrder(QStringLiteral("9002"), {{QStringLiteral("DocType"), QStringLiteral("VVA")}},
                           QStringLiteral("9001")));
  EXPECT_EQ(errorLines().mid(before),
            (QStringList{QStringLiteral("log: FEHLER: Vorgang ist gesperrt"),
                         QStringLiteral("log: FEHLER: Belegverarbeitung, %1-Vorgangszuordnung abgelehnt: Vorgang ist "
                                        "gesperrt")
                             .arg(ol::errors::kInvalidArgument)}));
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 1);
  EXPECT_EQ(fulfilled(process), QStringLiteral("-1"));
}

}  // namespace
}  // namespace zamo::test
