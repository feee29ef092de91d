/*
 * Builds the HTML page from fixed markup and variable texts. The variable texts are escaped one by
 * one before they are joined to the markup, since escaping the finished page would destroy its own
 * tags.
 */
#include "shell/http/web_page.h"

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/win1252.h"

namespace zamo::http {
namespace {

const QString kRule = QStringLiteral("<HR NOSHADE SIZE=5>");

// Inserts the content as it is, so callers must pass variable text through pageText first.
QString section(const QString& content) {
  return QStringLiteral("<font face='Arial' size='2'>") + content + QStringLiteral("</font>");
}

}  // namespace

QString pageText(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    // These four must be handled before the code page test, which they would pass unescaped.
    switch (ch.unicode()) {
      case u'&':
        escaped += QStringLiteral("&amp;");
        continue;
      case u'<':
        escaped += QStringLiteral("&lt;");
        continue;
      case u'>':
        escaped += QStringLiteral("&gt;");
        continue;
      case u'"':
        escaped += QStringLiteral("&quot;");
        continue;
      default:
        break;
    }
    if (text::win1252Byte(ch.unicode()) >= 0) {
      escaped += ch;
      continue;
    }
    // Characters beyond 16 bits arrive as two surrogates and must become one reference: D83D and
    // DE00 combine to U+1F600 and give "&#128512;". The extra step of i skips the second half.
    char32_t codePoint = ch.unicode();
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(ch, text.at(i + 1));
      ++i;
    }
    escaped += QStringLiteral("&#") + QString::number(static_cast<quint32>(codePoint)) + u';';
  }
  // Done last, because the loop would escape the "<" and ">" of an earlier "<br>". A lone LF stays
  // as it is.
  return escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

QString BuildWebPage(const QString& message, const QString& text) {
  QString page = QStringLiteral(
      "<html><body bgcolor='#F0F8FF'><p><b><font face='Arial' size='5'>ZAMO-Web-Interface</font></b></p>");
  page += kRule + QStringLiteral("<font face='Arial' size='1'>") + pageText(programCopyright()) +
          QStringLiteral("</font>");
  page += kRule + section(QStringLiteral("Shopname: ") + pageText(cfg.Shopname) + QStringLiteral("<br>ShopID: ") +
                          pageText(cfg.ShopID));
  page += kRule + section(QStringLiteral("Log-Datei: ") + pageText(gsLogFile));
  page += kRule + section(pageText(message));
  if (!text.isEmpty()) page += kRule + section(pageText(text));
  page += kRule + QStringLiteral("</body></html>");
  return page;
}

}  // namespace zamo::http
