#include "foundation/password_mask.h"

#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/url_encode.h"

namespace zamo {

QString maskPassword(const QString& text, const QString& password) {
  if (password.isEmpty() || text.isEmpty()) return text;
  const QString utf8Encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
  std::vector<std::pair<QString, Qt::CaseSensitivity>> forms = {{password, Qt::CaseSensitive}};
  for (const QString& form : {gsURLEncode(password), utf8Encoded, QString(utf8Encoded).replace(QLatin1String("%20"), QLatin1String("+"))}) {
    if (form != password) forms.emplace_back(form, Qt::CaseInsensitive);
  }
  // An answer that quotes the request in XML shows the password escaped, in text or in an
  // attribute value.
  QString inText = password;
  inText.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
  const QString inAttribute = QString(inText).replace(u'"', QLatin1String("&quot;"));
  for (const QString& form : {inText, inAttribute}) {
    if (form != password) forms.emplace_back(form, Qt::CaseSensitive);
  }
  // Longer forms first, so that a form holding a shorter one is masked whole.
  std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });

  const QString mask = QString::fromLatin1(kPasswordMask);
  QString result = text;
  for (const auto& [form, sensitivity] : forms) result.replace(form, mask, sensitivity);
  return result;
}

}  // namespace zamo
