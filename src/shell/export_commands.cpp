/*
 * Carries out one configured command of the export run. RunExportCommand has specOf gather the
 * command, its wait and its log texts into one ExportCommandSpec, then chooses by the command's
 * text between connector hand-over, URL call (runURL) and program start; the wait comes last. The
 * kinds differ through that spec, apart from the early return of a failed Pre. The settings are
 * read from cfg at each call.
 */
#include "shell/export_commands.h"

#include "foundation/password_mask.h"
#include "foundation/payment_data_mask.h"
#include "foundation/process_utils.h"
#include "foundation/settings.h"
#include "foundation/text_utils.h"
#include "shell/connector_handover.h"
#include "shell/export_run_support.h"
#include "shell/own_ports.h"
#include "transfer/http_client.h"

namespace zamo {
namespace {

const QString kWaiting = QStringLiteral(" (Warten auf Antwort vom Shop-Server...), True");

// One command with its wait and the texts of its lines. An outcome text is followed by the quoted
// answer and "'".
struct ExportCommandSpec {
  QString command;
  std::int32_t waitSeconds = 0;
  bool post = false;   // a post-command: held back after a failed upload; "{PLENTY}" hands over
  bool stock = false;  // the stock export's
  QString postCall;
  QString getCall;
  QString trace;
  QString postOk;
  QString postFailed;
  QString getOk;
  QString getFailed;
  QString program;
  // Filled only for the two post kinds, the only ones RunExportCommand holds back.
  QString notRun;
};

// The texts of a kind whose lines name it the same way everywhere ("Pre-Command").
ExportCommandSpec uniformSpec(const QString& name, const QString& programName) {
  // Gives the regular wording; specOf then overwrites the texts in which a kind deviates. For
  // "Pre-Command" the success text is "Export-HTTP-Pre-Command OK, '", its quote left open for the
  // answer.
  ExportCommandSpec spec;
  spec.postCall = QStringLiteral("Aufruf (POST) Export-HTTP-") + name + kWaiting;
  spec.getCall = QStringLiteral("Aufruf Export-HTTP-") + name + kWaiting;
  spec.trace = QStringLiteral("Export-HTTP-") + name + QStringLiteral(" Export: ");
  spec.postOk = spec.getOk = QStringLiteral("Export-HTTP-") + name + QStringLiteral(" OK, '");
  spec.postFailed = spec.getFailed =
      QStringLiteral("FEHLER: Export-HTTP-") + name + QStringLiteral(" fehlgeschlagen, '");
  spec.program = QStringLiteral("Export-") + programName + QStringLiteral(" wird als Shell-Befehl ausgeführt");
  return spec;
}

// n goes straight into the index of the post-command settings, so for these kinds the caller must
// pass an existing number; the others ignore it.
ExportCommandSpec specOf(ExportCommand which, int n) {
  const QString number = QString::number(n);
  ExportCommandSpec spec;
  switch (which) {
    case ExportCommand::Pre:
      spec = uniformSpec(QStringLiteral("Pre-Command"), QStringLiteral("Pre-Command"));
      spec.command = cfg.DataUpload.PreCommand;
      spec.waitSeconds = cfg.DataUpload.PreCommandWait;
      return spec;
    case ExportCommand::PreFTP:
      spec = uniformSpec(QStringLiteral("Pre-FTP-Command"), QStringLiteral("Pre-FTP-Command"));
      spec.command = cfg.PreFTPCommand;
      spec.waitSeconds = cfg.PreFTPCommandWait;
      return spec;
    case ExportCommand::PreFTPStock:
      spec = uniformSpec(QStringLiteral("PreFTP-Command"), QStringLiteral("PreFTP-Command"));
      spec.command = cfg.PreFTPCommand;
      spec.waitSeconds = cfg.PreFTPCommandWait;
      // The stock texts leave the uniform pattern here: the GET call line says "Pre-FTP-Command",
      // while the GET outcome lines keep "PreFTP-Command".
      spec.getCall = QStringLiteral("Aufruf Export-HTTP-Pre-FTP-Command") + kWaiting;
      spec.postOk = QStringLiteral("Export-HTTP-POST-PreFTP-Command OK, '");
      spec.postFailed = QStringLiteral("FEHLER: Export-HTTP-POST-PreFTP-Command fehlgeschlagen, '");
      spec.stock = true;
      return spec;
    case ExportCommand::Post:
      spec = uniformSpec(QStringLiteral("Post-Command") + number, QStringLiteral("Post-Command") + number);
      spec.command = cfg.DataUpload.PostCommand[n];
      spec.waitSeconds = cfg.DataUpload.PostCommandWait[n];
      spec.postCall = QStringLiteral("Aufruf (POST) Export-HTTP-Command") + number + kWaiting;
      spec.getCall = QStringLiteral("Aufruf Export-HTTP-Command") + number + kWaiting;
      spec.trace = QStringLiteral("Export-HTTP-Command") + number + QStringLiteral(" Export: ");
      spec.notRun = QStringLiteral("FEHLER: Export-HTTP-Post-Command") + number + QStringLiteral(" '") + spec.command +
                    QStringLiteral("' wird aufgrund von FTP-Übertragungsfehlern nicht ausgeführt");
      spec.post = true;
      return spec;
    case ExportCommand::PostStock:
      break;
  }
  // Reached only for PostStock, as the other cases return. Its HTTP lines include "Lager-Update"
  // before the number, its program line does not.
  spec = uniformSpec(QStringLiteral("Post-Command-Stock Lager-Update") + number,
                     QStringLiteral("Post-Command-Stock") + number);
  spec.command = cfg.PostCommandStock[n];
  spec.waitSeconds = cfg.PostCommandStockWait[n];
  spec.notRun = QStringLiteral("FEHLER: Export-HTTP-Post-Command-Stock") + number +
                QStringLiteral(" wird aufgrund von FTP-Übertragungsfehlern nicht ausgeführt");
  spec.post = true;
  spec.stock = true;
  return spec;
}

QString quotedAnswer(const QString& answer) {
  // An answer may repeat the password sent with the request, so it is masked before it reaches the
  // log.
  return maskPaymentData(maskPassword(answer, cfg.XMLHTTPPassword)) + u'\'';
}

// Sends the URL command; true when the call succeeded.
bool runURL(const ExportCommandSpec& spec) {
  // The trace shows the command with the user filled in and the password placeholder standing.
  const QString shown = gsReplaceAll(spec.command, QStringLiteral("$XMLHTTPUser$"), cfg.XMLHTTPUser);
  const QString url = gsReplaceAll(shown, QStringLiteral("$XMLHTTPPassword$"), cfg.XMLHTTPPassword);
  const bool post = url.left(5).toUpper() == QLatin1String("POST:");
  const QString address = post ? url.mid(5) : url;
  // A POST to our own requester goes out after the run; nothing else may reach our own ports.
  const bool ownRequester = post && isOwnRequesterPost(address);
  if (urlNamesOwnPort(address) && !ownRequester) {
    // The label is the trace text without its end: "Export-HTTP-Pre-Command Export: " loses the
    // blank through trimmed and the colon through chopped.
    exportLog(ownPortRefusalLine(spec.trace.trimmed().chopped(1), address));
    return false;
  }
  if (post) {
    exportLogUnlisted(spec.postCall);
    exportTrace(spec.trace + shown.mid(5));
    const bool sent = ownRequester ? postToOwnRequester(address)
                                   : XMLHTTPSend(address, cfg.XMLHTTPUser, cfg.XMLHTTPPassword);
    // The outcome text ends in an opening quote and a POST has no answer, so the closing quote
    // follows at once: "Export-HTTP-Pre-Command OK, ''".
    exportLog((sent ? spec.postOk : spec.postFailed) + u'\'');
    return sent;
  }
  exportLogUnlisted(spec.getCall);
  exportTrace(spec.trace + shown);
  QString answer;
  const bool fetched = XMLHTTPGet(url, cfg.XMLHTTPUser, cfg.XMLHTTPPassword, answer, true);
  exportLog((fetched ? spec.getOk : spec.getFailed) + quotedAnswer(answer));
  return fetched;
}

}  // namespace

ExportCommandOutcome RunExportCommand(ExportCommand which, int number, bool uploadSucceeded) {
  const ExportCommandSpec spec = specOf(which, number);
  // Tested before the upload result, so an unset post-command writes no not-run line after a
  // failed upload.
  if (spec.command.isEmpty()) return ExportCommandOutcome::Nothing;
  if (spec.post && !uploadSucceeded) {
    exportLog(spec.notRun);
    return ExportCommandOutcome::Nothing;
  }
  ExportCommandOutcome outcome = ExportCommandOutcome::Done;
  // This looks at the command before its placeholders are filled in, so the prefix must stand in
  // the setting itself; "https" passes by its first four letters.
  const QString kind = spec.command.left(4).toUpper();
  // A hand-over leaves the outcome at Done whatever the connector answered; its failures show only
  // in the log.
  if (spec.post && spec.command.compare(QLatin1String("{PLENTY}"), Qt::CaseInsensitive) == 0) {
    handOverToConnector(spec.stock);
  } else if (kind == QLatin1String("HTTP") || kind == QLatin1String("POST")) {
    // The fallback false makes a raising call count as a failed one. Kinds other than Pre still
    // wait below and then return HttpFailed.
    if (!exportValue(false, [&] { return runURL(spec); })) outcome = ExportCommandOutcome::HttpFailed;
    // A failed pre-command ends the data export at once, without its wait.
    if (outcome == ExportCommandOutcome::HttpFailed && which == ExportCommand::Pre) return outcome;
  } else {
    exportLog(spec.program);
    exportStatement([&] { ShellAndWait(spec.command, 0, 1); });
  }
  exportStatement([&] { WaitSeconds(spec.waitSeconds, true); });
  return outcome;
}

}  // namespace zamo
