/*
 * Builds a company and a configuration file for each test and opens the real configuration window
 * on them without any dialog appearing. The constructor loads the database rows and installs hooks
 * that record each call in the journal or in the lists below. Then open() writes the file, reads
 * it into the global configuration and loads a new window. The hooks read the answer fields at the
 * moment they are called, so a test sets those fields before it triggers a dialog. The lookup
 * helpers work on the window that open() made last.
 */
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <algorithm>
#include <memory>

#include "foundation/ui_hooks.h"
#include "shell/configeditor/config_editor_hooks.h"
#include "shell/configeditor/config_window.h"
#include "shell/shell_fixture.h"

namespace zamo::configeditor {

// The demo company with the demo configuration (demo/config), the editor's dialogs answered by
// the test, and boxes and questions recorded instead of shown.
class ConfigWindowTest : public zamo::test::ShellTest {
 protected:
  ConfigWindowTest() {
    // Both tables are emptied first, so what they hold afterwards comes from the script alone.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    resetConfigEditorHooks();
    ConfigEditorHooks& hooks = configEditorHooks();
    hooks.chooseFile = [this](QWidget*, const QString& title, const QString&, const QString& start) {
      record(QStringLiteral("chooseFile(%1, %2)").arg(title, start));
      return fileAnswer;
    };
    hooks.chooseFolder = [this](QWidget*, const QString& title, const QString&, const QString& start) {
      record(QStringLiteral("chooseFolder(%1, %2)").arg(title, start));
      return folderAnswer;
    };
    hooks.openInEditor = [this](const QString& file) { record(QStringLiteral("openInEditor(%1)").arg(file)); };
    uiHooks().showMessage = [this](const QString& text, MessageKind) { messages.append(text); };
    uiHooks().askYesNo = [this](const QString& question, bool) {
      questions.append(question);
      return answerYes;
    };
  }
  ~ConfigWindowTest() override {
    // The hooks capture this object, so they are reset before its members are destroyed. The
    // window goes ahead of them, while the hooks it may still call are in place.
    window.reset();
    resetConfigEditorHooks();
    resetUiHooks();
  }

  // Writes the demo configuration, changed by `extra` ("Section|Key=Value"; a missing section is
  // added, a key given replaces the key of that section), reads it and opens the window on it.
  void open(const QStringList& extra = {}) {
    writeDemoConfiguration(iniFile, extra);
    gsINIFile = iniFile;
    ASSERT_TRUE(gbReadConfiguration());
    // The old window is destroyed before the new one is constructed; the assignment alone would
    // build the new one while the old one still exists.
    window.reset();
    window = std::make_unique<frmConfigList>();
    window->Load();
  }

  void writeDemoConfiguration(const QString& file, const QStringList& extra) {
    struct Section {
      QString header;  // empty for the lines before the first section
      QStringList lines;
      QSet<QString> keys;
    };
    // The list starts with one unnamed section, so that last() is valid for lines ahead of the
    // first header.
    QList<Section> sections{Section{}};
    const auto keyOf = [](const QString& line) { return line.section(u'=', 0, 0).trimmed(); };
    const QString demo = QString::fromUtf8(
        zamo::test::demoConfiguration(QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/ZAMO.INI"), path(QStringLiteral("pickup"))));
    for (const QString& line : demo.split(u'\n')) {
      if (line.startsWith(u'[')) {
        sections.append(Section{line.trimmed(), {}, {}});
      } else {
        sections.last().lines.append(line);
        sections.last().keys.insert(keyOf(line));
      }
    }
    for (const QString& entry : extra) {
      // "Interface|ShopID=ANDERS" gives the header "[Interface]" and the line "ShopID=ANDERS".
      // Only the first bar separates, so a value may contain further bars.
      const QString header = u'[' + entry.section(u'|', 0, 0) + u']';
      const QString line = entry.section(u'|', 1);
      const QString key = keyOf(line);
      auto found = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.header == header; });
      if (found == sections.end()) {
        sections.last().lines.append(QString());
        sections.append(Section{header, {}, {}});
        // append() can move the list's storage and so invalidate `found`; it is taken anew from
        // the end.
        found = sections.end() - 1;
      }
      // Keys added from `extra` are recorded too, so of two entries with the same section and key
      // the later one wins.
      if (found->keys.contains(key)) {
        found->lines.removeIf([&](const QString& existing) { return keyOf(existing) == key; });
      }
      found->lines.prepend(line);
      found->keys.insert(key);
    }
    QStringList lines;
    for (const Section& section : sections) {
      if (!section.header.isEmpty()) lines.append(section.header);
      lines.append(section.lines);
    }
    zamo::test::writeBytes(file, lines.join(u'\n').toUtf8());
  }

  // The reference points into the window's own rows, so it must not be kept across another open().
  // An unknown name reports a failure but lets the test go on.
  const ConfigRow& row(const QString& name) const {
    for (const ConfigRow& r : window->rows()) {
      if (r.name == name) return r;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    static const ConfigRow none;
    return none;
  }
  // The list is empty for a row without a choice box, so a comparison with expected entries then
  // fails instead of crashing.
  QStringList entryTexts(const QString& name) const {
    QStringList texts;
    if (const QComboBox* box = row(name).choice) {
      for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
    }
    return texts;
  }

  std::unique_ptr<frmConfigList> window;
  QString fileAnswer;
  QString folderAnswer;
  bool answerYes = false;
  QStringList messages;
  QStringList questions;
};

}  // namespace zamo::configeditor
