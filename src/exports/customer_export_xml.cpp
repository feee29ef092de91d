/*
 * Builds the customer document in memory from an open record set and hands it to the
 * transformation, which saves it. CustomerDocument holds the tree and the nodes still being
 * filled; CuExportXML picks the flat or the grouped build by gbCustomerFreeSelect. The grouped
 * build compares each row with the one before it to open nodes and with the one after it to close
 * them. It therefore relies on rows of the same address and account standing next to each other.
 * The root joins the document in finish(), which must run after the build and before the save.
 */
#include "exports/customer_export_xml.h"

#include "erp/lookup_support.h"
#include "exports/customer_export_sql.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/data_config_file.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

// Where a column of column mode goes.
enum class Parent { Customer, CustomerEveryRow, Contact, Account, Pricelist, Discountlist, PaymentConditions };

// A table that is not listed, or one written in other letter case, falls through to
// CustomerEveryRow, so its values still reach the document, once per row.
Parent parentOf(const QString& table) {
  if (table == QLatin1String("KHKAdressen")) return Parent::Customer;
  if (table == QLatin1String("KHKAnsprechpartner")) return Parent::Contact;
  if (table == QLatin1String("KHKKontokorrent")) return Parent::Account;
  if (table == QLatin1String("KHKPreislisten")) return Parent::Pricelist;
  if (table == QLatin1String("KHKRabattlisten")) return Parent::Discountlist;
  if (table == QLatin1String("KHKZahlungskonditionen")) return Parent::PaymentConditions;
  return Parent::CustomerEveryRow;
}

// Keeps references to the record set and the patterns, so both must outlive it. The node members
// carry the open Customer and Account from one row to the next.
class CustomerDocument {
 public:
  CustomerDocument(db::Recordset& rs, const QString& encoding, const ExportValuePatterns& patterns, bool cdata)
      : m_rs(rs), m_document(newExportDocument(encoding)), m_patterns(patterns), m_cdata(cdata) {
    m_root = m_document->createElement(QStringLiteral("OLCustomers"));
  }

  const DocumentPtr& document() const { return m_document; }
  void buildFlat();
  void buildGrouped();
  void finish() { m_document->appendChild(m_root); }

 private:
  xml::Element element(const QString& tag) { return m_document->createElement(tag); }
  // Reads the row the record set stands on, so it must be called before moveNext().
  xml::Element column(int c, const QString& name) {
    const db::Field field = m_rs.field(c);
    return newDataElement(*m_document, name, m_patterns.apply(field.value().toText()),
                          m_cdata && isCDataColumnType(field.type()));
  }
  // The order of these calls fixes the order of the elements: the account's own columns are
  // already in it, then come the three nodes, even when they are empty. The account lands behind
  // the contacts its rows have added to the Customer.
  void closeAccount() {
    m_account.appendChild(m_pricelist);
    m_account.appendChild(m_discountlist);
    m_account.appendChild(m_paymentConditions);
    m_customer.appendChild(m_account);
  }

  db::Recordset& m_rs;
  DocumentPtr m_document;
  const ExportValuePatterns& m_patterns;
  bool m_cdata;
  xml::Element m_root, m_customer, m_account, m_pricelist, m_discountlist, m_paymentConditions;
};

void CustomerDocument::buildFlat() {
  const int columns = m_rs.fields().count();
  while (!m_rs.isEOF()) {
    DoEvents();
    WriteLogExtended(gsLogFile, QStringLiteral("CuExportXML SQL-Select Start"));
    m_customer = element(QStringLiteral("Customer"));
    for (int c = 0; c < columns; ++c) m_customer.appendChild(column(c, m_rs.field(c).name()));
    m_root.appendChild(m_customer);
    WriteLogExtended(gsLogFile, QStringLiteral("CuExportXML SQL-Select End"));
    m_rs.moveNext();
    WriteLogExtended(gsLogFile, QStringLiteral("CuExportXML-Customer-Node: ") + m_customer.xml());
  }
}

