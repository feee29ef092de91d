// The filler of SQL templates that users write (the lookups of the order constants file).
//
// Input: template NUL value of $1 NUL value of $2.
// Properties, where the fill succeeds:
// - every character of the template keeps its context (code, text literal, quoted or bracketed
//   name, comment): no value opens or closes a literal, a name or a comment;
// - a value's characters stand in code only as a number ("(" ")" "-" "." and digits).
// Where it is refused, the template stays as it was. Templates that glue a letter, digit, ".",
// "_", "$", "@" or "#" directly behind a placeholder standing in code are left out of the first
// check: there the template's own reading runs the placeholder's digit into what follows, so it
// has no reading of its own that a value could keep.
#include "fuzz_support.h"
#include "platform/text/win1252.h"
#include "transfer/sql_template.h"

namespace {

using zamo::SqlContext;
using zamo::TemplateText;
using zamo::fuzz::check;

const QString kNames[] = {QStringLiteral("$1"), QStringLiteral("$2")};

// The length of the placeholder that fill takes at index of an unfilled template, 0 for none.
qsizetype placeholderAt(const QString& text, qsizetype index) {
  for (const QString& name : kNames) {
    if (QStringView(text).mid(index).startsWith(name)) return name.size();
  }
  return 0;
}

bool continuesANumber(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'@' || c == u'#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> parts = zamo::fuzz::fields(data, size, 2);
  const QString sql = zamo::text::fromWin1252(parts[0]);
  TemplateText filled(sql);
  const bool ok =
      zamo::fillSqlPlaceholders(filled, {{kNames[0], zamo::text::fromWin1252(parts[1])},
                                         {kNames[1], zamo::text::fromWin1252(parts[2])}});
  if (!ok) {
    check(filled.text() == sql, "a refused fill leaves the template", sql);
    return 0;
  }

  const std::vector<SqlContext> before = zamo::sqlContexts(sql);
  const std::vector<SqlContext> after = zamo::sqlContexts(filled.text());
  const QString detail = sql + QStringLiteral("\n->\n") + filled.text();

  // The template characters that stay, in order, against the template characters of the result.
  bool glued = false;
  std::vector<qsizetype> kept;
  for (qsizetype i = 0; i < sql.size();) {
    if (const qsizetype length = placeholderAt(sql, i)) {
      glued = glued || (before[static_cast<std::size_t>(i)] == SqlContext::Code && i + length < sql.size() &&
                        continuesANumber(sql.at(i + length)));
      i += length;
    } else {
      kept.push_back(i++);
    }
  }
  std::size_t next = 0;
  for (qsizetype j = 0; j < filled.text().size(); ++j) {
    const SqlContext context = after[static_cast<std::size_t>(j)];
    if (!filled.isTemplateAt(j)) {
      const QChar c = filled.text().at(j);
      check(context != SqlContext::Code || c.isDigit() || c == u'.' || c == u'-' || c == u'(' || c == u')',
            "a value stands in code only as a number", detail);
      continue;
    }
    check(next < kept.size() && sql.at(kept[next]) == filled.text().at(j), "the template's characters stay",
          detail);
    if (!glued) {
      check(before[static_cast<std::size_t>(kept[next])] == context, "a template character keeps its context",
            detail + QStringLiteral("\nat ") + QString::number(j));
    }
    ++next;
  }
  check(next == kept.size(), "the template's characters stay", detail);
  return 0;
}
