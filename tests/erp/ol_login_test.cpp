/*
 * Drives gbOLLogin, gbOLLogout and gsMandantProperty and compares what they leave behind: journal
 * lines, the ol:: call journal, the counters, the time slept, the error file and the shared
 * oMandant. Injected faults lead the login into its ways of failing: some attempts are repeated at
 * once, some after a wait, and an unexpected error is logged, followed by a logout and one new
 * start from attempt 1. Both journals go on growing during a test, so tests remember a length or
 * call resetTestHooks before the step they check.
 */
#include "erp/ol_login.h"

#include <gtest/gtest.h>

#include <QFile>

#include "erp/erp_hooks.h"
#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_globals.h"
#include "platform/officeline/ol_session.h"
#include "platform/officeline/test_hooks.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

using ol::Fault;
using ol::FaultPoint;

const QString kDash = QStringLiteral("log: ") + QString(70, u'-');
const QString kLoginOk = QStringLiteral("log: Office Line Anmeldung: OK");
const QString kEnd = QStringLiteral("trace: Login-Ende");

// The traces of an attempt that starts a fresh session.
QStringList freshAttempt(int attempt) {
  // An attempt that finds a live session writes only the first of these four lines, so comparing
  // with this list also tells whether a new session was set up.
  return {QStringLiteral("trace: Login-Versuch:%1").arg(attempt), QStringLiteral("trace: OLServer initialisieren"),
          QStringLiteral("trace: OLServer Error-Collection initialisieren"), QStringLiteral("trace: OL Datenbank setzen")};
}

QString logged(const QString& message) { return QStringLiteral("log: ") + message; }

class OLLoginTest : public test::ErpTest {
 protected:
  // Reads cfg when called, so a test sets the database, Mandant, password or mode there and then
  // logs in.
  bool login(bool force = false) { return gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, force); }
  // The journal lines written from `from` on.
  QStringList journalFrom(qsizetype from) const { return journal().mid(from); }
};

