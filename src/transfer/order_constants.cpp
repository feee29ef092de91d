#include "transfer/order_constants.h"

#include <QList>

#include <optional>

#include "erp/erp_state.h"
#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "transfer/order_address_template.h"
#include "transfer/order_document_view.h"
#include "transfer/order_fields.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"

namespace zamo {
namespace {

// How deeply gsOrderConstant runs inside itself (through field tokens that read mapped fields),
// and whether a call went past kMaxOrderConstantDepth; the outermost call reports and clears it.
struct Nesting {
  int depth = 0;
  bool tooDeep = false;
};

Nesting& nesting() {
  static Nesting state;
  return state;
}

class NestingLevel {
 public:
  NestingLevel() { ++nesting().depth; }
  ~NestingLevel() { --nesting().depth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

  bool outermost() const { return nesting().depth == 1; }
  bool beyondLimit() const { return nesting().depth > kMaxOrderConstantDepth; }
};

// The entry that applies to the value, with whether it is an SQL lookup; nothing when there is
// none (or an address template refused a value), so that the value stays unchanged.
struct Entry {
  TemplateText text;
  bool isSql = false;
};

std::optional<Entry> findEntry(const QString& file, const QString& name, const QString& value) {
  if (isOrderAddressField(name)) {
    std::optional<OrderAddressEntry> address = orderAddressEntry(file, name);
    if (!address || address->text.isEmpty()) return std::nullopt;
    return Entry{address->text, address->isSql};
  }
  QString text = gsReadINI(file, name, value.isEmpty() ? QStringLiteral("EMPTY") : value);
  if (text.isEmpty()) text = gsReadINI(file, name, QStringLiteral("*"));
  if (text.isEmpty()) return std::nullopt;
  return Entry{TemplateText(text), beginsWithSelect(text)};
}

// The first column of the first row of the lookup; the value when it finds no row. Nothing when
// a placeholder's value cannot stand where the statement puts it. Database errors raise.
std::optional<QString> runLookup(TemplateText sql, const QString& value) {
  if (!oMandant) {
    throw Error(errors::kObjectNotSet, QStringLiteral("Objektvariable nicht festgelegt (keine Office Line Anmeldung)"));
  }
  QList<TemplateText::Placeholder> placeholders = {
      {QStringLiteral("$1"), QString::number(oMandant->number())},
      {QStringLiteral("$2"), value},
  };
  if (const std::shared_ptr<const OrderDocumentView> document = orderDocumentView()) {
    const QString account = document->account();
    placeholders.append({QStringLiteral("$A0Empfaenger"), account});
    placeholders.append({QStringLiteral("$A0Konto"), account});
    placeholders.append({QStringLiteral("$Adresse"), QString::number(document->addressId())});
  }
  if (!fillSqlPlaceholders(sql, placeholders)) return std::nullopt;

  db::Recordset rows = oMandant->database().openRecordset(sql.text(), ol::kOpenStatic, ol::kLockReadOnly);
  if (rows.isEOF()) return value;
  return rows.field(0).value().toText();
}

// Fills the first occurrence of each field token with the head field it names (see the header).
void fillFieldTokens(TemplateText& entry) {
  static const struct {
    const char* token;
    bool mapped;
  } kTokens[] = {
      {"XMLNode->", false},
      {"XMLNodeReplace->", true},
      {"XMLNodePos->", false},
      {"XMLNodePosReplace->", true},
  };
  for (const auto& [tokenText, mapped] : kTokens) {
    const QString token = QString::fromLatin1(tokenText);
    const qsizetype at = entry.indexOf(token);
    if (at < 0) continue;
    const qsizetype nameStart = at + token.size();
    qsizetype blank = nameStart;
    while (entry.isTemplateAt(blank) && entry.text().at(blank) != u' ') ++blank;
    // The name must end at a blank of the template itself.
    if (!entry.isTemplateAt(blank) || blank == nameStart) continue;
    const QString fieldName = entry.text().mid(nameStart, blank - nameStart);
    entry.fill({{token + fieldName, gsXMLData(fieldName, mapped)}});
  }
}

QString mapValue(const QString& name, const QString& value) {
  const QString file = orderConstantsFile();
  std::optional<Entry> entry = findEntry(file, name, value);
  if (!entry) return value;

  QString result;
  if (entry->isSql) {
    const std::optional<QString> found = runLookup(entry->text, value);
    if (!found) return value;
    result = *found;
  } else {
    fillFieldTokens(entry->text);
    result = entry->text.text();
  }
  return result.compare(QLatin1String("EMPTY"), Qt::CaseInsensitive) == 0 ? QString() : result;
}

}  // namespace

QString orderConstantsFile() {
  if (!cfg.ReplaceOrderConstantsFile.isEmpty()) return cfg.ReplaceOrderConstantsFile;
  return programFolder() + QStringLiteral("/ReplaceOrderConstants.INI");
}

QString gsXMLValue(const QString& name) { return gsXMLData(name, false); }

QString gsOrderConstant(const QString& name, const QString& value) {
  if (name.isEmpty()) return QString();

  const NestingLevel level;
  // Past the limit, and in every call nested in the same outermost one after that, the value
  // stays as it is; the outermost call then drops the whole result.
  if (level.beyondLimit() || nesting().tooDeep) {
    nesting().tooDeep = true;
    return value;
  }

  QString result;
  try {
    result = mapValue(name, value);
  } catch (...) {
    result = value;
  }

  if (level.outermost() && nesting().tooDeep) {
    nesting().tooDeep = false;
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: ReplaceOrderConstants: Zuordnung für '") + name +
                            QStringLiteral("' ruft mehr als %1 Ebenen tief zugeordnete Felder auf (Zirkelbezug?), "
                                           "Wert bleibt unverändert")
                                .arg(kMaxOrderConstantDepth));
    return value;
  }
  return result;
}

}  // namespace zamo
