/*
 * Decides how a report to the shop travels and sends it: callers test for the connector template,
 * add balance and user columns to their URL, and sendStatusCall then picks GET or POST and returns
 * the outcome.
 */
#include "statusfeedback/status_call.h"

#include <QDateTime>

#include "erp/accounting_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/password_mask.h"
#include "foundation/payment_data_mask.h"
#include "foundation/settings.h"
#include "foundation/url_encode.h"
#include "platform/db/recordset.h"
#include "transfer/http_client.h"

namespace zamo {
namespace {

const QString kPostPrefix = QStringLiteral("POST:");

}  // namespace

bool isConnectorTemplate(const QString& urlTemplate) {
  return urlTemplate.toUpper() == QLatin1String("{PLENTY}");
}

QString encodedBalance(const QString& account) {
  // 1 January 1900 stands for today.
  QDateTime today(QDate(1900, 1, 1), QTime(0, 0));
  return gsURLEncode(oConvertHelper.toText(Variant(gnAccountBalance(account, today))));
}

QString userFieldPairs(db::Recordset& row, int first) {
  QString pairs;
  for (int i = first; i < row.fields().count(); ++i) {
    // Only the value is encoded; a plain "&" inside it would start another pair.
    pairs += u'&' + row.field(i).name() + u'=' + gsURLEncode(oConvertHelper.toText(row.value(i)));
  }
  return pairs;
}

StatusCallResult sendStatusCall(const QString& url) {
  StatusCallResult result;
  HTTPAnswerStatus status;
  if (url.startsWith(kPostPrefix)) {
    result.post = true;
    result.success = XMLHTTPSend(url.mid(kPostPrefix.size()), cfg.XMLHTTPUser, cfg.XMLHTTPPassword, &status);
  } else {
    QString reply;
    result.success = XMLHTTPGet(url, cfg.XMLHTTPUser, cfg.XMLHTTPPassword, reply, true, &status);
    // The answer may quote the request, password included.
    result.shownReply = maskPaymentData(maskPassword(reply, cfg.XMLHTTPPassword));
  }
  // Taken over for GET and POST alike, since success alone does not tell whether the shop was
  // reached.
  result.warningOnly = status.warningOnly;
  return result;
}

QString shownUrl(const QString& url) { return maskPassword(url, cfg.XMLHTTPPassword); }

}  // namespace zamo