// For the rows (10, D1), (10, D1), (20, D2) the first opens Customer and Account, and the second
// adds just a contact. The look at the third row then closes both, the third opens new ones, and
// the end of the record set closes those.
void CustomerDocument::buildGrouped() {
  const int columns = m_rs.fields().count();
  // Worked out once per column rather than once per row. Entry i belongs to record set column i +
  // 2, since the two ids are left out.
  QList<QString> names;
  QList<Parent> parents;
  for (int c = 2; c < columns; ++c) {
    const QString alias = m_rs.field(c).name();
    names << dataColumnName(alias);
    parents << parentOf(dataColumnTable(alias));
  }
  // Needed because previousAddress starts at 0: without the flag a first row with address 0 would
  // open no Customer.
  bool first = true;
  std::int64_t previousAddress = 0;
  QString previousAccount;
  while (!m_rs.isEOF()) {
    DoEvents();
    const std::int64_t address = m_rs.value(0).toInt64();
    const QString account = m_rs.value(1).toText();
    WriteLogExtended(gsLogFile, QStringLiteral("CuExportXML-AdressID/Konto: ") + QString::number(address) +
                                    QStringLiteral(" - ") + account);
    const bool newCustomer = first || address != previousAddress;
    const bool newAccount = newCustomer || account != previousAccount;
    first = false;
    if (newCustomer) m_customer = element(QStringLiteral("Customer"));
    if (newAccount) {
      m_account = element(QStringLiteral("NODE_Account"));
      m_pricelist = element(QStringLiteral("NODE_Pricelist"));
      m_discountlist = element(QStringLiteral("NODE_Discountlist"));
      m_paymentConditions = element(QStringLiteral("NODE_PaymentConditions"));
    }
    // Created and appended for every row, so a profile without contact columns still gets an empty
    // NODE_Contact per row.
    xml::Element contact = element(QStringLiteral("NODE_Contact"));
    for (int i = 0; i < names.size(); ++i) {
      const int c = i + 2;
      switch (parents[i]) {
        case Parent::Customer:
          if (newCustomer) m_customer.appendChild(column(c, names[i]));
          break;
        case Parent::CustomerEveryRow:
          m_customer.appendChild(column(c, names[i]));
          break;
        case Parent::Contact:
          contact.appendChild(column(c, names[i]));
          break;
        case Parent::Account:
          if (newAccount) m_account.appendChild(column(c, names[i]));
          break;
        case Parent::Pricelist:
          if (newAccount) m_pricelist.appendChild(column(c, names[i]));
          break;
        case Parent::Discountlist:
          if (newAccount) m_discountlist.appendChild(column(c, names[i]));
          break;
        case Parent::PaymentConditions:
          if (newAccount) m_paymentConditions.appendChild(column(c, names[i]));
          break;
      }
    }
    m_customer.appendChild(contact);
    // The ids must be kept before moveNext(), after which the record set shows the next row.
    previousAddress = address;
    previousAccount = account;
    m_rs.moveNext();
    // At the end there is no next row to read, so the open account and customer are closed without
    // a comparison.
    if (m_rs.isEOF()) {
      closeAccount();
      m_root.appendChild(m_customer);
    } else {
      // Mirrors the opening test above: a changed address closes the account even if the account
      // text stays the same, so each opened account is closed exactly once.
      const bool addressChanges = m_rs.value(0).toInt64() != previousAddress;
      if (addressChanges || m_rs.value(1).toText() != previousAccount) closeAccount();
      if (addressChanges) m_root.appendChild(m_customer);
    }
    // While the account is still open it is not yet part of the Customer, so this trace shows it
    // from the account's last row on.
    WriteLogExtended(gsLogFile, QStringLiteral("CuExportXML-Customer-Node: ") + m_customer.xml());
  }
}

}  // namespace

bool CuExportXML(const QString& query, const QString& filePath, const QString& xslFile, const QString& encoding,
                 QString& patternFile, bool cdata) {
  try {
    db::Recordset rs = mandantDatabase().openRecordset(query, ol::kOpenDynamic, ol::kLockReadOnly);
    if (rs.isEOF()) {
      rs.close();
      WriteLog(gsLogFile, QStringLiteral("Kunden-Export (XML): Datei '") + filePath +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    // Taken before the build moves through the rows and before the close; the log line at the end
    // needs it.
    const int count = rs.recordCount();
    const ExportValuePatterns patterns(patternFile);
    CustomerDocument customers(rs, encoding, patterns, cdata);
    if (gbCustomerFreeSelect) {
      customers.buildFlat();
    } else {
      customers.buildGrouped();
    }
    rs.close();
    customers.finish();
    // On false this function adds no log line of its own, unlike the empty result and the caught
    // errors.
    if (!transformAndSaveExport(customers.document(), xslFile, filePath,
                                QStringLiteral("CuExportXML-Customers-Complete: "))) {
      return false;
    }
    WriteLog(gsLogFile, QStringLiteral("Kunden-Export (XML): Datei '") + filePath + QStringLiteral("',") +
                            QString::number(count) + QStringLiteral(" Kundendatensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Kunden-Export (XML): ") + e.description());
    return false;
  }
}

}  // namespace zamo
