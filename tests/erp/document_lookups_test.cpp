/*
 * Exercises the lookups that lead from an order's reference or recipient to an existing document
 * and its process, and the flag that marks a process as fulfilled. The fixture loads linked
 * documents and processes whose ids are chosen so that a wrong filter or sort order yields a
 * different number. Sales and purchase data live in separate tables: gnFindDocument is told which
 * to use by an argument, while the other lookups read the global gbEKBeleg, which tests must set
 * before the call.
 */
#include "erp/document_lookups.h"

#include <gtest/gtest.h>

#include "erp/import_state.h"
#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "platform/values/error.h"
#include "support/order_lookup_test.h"

namespace zamo {
namespace {

// Sales documents of Mandant 1 (and two rows of Mandant 2 that must never count), purchase
// documents, their processes and links. The clock stands in 2026; ShopID is "SHOP1".
const char* const kDocuments[] = {
    "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, WebCommerceID) "
    "VALUES (1, 98, 2026, 1, 'VPW', '10000', 'SHOP1A_100'), (1, 100, 2026, 17, 'VFR', '10000', NULL), "
    "(1, 101, 2026, 500, 'VLS', '10000', 'SHOP12026-00017'), (1, 102, 2026, 501, 'VPW', '10001', 'SHOP1A-100|0100000'), "
    "(1, 103, 2026, 100017, 'VRE', '10001', NULL), (1, 104, 2024, 17, 'VRE', '10001', NULL), "
    "(1, 105, 2025, 17, 'VRE', '10002', NULL), (1, 106, 2026, 502, 'VPW', '10002', 'SHOP1X''Y'), "
    "(1, 107, 2026, 503, 'VPW', '10002', 'SHOP12026-ABCDE'), (2, 900, 2026, 17, 'VFR', '10000', 'SHOP1A-100')",
    "INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 98, 8), (1, 100, 10), (1, 101, 11), "
    "(1, 102, 12), (1, 103, 13), (1, 104, 14), (1, 105, 15), (1, 106, 16), (1, 107, 17), (2, 900, 90), (2, 103, 90)",
    "INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 8, '10000', 0), "
    "(1, 10, '10000', -1), (1, 11, '10000', 0), (1, 12, '10001', 0), (1, 13, '10001', -1), (1, 14, '10001', -1), "
    "(1, 15, '10002', 0), (1, 16, '10002', 0), (1, 17, '10002', 0), (2, 90, '10000', 0), (2, 95, '10001', 0)",
    "INSERT INTO KHKEKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, Zessionar) "
    "VALUES (1, 300, 2026, 1, 'EBE', '70000', 'SHOP1E-7|0000000'), (1, 301, 2026, 2, 'ELI', '70000', 'SHOP1E-7')",
    "INSERT INTO KHKEKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 300, 30), (1, 301, 31)",
    "INSERT INTO KHKEKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 30, '70000', 0), "
    "(1, 31, '70000', -1)",
};

class DocumentLookupsTest : public test::OrderLookupTest {
 protected:
  void SetUp() override {
    for (const char* sql : kDocuments) erp.execute(QString::fromUtf8(sql));
    cfg.ShopID = QStringLiteral("SHOP1");
    OrderLookupTest::SetUp();
  }

