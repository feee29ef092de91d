// The INI engine: parse any bytes, read from and write to a file of them.
//
// Input: section NUL key NUL value NUL file content (each read as Windows-1252).
// Properties:
// - a refused write leaves the file byte for byte as it was; a value holding CR, LF or NUL is
//   always refused;
// - a written value reads back through the reader, as written where the reader's own rules (blanks
//   and one pair of quotes around a value dropped, at most 1023 characters) leave it alone;
// - writing the same value once more changes no byte.
#include <QTemporaryDir>

#include "foundation/configuration.h"
#include "foundation/ini_file.h"
#include "fuzz_support.h"
#include "platform/text/win1252.h"

namespace {

using zamo::fuzz::check;

// Whether the reader gives the value back exactly as written.
bool readsBackAsWritten(const QString& value) {
  if (value.size() > zamo::IniDocument::kMaxValueLength) return false;
  if (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t' || value.back() == u' ' ||
                           value.back() == u'\t')) {
    return false;
  }
  const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                      value.back() == value.front();
  return !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zamo::fuzz::ensureApplication();
  static QTemporaryDir dir;
  const QList<QByteArray> parts = zamo::fuzz::fields(data, size, 3);
  const QString section = zamo::text::fromWin1252(parts[0]);
  const QString key = zamo::text::fromWin1252(parts[1]);
  const QString value = zamo::text::fromWin1252(parts[2]);
  const QByteArray content = parts[3];

  (void)zamo::IniDocument::parse(content).value(section, key);

  const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
  zamo::fuzz::writeFile(path, content);
  const bool written = zamo::gbWriteINI(path, section, key, value, true);
  const QByteArray after = zamo::fuzz::readFile(path);
  if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0'))) {
    check(!written, "a value holding CR, LF or NUL is refused", value);
  }
  if (!written) {
    check(after == content, "a refused write leaves the file byte for byte", QString::fromLatin1(after.toHex()));
    return 0;
  }
  const std::optional<QString> back = zamo::IniDocument::load(path).value(section, key);
  check(back.has_value(), "a written key can be read", section + u'/' + key);
  if (readsBackAsWritten(value)) {
    check(*back == value, "a written value reads back as written", value + QStringLiteral(" -> ") + *back);
  }
  check(zamo::gbWriteINI(path, section, key, value, true), "the same write succeeds once more");
  check(zamo::fuzz::readFile(path) == after, "writing the same value again changes nothing", QString::fromLatin1(after));
  return 0;
}
