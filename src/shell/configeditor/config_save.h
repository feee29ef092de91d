#pragma once

namespace zamo::configeditor {

class frmConfigList;

// Writes what the window shows into the configuration file named in its file box: every row under
// its section and key, in a fixed order, and the written entries of the working copies. The file
// is built in memory from its current content and written once, atomically (ini_file_writer.h):
// keys without a row, comments and every other line stay as they were; no key is removed, and an
// empty value is written as the key and "=".
//
// Values are stored as the loader reads them back: the program's folder becomes "{ZAMOROOT}" in
// paths and in the commands of [DataUpload]; the ShopRoot row's text, less one trailing "/" (as the
// loader takes ShopRoot), becomes "{SHOPROOT}" in the commands and URLs; passwords are scrambled.
// An export entry is written only when its data configuration file and its export file are set,
// an upload entry only when its data folder is set, post-commands 2 to 20 only when set.
//
// True when the file was written. Otherwise (no file named, a value that cannot stand in the
// file, a file that cannot be read or replaced, a read-only one among them) it logs and shows
// "FEHLER: Konfiguration nicht gespeichert ..." with the reason and returns false; the file is
// then as it was. The window and the running settings never change.
bool SaveConfig(const frmConfigList& window);

}  // namespace zamo::configeditor
