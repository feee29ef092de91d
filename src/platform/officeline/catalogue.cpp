/*
 * Reads, changes and writes an INI-like catalogue with one system connection and an ordered list
 * of named database connections. Targets are kept as written and resolved against the catalogue's
 * folder only when a getter returns them, so save writes relative paths back unchanged. Names
 * compare without regard to case but keep their first spelling. The setters change only memory
 * until save, which writes just these two sections, without comments or other keys of the loaded
 * file.
 */
#include "platform/officeline/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

const QString kSqlitePrefix = QStringLiteral("sqlite:");

// NUL counts too. A line break inside an entry would make load read its remainder as a line of its
// own.
bool holdsLineBreak(const QString& text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

}  // namespace

Catalogue Catalogue::load(const QString& file) {
  Catalogue catalogue;
  // Set even when the file does not exist, so that save can create it there; absolute, so a later
  // change of working directory does not matter.
  catalogue.m_file = QFileInfo(file).absoluteFilePath();
  QFile in(file);
  if (!in.exists()) return catalogue;
  if (!in.open(QIODevice::ReadOnly)) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Katalogdatei kann nicht gelesen werden: %1").arg(file));
  }
  QString section;
  bool systemSeen = false;
  const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line.mid(1, line.size() - 2).trimmed().toLower();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // Only the first equals sign separates: Main=sqlite:a=b.db gives the key Main and the value
    // sqlite:a=b.db.
    const QString value = line.mid(eq + 1).trimmed();
    if (section == QLatin1String("system")) {
      if (key.compare(QLatin1String("Connection"), Qt::CaseInsensitive) == 0 && !systemSeen) {
        catalogue.m_system = value;
        systemSeen = true;
      }
    } else if (section == QLatin1String("databases")) {
      // The first entry of a name wins; later ones differing at most in case are ignored.
      if (catalogue.databaseName(key).isEmpty()) catalogue.m_databases.append({key, value});
    }
  }
  return catalogue;
}

QString Catalogue::resolve(const QString& target) const {
  if (!target.startsWith(kSqlitePrefix, Qt::CaseInsensitive)) return target;
  const QString path = target.mid(kSqlitePrefix.size());
  if (path.isEmpty() || QDir::isAbsolutePath(path) || path == QLatin1String(":memory:")) return target;
  // For a catalogue in /srv/erp, sqlite:data/../Demo.db becomes sqlite:/srv/erp/Demo.db. Other
  // targets, absolute paths and in-memory databases were returned unchanged above.
  return kSqlitePrefix + QDir::cleanPath(QFileInfo(m_file).absolutePath() + u'/' + path);
}

QString Catalogue::systemConnection() const { return m_system.isEmpty() ? QString() : resolve(m_system); }

void Catalogue::setSystemConnection(const QString& target) { m_system = target; }

std::optional<QString> Catalogue::databaseConnection(const QString& name) const {
  for (const auto& [key, value] : m_databases) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return resolve(value);
  }
  return std::nullopt;
}

QString Catalogue::databaseName(const QString& name) const {
  for (const auto& entry : m_databases) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return entry.first;
  }
  return QString();
}

QStringList Catalogue::databaseNames() const {
  QStringList names;
  for (const auto& entry : m_databases) names.append(entry.first);
  return names;
}

void Catalogue::setDatabase(const QString& name, const QString& target) {
  for (auto& entry : m_databases) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
      entry.second = target;
      return;
    }
  }
  m_databases.append({name, target});
}

void Catalogue::save() const {
  QString text = QStringLiteral("[System]\r\n");
  auto checked = [](const QString& value) {
    if (holdsLineBreak(value)) {
      raise(errors::kInvalidArgument, QStringLiteral("Zeilenumbruch im Katalogeintrag: %1").arg(value.simplified()));
    }
    return value;
  };
  if (!m_system.isEmpty()) text += QStringLiteral("Connection=") + checked(m_system) + QStringLiteral("\r\n");
  text += QStringLiteral("\r\n[Databases]\r\n");
  for (const auto& [name, value] : m_databases) {
    // Refuses names that load would not read back the same: it cuts at the first equals sign,
    // trims outer blanks and may take a leading bracket for a section.
    if (name.trimmed().isEmpty() || name.contains(u'=') || name.contains(u'[') || name.trimmed() != name) {
      raise(errors::kInvalidArgument, QStringLiteral("Ungültiger Datenbankname: '%1'").arg(name.simplified()));
    }
    text += checked(name) + u'=' + checked(value) + QStringLiteral("\r\n");
  }
  // QSaveFile replaces the old catalogue only on commit, so a failed write leaves it intact. The
  // entry checks have all passed by now, so an invalid entry never gets this far.
  QSaveFile out(m_file);
  if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Katalogdatei kann nicht geschrieben werden: %1").arg(m_file));
  }
}

QString catalogueFilePath(const QString& programFolder) {
  const QString named = qEnvironmentVariable("ZAMO_OLSERVER_INI");
  if (!named.isEmpty()) return named;
  return QDir(programFolder).filePath(QStringLiteral("OLServer.ini"));
}

// Returns the path as it stands after the prefix, without resolving it; a target of another kind
// gives an empty string.
QString sqliteFileOf(const QString& target) {
  if (!target.startsWith(kSqlitePrefix, Qt::CaseInsensitive)) return QString();
  return target.mid(kSqlitePrefix.size());
}

}  // namespace zamo::ol
