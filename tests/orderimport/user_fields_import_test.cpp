// User-defined fields of new documents and positions, filled from the order's head and positions.
#include <gtest/gtest.h>

#include <memory>

#include "erp/erp_state.h"
#include "erp/import_state.h"
#include "orderimport/sales_document_import.h"
#include "orderimport/shop_order_id.h"
#include "orderimport/user_fields_import.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "sales_import_fixture.h"

namespace zamo::test {
namespace {

class UserFieldsImportTest : public SalesImportTest {
 protected:
  void registerField(const char* className, const char* field, int type, int size = 0) {
    erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES (?, ?, ?, ?)"),
                {Variant(QString::fromLatin1(className)), Variant(QString::fromLatin1(field)), Variant(type),
                 Variant(size)});
  }

  // A sales document of type VPW for customer 10000, or a purchase document of type EBE for
  // supplier 70000.
  std::unique_ptr<ol::Document> newDocument(bool purchase) {
    auto document = std::make_unique<ol::Document>();
    const QDateTime date(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(document->initialize(oMandant, purchase ? ol::kPurchaseDocument : ol::kSalesDocument));
    EXPECT_TRUE(document->setDocumentType(purchase ? QStringLiteral("EBE") : QStringLiteral("VPW"), date, 2026));
    document->head().period = oMandant->period(date);
    EXPECT_TRUE(document->setAccount(purchase ? QStringLiteral("70000") : QStringLiteral("10000")));
    return document;
  }
};

TEST_F(UserFieldsImportTest, HeadFieldsAreConvertedByTheirType) {
  const struct {
    const char* field;
    int type;
    int size;
    const char* element;  // nullptr: the order has no such element
    Variant expected;     // Empty: the field is not written
  } cases[] = {
      {"USER_Geprueft", 1, 0, "Wahr", Variant::fromInt16(-1)},
      {"USER_Gesperrt", 1, 0, "0", Variant::fromInt16(0)},
      {"USER_Stueck", 3, 0, "-12", Variant::fromInt16(-12)},
      {"USER_Pakete", 4, 0, "70000", Variant(70000)},
      {"USER_Betrag", 5, 0, "12.5", Variant(Currency::fromRaw(125000))},
      {"USER_BetragKomma", 5, 0, "12,5", Variant(Currency::fromRaw(125000))},
      {"USER_BetragText", 5, 0, "1.234,50 EUR", Variant(Currency::fromRaw(12340))},
      {"USER_Termin", 8, 0, "28.02.2026", Variant(QDateTime(QDate(2026, 2, 28), QTime(0, 0)))},
      // Cut to Size, inner blanks kept.
      {"USER_Notiz", 10, 10, "Bitte  klingeln!", Variant(QStringLiteral("Bitte  kli"))},
      {"USER_Kurz", 10, 20, "kurz", Variant(QStringLiteral("kurz"))},
      // Types that are never written, whatever the order carries.
      {"USER_Typ2", 2, 0, "x", Variant()},
      {"USER_Typ7", 7, 0, "5", Variant()},
      // An empty or missing element leaves the ERP's value.
      {"USER_Leer", 1, 0, "", Variant()},
      {"USER_Fehlt", 10, 20, nullptr, Variant()},
  };
  Elements head;
  for (const auto& c : cases) {
    registerField("VKBeleg", c.field, c.type, c.size);
    if (c.element) head.append({QString::fromLatin1(c.field), QString::fromUtf8(c.element)});
  }
  loadSalesOrder(QStringLiteral("7001"), head);
  auto document = newDocument(false);
  SetBelegUserFields(*document, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const Variant value = document->userField(QString::fromLatin1(c.field));
    if (c.type == 8) {
      EXPECT_EQ(value.toDateTime().date(), c.expected.toDateTime().date());
    } else {
      EXPECT_EQ(value, c.expected);
    }
  }
}

// Each class takes only its own elements: the head's fields from the head, the positions' from the
// position, the purchase classes for purchase documents.
TEST_F(UserFieldsImportTest, EachClassTakesItsOwnElementsOnly) {
  registerField("VKBeleg", "USER_Bonus", 10, 20);
  registerField("EKBeleg", "USER_Lieferwoche", 3);
  registerField("VKBelegPosition", "USER_Farbe", 10, 20);
  registerField("EKBelegPosition", "USER_Charge", 10, 20);
  // Each element also stands where the other class would look; a field the class does not
  // register would make the document object refuse.
  loadOrder({{QStringLiteral("USER_Bonus"), QStringLiteral("Gold")},
             {QStringLiteral("USER_Lieferwoche"), QStringLiteral("12")},
             {QStringLiteral("USER_Farbe"), QStringLiteral("rot")},
             {QStringLiteral("USER_Charge"), QStringLiteral("K-1")}},
            {{QStringLiteral("USER_Farbe"), QStringLiteral("blau")},
             {QStringLiteral("USER_Charge"), QStringLiteral("K-2")},
             {QStringLiteral("USER_Bonus"), QStringLiteral("Silber")},
             {QStringLiteral("USER_Lieferwoche"), QStringLiteral("13")}});

  for (const bool purchase : {false, true}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    gbEKBeleg = purchase;
    auto document = newDocument(purchase);
    SetBelegUserFields(*document, purchase);
    auto position = std::make_shared<ol::DocumentPosition>();
    ASSERT_TRUE(position->attach(*document));
    SetPositionUserFields(*position);
    if (purchase) {
      EXPECT_EQ(document->userField(QStringLiteral("USER_Lieferwoche")), Variant::fromInt16(12));
      EXPECT_EQ(position->userField(QStringLiteral("USER_Charge")), Variant(QStringLiteral("K-2")));
    } else {
      EXPECT_EQ(document->userField(QStringLiteral("USER_Bonus")), Variant(QStringLiteral("Gold")));
      EXPECT_EQ(position->userField(QStringLiteral("USER_Farbe")), Variant(QStringLiteral("blau")));
    }
  }
}

TEST_F(UserFieldsImportTest, FailuresReachTheCaller) {
  const struct {
    const char* field;
    int type;
    const char* element;
    int error;
  } cases[] = {
      {"USER_Stueck", 3, "70000", 6},    // beyond a 16-bit integer
      {"USER_Termin", 8, "bald", 13},    // no date
      {"USER-Farbe", 10, "rot", 5},      // registered under a name that is no plain column name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    erp.execute(QStringLiteral("DELETE FROM USysClassFields"));
    registerField("VKBeleg", c.field, c.type, 20);
    registerField("VKBelegPosition", c.field, c.type, 20);
    loadOrder({{QString::fromLatin1(c.field), QString::fromLatin1(c.element)}},
              {{QString::fromLatin1(c.field), QString::fromLatin1(c.element)}});
    auto document = newDocument(false);
    auto position = std::make_shared<ol::DocumentPosition>();
    ASSERT_TRUE(position->attach(*document));
    for (int target = 0; target < 2; ++target) {
      try {
        if (target == 0) {
          SetBelegUserFields(*document, false);
        } else {
          SetPositionUserFields(*position);
        }
        ADD_FAILURE() << "no error for " << (target == 0 ? "the head" : "the position");
      } catch (const Error& e) {
        EXPECT_EQ(e.number(), c.error);
      }
    }
    EXPECT_TRUE(document->userField(QString::fromLatin1(c.field)).isEmpty());
    EXPECT_TRUE(position->userField(QString::fromLatin1(c.field)).isEmpty());
  }
}

// The sales import stores the head's and each position's fields with the document; a value the
// field cannot take fails the order with nothing stored.
TEST_F(UserFieldsImportTest, TheSalesImportStoresTheFieldsWithTheDocument) {
  addShopOrderIdField();
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD USER_Bonus varchar(20)"));
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD USER_Pakete smallint"));
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelegePositionen ADD USER_Farbe varchar(20)"));
  registerField("VKBeleg", "USER_Bonus", 10, 20);
  registerField("VKBeleg", "USER_Pakete", 3);
  registerField("VKBelegPosition", "USER_Farbe", 10, 20);

  // The shop order id field belongs to the import: an order element of that name must not replace
  // the id, or the next run would import the order again.
  loadSalesOrder(QStringLiteral("7001"),
                 {{QStringLiteral("USER_Bonus"), QStringLiteral("Gold")},
                  {QStringLiteral("USER_ZAMOWebCommerceID"), QStringLiteral("ANDERE-ID")}},
                 {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("USER_Farbe"), QStringLiteral("blau")}},
                  {{QStringLiteral("ArticleNo"), QStringLiteral("100002")}}});
  QString account = QStringLiteral("10000");
  ASSERT_TRUE(CreateVKBelegFromOrder(account, false, false, false)) << errorLines().join(u'\n').toStdString();
  EXPECT_EQ(queryRows(QStringLiteral("SELECT USER_Bonus, USER_Pakete FROM KHKVKBelege")),
            QStringList{QStringLiteral("Gold|")});
  EXPECT_EQ(gbBelegIDVorhanden(cfg.ShopID + QStringLiteral("7001")), AlreadyImported::Yes);
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer, USER_Farbe FROM KHKVKBelegePositionen ORDER BY BelPosID")),
            (QStringList{QStringLiteral("100001|blau"), QStringLiteral("100002|")}));

  loadSalesOrder(QStringLiteral("7002"), {{QStringLiteral("USER_Pakete"), QStringLiteral("70000")}},
                 {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}}});
  const qsizetype before = logLines().size();
  EXPECT_FALSE(CreateVKBelegFromOrder(account, false, false, false));
  EXPECT_TRUE(logLines().mid(before).filter(QStringLiteral("FEHLER")).value(0).startsWith(
      QStringLiteral("FEHLER: Belegverarbeitung, 6-")))
      << logLines().mid(before).join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 1);
}

}  // namespace
}  // namespace zamo::test
