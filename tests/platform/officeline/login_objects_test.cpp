/*
 * Follows a login from the catalogue file to a Mandant: a server looks up a database by name, the
 * globals open a session on it for an application, user and password, and the session makes
 * Mandant objects. A refused login gives a null session and leaves its reasons in the error
 * collection of the globals, while an unknown Mandant, a closed session or a null database raises
 * an Error. The last test queues faults that replace the outcome of single calls along this path.
 */
#include <gtest/gtest.h>

#include "platform/officeline/catalogue.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/ol_globals.h"
#include "platform/officeline/ol_server.h"
#include "platform/officeline/ol_session.h"
#include "officeline_test_support.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

class LoginObjectsTest : public test::OfficeLineTest {
 protected:
  // Builds a new server on each call, so a catalogue saved between two calls is read again. The
  // returned pointer outlives the local server.
  std::shared_ptr<OLServerDatabase> database(const QString& name = QStringLiteral("OLTest")) {
    OLServer server(catalogue());
    server.initialize(&globals.errors());
    return server.database(name);
  }
  // The local reference to the database ends on return, so the session must hold on to whatever it
  // needs of it.
  std::shared_ptr<OLSession> session(const QString& user, const QString& password,
                                     const QString& application = QStringLiteral("Abf")) {
    const auto db = database();
    return globals.createSession(db.get(), application, user, password, 0);
  }

  // One object for the whole test: the session helper reports into it, and the assertions read the
  // entries afterwards.
  OLGlobals globals;
};

TEST_F(LoginObjectsTest, ServerFindsCatalogueDatabasesByName) {
  // The lookup ignores case, but the object carries the spelling of the catalogue: "oltest" finds
  // "OLTest".
  const auto found = database(QStringLiteral("oltest"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, QStringLiteral("OLTest"));
  EXPECT_EQ(found->connection, QStringLiteral("sqlite:") + companyFile());
  EXPECT_EQ(found->systemConnection, QStringLiteral("sqlite:") + systemFile());
  EXPECT_EQ(database(QStringLiteral("Unknown")), nullptr);
  EXPECT_EQ(OLServer(path(QStringLiteral("missing.ini"))).database(QStringLiteral("OLTest")), nullptr);
}

TEST_F(LoginObjectsTest, SessionWithTheRightPasswordGivesTheMandant) {
  // The fixture created the user as "tester", so user names match in any case. The password does
  // not: "Geheim" is refused in the next test.
  const auto s = session(QStringLiteral("TESTER"), QStringLiteral("geheim"));
  ASSERT_NE(s, nullptr) << globals.errors().entries().join(u';').toStdString();
  EXPECT_EQ(globals.errors().count(), 0);
  EXPECT_EQ(s->application(), QStringLiteral("Abf"));
  const std::shared_ptr<Mandant> m = s->createMandant(1);
  EXPECT_EQ(m->number(), 1);
  EXPECT_EQ(m->database().name(), QStringLiteral("OLTest"));
  EXPECT_EQ(m->systemDatabase().count(QStringLiteral("ZamoUsers"), QString()), 1);
}

TEST_F(LoginObjectsTest, RefusedLoginsLeaveOneEntryThatNamesNeitherPart) {
  const struct {
    const char* user;
    const char* password;
  } cases[] = {{"tester", "Geheim"}, {"tester", ""}, {"nobody", "geheim"}, {"", ""}};
  for (const auto& c : cases) {
    // Wrong password, missing password and unknown user end in the same text, so the message does
    // not tell which part was wrong.
    EXPECT_EQ(session(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), nullptr) << c.user << "/" << c.password;
    // Compares the whole list, so each attempt must also drop the entry of the one before;
    // otherwise the second case would find two.
    EXPECT_EQ(globals.errors().entries(), QStringList{QString::fromUtf8(kLoginRefusedText)}) << c.user;
  }
  // An inactive user is refused the same way.
  db::Connection system = db::Connection::open(QStringLiteral("sqlite:") + systemFile());
  system.execute(QStringLiteral("UPDATE ZamoUsers SET Active = 0"));
  EXPECT_EQ(session(QStringLiteral("tester"), QStringLiteral("geheim")), nullptr);
  EXPECT_EQ(globals.errors().count(), 1);
}

TEST_F(LoginObjectsTest, UnusableDatabasesAndApplicationsAreReportedAsEntries) {
  EXPECT_EQ(session(QStringLiteral("tester"), QStringLiteral("geheim"), QStringLiteral("Kasse")), nullptr);
  EXPECT_EQ(globals.errors().entries(), QStringList{QStringLiteral("Unbekannte Anwendung 'Kasse'")});

  // A catalogue entry whose file is gone is not created silently.
  Catalogue cat = Catalogue::load(catalogue());
  cat.setDatabase(QStringLiteral("Gone"), QStringLiteral("sqlite:gone.db"));
  cat.save();
  // The lookup still succeeds for a missing file; only createSession notices that it is gone.
  const auto gone = database(QStringLiteral("Gone"));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(globals.createSession(gone.get(), QStringLiteral("Abf"), QStringLiteral("tester"), QStringLiteral("geheim"), 0),
            nullptr);
  ASSERT_EQ(globals.errors().count(), 1);
  // Entries count from 1, so item(1) is the first.
  EXPECT_TRUE(globals.errors().item(1).contains(QStringLiteral("gone.db"))) << globals.errors().item(1).toStdString();
  // SQLite by default creates a missing file on opening, which would turn a wrong path into an
  // empty database.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone.db"))));

  // A null database is an error of the caller and raises, unlike the refusals above that return
  // null.
  EXPECT_THROW(globals.createSession(nullptr, QStringLiteral("Abf"), QStringLiteral("tester"), QStringLiteral("geheim"), 0),
               Error);
}

TEST_F(LoginObjectsTest, UnknownMandantAndClosedSessionRaise) {
  const auto s = session(QStringLiteral("tester"), QStringLiteral("geheim"), QStringLiteral("AddOn"));
  ASSERT_NE(s, nullptr);
  try {
    s->createMandant(7);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kMandantNotFound);
    EXPECT_EQ(e.description(), QStringLiteral("Mandant 7 ist in der Datenbank 'OLTest' nicht vorhanden"));
  }
  const std::shared_ptr<Mandant> before = s->createMandant(1);
  // Closing works by application name: the session belongs to "AddOn", so closing "Abf" must not
  // touch it.
  globals.applications().closeApplication(QStringLiteral("Abf"), false);
  EXPECT_FALSE(s->isClosed());
  globals.applications().closeApplication(QStringLiteral("AddOn"), false);
  EXPECT_TRUE(s->isClosed());
  EXPECT_THROW(s->createMandant(1), Error);
  // A Mandant object made before keeps its database.
  EXPECT_EQ(before->property(1), Variant());
}