  struct Found {
    std::int32_t document;
    std::int32_t process;
    bool operator==(const Found&) const = default;
  };
  // The process starts at -1, so a lookup that finds nothing but fails to reset it to 0 is
  // noticed.
  static Found find(const char* reference, const char* docTypes, bool purchase) {
    std::int32_t process = -1;
    const std::int32_t document =
        gnFindDocument(QString::fromUtf8(reference), QString::fromUtf8(docTypes), process, purchase);
    return {document, process};
  }
};


// "2026-00017" fits document 100 by year and number and document 101 by its shop order id; 101
// wins as the higher BelID unless the type list allows only VFR. "2024-00017" finds nothing
// although document 104 has that year and number, while the previous year, 2025, is accepted.
// "A_100" must give 98: read as a wildcard, the underscore would also match A-100 and return 102.
TEST_F(DocumentLookupsTest, FindsTheNewestDocumentTheReferenceNames) {
  const struct {
    const char* reference;
    // A comma-separated list of document kinds; an empty one allows them all.
    const char* docTypes;
    bool purchase;
    std::int32_t document;
    // Comes from the link table of the same Mandant. Document 103 is also linked to process 90 in
    // Mandant 2, but 13 is expected.
    std::int32_t process;
  } cases[] = {
      // by id, whatever the type list says; never another Mandant's
      {"BelID:=100", "VLS", false, 100, 10},
      {"Kanal:=Web;BelID:=100", "", false, 100, 10},
      {"BelID:=900", "", false, 0, 0},
      // by year and number, or by the shop order id: the highest BelID wins
      {"2026-00017", "", false, 101, 11},
      {"2026-00017", "VFR", false, 100, 10},
      {"2026-00017", "VFR,VLS", false, 101, 11},
      {"2026100017", "", false, 103, 13},
      {"202600017", "", false, 0, 0},
      {"2025-00017", "", false, 105, 15},
      {"2024-00017", "", false, 0, 0},
      {"2026-ABCDE", "", false, 107, 17},
      // by the shop order id, with and without status flags
      {"A-100", "", false, 102, 12},
      {"X'Y", "", false, 106, 16},
      // a reference that carries the ShopID already
      {"SHOP1A-100", "", false, 102, 12},
      {"SHOP1A_100", "", false, 98, 8},
      {"SHOP1X'Y", "VPW", false, 106, 16},
      {"SHOP1E-7", "", true, 301, 31},
      {"SHOP1A%", "", false, 0, 0},
      {"unbekannt", "", false, 0, 0},
      // wildcards in the reference match only themselves
      {"A_100", "", false, 98, 8},
      {"A%", "", false, 0, 0},
      {"A[-]100", "", false, 0, 0},
      // purchase documents and their type list
      {"E-7", "", true, 301, 31},
      {"E-7", "EBE", true, 300, 30},
      {"E-7", "EAN", true, 0, 0},
      {"E-7", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    const Found found = find(c.reference, c.docTypes, c.purchase);
    EXPECT_EQ(found.document, c.document) << c.reference << " / " << c.docTypes << (c.purchase ? " (EK)" : "");
    EXPECT_EQ(found.process, c.process) << c.reference << " / " << c.docTypes << (c.purchase ? " (EK)" : "");
  }
}

TEST_F(DocumentLookupsTest, TheShopOrderIdUserFieldTakesOverPerDocumentKind) {
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD COLUMN USER_ZAMOWebCommerceID varchar(250) NULL"));
  // Registers the new column for the class VKBeleg only, which is why purchase documents keep
  // their own field.
  erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES "
                             "('VKBeleg', 'USER_ZAMOWebCommerceID', 10, 250)"));
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ZAMOWebCommerceID = 'SHOP1U-1|0000001' WHERE BelID = 100"));
  // Puts the same order id into the old column of a document with a higher BelID. If that column
  // were still searched, 105 would win over 100.
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET WebCommerceID = 'SHOP1U-1' WHERE BelID = 105"));
  EXPECT_EQ(find("U-1", "", false), (Found{100, 10}));
  // Document 102 still has this id in WebCommerceID, but that column no longer counts once the
  // user field is registered.
  EXPECT_EQ(find("A-100", "", false), (Found{0, 0}));
  // Purchase documents have no such field registered: they keep Zessionar.
  EXPECT_EQ(find("E-7", "", true), (Found{301, 31}));
}

// The last one is the highest id, not the newest year: recipient 10001 gets document 104 of 2024
// ahead of 103 of 2026. With onlyOpen, processes 13 and 14 drop out as fulfilled, which leaves
// document 102 and process 12.
TEST_F(DocumentLookupsTest, LastDocumentAndProcessOfARecipient) {
  const struct {
    const char* recipient;
    bool onlyOpen;
    bool purchase;
    std::int32_t lastBelId;
    std::int32_t lastVorId;
  } cases[] = {
      {"10000", false, false, 101, 11},
      {"10000", true, false, 101, 11},
      {"10001", false, false, 104, 14},
      {"10001", true, false, 102, 12},
      {"10003", false, false, 0, 0},
      // the purchase flag switches the processes, never the documents
      {"70000", false, true, 0, 31},
      {"70000", true, true, 0, 30},
      {"10000", false, true, 101, 0},
  };
  for (const auto& c : cases) {
    gbEKBeleg = c.purchase;
    const QString recipient = QString::fromUtf8(c.recipient);
    EXPECT_EQ(gnLastBelID(recipient, c.onlyOpen), c.lastBelId) << c.recipient << c.onlyOpen << c.purchase;
    EXPECT_EQ(gnLastVorID(recipient, c.onlyOpen), c.lastVorId) << c.recipient << c.onlyOpen << c.purchase;
  }
}

TEST_F(DocumentLookupsTest, ProcessFulfilledFlag) {
  EXPECT_TRUE(gbGetGGErfuellt(10));
  EXPECT_FALSE(gbGetGGErfuellt(11));
  // A process that does not exist reads as not fulfilled.
  EXPECT_FALSE(gbGetGGErfuellt(4711));
  EXPECT_TRUE(gbSetGGErfuellt(11, true));
  EXPECT_TRUE(gbGetGGErfuellt(11));
  EXPECT_TRUE(gbSetGGErfuellt(10, false));
  EXPECT_FALSE(gbGetGGErfuellt(10));
  // Setting the flag of a missing process changes no row and still counts as success, so true does
  // not prove that anything was written.
  EXPECT_TRUE(gbSetGGErfuellt(4711, true));
  // Mandant 2's process 90 stays as it was.
  EXPECT_TRUE(gbSetGGErfuellt(90, true));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT GGErfuellt FROM KHKVKVorgaenge WHERE Mandant = 2 AND VorID = 90")),
            QStringLiteral("0"));

  // From here on the same two functions work on KHKEKVorgaenge.
  gbEKBeleg = true;
  EXPECT_TRUE(gbGetGGErfuellt(31));
  EXPECT_FALSE(gbGetGGErfuellt(30));
  EXPECT_TRUE(gbSetGGErfuellt(30, true));
  EXPECT_TRUE(gbGetGGErfuellt(30));
  // True is stored as -1, the value the fixture rows use as well.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT GGErfuellt FROM KHKEKVorgaenge WHERE VorID = 30")), QStringLiteral("-1"));

  // Without a login both skip the failure silently.
  gbOLLogout(false, true);
  // Process 31 read as true above, so this false comes from the missing login and not from the
  // data.
  EXPECT_FALSE(gbGetGGErfuellt(31));
  EXPECT_TRUE(gbSetGGErfuellt(31, false));
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(DocumentLookupsTest, LookupsWithoutALoginRaise) {
  gbOLLogout(false, true);
  std::int32_t process = 0;
  // These lookups raise instead of returning 0, so a caller can tell a missing login from a
  // document that does not exist.
  EXPECT_THROW(gnFindDocument(QStringLiteral("A-100"), QString(), process, false), Error);
  EXPECT_THROW(gnLastBelID(QStringLiteral("10000"), false), Error);
  EXPECT_THROW(gnLastVorID(QStringLiteral("10000"), false), Error);
}

}  // namespace
}  // namespace zamo