TEST_F(OLLoginTest, StandardLoginFillsTheMandantObject) {
  EXPECT_TRUE(login());
  EXPECT_EQ(journal(), (freshAttempt(1) + QStringList{kDash, kLoginOk, kEnd}));
  ASSERT_NE(oMandant, nullptr);
  EXPECT_EQ(oMandant->number(), 1);
  EXPECT_EQ(oMandant, olGlobals().currentMandant());
  // The first four calls are the ones a logout makes, the last three the ones a login makes on a
  // live session; in between the server, the database and the session are set up.
  EXPECT_EQ(ol::callJournal(),
            QStringList({"SetCurrentMandant(Nothing)", "CloseApplication(Abf)", "CloseApplication(Rewe)",
                         "CloseApplication(AddOn)", "InitializeServer", "FindDatabase(OLTest)", "CreateSession(Abf)",
                         "SetCurrentMandant(Nothing)", "CreateMandant(1)", "SetCurrentMandant(1)"}));
  EXPECT_EQ(gsMandantProperty(1), Variant(QStringLiteral("Testfirma GmbH")));
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(OLLoginTest, ModesChooseApplicationAndSuccessLine) {
  // With both switches on, the third-party mode wins, as the first row shows. The Rewe row is the
  // one with a warning, hence the single count in gnWarningCount at the end.
  const struct {
    bool thirdParty;
    bool rewe;
    const char* application;
    QStringList lines;
  } cases[] = {
      {true, true, "AddOn", {kDash, logged(QStringLiteral("Office Line Anmeldung (Third-Party-Client): OK"))}},
      {false, true, "Rewe",
       {logged(QStringLiteral("WARNUNG: Office Line Anmeldung über Rechnungswesen, keine Belegimport möglich!")), kDash,
        kLoginOk}},
      {false, false, "Abf", {kDash, kLoginOk}},
  };
  std::intptr_t handle = 0x4711;
  erpHooks().logWindowHandle = [&] { return handle; };
  for (const auto& c : cases) {
    cfg.UseThirdPartyClient = c.thirdParty;
    cfg.UseReweClient = c.rewe;
    // Empties the call journal, so that the search for CreateSession below sees this pass only.
    ol::resetTestHooks();
    const qsizetype from = journal().size();
    EXPECT_TRUE(login()) << c.application;
    EXPECT_EQ(journalFrom(from), freshAttempt(1) + c.lines + QStringList{kEnd}) << c.application;
    EXPECT_TRUE(ol::callJournal().contains(QStringLiteral("CreateSession(%1)").arg(QLatin1String(c.application))))
        << c.application;
    EXPECT_EQ(olGlobals().currentSession()->application(), QLatin1String(c.application));
    // Without this logout the next pass would reuse the session, and no CreateSession call for its
    // application would follow.
    gbOLLogout(false, true);
  }
  EXPECT_EQ(gnWarningCount, 1);
}

TEST_F(OLLoginTest, UnknownDatabaseTriesEveryAttemptAtOnce) {
  // An unknown database is an ordinary failed attempt: each of the three writes its own line and
  // raises gnErrorCount by one, but the wait of 5 is not used and no error file appears.
  cfg.OLDB = QStringLiteral("Nirgendwo");
  cfg.OLLoginRetries = 3;
  cfg.OLLoginRetryWait = 5;
  EXPECT_FALSE(login());
  const QString notFound = logged(QStringLiteral("FEHLER: Office Line Anmeldung: Datenbank 'Nirgendwo' nicht gefunden"));
  EXPECT_EQ(journal(), (freshAttempt(1) + QStringList{notFound} + freshAttempt(2) + QStringList{notFound} + freshAttempt(3) +
                           QStringList{notFound, kEnd}));
  EXPECT_EQ(clock.slept(), 0);
  EXPECT_FALSE(QFile::exists(gsErrorFile));
  EXPECT_EQ(gnErrorCount, 3);
  EXPECT_EQ(oMandant, nullptr);
}

TEST_F(OLLoginTest, RefusedSessionLogsEachEntryAndTriesAgainAtOnce) {
  cfg.OLLoginRetries = 2;
  cfg.OLLoginRetryWait = 5;
  cfg.OLPassword = QStringLiteral("falsch");
  EXPECT_FALSE(login());
  const QString refused = logged(QStringLiteral("FEHLER: Office Line Anmeldung: ") + QString::fromUtf8(ol::kLoginRefusedText));
  EXPECT_EQ(journal(), (freshAttempt(1) + QStringList{refused} + freshAttempt(2) + QStringList{refused, kEnd}));
  EXPECT_EQ(clock.slept(), 0);
  EXPECT_EQ(oMandant, nullptr);

  // Each entry of the refusal becomes a line of its own. The fault is used up by one call, so
  // attempt 2 reaches the real check, for which the right password is put back.
  ol::injectFault(FaultPoint::CreateSession, Fault::refusing({QStringLiteral("Lizenz abgelaufen"), QStringLiteral("Keine Rechte")}));
  cfg.OLPassword = QString::fromLatin1(test::ErpFixture::kPassword);
  const qsizetype from = journal().size();
  EXPECT_TRUE(login());
  EXPECT_EQ(journalFrom(from), (freshAttempt(1) +
                                   QStringList{logged(QStringLiteral("FEHLER: Office Line Anmeldung: Lizenz abgelaufen")),
                                               logged(QStringLiteral("FEHLER: Office Line Anmeldung: Keine Rechte"))} +
                                   freshAttempt(2) + QStringList{kDash, kLoginOk, kEnd}));
}

TEST_F(OLLoginTest, SessionRefusedWithoutEntriesIsSilentOutsideAddOnMode) {
  cfg.OLLoginRetries = 2;
  // Two refusals, one for each attempt allowed. Without entries there is no text to log, so only
  // the traces and the result false show the failure, and gnErrorCount stays 0.
  ol::injectFault(FaultPoint::CreateSession, Fault::refusing(), 2);
  EXPECT_FALSE(login());
  EXPECT_EQ(journal(), freshAttempt(1) + freshAttempt(2) + QStringList{kEnd});
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(OLLoginTest, AddOnSessionNotCreated) {
  cfg.UseThirdPartyClient = true;
  const QString prefix = QStringLiteral("FEHLER: Office Line Anmeldung (Third-Party-Client-CreateSession): ");
  const QString unknown = logged(prefix + QStringLiteral("unbekannter Fehler, evtl. Code-Sicherheits-Problem"));
  // Entries are logged twice, first under the CreateSession prefix of this mode and then in the
  // general form; without entries the one fallback text takes their place.
  const struct {
    const char* name;
    Fault fault;
    QStringList lines;
  } cases[] = {
      {"with entries", Fault::refusing({QStringLiteral("Code-Zugriff verweigert")}),
       {logged(prefix + QStringLiteral("Code-Zugriff verweigert")),
        logged(QStringLiteral("FEHLER: Office Line Anmeldung: Code-Zugriff verweigert"))}},
      {"without entries", Fault::refusing(), {unknown}},
      // In add-on mode a raised error is skipped like a missing session, not handled as unexpected.
      {"raised", Fault::raising(-2147024891, QStringLiteral("Zugriff verweigert")), {unknown}},
  };
  for (const auto& c : cases) {
    resetErpState();
    ol::injectFault(FaultPoint::CreateSession, c.fault);
    const qsizetype from = journal().size();
    EXPECT_FALSE(login()) << c.name;
    EXPECT_EQ(journalFrom(from), freshAttempt(1) + c.lines + QStringList{kEnd}) << c.name;
    EXPECT_EQ(clock.slept(), 0) << c.name;
  }
}

TEST_F(OLLoginTest, AddOnMandantStepFailureWritesTheErrorFileAndWaits) {
  cfg.UseThirdPartyClient = true;
  // The session is created, but there is no Mandant 7, so the failure comes one step later than a
  // refused session. It costs more: a second line with the attempt number, an entry in the error
  // file and a wait, also after the last attempt.
  cfg.OLMandant = 7;
  cfg.OLLoginRetries = 2;
  cfg.OLLoginRetryWait = 3;
  EXPECT_FALSE(login());
  const QString mandantLine =
      logged(QStringLiteral("FEHLER: Office Line Anmeldung (Third-Party-Client): Mandant 7 ist in der Datenbank 'OLTest' nicht vorhanden"));
  EXPECT_EQ(journal(), (freshAttempt(1) +
                           QStringList{mandantLine, logged(QStringLiteral("FEHLER: Office Line Anmeldung fehlgeschlagen (1.Versuch)"))} +
                           freshAttempt(2) +
                           QStringList{mandantLine, logged(QStringLiteral("FEHLER: Office Line Anmeldung fehlgeschlagen (2.Versuch)")),
                                       kEnd}));
  EXPECT_EQ(errorFileLines(), QStringList({"FEHLER: Office Line Anmeldung fehlgeschlagen (1.Versuch) (-1)",
                                           "FEHLER: Office Line Anmeldung fehlgeschlagen (2.Versuch) (-1)"}));
  // Two waits of three seconds; a wait ends at the whole second, so each lasts 2 to 3 seconds.
  EXPECT_GE(clock.slept(), 4000);
  EXPECT_LE(clock.slept(), 6000);
  EXPECT_EQ(oMandant, nullptr);
}

TEST_F(OLLoginTest, UnexpectedFailureIsRetriedFromTheFirstAttempt) {
  cfg.OLLoginRetryWait = 5;
  // Number and text are joined by a slash in the log line. The retry is numbered 1 again, since an
  // unexpected error restarts the count instead of using up an attempt.
  ol::injectFault(FaultPoint::CreateSession, Fault::raising(5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument")));
  EXPECT_TRUE(login());
  EXPECT_EQ(journal(), (freshAttempt(1) +
                           QStringList{logged(QStringLiteral(
                               "FEHLER: Office Line Anmeldung: 5/Ungültiger Prozeduraufruf oder ungültiges Argument"))} +
                           freshAttempt(1) + QStringList{kDash, kLoginOk, kEnd}));
  // A wait ends at a whole second, so 5 seconds come out as 4000 to 5000 ms.
  EXPECT_GE(clock.slept(), 4000);
  EXPECT_LE(clock.slept(), 5000);
  EXPECT_NE(oMandant, nullptr);
}

TEST_F(OLLoginTest, SecondUnexpectedFailureEndsTheCall) {
  // A restart of the service is expected in the first row only: the second has the same number
  // without service mode, the third has service mode with another number.
  const struct {
    int number;
    bool serviceMode;
    std::int16_t wait;
    bool restart;
  } cases[] = {
      {-2147467259, true, 0, true},
      {-2147467259, false, 0, false},
      {440, true, 2, false},
  };
  for (const auto& c : cases) {
    resetErpState();
    gbServiceMode = c.serviceMode;
    cfg.OLLoginRetryWait = c.wait;
    int restarts = 0;
    erpHooks().serviceRestart = [&] { ++restarts; };
    // Two faults: the first uses up the one new start, the second ends the call. A single one
    // would let the login succeed.
    ol::injectFault(FaultPoint::CreateMandant, Fault::raising(c.number, QStringLiteral("Automatisierungsfehler")), 2);
    const qsizetype from = journal().size();
    const qint64 sleptBefore = clock.slept();
    EXPECT_FALSE(login()) << c.number;
    const QString failure = logged(QStringLiteral("FEHLER: Office Line Anmeldung: %1/Automatisierungsfehler").arg(c.number));
    EXPECT_EQ(journalFrom(from), (freshAttempt(1) + QStringList{failure} + freshAttempt(1) + QStringList{failure, kEnd}))
        << c.number;
    EXPECT_EQ(restarts, c.restart ? 1 : 0) << c.number;
    // One wait, after the first failure only.
    EXPECT_EQ(clock.slept() - sleptBefore > 0, c.wait > 0) << c.number;
    EXPECT_EQ(oMandant, nullptr);
  }
}

TEST_F(OLLoginTest, FailingLogoutInsideTheHandlerDoesNotEscapeTheLogin) {
  // The first close-application call fails (unexpected), and so does the handler's logout.
  ol::injectFault(FaultPoint::CloseApplication, Fault::raising(-1, QStringLiteral("Abf läuft nicht")), 2);
  // The fault count of 2 covers both calls, so closing works again in the new start. The first
  // attempt stops before the server is initialised and therefore leaves just its opening trace.
  EXPECT_TRUE(login());
  EXPECT_EQ(journal(), (QStringList({"trace: Login-Versuch:1", "log: FEHLER: Office Line Anmeldung: -1/Abf läuft nicht",
                                    "log: FEHLER: Office Line Anmeldung: -1/Abf läuft nicht"}) +
                           freshAttempt(1) + QStringList{kDash, kLoginOk, kEnd}));
}

TEST_F(OLLoginTest, PermanentLoginOnlyWritesTheDashLineUnlessForced) {
  cfg.PermanentLogin = true;
  // True means here that nothing had to be done: no call is made and oMandant stays null, so under
  // PermanentLogin the result does not prove that a Mandant is there.
  EXPECT_TRUE(login());
  EXPECT_EQ(journal(), QStringList{kDash});
  EXPECT_EQ(oMandant, nullptr);
  EXPECT_TRUE(ol::callJournal().isEmpty());

  EXPECT_TRUE(login(true));
  const std::shared_ptr<ol::Mandant> kept = oMandant;
  ASSERT_NE(kept, nullptr);
  const qsizetype from = journal().size();
  // Not forced, so the logout reports success and keeps Mandant and session.
  EXPECT_TRUE(gbOLLogout(true, false));
  EXPECT_EQ(journalFrom(from), QStringList{kDash});
  EXPECT_EQ(oMandant, kept);
  EXPECT_NE(olGlobals().currentSession(), nullptr);

  EXPECT_TRUE(gbOLLogout(true, true));
  // Still counted from before the first logout: the leading dash line belongs to that one, the
  // other two lines to the forced logout.
  EXPECT_EQ(journalFrom(from), QStringList({kDash, "log: Office Line Logout: OK", kDash}));
  EXPECT_EQ(oMandant, nullptr);
}

TEST_F(OLLoginTest, ForcedLoginUnderPermanentLoginKeepsTheSessionThroughItsOwnFailure) {
  cfg.PermanentLogin = true;
  ASSERT_TRUE(login(true));
  // Holding the pointer keeps the object alive, so an equal address later proves the same session
  // and not a new one at the old place.
  const std::shared_ptr<ol::OLSession> session = olGlobals().currentSession();
  ol::resetTestHooks();
  ol::injectFault(FaultPoint::CreateMandant, Fault::raising(-2147221503, QStringLiteral("Mandant gesperrt")));
  const qsizetype from = journal().size();
  EXPECT_TRUE(login(true));
  // The handler's logout is not forced: it writes the dash line and keeps the session, which the
  // next attempt uses.
  EXPECT_EQ(journalFrom(from),
            QStringList({"trace: Login-Versuch:1", "log: FEHLER: Office Line Anmeldung: -2147221503/Mandant gesperrt", kDash,
                         "trace: Login-Versuch:1", kDash, kLoginOk, kEnd}));
  EXPECT_EQ(olGlobals().currentSession(), session);
  EXPECT_FALSE(ol::callJournal().contains(QStringLiteral("CreateSession(Abf)")));
}

TEST_F(OLLoginTest, ExistingSessionIsReusedAndOnlyTheMandantIsRequested) {
  ASSERT_TRUE(login());
  const std::shared_ptr<ol::Mandant> first = oMandant;
  const std::shared_ptr<ol::OLSession> session = olGlobals().currentSession();
  ol::resetTestHooks();
  const qsizetype from = journal().size();
  EXPECT_TRUE(login());
  EXPECT_EQ(journalFrom(from), QStringList({"trace: Login-Versuch:1", kDash, kLoginOk, kEnd}));
  // Neither FindDatabase nor CreateSession is called, so the password is not presented again while
  // a session lives.
  EXPECT_EQ(ol::callJournal(), QStringList({"SetCurrentMandant(Nothing)", "CreateMandant(1)", "SetCurrentMandant(1)"}));
  EXPECT_EQ(olGlobals().currentSession(), session);
  // The variable first still owns the old Mandant, so a new object cannot have got the same
  // address.
  EXPECT_NE(oMandant, first);
}

TEST_F(OLLoginTest, ForcedLogoutWithoutLogReleasesEverythingSilently) {
  ASSERT_TRUE(login());
  const std::shared_ptr<ol::OLSession> session = olGlobals().currentSession();
  // Switched on after the login, to show that force goes before PermanentLogin.
  cfg.PermanentLogin = true;
  ol::resetTestHooks();
  const qsizetype from = journal().size();
  EXPECT_TRUE(gbOLLogout(false, true));
  EXPECT_EQ(journalFrom(from), QStringList());
  EXPECT_EQ(oMandant, nullptr);
  EXPECT_FALSE(olGlobalsExist());
  EXPECT_TRUE(session->isClosed());
  EXPECT_EQ(ol::callJournal(), QStringList({"SetCurrentMandant(Nothing)", "CloseApplication(Abf)", "CloseApplication(Rewe)",
                                            "CloseApplication(AddOn)"}));
}

TEST_F(OLLoginTest, LogoutFailuresReachTheCaller) {
  ASSERT_TRUE(login());
  // gbOLLogin handles errors of this kind itself; called directly, the logout passes them on.
  // oMandant is null all the same, because the Mandant is released before the applications are
  // closed.
  ol::injectFault(FaultPoint::CloseApplication, Fault::raising(-2147418113, QStringLiteral("Schwerwiegender Fehler")));
  EXPECT_THROW(gbOLLogout(true, true), zamo::Error);
  EXPECT_EQ(oMandant, nullptr);
}

TEST_F(OLLoginTest, MandantPropertyIsEmptyTextBeforeLoginAndEmptyOnFailure) {
  // Two kinds of nothing: an empty String before the login, an Empty Variant for an unknown
  // property or a failing read after it.
  const Variant before = gsMandantProperty(1);
  EXPECT_EQ(before.type(), VarType::String);
  EXPECT_EQ(before.toText(), QString());
  ASSERT_TRUE(login());
  erp.setProperty(411, QStringLiteral("-1"));
  EXPECT_TRUE(gsMandantProperty(411).toBool());
  EXPECT_TRUE(gsMandantProperty(999).isEmpty());
  ol::injectFault(FaultPoint::MandantProperty, Fault::raising(-1, QStringLiteral("kaputt")));
  EXPECT_TRUE(gsMandantProperty(1).isEmpty());
  EXPECT_EQ(gnErrorCount, 0);
}

}  // namespace
}  // namespace zamo