TEST_F(LoginObjectsTest, InjectedFaultsActAtTheirPointInOrder) {
  // Faults wait in a queue per point and each is used up by one call. FindDatabase is queued last
  // but acts first, because the lookup comes before any session.
  injectFault(FaultPoint::CreateSession, Fault::refusing({QStringLiteral("Lizenz abgelaufen"), QStringLiteral("Zweiter Grund")}));
  injectFault(FaultPoint::CreateSession, Fault::refusing());
  injectFault(FaultPoint::CreateSession, Fault::raising(-2147467259, QStringLiteral("Automatisierungsfehler")));
  injectFault(FaultPoint::FindDatabase, Fault::refusing());

  // This call uses up the only FindDatabase fault. Left in the queue, it would hand a null
  // database to the first session call.
  EXPECT_EQ(database(), nullptr);
  EXPECT_NE(database(), nullptr);
  EXPECT_EQ(session(QStringLiteral("tester"), QStringLiteral("geheim")), nullptr);
  EXPECT_EQ(globals.errors().entries(), QStringList({"Lizenz abgelaufen", "Zweiter Grund"}));
  EXPECT_EQ(session(QStringLiteral("tester"), QStringLiteral("geheim")), nullptr);
  // A refusal without texts gives null and no entry, and the two entries of the previous refusal
  // are gone as well.
  EXPECT_EQ(globals.errors().count(), 0);
  try {
    session(QStringLiteral("tester"), QStringLiteral("geheim"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), -2147467259);
    EXPECT_EQ(e.description(), QStringLiteral("Automatisierungsfehler"));
  }
  // The three CreateSession faults are spent, so the real login runs again.
  EXPECT_NE(session(QStringLiteral("tester"), QStringLiteral("geheim")), nullptr);

  injectFault(FaultPoint::CreateMandant, Fault::refusing());
  const auto s = session(QStringLiteral("tester"), QStringLiteral("geheim"));
  EXPECT_THROW(s->createMandant(1), Error);  // refusing has no form of its own here: it raises
  EXPECT_NE(s->createMandant(1), nullptr);
  // The journal records the call that raised as well as the one that succeeded.
  EXPECT_EQ(callJournal().filter(QStringLiteral("CreateMandant")), QStringList({"CreateMandant(1)", "CreateMandant(1)"}));
}

}  // namespace
}  // namespace zamo::ol
