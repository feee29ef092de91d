#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <random>

namespace zamo::killtest {

// The stand-in ERP of the kill test as its checks read it, and the ERP's users, who deliver,
// invoice and pay the imported orders between two runs so that the status sweeps have work.

// A sales document of Mandant 1 that came from the shop (its holder holds a shop order id).
struct SalesDocument {
  std::int32_t id = 0;
  int year = 0;
  int number = 0;
  QString type;     // Belegkennzeichen: "VPW" for an imported order, "VLL", "VFR" for follow-ups
  QString orderId;  // the shop order id, without status flags
  std::int16_t flags = 0;
};

// The document type the import gives an order (OLDocType), and whether a document is the one the
// import stored of an order: of that type, or of the delivering type an order delivered at once
// names (kill_orders.h).
inline constexpr const char* kOrderType = "VPW";
bool isOrderDocument(const SalesDocument& document);

// The sales documents of the company database file that carry a shop order id. Raises zamo::Error
// when the database cannot be read.
QList<SalesDocument> salesDocuments(const QString& companyDatabase);

// How far the ERP's users have taken an imported order: delivered, invoiced and then paid or its
// open item written off; or, without a delivery note or an invoice, closed by hand as settled (its
// process fulfilled), so that the order's own document is the only one the invoice pass reports it
// by. An order delivered at once (kill_orders.h) is Delivered as the import stored it, its
// document the only one the delivery pass reports it by.
enum class OrderState { Imported, Delivered, Invoiced, Paid, WrittenOff, Closed };

// Whether an order in `state` has reached the state `least` stands for: Delivered once delivered,
// Invoiced once invoiced or closed by hand, Paid and WrittenOff only as themselves.
bool reached(OrderState state, OrderState least);

// The customer whose e-mail address the ERP's users correct every round, and the addresses by turns:
// each of another length than the one before, and the same length as the one before that, with
// other letters. So the customers' export files change their size with every run, and each
// version has the size of the one before the last (a file the upload cache counts as unchanged
// when its size is the recorded one and its time within two hours of it).
inline constexpr const char* kCorrectedCustomer = "10001";
inline constexpr const char* kAddresses[] = {"vertrieb@mueller-co.example", "verkauf@mueller-co.example",
                                             "vertrieb@mueller-co.example", "einkauf@mueller-co.example"};

// The ERP's users: each round takes a few imported orders one state further, as people do between
// two runs of the job with the ERP (the stand-in's delivery note, invoice and open item payment or
// write-off of the invoice, which the administration tool offers too; one imported order in five
// they close by hand instead), and corrects a customer's e-mail address (kAddresses). Remembers
// what it did, so that the checks know which states the shop is owed.
class ErpUsers {
 public:
  // `catalogue` is the stand-in's catalogue file, `database` the company database's name in it.
  ErpUsers(QString catalogue, QString database, std::uint64_t seed);

  // Takes up to `count` orders, drawn among those imported and neither paid nor closed, one state
  // further (noteImported first).
  // Raises zamo::Error when the ERP refuses a step.
  void workOn(const QString& companyDatabase, int count);
  // Takes the orders the import stored delivered at once as Delivered.
  void noteImported(const QList<SalesDocument>& documents);

  // The state of every order that was taken further or imported delivered; orders not named are
  // Imported.
  const QMap<QString, OrderState>& states() const { return m_states; }
  // How many orders the import stored delivered at once, as noted so far.
  int deliveredAtOnce() const { return m_deliveredAtOnce; }
  // How many steps of each kind were made (indexed by OrderState; Imported stays 0).
  const QMap<OrderState, int>& steps() const { return m_steps; }

 private:
  QString m_catalogue;
  QString m_database;
  std::mt19937_64 m_random;
  QMap<QString, OrderState> m_states;
  QMap<OrderState, int> m_steps;
  int m_deliveredAtOnce = 0;
  int m_rounds = 0;
};

}  // namespace zamo::killtest
