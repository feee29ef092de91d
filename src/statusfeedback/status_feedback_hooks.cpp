/*
 * Keeps one process-wide set of sweep passes, which callers may exchange through the returned
 * reference. Each default pass only asks the database whether its selection finds a document of
 * this shop: with none it returns true, otherwise it raises. A lambda supplies the pass, its
 * restriction and its name, and the shared helper combines them into one count.
 */
#include "statusfeedback/status_feedback_hooks.h"

#include "erp/lookup_support.h"
#include "erp/shop_order_id_column.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "statusfeedback/pass_conditions.h"

namespace zamo {
namespace {

// Raises when the sales documents of this shop that `restriction` selects owe the pass a state.
void refuseWhereTheresWork(StatusPass pass, const QString& restriction, const char* name) {
  const ShopOrderIdColumn holder = shopOrderIdColumn(false);
  // `restriction` is joined by AND without brackets, so one with a top-level OR would have to
  // bring its own. The process join may count a document more than once, which does not matter
  // because only zero or more than zero is tested.
  const QString sql = QStringLiteral("SELECT COUNT(*)") + processJoin(holder) +
                      QStringLiteral("WHERE KHKVKBelege.Mandant=%1 AND ").arg(loggedInMandant().number()) + restriction +
                      QStringLiteral(" AND ") + passCondition(holder, cfg.ShopID, pass);
  db::Recordset count = mandantDatabase().openRecordset(sql, ol::kOpenStatic, ol::kLockReadOnly);
  if (count.value(0).toInt32() > 0) {
    throw Error(kPassNotAvailable, QString::fromUtf8(name) + QStringLiteral(" nicht verfügbar"));
  }
}

StatusFeedbackHooks defaults() {
  StatusFeedbackHooks hooks;
  hooks.invoicedFulfilledPass = [] {
    refuseWhereTheresWork(StatusPass::InvoicedFulfilled, QStringLiteral("KHKVKVorgaenge.GGErfuellt=-1"),
                          "Rückmeldung Berechnet/Erledigt");
    return true;
  };
  hooks.openItemPass = [] {
    refuseWhereTheresWork(StatusPass::OpenItem, QStringLiteral("KHKVKBelege.FibuTAN>0"), "Rückmeldung OP Ausgeglichen");
    return true;
  };
  hooks.prepaymentPass = [] {
    // GGErfuellt=0 keeps this selection apart from the invoiced pass, which takes -1.
    refuseWhereTheresWork(StatusPass::Prepayment,
                          QStringLiteral("KHKVKBelege.USER_VorkasseBezahlt IS NOT NULL AND "
                                         "KHKVKBelege.USER_VorkasseBezahlt<>'' AND KHKVKVorgaenge.GGErfuellt=0"),
                          "Rückmeldung Vorkasse bezahlt");
    return true;
  };
  return hooks;
}

}  // namespace

StatusFeedbackHooks& statusFeedbackHooks() {
  static StatusFeedbackHooks hooks = defaults();
  return hooks;
}

// Assigns into the existing object, so references obtained earlier stay valid and see the
// defaults.
void resetStatusFeedbackHooks() { statusFeedbackHooks() = defaults(); }

}  // namespace zamo
