/*
 * Runs one of the three configured commands of the import run and then its wait. RunImportCommand
 * takes the settings and log texts from specOf and sorts the command by its first four characters:
 * a URL goes to runURL, which fills the placeholders, checks the address against the program's own
 * ports, transfers and logs one line; anything else is started as a program. User, password and
 * last order id are read from cfg at the moment of the call, so cfg must hold the current values
 * by then.
 */
#include "shell/import_commands.h"

#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/payment_data_mask.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/text_utils.h"
#include "platform/values/error.h"
#include "shell/own_ports.h"
#include "transfer/http_client.h"

namespace zamo {
namespace {

// What one command is made of, and the texts of its lines. An outcome text ending in "'" is
// followed by the answer and a closing "'"; a POST has no answer, so its quotes stay empty.
struct CommandSpec {
  // Refers to the live setting in cfg, not to a copy, while the wait below is copied before the
  // command runs.
  const QString& command;
  std::int32_t waitSeconds;
  QString trace;
  QString getOk;
  QString getFailed;
  QString postOk;
  QString postFailed;
};

CommandSpec specOf(ImportCommand which) {
  switch (which) {
    case ImportCommand::Pre:
      return {cfg.SellOrderImport.PreCommand,
              cfg.SellOrderImport.PreCommandWait,
              QStringLiteral("Pre-Command Import..."),
              QStringLiteral("Belegimport-HTTP-Pre-Command OK, '"),
              QStringLiteral("FEHLER: Belegimport-HTTP-Pre-Command fehlgeschlagen, '"),
              QStringLiteral("Belegimport-HTTP-POST-Pre-Command OK"),
              QStringLiteral("FEHLER: Belegimport-HTTP-POST-Pre-Command fehlgeschlagen, '")};
    case ImportCommand::PreImport:
      return {cfg.PreImportCommand,
              cfg.PreImportCommandWait,
              QStringLiteral("Pre-Import-Command..."),
              QStringLiteral("Belegimport-HTTP-Pre-Import-Command OK, '"),
              QStringLiteral("FEHLER: Belegimport-HTTP-Pre-Import-Command fehlgeschlagen, '"),
              QStringLiteral("Belegimport-HTTP-POST-Pre-Import-Command OK"),
              QStringLiteral("FEHLER: Belegimport-HTTP-POST-Pre-Import-Command fehlgeschlagen")};
    case ImportCommand::Post:
      break;
  }
  return {cfg.SellOrderImport.PostCommand,
          cfg.SellOrderImport.PostCommandWait,
          QStringLiteral("Post-Command Import..."),
          QStringLiteral("Belegimport-HTTP-Post-Command OK, '"),
          QStringLiteral("FEHLER: Belegimport-HTTP-Post-Command fehlgeschlagen, '"),
          QStringLiteral("Belegimport-HTTP-POST-Post-Command OK, '"),
          QStringLiteral("FEHLER: Belegimport-HTTP-POST-Post-Command fehlgeschlagen, '")};
}

// The configured password is masked first, then payment data, before the answer reaches the log.
// With the answer "done", "... OK, '" becomes "... OK, 'done'"; for a text without the closing
// quote the answer is dropped.
QString outcomeLine(const QString& text, const QString& answer) {
  if (!text.endsWith(u'\'')) return text;
  return text + maskPaymentData(maskPassword(answer, cfg.XMLHTTPPassword)) + u'\'';
}

void runURL(const CommandSpec& spec) {
  // Filled before the tests below, so that the prefix and port checks see the address that is
  // really called.
  const QString url = fillImportPlaceholders(spec.command);
  const bool post = url.left(5).toUpper() == QLatin1String("POST:");
  const QString address = post ? url.mid(5) : url;
  // A POST to our own requester goes out after the run; nothing else may reach our own ports.
  const bool ownRequester = post && isOwnRequesterPost(address);
  if (urlNamesOwnPort(address) && !ownRequester) {
    // chopped(3) cuts the three dots off the trace text: "Pre-Import-Command..." names the command
    // as "Pre-Import-Command" in the refusal line.
    WriteLog(gsLogFile, ownPortRefusalLine(spec.trace.chopped(3), address));
    return;
  }
  if (post) {
    const bool sent = ownRequester ? postToOwnRequester(address)
                                   : XMLHTTPSend(address, cfg.XMLHTTPUser, cfg.XMLHTTPPassword);
    WriteLog(gsLogFile, outcomeLine(sent ? spec.postOk : spec.postFailed, QString()));
    return;
  }
  QString answer;
  const bool fetched = XMLHTTPGet(url, cfg.XMLHTTPUser, cfg.XMLHTTPPassword, answer, true);
  WriteLog(gsLogFile, outcomeLine(fetched ? spec.getOk : spec.getFailed, answer));
}

}  // namespace

// The replacements run one after the other on the same text, so a placeholder that comes in with
// the user name is filled by a later step as well.
QString fillImportPlaceholders(const QString& url) {
  QString result = gsReplaceAll(url, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
  result = gsReplaceAll(result, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
  return gsReplaceAll(result, QStringLiteral("$LastOrderID$"), cfg.LastOrderID);
}

void RunImportCommand(ImportCommand which) {
  const CommandSpec spec = specOf(which);
  if (spec.command.isEmpty()) return;
  WriteLogExtended(gsLogFile, spec.trace);
  const QString kind = spec.command.left(4).toUpper();
  if (kind == QLatin1String("HTTP") || kind == QLatin1String("POST")) {
    runURL(spec);
  } else {
    try {
      ShellAndWait(spec.command, 0, 1);
    } catch (const Error&) {
      // A program that cannot be started is passed over; the wait follows all the same.
    }
  }
  // Also reached after a refused URL or a failed transfer.
  WaitSeconds(spec.waitSeconds, true);
}

}  // namespace zamo
